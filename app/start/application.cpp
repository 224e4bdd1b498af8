#include "app/start/application.h"

#include <windows.h>

#include <vector>

#include "app/dialogs/dialogs.h"
#include "platform/errors.h"
#include "platform/text/win32_text.h"

namespace regtweak {

std::string ApplicationTitle(std::wstring_view exePath) {
    const std::size_t slash = exePath.find_last_of(L"\\/:");
    std::wstring_view name = slash == std::wstring_view::npos ? exePath : exePath.substr(slash + 1);
    name = name.substr(0, name.find(L'.'));
    std::wstring title(name);
    if (title.size() > 1) {
        // Lower-cased as the system does for the user's locale, so Cyrillic file names work too.
        CharLowerBuffW(title.data() + 1, static_cast<DWORD>(title.size() - 1));
    }
    return Narrow(title);
}

std::string CurrentApplicationTitle() {
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) return ApplicationTitle(std::wstring_view(path.data(), length));
        path.resize(path.size() * 2);
    }
}

std::string ErrorBoxText(std::string_view message) {
    std::string text(message);
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
    return text;
}

namespace {

// The error box has no owner, and a task-modal box gives the thread's windows back their input only
// after it has gone: when it closes, the system finds no window to activate, and the keyboard reaches
// no control until the user clicks one. What was active, and the control that had the focus, are put
// back as they were before the box.
class ActivationKept {
public:
    ActivationKept() noexcept : active_(GetActiveWindow()), focus_(GetFocus()) {}
    ActivationKept(const ActivationKept&) = delete;
    ActivationKept& operator=(const ActivationKept&) = delete;
    ~ActivationKept() {
        if (active_ == nullptr || !IsWindow(active_) || !IsWindowEnabled(active_)) return;
        SetActiveWindow(active_);
        if (focus_ != nullptr && IsWindow(focus_) && IsWindowVisible(focus_) && GetFocus() != focus_)
            SetFocus(focus_);
    }

private:
    HWND active_;
    HWND focus_;
};

}  // namespace

void ShowHandlerException(Dialogs& dialogs, const std::exception_ptr& error) noexcept {
    const ActivationKept activation;
    try {
        try {
            std::rethrow_exception(error);
        } catch (const EAbort&) {
        } catch (const std::bad_alloc&) {
            dialogs.ShowError(ErrorBoxText("Out of memory"));
        } catch (const std::exception& e) {
            dialogs.ShowError(ErrorBoxText(e.what()));
        }
    } catch (...) {
        // Showing the box failed as well; there is nowhere left to report it.
    }
}

}  // namespace regtweak
