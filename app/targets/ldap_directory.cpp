#include "app/targets/ldap_directory.h"

#include <windows.h>

#include <dsgetdc.h>
#include <lm.h>
#include <objbase.h>
#include <wincred.h>
#include <winldap.h>
#define SECURITY_WIN32
#include <security.h>

#include <optional>
#include <utility>
#include <vector>

#include "app/win32/system_library.h"
#include "platform/errors.h"
#include "platform/policy/directory_text.h"
#include "platform/policy/domain_bind.h"
#include "platform/security/win32_security.h"
#include "platform/text/ascii_text.h"
#include "platform/text/quoted.h"
#include "platform/text/system_message.h"
#include "platform/text/win32_text.h"

namespace regtweak {
namespace {

// How long one LDAP request may take before the program gives up on the server.
constexpr long kLdapSeconds = 30;
constexpr ULONG kLdapNoSuchObject = 0x20;
constexpr ULONG kLdapInsufficientRights = 0x32;

SystemLibrary& LdapLibrary() {
    static SystemLibrary library(L"wldap32.dll");
    return library;
}

SystemLibrary& CredentialLibrary() {
    static SystemLibrary library(L"advapi32.dll");
    return library;
}

SystemLibrary& PromptLibrary() {
    static SystemLibrary library(L"credui.dll");
    return library;
}

SystemLibrary& NetApiLibrary() {
    static SystemLibrary library(L"netapi32.dll");
    return library;
}

// The wldap32 functions, looked up once.
struct LdapCalls {
    decltype(&ldap_initW) init = LdapLibrary().Get<decltype(ldap_initW)>("ldap_initW");
    decltype(&ldap_set_optionW) setOption = LdapLibrary().Get<decltype(ldap_set_optionW)>("ldap_set_optionW");
    decltype(&ldap_connect) connect = LdapLibrary().Get<decltype(ldap_connect)>("ldap_connect");
    decltype(&ldap_bind_sW) bind = LdapLibrary().Get<decltype(ldap_bind_sW)>("ldap_bind_sW");
    decltype(&ldap_search_ext_sW) search =
        LdapLibrary().Get<decltype(ldap_search_ext_sW)>("ldap_search_ext_sW");
    decltype(&ldap_first_entry) firstEntry =
        LdapLibrary().Get<decltype(ldap_first_entry)>("ldap_first_entry");
    decltype(&ldap_next_entry) nextEntry = LdapLibrary().Get<decltype(ldap_next_entry)>("ldap_next_entry");
    decltype(&ldap_get_valuesW) values = LdapLibrary().Get<decltype(ldap_get_valuesW)>("ldap_get_valuesW");
    decltype(&ldap_value_freeW) freeValues =
        LdapLibrary().Get<decltype(ldap_value_freeW)>("ldap_value_freeW");
    decltype(&ldap_get_dnW) dn = LdapLibrary().Get<decltype(ldap_get_dnW)>("ldap_get_dnW");
    decltype(&ldap_memfreeW) freeDn = LdapLibrary().Get<decltype(ldap_memfreeW)>("ldap_memfreeW");
    decltype(&ldap_msgfree) freeMessage = LdapLibrary().Get<decltype(ldap_msgfree)>("ldap_msgfree");
    decltype(&ldap_modify_sW) modify = LdapLibrary().Get<decltype(ldap_modify_sW)>("ldap_modify_sW");
    decltype(&ldap_unbind) unbind = LdapLibrary().Get<decltype(ldap_unbind)>("ldap_unbind");
    decltype(&ldap_err2stringW) errorText = LdapLibrary().Get<decltype(ldap_err2stringW)>("ldap_err2stringW");
};

const LdapCalls& Ldap() {
    static const LdapCalls calls;
    return calls;
}

std::string LdapError(ULONG code) {
    const PWCHAR text = Ldap().errorText(code);
    return (text ? Narrow(text) : std::string("ошибка LDAP")) + " (код LDAP " + std::to_string(code) + ")";
}

// Overwrites a password's characters before its memory is given back.
void Wipe(std::wstring& text) {
    SecureZeroMemory(text.data(), text.size() * sizeof(wchar_t));
    text.clear();
}

// One search's answer, freed when it goes.
class SearchResult {
public:
    SearchResult(LDAP* ld, LDAPMessage* message) : ld_(ld), message_(message) {}
    ~SearchResult() {
        if (message_) Ldap().freeMessage(message_);
    }
    SearchResult(const SearchResult&) = delete;
    SearchResult& operator=(const SearchResult&) = delete;
    SearchResult(SearchResult&&) = delete;
    SearchResult& operator=(SearchResult&&) = delete;

