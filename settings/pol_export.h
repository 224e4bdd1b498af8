#pragma once
// The window's state as the two Registry.pol files of a Group Policy object ("PReg", version 1): the
// per-user settings go to User\Registry.pol, the all-users one to Machine\Registry.pol. Written through
// the settings engine onto a policy store, exactly as OK writes a local policy, so a folder that already
// holds the files keeps every other program's entries byte for byte.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/policy/policy_file.h"
#include "platform/policy/policy_store.h"
#include "platform/registry/registry_store.h"
#include "settings/chosen_setting.h"

namespace regtweak {

struct WrittenPolicyFiles {
    PolicyStore::Written user;     // User\Registry.pol
    PolicyStore::Written machine;  // Machine\Registry.pol
};

// user and machine are the files as read (empty for files that do not exist). Each setting is written
// from its mark (ChosenSetting::mark; a set one as its value): a cleared one as its deletion where it
// can be disabled, a mixed one as no entry. Throws as ApplyChosenSettings, or ERegistryException as OK
// would.
WrittenPolicyFiles WriteChosenSettings(PolicyFile user, PolicyFile machine,
                                       std::span<const ChosenSetting> chosen);

// For the export of a registry's window, which knows no "Отключено": a setting that is not on gets no
// entry, so a policy made from one person's settings enforces what is on and leaves the rest to others.
void LeaveClearedUnstated(std::span<ChosenSetting> chosen);

// A Group Policy object's file as the export found it.
struct PolicyFileRead {
    std::string path;                                // named by the message that refuses it
    std::optional<std::vector<std::uint8_t>> bytes;  // nothing: there is no such file
};

// What the export writes; nothing for a file it leaves as it is (it exists and would not change).
struct PolicyFileWrites {
    std::optional<PolicyOutput> user;
    std::optional<PolicyOutput> machine;
};

// The export into a folder: both files are read whole before anything is decided, and a file that is not
// a policy file throws std::runtime_error with PolicyFileRefusal's message, so nothing is written.
PolicyFileWrites ExportIntoPolicyFiles(PolicyFileRead user, PolicyFileRead machine,
                                       std::span<const ChosenSetting> chosen);

// The file for the settings below one root where there was none: CurrentUser for User\Registry.pol,
// LocalMachine for Machine\Registry.pol.
std::vector<std::uint8_t> RegistryPolBytes(std::span<const ChosenSetting> chosen, PredefinedRoot root);

}  // namespace regtweak
