#include "platform/profiles/mount_owner.h"

#include <algorithm>
#include <array>

#include "platform/errors.h"
#include "platform/profiles/hive_calls.h"
#include "platform/text/ascii_text.h"
#include "platform/text/system_message.h"
#include "platform/text/win32_text.h"

namespace regtweak {
namespace {

std::vector<std::wstring> ProgramMounts() {
    std::vector<std::wstring> mounts;
    std::array<wchar_t, 256> name{};
    for (DWORD index = 0;; ++index) {
        auto length = static_cast<DWORD>(name.size());
        const LSTATUS status =
            RegEnumKeyExW(HKEY_USERS, index, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_MORE_DATA) continue;  // no name of ours is that long
        if (status != ERROR_SUCCESS) break;
        const std::wstring_view found(name.data(), length);
        if (found.size() > kMountPrefix.size() &&
            EqualAsciiNoCase(found.substr(0, kMountPrefix.size()), kMountPrefix))
            mounts.emplace_back(found);
    }
    return mounts;
}

}  // namespace

std::wstring MountNameOf(std::wstring_view profile) {
    return std::wstring(kMountPrefix) + std::wstring(profile);
}

std::optional<ProfileOwnership> ProfileOwnership::Take(const std::wstring& mountName) {
    std::optional<OwnedName> name = OwnedName::Take(ProgramNames(), mountName);
    if (!name) return std::nullopt;
    return ProfileOwnership(mountName, std::move(*name));
}

std::vector<std::string> UnloadAbandonedMounts(const HiveCalls& calls) noexcept {
    std::vector<std::string> failures;
    try {
        for (const std::wstring& mount : ProgramMounts()) {
            // Held while unloading, so that no copy starting now takes the name in between.
            const std::optional<ProfileOwnership> owned = [&]() -> std::optional<ProfileOwnership> {
                try {
                    return ProfileOwnership::Take(mount);
                } catch (const EUserTargetError& e) {
                    failures.emplace_back(e.what());
                    return std::nullopt;
                }
            }();
            if (!owned) continue;
            if (const LSTATUS status = UnloadHive(calls, mount); status != ERROR_SUCCESS) {
                failures.push_back(
                    "Не удалось выгрузить оставшийся от прошлого запуска профиль HKEY_USERS\\" +
                    Narrow(mount) + ".\n" + SystemMessage(static_cast<std::uint32_t>(status)));
            }
        }
    } catch (const std::exception& e) {
        failures.push_back("Не удалось выгрузить оставшиеся от прошлых запусков профили.\n" +
                           std::string(e.what()));
    }
    return failures;
}

}  // namespace regtweak
