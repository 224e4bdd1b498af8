// The window's life: creation, the message dispatch that every event passes through, DPI changes,
// showing, closing and start-up.
#include "app/window/main_window.h"

#include <algorithm>
#include <stdexcept>
#include <system_error>

#include "app/access/contrast_colours.h"
#include "app/dialogs/choose_user_command.h"
#include "app/start/application.h"
#include "app/targets/target_hold.h"
#include "app/win32/newer_system_functions.h"
#include "app/window/check_list.h"
#include "platform/text/win32_text.h"
#include "resources/resource_ids.h"
#include "settings/read_settings.h"

namespace regtweak {

TForm1* Form1 = nullptr;
std::string DriveLetters;

namespace {

constexpr wchar_t kWindowClass[] = L"TForm1";
constexpr std::string_view kAdminRequired = "Нужны права администратора!!! Приложение будет закрыто.";

void RegisterWindowClass(HINSTANCE instance, WNDPROC proc) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = proc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_REGTWEAK));
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kWindowClass;
    if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "RegisterClassEx");
    }
}

}  // namespace

TForm1::TForm1(Dialogs& dialogs, FormOptions options)
    : dialogs_(dialogs),
      options_(std::move(options)),
      boxNames_(options_.nameAnnotation ? options_.nameAnnotation : BoxNames::Factory(SystemNameAnnotation)) {
    if (!options_.isUserAdmin || !options_.logonUserName || options_.store == nullptr) {
        throw std::invalid_argument("TForm1 needs the administrator check, the user name and a registry");
    }
    startedOnTarget_ = options_.target != nullptr;
    target_ = options_.target
                  ? std::move(options_.target)
                  : MakeRunningUserTarget(*options_.store, options_.logonUserName(), options_.ownsSession);
    // LoadSettings and the drive-letter display reach the window through Form1 while it is built.
    Form1 = this;
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    RegisterWindowClass(instance, &TForm1::WindowProc);
    // Made at the size it will keep where the window's DPI is the one it starts with, so that fitting the
    // frame to the layout afterwards has nothing to change.
    const UINT startDpi = options_.dpi.value_or(SystemDpi());
    RECT frame{0, 0, ScaleToDpi(kClientSize96.cx, startDpi), ScaleToDpi(kClientSize96.cy, startDpi)};
    AdjustWindowRectEx(&frame, kWindowStyle, FALSE, kWindowExStyle);
    CreateWindowExW(kWindowExStyle, kWindowClass, Widen(kFormCaption).c_str(), kWindowStyle, CW_USEDEFAULT,
                    CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                    instance, this);
    if (!window_) {
        throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "CreateWindowEx");
    }
    try {
        dpi_ = options_.dpi.value_or(WindowDpi(window_.get()));
        CreateControls();
        if (options_.exportCommands) AddExportCommands(window_.get());
        if (options_.userTargets != nullptr) AddChooseUserCommand(window_.get());
    } catch (...) {
        DestroyQuietly();
        throw;
    }
    // Whatever escapes the creation handler is shown, and construction goes on.
    RunHandler(dialogs_, [this] { FormCreate(); });
}

TForm1::~TForm1() {
    boxNames_.Clear();
    DestroyQuietly();
}

void TForm1::DestroyQuietly() noexcept {
    // The messages of the window's own destruction go to the system alone: nothing of this object,
    // which may be half built or half destroyed, runs for them.
    if (window_) SetWindowLongPtrW(window_.get(), GWLP_USERDATA, 0);
    window_.reset();
    if (Form1 == this) Form1 = nullptr;
}

LRESULT CALLBACK TForm1::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* form = static_cast<TForm1*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        form->window_.reset(window);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    }
    auto* form = reinterpret_cast<TForm1*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (form == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        form->window_.release();
        form->controls_.fill(nullptr);
        return DefWindowProcW(window, message, wParam, lParam);
    }
    LRESULT result = 0;
    RunHandler(form->dialogs_, [&] { result = form->HandleMessage(message, wParam, lParam); });
    return result;
}

