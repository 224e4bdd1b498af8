#pragma once
// The third state of a local policy's marks (check_mark.h) between the window and the policy's files.
// Loading and OK run on a policy store as on a registry; these two steps come after the loading and
// before the files are written.

#include <array>
#include <span>
#include <string>
#include <vector>

#include "platform/policy/policy_store.h"
#include "settings/catalogue.h"
#include "settings/check_mark.h"
#include "settings/form_port.h"

namespace regtweak {

// After LoadSettings over store: a setting the policy says nothing about shows Mixed ("Не задано"); one
// the client acts on keeps what loading showed, Checked ("Включено") or Cleared ("Отключено"), whatever
// form the entry that decides it has. So the three settings outside the Policies keys show Cleared where
// the client takes the setting away: "MinAnimate" set to anything but "0" (the animation kept on), and
// "**del." of the menu delay or of the service timeout (everyone's own delay, or the machine's timeout,
// deleted, so that Windows' default applies). A "**DeleteKeys" of a key above a setting's deletes it.
void MarkUnstatedSettings(FormPort& form, const PolicyStore& store);

// What a policy's files said about each setting when they were read, in catalogue order: what OK
// compares with the files as they are at OK, and what the pane names.
struct SettingInPolicy {
    // Every entry that acts on the setting's values (the program list's key included), in file order,
    // without where it was read from.
    std::vector<PolicyEntry> statements;
    // The entry that decides what the client does with the setting, as EntryText names it; empty when
    // the policy says nothing of it.
    std::string decidingEntry;
    // Whether that entry is of the form the program writes itself for the state shown (the value for
    // "Включено", "**del.<value>" for "Отключено"): only an entry of another form is worth naming.
    bool ownForm = true;

    bool operator==(const SettingInPolicy&) const = default;
};
using PolicySnapshot = std::array<SettingInPolicy, kCatalogue.size()>;

// marks: what loading and MarkUnstatedSettings showed, in catalogue order.
PolicySnapshot SnapshotOf(const PolicyStore& store, std::span<const CheckMark> marks);

// OK on a policy read anew (now) and the snapshot taken when the window was loaded: every setting the
// window states anew (stated, in catalogue order) whose statements another program changed in between
// refuses the whole OK with EUserTargetError, before anything is written, naming the settings and how
// to go on. A merge would lose the other program's change (a program added to the list, say) silently.
void RefuseChangedOnBothSides(const PolicySnapshot& loaded, const PolicyStore& now,
                              std::span<const bool> stated);

// A setting OK made "Не задано" that an entry OK does not remove (another program's "**DeleteValues",
// "**DeleteKeys" or "**delvals.") still decides, with that entry as EntryText names it.
struct OverriddenSetting {
    const Setting* setting = nullptr;
    std::string entry;

    bool operator==(const OverriddenSetting&) const = default;
};

// After OK, over a store read back from the files OK wrote; marks and stated as OK had them.
std::vector<OverriddenSetting> OverriddenUnsetSettings(const PolicyStore& written,
                                                       std::span<const CheckMark> marks,
                                                       std::span<const bool> stated);

// The words the success message adds for them, one paragraph each; empty for none.
std::string OverriddenMessage(std::span<const OverriddenSetting> overridden);

// What Cleared means for the three settings outside the Policies keys, which the window's cycle never
// makes "Отключено" on a policy.
enum class ClearedOutsidePolicyKeys {
    // Off in a person's registry: an export of such a state leaves the setting out of the policy.
    Unstated,
    // "Отключено" in a policy's window, as the policy store reads "**del.<value>" and "MinAnimate" at
    // anything but "0": OK on a policy writes "**del.<value>", so that the client acts as the window
    // showed.
    Deleted,
};

// After ApplySettings over store, before PolicyStore::Write: a setting whose rewrite entry is false keeps
// its entries as the file had them; the others are written from their marks: Checked as the value,
// Cleared as its deletion (outside the Policies keys as cleared says), Mixed as no entry at all. Both
// spans are in catalogue order.
void StatePolicySettings(PolicyStore& store, std::span<const CheckMark> marks, std::span<const bool> rewrite,
                         ClearedOutsidePolicyKeys cleared);

// The form's marks in catalogue order.
std::array<CheckMark, kCatalogue.size()> MarksOf(const FormPort& form);

// Which settings differ between what a loading gave a form (before) and the form now, in catalogue order:
// the mark, and for a set mark what OK would store for it (the drive mask, not the order of its letters;
// the programs in their order). A setting whose value cannot be worked out counts as changed.
std::array<bool, kCatalogue.size()> ChangedSettings(const FormPort& before, const FormPort& now);

}  // namespace regtweak