    std::vector<LDAPMessage*> Entries() const {
        std::vector<LDAPMessage*> entries;
        for (LDAPMessage* e = Ldap().firstEntry(ld_, message_); e; e = Ldap().nextEntry(ld_, e))
            entries.push_back(e);
        return entries;
    }

    // The attribute's first value, "" when the entry has none.
    std::string Value(LDAPMessage* entry, const wchar_t* attribute) const {
        PWCHAR* values = Ldap().values(ld_, entry, const_cast<PWCHAR>(attribute));
        if (!values) return {};
        std::string value = values[0] ? Narrow(values[0]) : std::string();
        Ldap().freeValues(values);
        return value;
    }

    std::string Dn(LDAPMessage* entry) const {
        const PWCHAR dn = Ldap().dn(ld_, entry);
        if (!dn) return {};
        std::string text = Narrow(dn);
        Ldap().freeDn(dn);
        return text;
    }

private:
    LDAP* ld_;
    LDAPMessage* message_;
};

class LdapDirectory final : public PolicyDirectory, public DomainBinds {
public:
    LdapDirectory(std::string domain, std::string server, bool mayPrompt)
        : domain_(std::move(domain)), server_(std::move(server)), mayPrompt_(mayPrompt) {}
    ~LdapDirectory() override { Disconnect(); }
    LdapDirectory(const LdapDirectory&) = delete;
    LdapDirectory& operator=(const LdapDirectory&) = delete;
    LdapDirectory(LdapDirectory&&) = delete;
    LdapDirectory& operator=(LdapDirectory&&) = delete;

    std::string Domain() const override { return domain_; }
    std::string Server() const override { return server_; }

    // Binds to server_, and reads where the domain's objects are.
    void Connect() {
        if (domain_.empty()) {
            // The root of the directory answers before any bind: it names the domain, whose remembered
            // credential comes first.
            OpenConnection();
            domain_ = DomainOfNamingContext(
                ReadOne(L"", LDAP_SCOPE_BASE, L"(objectClass=*)", L"defaultNamingContext"));
        }
        BindToDomain(*this, domain_, GetLogonUserName());
        namingContext_ = ReadOne(L"", LDAP_SCOPE_BASE, L"(objectClass=*)", L"defaultNamingContext");
        if (namingContext_.empty())
            throw EUserTargetError("Сервер " + Quoted(server_) + " не назвал корень каталога домена " +
                                   Quoted(domain_) + ": это не контроллер домена Active Directory.");
        if (domain_.empty()) domain_ = DomainOfNamingContext(namingContext_);
    }

    // The domain controller that holds the PDC emulator role, by the domain object's fSMORoleOwner (the
    // NTDS Settings object of that server); empty when the directory does not say.
    std::string PdcEmulator() {
        const std::string owner =
            ReadOne(Widen(namingContext_), LDAP_SCOPE_BASE, L"(objectClass=*)", L"fSMORoleOwner");
        if (owner.empty()) return {};
        return ReadOne(Widen(ParentDnOf(owner)), LDAP_SCOPE_BASE, L"(objectClass=*)", L"dNSHostName");
    }

    std::vector<DirectoryPolicyObject> List() override {
        const std::unique_ptr<SearchResult> result =
            Search(Widen(PoliciesDn()), LDAP_SCOPE_ONELEVEL, L"(objectClass=groupPolicyContainer)");
        std::vector<DirectoryPolicyObject> objects;
        for (LDAPMessage* entry : result->Entries()) objects.push_back(ObjectOf(*result, entry));
        return objects;
    }

