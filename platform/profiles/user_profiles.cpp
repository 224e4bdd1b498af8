#include "platform/profiles/user_profiles.h"

#include <windows.h>

#include <sddl.h>

#include <algorithm>
#include <optional>

#include "platform/errors.h"
#include "platform/profiles/profile_hive.h"
#include "platform/profiles/profile_version.h"
#include "platform/profiles/sid_text.h"
#include "platform/text/ascii_text.h"
#include "platform/text/quoted.h"
#include "platform/text/system_message.h"
#include "platform/text/win32_text.h"
#include "platform/win32_handles.h"

namespace regtweak {
namespace {

constexpr std::string_view kBackupSuffix = ".bak";
constexpr std::string_view kMandatoryMark = " (обязательный профиль)";

// Every wait for names in one call ends by the same time, taken when the call began.
using Deadline = std::chrono::steady_clock::time_point;

// The messages, each naming the account as it was given.

[[noreturn]] void Refuse(const std::string& message) {
    throw EUserTargetError(message);
}

[[noreturn]] void RefuseNotAUser(std::string_view given) {
    Refuse(Quoted(given) +
           " не является учётной записью пользователя. Выбрать можно только учётную запись человека, а не "
           "системы, службы, группы или компьютера.");
}

[[noreturn]] void RefuseUnknown(std::string_view given, std::uint32_t reason) {
    std::string text = "Не найдена учётная запись " + Quoted(given) + ".";
    // "No mapping between account names and security IDs" says nothing the line above does not.
    if (reason != kAccountNotMapped) text += "\n" + SystemMessage(reason);
    Refuse(text);
}

[[noreturn]] void RefuseNoProfileHere(std::string_view given) {
    Refuse("У пользователя " + Quoted(given) +
           " нет профиля на этом компьютере: он ещё ни разу не входил здесь в систему.");
}

// A profile that Windows keeps aside, or throws away at logoff: settings written there are lost.
[[noreturn]] void RefuseOnlyInBackup(std::string_view given) {
    Refuse("Профиль пользователя " + Quoted(given) +
           " повреждён: Windows хранит его только в резервной записи (.bak) списка профилей и при входе "
           "выдаёт временный профиль, который удаляется при выходе. Сначала восстановите профиль.");
}

[[noreturn]] void RefuseTemporary(std::string_view given) {
    Refuse("У пользователя " + Quoted(given) +
           " временный профиль: Windows удаляет его при выходе из системы, и настройки в нём не сохранятся.");
}

// Windows loads a roaming mandatory profile from the server at every logon and writes nothing back.
[[noreturn]] void RefuseRoamingMandatory(std::string_view given) {
    Refuse("Профиль пользователя " + Quoted(given) +
           " обязательный и перемещаемый: при каждом входе Windows берёт его с сервера и не сохраняет "
           "изменений, сделанных на этом компьютере. Измените профиль на сервере.");
}

bool IsBackupKey(std::string_view key) {
    return key.size() > kBackupSuffix.size() &&
           EqualAsciiNoCase(key.substr(key.size() - kBackupSuffix.size()), kBackupSuffix);
}

// A person's usable profile: not the system's, not set aside, not temporary, and with a folder.
bool IsListed(const ProfileListEntry& entry) {
    // A ".bak" key is no SID, so LooksLikeSid leaves it out too.
    return LooksLikeSid(entry.key) && IsPeoplesSid(entry.key) && !IsBackupKey(entry.key) &&
           (entry.state & kProfileStateTemporary) == 0 && !entry.folder.empty();
}

std::vector<ProfileListEntry> ReadProfileListOrRefuse() {
    try {
        return ReadProfileList();
    } catch (const ESystemError& e) {
        Refuse("Не удалось прочитать список профилей пользователей.\n" + std::string(e.what()));
    }
}

const ProfileListEntry* EntryOf(const std::vector<ProfileListEntry>& entries, std::string_view key) {
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [&](const ProfileListEntry& e) { return EqualAsciiNoCase(e.key, key); });
    return found == entries.end() ? nullptr : &*found;
}

FilePresence PresenceOf(const std::string& path) {
    if (GetFileAttributesW(Widen(path).c_str()) != INVALID_FILE_ATTRIBUTES) return FilePresence::Present;
    const DWORD error = GetLastError();
    // A file that cannot be looked at is left to the mount to report.
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? FilePresence::Missing
                                                                          : FilePresence::Unknown;
}

// The running system's version, as RtlGetVersion tells it: GetVersionExW answers as the manifest allows.
SystemVersion RunningSystemVersion() {
    using RtlGetVersionCall = LONG(WINAPI*)(OSVERSIONINFOW*);
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    if (const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll")) {
        const auto call = reinterpret_cast<RtlGetVersionCall>(
            reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")));
        if (call != nullptr && call(&info) == 0)
            return {info.dwMajorVersion, info.dwMinorVersion, info.dwBuildNumber};
    }
    // The oldest system the program runs on.
    return {6, 1, 7601};
}

// The profile of an entry, without its account's name: where its hive is.
UserProfile UnnamedProfile(const ProfileListEntry& entry) {
    UserProfile profile;
    profile.sid = entry.key;
    profile.folder = entry.folder;
    const ProfileHive hive =
        ChooseProfileHive(entry, ProfileVersionSuffix(RunningSystemVersion()), &PresenceOf);
    profile.hiveFile = hive.hiveFile;
    profile.mandatory = hive.Mandatory();
    profile.roamingMandatory = hive.kind == ProfileKind::RoamingMandatory;
    // A folder on this computer is no server's copy that could overwrite the changes.
    if (hive.kind == ProfileKind::Roaming || hive.kind == ProfileKind::RoamingMandatory)
        profile.centralProfile = entry.centralProfile;
    return profile;
}

UserProfile Named(UserProfile profile, const AccountAnswer& answer) {
    if (answer.Resolved()) {
        profile.account = answer.FullName();
        profile.name = answer.name;
    }
    return profile;
}

// The usable entry of a person's SID, or null when it has none. Refuses a profile Windows has set
// aside or made temporary.
const ProfileListEntry* UsableEntry(std::string_view given, const std::string& sid,
                                    const std::vector<ProfileListEntry>& entries) {
    const ProfileListEntry* entry = EntryOf(entries, sid);
    if (entry && IsListed(*entry)) return entry;
    if (EntryOf(entries, sid + std::string(kBackupSuffix))) RefuseOnlyInBackup(given);
    if (entry && (entry->state & kProfileStateTemporary) != 0) RefuseTemporary(given);
    return nullptr;
}

// The profile of a usable entry, refused when Windows would keep none of the changes made to it.
UserProfile WorkableProfile(std::string_view given, const ProfileListEntry& entry) {
    UserProfile profile = UnnamedProfile(entry);
    if (profile.roamingMandatory) RefuseRoamingMandatory(given);
    return profile;
}

UserProfile ProfileWithName(std::string_view given, const ProfileListEntry& entry,
                            const std::shared_ptr<const AccountLookup>& lookup, Deadline deadline) {
    UserProfile profile = WorkableProfile(given, entry);
    return Named(std::move(profile), LookUpSidsUntil({entry.key}, lookup, deadline).front());
}

// An account the system knows, or does not, and that has no usable profile here. One whose look-up did
// not answer in time has no profile here all the same.
[[noreturn]] void RefuseWithoutProfile(std::string_view given, const AccountAnswer& answer) {
    if (answer.error == kAnswerTooLate) RefuseNoProfileHere(given);
    if (!answer.Resolved()) RefuseUnknown(given, answer.error);
    if (answer.kind != AccountKind::User || !IsPeoplesSid(answer.sid)) RefuseNotAUser(given);
    RefuseNoProfileHere(given);
}

// The SID in the form the registry's keys use ("S-1-5-21-..."), or empty when it is none.
std::string CanonicalSid(std::string_view text) {
    PSID parsed = nullptr;
    if (!ConvertStringSidToSidW(Widen(text).c_str(), &parsed)) return {};
    const UniqueLocal owned(parsed);
    LPWSTR canonical = nullptr;
    if (!ConvertSidToStringSidW(parsed, &canonical)) return {};
    const UniqueLocal ownedText(canonical);
    return Narrow(canonical);
}

// ConvertStringSidToSidW takes the two-letter SDDL aliases ("SY", "LA", "BA") for well-known SIDs and
// this computer's accounts. None names a person here, even "LA" (the built-in Administrator).
bool IsSddlAlias(std::string_view text) {
    PSID parsed = nullptr;
    const bool converted = ConvertStringSidToSidW(Widen(text).c_str(), &parsed);
    const UniqueLocal owned(parsed);
    return converted;
}

UserProfile FindBySid(std::string_view given, const std::vector<ProfileListEntry>& entries,
                      const std::shared_ptr<const AccountLookup>& lookup, Deadline deadline) {
    const std::string sid = LooksLikeSid(given) ? CanonicalSid(given) : std::string();
    if (sid.empty()) {
        Refuse("Неправильный SID " + Quoted(given) +
               ": SID начинается с S-1- и состоит из чисел, разделённых дефисами.");
    }
    if (!IsPeoplesSid(sid)) RefuseNotAUser(given);
    if (const ProfileListEntry* entry = UsableEntry(given, sid, entries))
        return ProfileWithName(given, *entry, lookup, deadline);
    RefuseWithoutProfile(given, LookUpSidsUntil({sid}, lookup, deadline).front());
}

UserProfile FindByName(std::string_view given, const std::vector<ProfileListEntry>& entries,
                       const std::shared_ptr<const AccountLookup>& lookup, Deadline deadline) {
    // The names of every person's profile here, usable or not: a name that matches a profile Windows set
    // aside is told so, not sent on to the system's look-up.
    std::vector<std::string> sids;
    for (const ProfileListEntry& entry : entries) {
        const std::string sid =
            IsBackupKey(entry.key) ? entry.key.substr(0, entry.key.size() - kBackupSuffix.size()) : entry.key;
        if (LooksLikeSid(sid) && IsPeoplesSid(sid) &&
            std::none_of(sids.begin(), sids.end(),
                         [&](const std::string& s) { return EqualAsciiNoCase(s, sid); }))
            sids.push_back(sid);
    }
    const std::wstring wanted = Widen(given);
    const bool bare = wanted.find(L'\\') == std::wstring::npos;
    const auto same = [&](const std::string& name) {
        const std::wstring wide = Widen(name);
        return CompareStringOrdinal(wide.c_str(), static_cast<int>(wide.size()), wanted.c_str(),
                                    static_cast<int>(wanted.size()), TRUE) == CSTR_EQUAL;
    };
    std::vector<AccountAnswer> matches;
    std::vector<std::string> late;  // the SIDs whose names did not come in time
    for (AccountAnswer& answer : LookUpSidsUntil(sids, lookup, deadline)) {
        if (answer.error == kAnswerTooLate) late.push_back(answer.sid);
        if (answer.Resolved() && answer.kind == AccountKind::User &&
            (same(answer.FullName()) || (bare && same(answer.name))))
            matches.push_back(std::move(answer));
    }
    // A bare name may be any of the accounts not answered yet: a CORP\ivan whose name comes late must not
    // leave PC\ivan to be taken for the one meant.
    if (bare && !late.empty()) {
        std::vector<std::string> names;
        names.reserve(matches.size() + late.size());
        for (const AccountAnswer& match : matches) names.push_back(match.FullName());
        std::sort(names.begin(), names.end());
        for (const std::string& sid : late) {
            const ProfileListEntry* entry = EntryOf(entries, sid);
            names.push_back(entry && !entry->folder.empty() ? sid + " (" + entry->folder + ")" : sid);
        }
        std::string text =
            "Не удалось проверить, каким пользователям с профилем на этом компьютере "
            "соответствует имя " +
            Quoted(given) +
            ": имена некоторых учётных записей не получены вовремя. Укажите полное имя "
            "(ДОМЕН\\имя) или SID:";
        for (const std::string& name : names) text += "\n" + name;
        Refuse(text);
    }
    if (matches.size() > 1) {
        std::vector<std::string> names;
        names.reserve(matches.size());
        for (const AccountAnswer& match : matches) names.push_back(match.FullName());
        std::sort(names.begin(), names.end());
        std::string text = "Имени " + Quoted(given) +
                           " соответствуют несколько пользователей с профилем на этом компьютере. Укажите "
                           "полное имя:";
        for (const std::string& name : names) text += "\n" + name;
        Refuse(text);
    }
    if (matches.size() == 1) {
        if (const ProfileListEntry* entry = UsableEntry(given, matches.front().sid, entries))
            return Named(WorkableProfile(given, *entry), matches.front());
        RefuseNoProfileHere(given);
    }
    const AccountAnswer answer = lookup->ByName(std::string(given));
    if (answer.Resolved()) {
        if (answer.kind == AccountKind::User && IsPeoplesSid(answer.sid)) {
            if (const ProfileListEntry* entry = UsableEntry(given, answer.sid, entries))
                return ProfileWithName(given, *entry, lookup, deadline);
        }
        RefuseWithoutProfile(given, answer);
    }
    if (IsSddlAlias(given)) RefuseNotAUser(given);
    RefuseUnknown(given, answer.error);
}

}  // namespace

std::string UserProfile::ListText() const {
    std::string text = account.empty() ? sid + " (" + folder + ")" : account;
    if (mandatory) text += kMandatoryMark;
    return text;
}

std::string UserProfile::ShownName() const {
    return name.empty() ? sid : name;
}

std::vector<UserProfile> ListUserProfiles(const std::shared_ptr<const AccountLookup>& lookup,
                                          std::chrono::milliseconds bound) {
    // The bound holds for the whole listing, so that the dialog opens in time however slowly the
    // registry answers.
    const Deadline deadline = std::chrono::steady_clock::now() + bound;
    std::vector<UserProfile> profiles;
    std::vector<std::string> sids;
    for (const ProfileListEntry& entry : ReadProfileListOrRefuse()) {
        if (!IsListed(entry)) continue;
        profiles.push_back(UnnamedProfile(entry));
        sids.push_back(entry.key);
    }
    const std::vector<AccountAnswer> answers = LookUpSidsUntil(sids, lookup, deadline);
    for (std::size_t i = 0; i < profiles.size(); ++i) profiles[i] = Named(std::move(profiles[i]), answers[i]);
    return profiles;
}

UserProfile FindUserProfile(std::string_view account, const std::shared_ptr<const AccountLookup>& lookup,
                            std::chrono::milliseconds bound) {
    const Deadline deadline = std::chrono::steady_clock::now() + bound;
    const std::vector<ProfileListEntry> entries = ReadProfileListOrRefuse();
    // Only a text that begins as a SID does is taken for one; everything else is a name.
    if (account.size() >= 4 && EqualAsciiNoCase(account.substr(0, 4), "S-1-"))
        return FindBySid(account, entries, lookup, deadline);
    return FindByName(account, entries, lookup, deadline);
}

std::string RoamingWarning(const UserProfile& profile) {
    if (profile.centralProfile.empty()) return {};
    return "Профиль пользователя " + Quoted(profile.ShownName()) +
           " перемещаемый: его копия хранится на сервере (" + profile.centralProfile +
           "). Если при следующем входе этого пользователя копия на сервере окажется новее, Windows возьмёт "
           "её, и изменения, сделанные здесь, пропадут.";
}

std::string AccountNameOf(std::string_view sid, bool withDomain) {
    // On a worker, within the bound: a domain that cannot be reached must not stop the window.
    const AccountAnswer answer = LookUpSidsUntil({std::string(sid)}, SystemAccountLookup(),
                                                 std::chrono::steady_clock::now() + kNameLookupBound)
                                     .front();
    if (!answer.Resolved()) return {};
    return withDomain ? answer.FullName() : answer.name;
}

std::string RunningUserSid() {
    UniqueKernelHandle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.put())) return {};
    DWORD needed = 0;
    GetTokenInformation(token.get(), TokenUser, nullptr, 0, &needed);
    if (needed == 0) return {};
    std::vector<DWORD_PTR> buffer((needed + sizeof(DWORD_PTR) - 1) / sizeof(DWORD_PTR));
    if (!GetTokenInformation(token.get(), TokenUser, buffer.data(),
                             static_cast<DWORD>(buffer.size() * sizeof(DWORD_PTR)), &needed))
        return {};
    LPWSTR text = nullptr;
    if (!ConvertSidToStringSidW(reinterpret_cast<const TOKEN_USER*>(buffer.data())->User.Sid, &text))
        return {};
    const UniqueLocal owned(text);
    return Narrow(text);
}

}  // namespace regtweak
