#include "platform/profiles/system_account_lookup.h"

#include <windows.h>

#include <sddl.h>

#include <vector>

#include "platform/text/win32_text.h"
#include "platform/win32_handles.h"

namespace regtweak {
namespace {

constexpr DWORD kNameBuffer = 257;  // UNLEN and its terminator; longer names ask for more

AccountKind KindOf(SID_NAME_USE use) {
    switch (use) {
        case SidTypeUser:
            return AccountKind::User;
        case SidTypeGroup:
        case SidTypeAlias:
        case SidTypeWellKnownGroup:
            return AccountKind::Group;
        case SidTypeDomain:
            return AccountKind::Domain;
        case SidTypeComputer:
            return AccountKind::Computer;
        default:
            return AccountKind::Other;
    }
}

std::string SidText(PSID sid) {
    LPWSTR text = nullptr;
    if (!ConvertSidToStringSidW(sid, &text)) return {};
    const UniqueLocal owned(text);
    return Narrow(text);
}

class Win32AccountLookup final : public AccountLookup {
public:
    AccountAnswer BySid(const std::string& sid) const override {
        AccountAnswer answer;
        answer.sid = sid;
        PSID parsed = nullptr;
        if (!ConvertStringSidToSidW(Widen(sid).c_str(), &parsed)) {
            answer.error = GetLastError();
            return answer;
        }
        const UniqueLocal owned(parsed);
        if (std::string canonical = SidText(parsed); !canonical.empty()) answer.sid = std::move(canonical);
        std::vector<wchar_t> name(kNameBuffer), domain(kNameBuffer);
        for (int attempt = 0; attempt < 2; ++attempt) {
            auto nameLength = static_cast<DWORD>(name.size());
            auto domainLength = static_cast<DWORD>(domain.size());
            SID_NAME_USE use{};
            if (LookupAccountSidW(nullptr, parsed, name.data(), &nameLength, domain.data(), &domainLength,
                                  &use)) {
                answer.error = 0;
                answer.name = Narrow(name.data());
                answer.domain = Narrow(domain.data());
                answer.kind = KindOf(use);
                return answer;
            }
            answer.error = GetLastError();
            if (answer.error != ERROR_INSUFFICIENT_BUFFER) break;
            // The lengths now hold what is needed, terminators included.
            name.resize(std::max<std::size_t>(nameLength, name.size()));
            domain.resize(std::max<std::size_t>(domainLength, domain.size()));
        }
        return answer;
    }

    AccountAnswer ByName(const std::string& name) const override {
        AccountAnswer answer;
        const std::wstring wide = Widen(name);
        std::vector<BYTE> sid(SECURITY_MAX_SID_SIZE);
        std::vector<wchar_t> domain(kNameBuffer);
        for (int attempt = 0; attempt < 2; ++attempt) {
            auto sidSize = static_cast<DWORD>(sid.size());
            auto domainLength = static_cast<DWORD>(domain.size());
            SID_NAME_USE use{};
            if (LookupAccountNameW(nullptr, wide.c_str(), sid.data(), &sidSize, domain.data(), &domainLength,
                                   &use)) {
                answer.error = 0;
                answer.sid = SidText(sid.data());
                answer.domain = Narrow(domain.data());
                answer.kind = KindOf(use);
                // LookupAccountNameW gives no name back: the one asked for stands in for it.
                answer.name = name;
                return answer;
            }
            answer.error = GetLastError();
            if (answer.error != ERROR_INSUFFICIENT_BUFFER) break;
            sid.resize(std::max<std::size_t>(sidSize, sid.size()));
            domain.resize(std::max<std::size_t>(domainLength, domain.size()));
        }
        return answer;
    }
};

}  // namespace

std::shared_ptr<const AccountLookup> SystemAccountLookup() {
    return std::make_shared<const Win32AccountLookup>();
}

}  // namespace regtweak