    DirectoryPolicyObject Find(std::string_view nameOrGuid) override {
        const bool byGuid = nameOrGuid.size() == 38 && nameOrGuid.front() == '{' && nameOrGuid.back() == '}';
        const std::string filter = "(&(objectClass=groupPolicyContainer)(" +
                                   std::string(byGuid ? "cn=" : "displayName=") + FilterValue(nameOrGuid) +
                                   "))";
        const std::unique_ptr<SearchResult> result =
            Search(Widen(PoliciesDn()), LDAP_SCOPE_ONELEVEL, Widen(filter));
        const std::vector<LDAPMessage*> entries = result->Entries();
        if (entries.empty()) {
            throw EUserTargetError("В домене " + Quoted(domain_) + " нет объекта групповой политики " +
                                   Quoted(nameOrGuid) +
                                   ". Проверьте имя (как в консоли управления групповой "
                                   "политикой) или укажите GUID объекта в фигурных скобках.");
        }
        if (entries.size() > 1) {
            throw EUserTargetError("В домене " + Quoted(domain_) +
                                   " несколько объектов групповой политики с именем " + Quoted(nameOrGuid) +
                                   ". Укажите нужный по GUID: /gpo:{GUID}.");
        }
        DirectoryPolicyObject object = ObjectOf(*result, entries[0]);
        if (object.fileSysPath.empty())
            throw EUserTargetError("У объекта групповой политики " + Quoted(object.displayName) +
                                   " в каталоге нет пути к его папке (gPCFileSysPath).");
        return object;
    }

    DirectoryPolicy Read(const std::string& dn) override {
        const std::unique_ptr<SearchResult> result =
            Search(Widen(dn), LDAP_SCOPE_BASE, L"(objectClass=groupPolicyContainer)");
        const std::vector<LDAPMessage*> entries = result->Entries();
        if (entries.size() != 1)
            throw EUserTargetError("Объект групповой политики " + Quoted(dn) + " удалён из каталога.");
        return ValuesOf(*result, entries[0], dn);
    }

    void Write(const std::string& dn, const DirectoryPolicy& before, const DirectoryPolicy& after) override {
        std::wstring version = Widen(VersionForDirectory(after.versionNumber));
        std::wstring user = Widen(after.userExtensions);
        std::wstring machine = Widen(after.machineExtensions);
        PWCHAR versionValues[] = {version.data(), nullptr};
        PWCHAR userValues[] = {user.data(), nullptr};
        PWCHAR machineValues[] = {machine.data(), nullptr};
        wchar_t versionName[] = L"versionNumber";
        wchar_t userName[] = L"gPCUserExtensionNames";
        wchar_t machineName[] = L"gPCMachineExtensionNames";
        LDAPModW versionMod{LDAP_MOD_REPLACE, versionName, {versionValues}};
        LDAPModW userMod{LDAP_MOD_REPLACE, userName, {userValues}};
        LDAPModW machineMod{LDAP_MOD_REPLACE, machineName, {machineValues}};
        std::vector<LDAPModW*> mods{&versionMod};
        if (after.userExtensions != before.userExtensions) mods.push_back(&userMod);
        if (after.machineExtensions != before.machineExtensions) mods.push_back(&machineMod);
        mods.push_back(nullptr);
        std::wstring wideDn = Widen(dn);
        const ULONG status = Ldap().modify(ld_, wideDn.data(), mods.data());
        if (status == LDAP_SUCCESS) return;
        if (status == kLdapInsufficientRights) {
            throw EUserTargetError(
                "У этой учётной записи нет права изменять объект групповой политики в каталоге домена " +
                Quoted(domain_) +
                " (право «Изменение параметров» в консоли управления групповой политикой: запись свойств "
                "versionNumber, gPCUserExtensionNames и gPCMachineExtensionNames).");
        }
        throw EUserTargetError("Каталог домена " + Quoted(domain_) +
                               " не принял изменение объекта групповой политики: " + LdapError(status) + ".");
    }

    // DomainBinds
    bool Bind(const DomainCredential* who) override {
        OpenConnection();
        ULONG status = 0;
        if (who) {
            std::wstring user = Widen(who->user);
            std::wstring domain = Widen(who->domain);
            std::wstring password = Widen(who->password);
            SEC_WINNT_AUTH_IDENTITY_W identity{};
            identity.User = reinterpret_cast<unsigned short*>(user.data());
            identity.UserLength = static_cast<unsigned long>(user.size());
            identity.Domain = reinterpret_cast<unsigned short*>(domain.data());
            identity.DomainLength = static_cast<unsigned long>(domain.size());
            identity.Password = reinterpret_cast<unsigned short*>(password.data());
            identity.PasswordLength = static_cast<unsigned long>(password.size());
            identity.Flags = SEC_WINNT_AUTH_IDENTITY_UNICODE;
            status = Ldap().bind(ld_, nullptr, reinterpret_cast<PWCHAR>(&identity), LDAP_AUTH_NEGOTIATE);
            Wipe(password);
        } else {
            status = Ldap().bind(ld_, nullptr, nullptr, LDAP_AUTH_NEGOTIATE);
        }
        if (status == LDAP_SUCCESS) return true;
        if (status == LDAP_INVALID_CREDENTIALS || status == LDAP_INAPPROPRIATE_AUTH ||
            status == LDAP_STRONG_AUTH_REQUIRED || status == LDAP_AUTH_UNKNOWN) {
            return false;
        }
        throw EUserTargetError("Не удалось подключиться к контроллеру домена " + Quoted(server_) + ": " +
                               LdapError(status) + ".");
    }

