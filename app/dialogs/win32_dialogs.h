#pragma once
// The program's dialogs: Windows message boxes, the common file dialogs, the folder picker and the
// choice of user.

#include <string>

#include "app/dialogs/dialogs.h"

namespace regtweak {

class Win32Dialogs final : public Dialogs {
public:
    explicit Win32Dialogs(std::string title) : title_(std::move(title)) {}

    void ShowMessage(std::string_view text) override;
    void ShowError(std::string_view text) override;
    void Tell(HWND owner, std::string_view text) override;
    OpenDialogResult ChooseFiles(HWND owner, const FileDialogRequest& request) override;
    std::optional<std::string> ChooseFolder(HWND owner, std::string_view title) override;
    bool AskYesNo(HWND owner, std::string_view question) override;
    std::optional<std::size_t> ChooseUser(HWND owner, const std::vector<std::string>& entries,
                                          std::size_t current) override;

private:
    std::string title_;
};

}  // namespace regtweak
