#pragma once
// A real main window in this process, over an in-memory registry, with its dialogs answered by a fake
// that records what they were asked to show.

#include <gtest/gtest.h>
#include <windows.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/dialogs/dialogs.h"
#include "app/start/message_loop.h"
#include "app/window/main_window.h"
#include "app/window/window_text.h"
#include "platform/registry/memory_store.h"
#include "platform/text/win32_text.h"

namespace regtweak::test {

class FakeDialogs final : public Dialogs {
public:
    void ShowMessage(std::string_view text) override {
        messages.emplace_back(text);
        // What happens while the message is on the screen, as in its modal loop.
        if (onMessage) std::exchange(onMessage, nullptr)();
    }
    void ShowError(std::string_view text) override {
        errors.emplace_back(text);
        // What happens while the error box is on the screen, as in its modal loop.
        if (onError) std::exchange(onError, nullptr)();
    }
    void Tell(HWND, std::string_view text) override { told.emplace_back(text); }
    // Several files: the Add button's programs, answered from answers. One file: the save dialog answers
    // saveFile, the open dialog fileToLoad.
    OpenDialogResult ChooseFiles(HWND, const FileDialogRequest& request) override {
        ++asked;
        requests.push_back(request);
        if (request.mode != FileDialogRequest::Mode::OpenSeveral) {
            const std::optional<std::string>& path =
                request.mode == FileDialogRequest::Mode::Save ? saveFile : fileToLoad;
            if (!path) return {OpenDialogResult::Outcome::Cancelled, {}, 0};
            return {OpenDialogResult::Outcome::Chosen, {*path}, 0};
        }
        openedWith.push_back(request.initialFile);
        if (answers.empty()) return {OpenDialogResult::Outcome::Cancelled, {}, 0};
        OpenDialogResult answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::optional<std::string> ChooseFolder(HWND, std::string_view) override {
        ++asked;
        return policyFolder;
    }
    bool AskYesNo(HWND, std::string_view question) override {
        questions.emplace_back(question);
        return yesToQuestions;
    }
    std::optional<std::size_t> ChooseUser(HWND, const std::vector<std::string>& entries,
                                          std::size_t current) override {
        userLists.push_back(entries);
        userListCurrent.push_back(current);
        if (userChoices.empty()) return std::nullopt;
        const std::optional<std::size_t> answer = userChoices.front();
        userChoices.pop_front();
        return answer;
    }

    std::vector<std::string> messages;
    std::function<void()> onMessage;
    std::vector<std::string> errors;
    std::function<void()> onError;
    std::vector<std::string> told;
    int asked = 0;                            // file and folder dialogs shown
    std::vector<FileDialogRequest> requests;  // what each file dialog was asked for
    std::optional<std::string> saveFile;
    std::optional<std::string> fileToLoad;
    std::optional<std::string> policyFolder;
    std::vector<std::string> openedWith;  // the initial file of each opening of the programs
    std::deque<OpenDialogResult> answers;
    std::vector<std::string> questions;
    bool yesToQuestions = true;
    std::vector<std::vector<std::string>> userLists;  // what each choice of user offered
    std::vector<std::size_t> userListCurrent;
    std::deque<std::optional<std::size_t>> userChoices;  // nothing: cancelled
};

inline OpenDialogResult Chosen(std::vector<std::string> paths) {
    return {OpenDialogResult::Outcome::Chosen, std::move(paths), 0};
}

class WindowTest : public ::testing::Test {
protected:
    void Open(std::optional<UINT> dpi = 96, bool admin = true) {
        form_ = std::make_unique<TForm1>(dialogs_,
                                         FormOptions{.dpi = dpi,
                                                     .isUserAdmin = [admin] { return admin; },
                                                     .logonUserName = [] { return std::string("tester"); },
                                                     .store = &store_,
                                                     .exportCommands = exportCommands_,
                                                     .highContrast = highContrast_,
                                                     .userTargets = userTargets_,
                                                     .target = std::move(startTarget_),
                                                     .ownsSession = ownsSession_,
                                                     .nameAnnotation = nameAnnotation_,
                                                     .shutdownBlock = shutdownBlock_,
                                                     .idleClose = idleClose_,
                                                     .layerMachine = layerMachine_,
                                                     .membership = membership_,
                                                     .membershipBound = membershipBound_,
                                                     .domainBound = domainBound_,
                                                     .windowsVersion = windowsVersion_});
        if (!form_->TerminateRequested()) form_->Show();
        quit_ = Pump();
    }

