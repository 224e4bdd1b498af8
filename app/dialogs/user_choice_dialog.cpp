#include "app/dialogs/user_choice_dialog.h"

#include "platform/text/win32_text.h"
#include "resources/resource_ids.h"

namespace regtweak {
namespace {

struct Choice {
    const std::vector<std::string>* entries;
    std::size_t current;
    std::optional<std::size_t> chosen;
};

void ChooseSelected(HWND dialog, Choice& choice) {
    const LRESULT selected = SendDlgItemMessageW(dialog, IDC_USER_CHOICES, LB_GETCURSEL, 0, 0);
    // With nothing selected OK does nothing: there is nobody to switch to.
    if (selected == LB_ERR) return;
    choice.chosen = static_cast<std::size_t>(selected);
    EndDialog(dialog, IDOK);
}

INT_PTR CALLBACK ChoiceProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: {
            SetWindowLongPtrW(dialog, DWLP_USER, lParam);
            const auto& choice = *reinterpret_cast<const Choice*>(lParam);
            const HWND list = GetDlgItem(dialog, IDC_USER_CHOICES);
            for (const std::string& entry : *choice.entries) {
                SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Widen(entry).c_str()));
            }
            SendMessageW(list, LB_SETCURSEL, choice.current, 0);
            SetFocus(list);
            return FALSE;  // the focus is set
        }
        case WM_COMMAND: {
            auto* choice = reinterpret_cast<Choice*>(GetWindowLongPtrW(dialog, DWLP_USER));
            if (choice == nullptr) break;
            const WORD id = LOWORD(wParam);
            if (id == IDOK || (id == IDC_USER_CHOICES && HIWORD(wParam) == LBN_DBLCLK)) {
                ChooseSelected(dialog, *choice);
                return TRUE;
            }
            if (id == IDCANCEL) {
                EndDialog(dialog, IDCANCEL);
                return TRUE;
            }
            break;
        }
        default:
            break;
    }
    return FALSE;
}

}  // namespace

std::optional<std::size_t> ShowUserChoiceDialog(HWND owner, const std::vector<std::string>& entries,
                                                std::size_t current) {
    Choice choice{&entries, current, std::nullopt};
    DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_CHOOSE_USER), owner, &ChoiceProc,
                    reinterpret_cast<LPARAM>(&choice));
    return choice.chosen;
}

}  // namespace regtweak
