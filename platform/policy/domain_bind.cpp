#include "platform/policy/domain_bind.h"

#include "platform/errors.h"
#include "platform/text/quoted.h"

namespace regtweak {

DomainCredential CredentialOf(const std::string& userName, std::string password) {
    const std::size_t slash = userName.find('\\');
    if (slash == std::string::npos) return {userName, {}, std::move(password)};
    return {userName.substr(slash + 1), userName.substr(0, slash), std::move(password)};
}

void BindToDomain(DomainBinds& binds, const std::string& domain, const std::string& runningUser) {
    std::string refused;
    if (std::optional<DomainCredential> remembered = binds.Remembered()) {
        if (binds.Bind(&*remembered)) return;
        const std::string name =
            remembered->domain.empty() ? remembered->user : remembered->domain + "\\" + remembered->user;
        refused = "сохранённые для него учётные данные " + Quoted(name) + " и ";
    }
    if (binds.Bind(nullptr)) return;
    refused += "учётную запись " + Quoted(runningUser);
    if (std::optional<DomainBinds::Typed> typed = binds.Prompt()) {
        if (binds.Bind(&typed->who)) {
            if (typed->remember) binds.Remember(typed->who);
            return;
        }
        refused += ", и введённые учётные данные";
    }
    throw EUserTargetError("Домен " + Quoted(domain) + " не принял " + refused +
                           ". Сохраните учётные данные администратора домена в диспетчере учётных данных "
                           "Windows как общие учётные данные с адресом " +
                           Quoted("RegTweak/" + domain) +
                           " или запустите программу от имени такого администратора.");
}

}  // namespace regtweak