    void TearDown() override {
        form_.reset();
        Pump();
    }

    TForm1& Form() { return *form_; }
    HWND Get(Control c) const { return form_->ControlHandle(c); }

    // Handles what is queued; remembers whether the program was asked to end.
    bool Pump() {
        MSG msg{};
        bool quit = false;
        if (form_) {
            quit = ProcessPendingMessages(*form_);
        } else {
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) quit = quit || msg.message == WM_QUIT;
        }
        quit_ = quit_ || quit;
        return quit;
    }

    // A key as the message loop takes it from the queue, to whichever control has the focus.
    void PressKey(WPARAM key) {
        PostMessageW(GetFocus(), WM_KEYDOWN, key, 1);
        PostMessageW(GetFocus(), WM_KEYUP, key, 0xC0000001);
        Pump();
    }
    void TypeChar(HWND control, wchar_t c) {
        PostMessageW(control, WM_CHAR, c, 1);
        Pump();
    }

    // Selects an item as a click on it would: the list takes the focus, then its click event comes.
    void Select(Control list, int index) {
        SetFocus(Get(list));
        SendMessageW(Get(list), LB_SETCURSEL, static_cast<WPARAM>(index), 0);
        SendMessageW(Form().Handle(), WM_COMMAND, MAKEWPARAM(ControlIdOf(list), LBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(Get(list)));
        Pump();
    }
    void DoubleClick(Control list) {
        SetFocus(Get(list));
        SendMessageW(Form().Handle(), WM_COMMAND, MAKEWPARAM(ControlIdOf(list), LBN_DBLCLK),
                     reinterpret_cast<LPARAM>(Get(list)));
        Pump();
    }
    void Click(Control button) {
        SendMessageW(Form().Handle(), WM_COMMAND, MAKEWPARAM(ControlIdOf(button), BN_CLICKED),
                     reinterpret_cast<LPARAM>(Get(button)));
        Pump();
    }

    std::string Text(Control c) const { return Narrow(WindowText(Get(c))); }
    bool Visible(Control c) const { return (GetWindowLongPtrW(Get(c), GWL_STYLE) & WS_VISIBLE) != 0; }
    std::vector<Control> VisibleEditors() const {
        std::vector<Control> shown;
        for (Control c : {Control::Edit1, Control::ListBox1, Control::Button1, Control::Button2,
                          Control::Edit2, Control::Edit3}) {
            if (Visible(c)) shown.push_back(c);
        }
        return shown;
    }
    int CurrentIndex(Control list) const {
        return static_cast<int>(SendMessageW(Get(list), LB_GETCURSEL, 0, 0));
    }

    MemoryStore store_;
    FakeDialogs dialogs_;
    bool exportCommands_ = false;
    // Left empty, the system's high-contrast setting is asked.
    std::function<bool()> highContrast_;
    UserTargets* userTargets_ = nullptr;
    std::unique_ptr<Target> startTarget_;
    // Left empty, the boxes are named through the system's annotation service.
    BoxNames::Factory nameAnnotation_;
    // Left empty, the session is the running user's own.
    std::function<bool()> ownsSession_;
    ShutdownBlockCalls shutdownBlock_;
    std::chrono::milliseconds idleClose_ = IdleClose::kAfter;
    // Left empty, the window says nothing of the other local policies.
    LocalPolicyMachine* layerMachine_ = nullptr;
    std::shared_ptr<AdministratorMembership> membership_;
    std::chrono::milliseconds membershipBound_{std::chrono::seconds(20)};
    std::chrono::milliseconds domainBound_{std::chrono::seconds(20)};
    std::optional<WindowsVersion> windowsVersion_;
    std::unique_ptr<TForm1> form_;
    bool quit_ = false;
};

}  // namespace regtweak::test
