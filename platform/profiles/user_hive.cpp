#include "platform/profiles/user_hive.h"

#include "platform/errors.h"
#include "platform/text/quoted.h"
#include "platform/text/system_message.h"
#include "platform/text/win32_text.h"

namespace regtweak {
namespace {

std::string HiveFileOf(const std::string& folder) {
    if (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) return folder + "NTUSER.DAT";
    return folder + "\\NTUSER.DAT";
}

// NTUSER.DAT, or NTUSER.MAN for a mandatory profile: kiosks are set up by editing that one.
const std::string& HiveFileOf(const UserProfile& profile) {
    return profile.hiveFile;
}

// subject follows the word "профиль": "пользователя \"name\"" or "по умолчанию".
[[noreturn]] void FailToLoad(const std::string& subject, const std::string& hiveFile, const ESystemError& e) {
    std::string text;
    switch (e.Code()) {
        case ERROR_SHARING_VIOLATION:
            text = "Профиль " + subject + " занят другой программой, загрузить его нельзя (" + hiveFile + ")";
            break;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            text = "Не найден файл профиля " + subject + ": " + hiveFile;
            break;
        case ERROR_NOT_ALL_ASSIGNED:
        case ERROR_PRIVILEGE_NOT_HELD:
            text = "Не удалось получить права на загрузку профиля " + subject +
                   " (SeBackupPrivilege и SeRestorePrivilege)";
            break;
        default:
            text = "Не удалось загрузить профиль " + subject + " (" + hiveFile + ")";
            break;
    }
    throw EUserTargetError(text + ".\n" + e.what());
}

void Mount(const std::string& subject, const std::wstring& mountName, const std::string& hiveFile,
           const HiveCalls& calls, std::optional<MountedHive>& mounted) {
    try {
        // Checked here, so that a missing file is told apart from the other reasons a load fails.
        if (GetFileAttributesW(Widen(hiveFile).c_str()) == INVALID_FILE_ATTRIBUTES &&
            GetLastError() == ERROR_FILE_NOT_FOUND) {
            throw ESystemError(ERROR_FILE_NOT_FOUND, SystemMessage(ERROR_FILE_NOT_FOUND));
        }
        mounted.emplace(MountedHive::Load(mountName, Widen(hiveFile), calls));
    } catch (const ESystemError& e) {
        FailToLoad(subject, hiveFile, e);
    }
}

}  // namespace

UserHive UserHive::OpenProfile(const UserProfile& profile, const std::wstring& mountName,
                               const HiveCalls& calls) {
    const std::string subject =
        "пользователя " + Quoted(profile.account.empty() ? profile.sid : profile.account);
    // That person may have changed the permissions of their own hive, a deny for Administrators
    // included: with the privileges held, the open asks past them.
    std::optional<HivePrivileges> privileges;
    try {
        privileges.emplace(HivePrivileges::Enable());
    } catch (const ESystemError&) {
        // Without them a logged-on user's hive opens as its permissions allow; a mount reports it.
    }
    const DWORD options = privileges ? REG_OPTION_BACKUP_RESTORE : 0;
    UniqueKey loaded;
    const LSTATUS status =
        calls.openKey(HKEY_USERS, Widen(profile.sid).c_str(), options, KEY_ALL_ACCESS, loaded.put());
    if (status == ERROR_SUCCESS) {
        // Loaded means logged on (or held by a service as it is): Windows throws a mandatory profile's
        // changes away at logoff, so whatever is written now is lost then.
        if (profile.mandatory) {
            throw EUserTargetError("Пользователь " + Quoted(profile.ShownName()) +
                                   " сейчас вошёл в систему с обязательным профилем: при выходе Windows не "
                                   "сохраняет изменений такого профиля, и записанное пропадёт. Измените "
                                   "профиль, когда пользователь выйдет из системы.");
        }
        return UserHive(subject, std::move(loaded), std::move(privileges), std::nullopt);
    }
    // Only a hive nobody has loaded may be mounted from its file: any other failure (access denied
    // included, which says the key is there) would make the mount fail as well, with a reason that is
    // not the real one.
    if (status != ERROR_FILE_NOT_FOUND) {
        throw EUserTargetError("Не удалось открыть загруженный профиль " + subject + " (HKEY_USERS\\" +
                               profile.sid + ").\n" + SystemMessage(static_cast<std::uint32_t>(status)));
    }
    privileges.reset();
    std::optional<MountedHive> mounted;
    Mount(subject, mountName, HiveFileOf(profile), calls, mounted);
    return UserHive(subject, {}, std::nullopt, std::move(mounted));
}

UserHive UserHive::OpenDefaultProfile(const std::wstring& mountName, const HiveCalls& calls) {
    const std::string subject = "по умолчанию";
    std::string folder;
    try {
        folder = DefaultProfileFolder();
    } catch (const ESystemError& e) {
        throw EUserTargetError("Не удалось найти папку профиля по умолчанию.\n" + std::string(e.what()));
    }
    std::optional<MountedHive> mounted;
    Mount(subject, mountName, HiveFileOf(folder), calls, mounted);
    return UserHive(subject, {}, std::nullopt, std::move(mounted));
}

std::string UserHive::Release() noexcept {
    try {
        loaded_.reset();
        loadedPrivileges_.reset();
        if (!mounted_) return {};
        const LSTATUS status = mounted_->Unload();
        if (status == ERROR_SUCCESS) {
            mounted_.reset();
            return {};
        }
        std::string failure = "Не удалось выгрузить профиль " + subject_ + ".\n" +
                              SystemMessage(static_cast<std::uint32_t>(status));
        if (mounted_->Root() == nullptr)
            failure += "\nПрофиль остаётся загруженным, но открыть его снова не удалось.";
        return failure;
    } catch (...) {
        return "Не удалось выгрузить профиль " + subject_ + ".";
    }
}

}  // namespace regtweak