    std::optional<DomainCredential> Remembered() override {
        using CredReadFunction = BOOL WINAPI(LPCWSTR, DWORD, DWORD, PCREDENTIALW*);
        using CredFreeFunction = VOID WINAPI(PVOID);
        PCREDENTIALW credential = nullptr;
        const std::wstring target = Widen(CredentialTarget());
        if (!CredentialLibrary().Get<CredReadFunction>("CredReadW")(target.c_str(), CRED_TYPE_GENERIC, 0,
                                                                    &credential))
            return std::nullopt;
        std::wstring password(reinterpret_cast<const wchar_t*>(credential->CredentialBlob),
                              credential->CredentialBlobSize / sizeof(wchar_t));
        DomainCredential who = CredentialOf(
            credential->UserName ? Narrow(credential->UserName) : std::string(), Narrow(password));
        Wipe(password);
        CredentialLibrary().Get<CredFreeFunction>("CredFree")(credential);
        return who;
    }

    void Remember(const DomainCredential& who) override {
        using CredWriteFunction = BOOL WINAPI(PCREDENTIALW, DWORD);
        std::wstring target = Widen(CredentialTarget());
        std::wstring user = Widen(who.domain.empty() ? who.user : who.domain + "\\" + who.user);
        std::wstring password = Widen(who.password);
        CREDENTIALW credential{};
        credential.Type = CRED_TYPE_GENERIC;
        credential.TargetName = target.data();
        credential.UserName = user.data();
        credential.CredentialBlob = reinterpret_cast<LPBYTE>(password.data());
        credential.CredentialBlobSize = static_cast<DWORD>(password.size() * sizeof(wchar_t));
        credential.Persist = CRED_PERSIST_LOCAL_MACHINE;
        // Not remembered is no reason to refuse the work the bind made possible: the prompt comes again.
        CredentialLibrary().Get<CredWriteFunction>("CredWriteW")(&credential, 0);
        Wipe(password);
    }

    std::optional<Typed> Prompt() override {
        if (!mayPrompt_) return std::nullopt;
        using PromptFunction = decltype(CredUIPromptForWindowsCredentialsW);
        using UnpackFunction = decltype(CredUnPackAuthenticationBufferW);
        const std::wstring caption = L"Групповая политика домена";
        const std::wstring message = Widen(
            "Учётные данные администратора, который может изменять групповые "
            "политики домена " +
            domain_);
        CREDUI_INFOW info{sizeof info, GetActiveWindow(), message.c_str(), caption.c_str(), nullptr};
        ULONG package = 0;
        LPVOID buffer = nullptr;
        ULONG bufferSize = 0;
        BOOL save = FALSE;
        const DWORD answer = PromptLibrary().Get<PromptFunction>("CredUIPromptForWindowsCredentialsW")(
            &info, 0, &package, nullptr, 0, &buffer, &bufferSize, &save,
            CREDUIWIN_GENERIC | CREDUIWIN_CHECKBOX);
        if (answer != ERROR_SUCCESS) return std::nullopt;
        std::wstring user(CREDUI_MAX_USERNAME_LENGTH + 1, L'\0');
        std::wstring domain(CREDUI_MAX_DOMAIN_TARGET_LENGTH + 1, L'\0');
        std::wstring password(CREDUI_MAX_PASSWORD_LENGTH + 1, L'\0');
        auto userSize = static_cast<DWORD>(user.size());
        auto domainSize = static_cast<DWORD>(domain.size());
        auto passwordSize = static_cast<DWORD>(password.size());
        const BOOL unpacked = PromptLibrary().Get<UnpackFunction>("CredUnPackAuthenticationBufferW")(
            0, buffer, bufferSize, user.data(), &userSize, domain.data(), &domainSize, password.data(),
            &passwordSize);
        SecureZeroMemory(buffer, bufferSize);
        ComLibrary().Get<decltype(CoTaskMemFree)>("CoTaskMemFree")(buffer);
        if (!unpacked) {
            Wipe(password);
            return std::nullopt;
        }
        user.resize(wcslen(user.c_str()));
        domain.resize(wcslen(domain.c_str()));
        password.resize(wcslen(password.c_str()));
        std::string userName = Narrow(user);
        if (!domain.empty()) userName = Narrow(domain) + "\\" + userName;
        Typed typed{CredentialOf(userName, Narrow(password)), save != FALSE};
        Wipe(password);
        return typed;
    }

private:
    std::string CredentialTarget() const { return "RegTweak/" + domain_; }
    std::string PoliciesDn() const { return "CN=Policies,CN=System," + namingContext_; }