LRESULT TForm1::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    const HWND window = window_.get();
    switch (message) {
        case WM_COMMAND: {
            const int id = LOWORD(wParam);
            if (lParam != 0 && IsControlId(id)) OnCommand(ControlOfId(id), HIWORD(wParam));
            return 0;
        }
        case WM_DRAWITEM: {
            const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            if (item.CtlType != ODT_LISTBOX) break;
            DrawCheckListItem(item, ChooseColours(HighContrast()));
            return TRUE;
        }
        case WM_MEASUREITEM: {
            auto& item = *reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
            item.itemHeight = static_cast<UINT>(ScaleToDpi(kItemHeight96, dpi_));
            return TRUE;
        }
        case WM_CTLCOLORSTATIC:
            // A read-only edit asks for the static colours: this is where the description pane gets its own.
            if (reinterpret_cast<HWND>(lParam) == CreatedControl(Control::Memo1) && memoBrush_) {
                const WindowColours colours = ChooseColours(HighContrast());
                const HDC dc = reinterpret_cast<HDC>(wParam);
                SetBkColor(dc, Resolve(colours.paneBackground));
                SetTextColor(dc, Resolve(colours.paneText));
                return reinterpret_cast<LRESULT>(BrushOf(colours.paneBackground, memoBrush_.get()));
            }
            break;
        case kMembershipAnswered:
            MembershipAnswered(wParam);
            return 0;
        case kDomainPoliciesRead:
            DomainPoliciesRead(wParam);
            return 0;
        case WM_GETOBJECT:
            // A screen reader is at work: the boxes without a label get their names now. The system
            // answers the request itself.
            ObjectRequested();
            break;
        case WM_PARENTNOTIFY:
            if (LOWORD(wParam) == WM_CREATE) boxNames_.ChildCreated(reinterpret_cast<HWND>(lParam));
            break;
        case WM_SETTINGCHANGE:
            if (wParam == SPI_SETHIGHCONTRAST) RepaintForColours();
            break;
        case WM_SYSCOLORCHANGE:
            // The common controls learn of new system colours only from their top-level window.
            for (const HWND control : controls_) {
                if (control != nullptr) SendMessageW(control, WM_SYSCOLORCHANGE, wParam, lParam);
            }
            RepaintForColours();
            break;
        case WM_ACTIVATE:
            OnActivate(LOWORD(wParam) != WA_INACTIVE);
            return 0;
        case WM_GETMINMAXINFO: {
            // The layout fixes the client area even where the frame comes out taller than the screen.
            const SIZE frame = FrameSizeForClient();
            auto& limits = *reinterpret_cast<MINMAXINFO*>(lParam);
            limits.ptMaxTrackSize.x = std::max(limits.ptMaxTrackSize.x, frame.cx);
            limits.ptMaxTrackSize.y = std::max(limits.ptMaxTrackSize.y, frame.cy);
            return 0;
        }
        case WM_DPICHANGED:
            if (!options_.dpi) ApplyDpi(HIWORD(wParam), reinterpret_cast<const RECT*>(lParam));
            return 0;
        case WM_SYSCOMMAND:
            if (options_.userTargets != nullptr && (wParam & 0xFFF0) == kChooseUserCommand) {
                ChooseUserClick();
                return 0;
            }
            if (options_.exportCommands && (wParam & 0xFFF0) == kLoadFileCommand) {
                LoadFileClick();
                return 0;
            }
            if (options_.exportCommands &&
                HandleExportCommand(window, wParam, *this, dialogs_, target_->Kind())) {
                return 0;
            }
            break;
        case WM_CLOSE:
            // Closing the main window ends the program; nothing is written.
            Terminate();
            return 0;
        case WM_QUERYENDSESSION:
            // Logoff, shutdown or an installer's restart may end the process without another line of it
            // running: another user's hive must not stay mounted, or that user's next logon gets a
            // temporary profile. Nothing is open between a load and OK; what can be is a hive that
            // would not unload before.
            return QueryEndSession(lParam) ? TRUE : FALSE;
        case kShowSessionEndFailure:
            ShowSessionEndFailure();
            return 0;
        case WM_TIMER:
            if (wParam == kMembershipTimer) {
                MembershipTimedOut();
                return 0;
            }
            if (wParam == kDomainTimer) {
                DomainTimedOut();
                return 0;
            }
            if (wParam == IdleClose::kTimerId && idleClose_ && idleClose_->Expired()) {
                idleClose_.reset();
                BitBtn2Click();
                return 0;
            }
            break;
        case WM_ENDSESSION:
            // The session ends: as Cancel, nothing is written.
            if (wParam != FALSE) Terminate();
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void TForm1::OnCommand(Control control, WORD code) {
    switch (control) {
        case Control::User:
            if (code == LBN_SELCHANGE) UserClick();
            if (code == LBN_DBLCLK) UserDblClick();
            break;
        case Control::Users:
            if (code == LBN_SELCHANGE) UsersClick();
            if (code == LBN_DBLCLK) UsersDblClick();
            break;
        case Control::BitBtn1:
            if (code == BN_CLICKED) BitBtn1Click();
            break;
        case Control::BitBtn2:
            if (code == BN_CLICKED) BitBtn2Click();
            break;
        case Control::Button1:
            if (code == BN_CLICKED) Button1Click();
            break;
        case Control::Button2:
            if (code == BN_CLICKED) Button2Click();
            break;
        default:
            break;
    }
}

void TForm1::OnActivate(bool active) {
    const HWND focus = GetFocus();
    if (!active) {
        if (focus != nullptr && IsChild(window_.get(), focus)) savedFocus_ = focus;
        return;
    }
    if (savedFocus_ != nullptr && IsWindowVisible(savedFocus_) && IsWindowEnabled(savedFocus_)) {
        SetFocus(savedFocus_);
    } else if (focus == nullptr || !IsChild(window_.get(), focus)) {
        // The first time the window becomes active the first control in tab order takes the focus.
        SetFocus(window_.get());
        FocusNextTabStop(false);
    }
}

bool TForm1::HighContrast() const {
    return options_.highContrast ? options_.highContrast() : HighContrastOn();
}

void TForm1::RepaintForColours() {
    // The glyphs carry the button face's colour of the moment: made again, unless the buttons have not
    // painted yet and will make them then.
    if (okGlyph_) ApplyGlyphs();
    RedrawWindow(window_.get(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

SIZE TForm1::FrameSizeForClient() const {
    // The frame is measured rather than computed: the system decides how wide its borders are drawn.
    RECT frame{};
    RECT client{};
    GetWindowRect(window_.get(), &frame);
    GetClientRect(window_.get(), &client);
    return SIZE{ScaleToDpi(kClientSize96.cx, dpi_) + (frame.right - frame.left) - client.right,
                ScaleToDpi(kClientSize96.cy, dpi_) + (frame.bottom - frame.top) - client.bottom};
}

void TForm1::Show() {
    RECT frame{};
    GetWindowRect(window_.get(), &frame);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT& screen = monitor.rcMonitor;
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    SetWindowPos(window_.get(), nullptr, screen.left + (screen.right - screen.left - width) / 2,
                 screen.top + (screen.bottom - screen.top - height) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(window_.get(), SW_SHOW);
    // As a dialog opens: the focus rectangle shows when the window was opened from the keyboard (or the
    // user keeps keyboard cues on) and waits for the first key that moves the focus otherwise.
    SendMessageW(window_.get(), WM_CHANGEUISTATE, MAKEWPARAM(UIS_INITIALIZE, UISF_HIDEFOCUS), 0);
    SetForegroundWindow(window_.get());
    OnActivate(true);
    UpdateWindow(window_.get());
    // Painted: what the first paint did not need comes now. A failure is shown and the window stays.
    RunHandler(dialogs_, [this] {
        KeepPaneOutOfReach();
        CreateValueEditors();
    });
    // Mounts that copies of the program killed with a profile mounted left behind are let go of at every
    // start; one with options did so before its target was opened.
    if (options_.userTargets != nullptr && !startedOnTarget_) {
        for (const std::string& failure : options_.userTargets->UnloadAbandoned())
            dialogs_.ShowError(failure);
    }
}

void TForm1::Terminate() {
    // Another user's hive is let go here, while the window can still say when that fails.
    CloseTargetShowingFailure();
    terminateRequested_ = true;
    PostQuitMessage(0);
}

void TForm1::FormCreate() {
    if (!options_.isUserAdmin()) {
        dialogs_.ShowMessage(kAdminRequired);
        Terminate();
        return;
    }
    // Cheap: both names come from this computer.
    if (options_.ownsSession && !options_.ownsSession())
        idleClose_.emplace(window_.get(), options_.idleClose);
    LoadSettings();
    ShowTargetWarning();
}

void TForm1::LoadSettings() {
    TargetHold hold = HoldTarget();
    // At start the window holds nothing yet.
    LoadFrom(hold.Store(), FormState{});
    hold.Release();
}

void TForm1::LoadFrom(RegistryStore& store, FormState start) {
    RecordingForm form(*this, std::move(start));
    ReadSettings(form, store, target_->Policy(), DriveLetters);
    Loaded(form);
}

void TForm1::Loaded(RecordingForm& form) {
    // What the other policies set is read again when a note first needs it, the membership asked again.
    layers_.reset();
    membershipQuestion_.reset();
    membership_ = {};
    domainListed_ = false;
    domainReading_.reset();
    domain_ = {};
    loadedPolicy_.reset();
    if (const PolicyStore* policy = target_->Policy()) loadedPolicy_ = SnapshotOf(*policy, MarksOf(*this));
    for (const List list : {List::User, List::Users})
        SetCheckListThreeStates(ListOf(list), target_->Kind() == TargetKind::Policy);
    SetGroupCaption(target_->Caption());
    loaded_ = std::move(form.State());
}

void TForm1::BitBtn2Click() {
    SendMessageW(window_.get(), WM_CLOSE, 0, 0);
}

}  // namespace regtweak
