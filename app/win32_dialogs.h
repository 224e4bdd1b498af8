#pragma once
// The program's dialogs: Windows message boxes and the common file-open dialog.

#include <string>

#include "app/dialogs.h"

namespace regtweak {

class Win32Dialogs final : public Dialogs {
public:
    explicit Win32Dialogs(std::string title) : title_(std::move(title)) {}

    void ShowMessage(std::string_view text) override;
    void ShowError(std::string_view text) override;
    OpenDialogResult OpenPrograms(HWND owner, std::string_view initialFile) override;

private:
    std::string title_;
};

}  // namespace regtweak