    // A new connection to server_, signed and sealed once bound.
    void OpenConnection() {
        Disconnect();
        std::wstring host = Widen(server_);
        ld_ = Ldap().init(host.data(), LDAP_PORT);
        if (!ld_)
            throw EUserTargetError("Не удалось подключиться к контроллеру домена " + Quoted(server_) + ".");
        ULONG version = LDAP_VERSION3;
        Ldap().setOption(ld_, LDAP_OPT_PROTOCOL_VERSION, &version);
        // The server's referrals would take the credentials to another server.
        Ldap().setOption(ld_, LDAP_OPT_REFERRALS, LDAP_OPT_OFF);
        Ldap().setOption(ld_, LDAP_OPT_SIGN, LDAP_OPT_ON);
        Ldap().setOption(ld_, LDAP_OPT_ENCRYPT, LDAP_OPT_ON);
        l_timeval timeout{kLdapSeconds, 0};
        const ULONG connected = Ldap().connect(ld_, &timeout);
        if (connected != LDAP_SUCCESS) {
            throw EUserTargetError("Не удалось подключиться к контроллеру домена " + Quoted(server_) + ": " +
                                   LdapError(connected) + ".");
        }
    }

    void Disconnect() noexcept {
        if (ld_) Ldap().unbind(ld_);
        ld_ = nullptr;
    }

    std::unique_ptr<SearchResult> Search(const std::wstring& base, ULONG scope, const std::wstring& filter,
                                         const wchar_t* attribute = nullptr) {
        std::wstring wideBase = base;
        std::wstring wideFilter = filter;
        wchar_t cn[] = L"cn";
        wchar_t displayName[] = L"displayName";
        wchar_t path[] = L"gPCFileSysPath";
        wchar_t version[] = L"versionNumber";
        wchar_t user[] = L"gPCUserExtensionNames";
        wchar_t machine[] = L"gPCMachineExtensionNames";
        std::wstring one = attribute ? attribute : L"";
        PWCHAR policyAttributes[] = {cn, displayName, path, version, user, machine, nullptr};
        PWCHAR oneAttribute[] = {one.data(), nullptr};
        l_timeval timeout{kLdapSeconds, 0};
        LDAPMessage* message = nullptr;
        const ULONG status = Ldap().search(ld_, wideBase.data(), scope, wideFilter.data(),
                                           attribute ? oneAttribute : policyAttributes, 0, nullptr, nullptr,
                                           &timeout, 0, &message);
        auto result = std::make_unique<SearchResult>(ld_, message);
        if (status == LDAP_SUCCESS) return result;
        if (status == kLdapNoSuchObject) return std::make_unique<SearchResult>(ld_, nullptr);
        throw EUserTargetError("Контроллер домена " + Quoted(server_) +
                               " не ответил на поиск в каталоге: " + LdapError(status) + ".");
    }

    std::string ReadOne(const std::wstring& base, ULONG scope, const wchar_t* filter,
                        const wchar_t* attribute) {
        const std::unique_ptr<SearchResult> result = Search(base, scope, filter, attribute);
        const std::vector<LDAPMessage*> entries = result->Entries();
        return entries.empty() ? std::string() : result->Value(entries[0], attribute);
    }

