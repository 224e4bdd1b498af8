#pragma once
// The window's state as the two Registry.pol files of a Group Policy object ("PReg", version 1): the
// per-user settings go to User\Registry.pol, the all-users one to Machine\Registry.pol. Written through
// the settings engine onto a policy store, exactly as OK writes a local policy, so a folder that already
// holds the files keeps every other program's entries byte for byte.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/policy/policy_file.h"
#include "platform/policy/policy_store.h"
#include "platform/registry_store.h"
#include "settings/chosen_setting.h"

namespace regtweak {

struct WrittenPolicyFiles {
    PolicyStore::Written user;     // User\Registry.pol
    PolicyStore::Written machine;  // Machine\Registry.pol
};

// user and machine are the files as read (empty documents for files that do not exist). Throws as
// ApplyChosenSettings, or ERegistryException as OK would.
WrittenPolicyFiles WriteChosenSettings(PolicyDocument user, PolicyDocument machine,
                                       std::span<const ChosenSetting> chosen);

// The file for the settings below one root where there was none: CurrentUser for User\Registry.pol,
// LocalMachine for Machine\Registry.pol.
std::vector<std::uint8_t> RegistryPolBytes(std::span<const ChosenSetting> chosen, PredefinedRoot root);

}  // namespace regtweak
