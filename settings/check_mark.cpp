#include "settings/check_mark.h"

#include <string_view>

#include "platform/policy/policy_forms.h"

namespace regtweak {

bool CanBeDisabled(const Setting& setting) {
    return IsUnderPolicyKeys(KeyPathOf(setting.key).path.substr(1));
}

CheckMark NextMark(const Setting& setting, CheckMark mark, bool threeStates) {
    if (!threeStates) return mark == CheckMark::Checked ? CheckMark::Cleared : CheckMark::Checked;
    switch (mark) {
        case CheckMark::Mixed:
            return CheckMark::Checked;
        case CheckMark::Checked:
            return CanBeDisabled(setting) ? CheckMark::Cleared : CheckMark::Mixed;
        case CheckMark::Cleared:
            break;
    }
    return CheckMark::Mixed;
}

}  // namespace regtweak
