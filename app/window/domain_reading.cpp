#include "app/window/domain_reading.h"

#include <exception>
#include <utility>

namespace regtweak {

DomainReading::DomainReading(HWND window, LocalPolicyMachine& machine, DomainLayers domain, WPARAM number)
    : read_(window, kDomainPoliciesRead, number, [&machine, domain = std::move(domain)]() mutable {
          try {
              ReadDomainLayers(domain, machine);
          } catch (const std::exception& e) {
              // Each file's failure is its policy's; anything else leaves them all unread.
              return UnreadFor(std::move(domain), e.what());
          } catch (...) {
              return UnreadFor(std::move(domain), "непредвиденная ошибка");
          }
          return domain;
      }) {}

DomainLayers UnreadFor(DomainLayers domain, const std::string& reason) {
    for (PolicyLayer& layer : domain.policies) {
        if (layer.state) continue;
        layer.failure = reason;
    }
    domain.state = DomainLayers::State::Read;
    return domain;
}

}  // namespace regtweak
