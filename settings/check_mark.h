#pragma once
// A setting's mark as a three-state check box shows it. A registry knows two: the value is there (Checked)
// or it is not (Cleared). A local Group Policy knows a third: it may say nothing about the setting at all
// (Mixed, "Не задано"), and then the policies below it and each person's own value decide; there Checked
// is the policy's value ("Включено") and Cleared its stated deletion ("Отключено").

#include <cstdint>

#include "settings/catalogue.h"

namespace regtweak {

// The numbers are those of BST_UNCHECKED, BST_CHECKED and BST_INDETERMINATE.
enum class CheckMark : std::uint8_t { Cleared = 0, Checked = 1, Mixed = 2 };

// Whether a policy can state the setting as "Отключено". Only a value under the Policies keys can be: the
// Group Policy client deletes a value there at every refresh while a policy says so, and the value comes
// back from the layers below when the policy stops saying it. A deletion of the menu delay, the minimise
// animation or the service timeout would delete each person's own value at every refresh.
bool CanBeDisabled(const Setting& setting);

// The mark after Space, a double-click or a press on the check square. A registry flips between Cleared
// and Checked; a policy steps Mixed -> Checked -> Cleared -> Mixed, leaving Cleared out where the
// setting cannot be disabled.
CheckMark NextMark(const Setting& setting, CheckMark mark, bool threeStates);

}  // namespace regtweak