    DirectoryPolicyObject ObjectOf(const SearchResult& result, LDAPMessage* entry) const {
        DirectoryPolicyObject object;
        object.dn = result.Dn(entry);
        object.guid = result.Value(entry, L"cn");
        object.displayName = result.Value(entry, L"displayName");
        object.fileSysPath = result.Value(entry, L"gPCFileSysPath");
        object.values = ValuesOf(result, entry, object.dn);
        return object;
    }

    DirectoryPolicy ValuesOf(const SearchResult& result, LDAPMessage* entry, const std::string& dn) const {
        DirectoryPolicy values;
        const std::string version = result.Value(entry, L"versionNumber");
        if (!version.empty()) {
            const std::optional<std::uint32_t> number = VersionFromDirectory(version);
            if (!number)
                throw EUserTargetError("У объекта групповой политики " + Quoted(dn) +
                                       " номер версии в каталоге " + Quoted(version) +
                                       " не является числом.");
            values.versionNumber = *number;
        }
        values.userExtensions = result.Value(entry, L"gPCUserExtensionNames");
        values.machineExtensions = result.Value(entry, L"gPCMachineExtensionNames");
        return values;
    }

    std::string domain_;
    std::string server_;
    bool mayPrompt_;
    std::string namingContext_;
    LDAP* ld_ = nullptr;
};

// The domain's PDC emulator as the locator names it: DsGetDcNameW for domain ("" for the computer's own).
struct LocatedController {
    std::string domain;
    std::string server;
};

LocatedController LocatePdc(const std::string& domain) {
    using GetDcFunction = decltype(DsGetDcNameW);
    using FreeFunction = decltype(NetApiBufferFree);
    const std::wstring wideDomain = Widen(domain);
    PDOMAIN_CONTROLLER_INFOW info = nullptr;
    const DWORD status = NetApiLibrary().Get<GetDcFunction>("DsGetDcNameW")(
        nullptr, domain.empty() ? nullptr : wideDomain.c_str(), nullptr, nullptr,
        DS_PDC_REQUIRED | DS_DIRECTORY_SERVICE_REQUIRED | DS_RETURN_DNS_NAME, &info);
    if (status != ERROR_SUCCESS) {
        if (domain.empty()) {
            throw EUserTargetError("Этот компьютер не входит в домен, или его контроллер не найден (" +
                                   SystemMessage(status) +
                                   "). Укажите домен и при необходимости сервер: /domain:<DNS-имя домена> "
                                   "/dc:<контроллер домена>.");
        }
        throw EUserTargetError("Не найден контроллер домена " + Quoted(domain) + " с ролью эмулятора PDC: " +
                               SystemMessage(status) + " Укажите сервер: /dc:<контроллер домена>.");
    }
    LocatedController located;
    std::wstring server = info->DomainControllerName ? info->DomainControllerName : L"";
    while (!server.empty() && server.front() == L'\\') server.erase(0, 1);
    located.server = Narrow(server);
    located.domain = info->DomainName ? Narrow(info->DomainName) : domain;
    NetApiLibrary().Get<FreeFunction>("NetApiBufferFree")(info);
    return located;
}

}  // namespace

std::unique_ptr<PolicyDirectory> ConnectToDomain(const DomainChoice& choice, bool mayPrompt) {
    try {
        if (!choice.server.empty()) {
            auto directory = std::make_unique<LdapDirectory>(choice.domain, choice.server, mayPrompt);
            directory->Connect();
            return directory;
        }
        const LocatedController located = LocatePdc(choice.domain);
        auto directory = std::make_unique<LdapDirectory>(located.domain, located.server, mayPrompt);
        directory->Connect();
        // The locator may answer with any controller (Wine's ignores its flags): the directory says which
        // one holds the role.
        const std::string pdc = directory->PdcEmulator();
        if (pdc.empty() || EqualAsciiNoCase(pdc, located.server)) return directory;
        auto onPdc = std::make_unique<LdapDirectory>(directory->Domain(), pdc, mayPrompt);
        onPdc->Connect();
        return onPdc;
    } catch (const std::runtime_error& e) {
        if (dynamic_cast<const EUserTargetError*>(&e)) throw;
        // wldap32, credui or netapi32 missing, or one of their functions.
        throw EUserTargetError(std::string("Не удалось подключиться к каталогу домена: ") + e.what());
    }
}

}  // namespace regtweak
