#pragma once
// The window's state as the two Registry.pol files of a Group Policy object ("PReg", version 1):
// the per-user settings go to User\Registry.pol, the all-users one to Machine\Registry.pol.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/registry_store.h"
#include "settings/chosen_setting.h"

namespace regtweak {

// The file for the settings below one root: CurrentUser for User\Registry.pol, LocalMachine for
// Machine\Registry.pol. The key paths carry no root, since the file's folder names it.
std::vector<std::uint8_t> RegistryPolBytes(std::span<const ChosenSetting> chosen, PredefinedRoot root);

}  // namespace regtweak
