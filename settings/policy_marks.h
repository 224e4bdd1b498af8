#pragma once
// The third state of a local policy's marks (check_mark.h) between the window and the policy's files.
// Loading and OK run on a policy store as on a registry; these two steps come after the loading and
// before the files are written.

#include <array>
#include <span>

#include "platform/policy/policy_store.h"
#include "settings/catalogue.h"
#include "settings/check_mark.h"
#include "settings/form_port.h"

namespace regtweak {

// After LoadSettings over store: a setting the policy says nothing about shows Mixed ("Не задано"), one
// it deletes stays Cleared ("Отключено"). A setting that cannot be disabled and is not on shows Mixed.
void MarkUnstatedSettings(FormPort& form, const PolicyStore& store);

// After ApplySettings over store, before PolicyStore::Write: a setting whose rewrite entry is false keeps
// its entries as the file had them; the others are written from their marks: Checked as the value,
// Cleared as its deletion, Mixed as no entry at all. Both spans are in catalogue order.
void StatePolicySettings(PolicyStore& store, std::span<const CheckMark> marks, std::span<const bool> rewrite);

// The form's marks in catalogue order.
std::array<CheckMark, kCatalogue.size()> MarksOf(const FormPort& form);

// Which settings differ between what a loading gave a form (before) and the form now, in catalogue order:
// the mark, and for a set mark what OK would store for it (the drive mask, not the order of its letters;
// the programs in their order). A setting whose value cannot be worked out counts as changed.
std::array<bool, kCatalogue.size()> ChangedSettings(const FormPort& before, const FormPort& now);

}  // namespace regtweak
