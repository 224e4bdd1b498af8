#pragma once
// The program's one window: the two check lists of settings, the description pane, the value editors
// and the OK and Cancel buttons. It is also the form that loading and applying fill and read.

#include <windows.h>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/access/box_names.h"
#include "app/dialogs/dialogs.h"
#include "app/files/export_commands.h"
#include "app/targets/user_targets.h"
#include "app/win32/gdi_handles.h"
#include "app/window/domain_reading.h"
#include "app/window/idle_close.h"
#include "app/window/main_window_layout.h"
#include "app/window/membership_question.h"
#include "app/window/shutdown_block.h"
#include "platform/policy/policy_machine.h"
#include "platform/registry/registry_store.h"
#include "platform/registry/settings_registry.h"
#include "platform/security/administrator_membership.h"
#include "settings/documented_versions.h"
#include "settings/form_port.h"
#include "settings/form_state.h"
#include "settings/policy_layers.h"
#include "settings/policy_marks.h"

namespace regtweak {

class TargetHold;

struct FormOptions {
    // The density to lay the window out for. Left empty, the window follows its monitor's DPI.
    std::optional<UINT> dpi;
    // Whether the user may run the program at all (the administrator check).
    std::function<bool()> isUserAdmin;
    // The name shown in the per-user group's caption.
    std::function<std::string()> logonUserName;
    // The registry that loading reads and OK writes; it outlives the window.
    RegistryStore* store = nullptr;
    // Whether the system menu offers the two exports and "Загрузить из файла...".
    bool exportCommands = false;
    // Whether high contrast is on. Left empty, the system's setting is asked at each paint.
    std::function<bool()> highContrast;
    // The users the system menu's "Выбрать пользователя..." offers. Left empty, it is not offered.
    UserTargets* userTargets = nullptr;
    // Whose registry the window starts on, open for its first loading. Left empty, the running user's
    // (store, with logonUserName in the caption).
    std::unique_ptr<Target> target;
    // Whether the session is the running user's own, for that start target: OK changes the session only
    // then. Left empty, it is.
    std::function<bool()> ownsSession{};
    // Where the value boxes' accessible names go. Left empty, to the system's annotation service.
    BoxNames::Factory nameAnnotation;
    // How a hive that will not unload at the end of the session is named to Windows.
    ShutdownBlockCalls shutdownBlock{};
    // In a session that is not the running user's own (ownsSession), the window ends as Cancel does after
    // this long without keyboard or mouse input to it.
    std::chrono::milliseconds idleClose = IdleClose::kAfter;
    // Where the other local policies are read from, to say what they set for the selected setting
    // (policy_layers.h); it outlives the window. Left empty, nothing is said of them.
    LocalPolicyMachine* layerMachine = nullptr;
    // Who counts as an administrator for those policies, asked on a thread of its own; left empty, the
    // membership is unknown. The pane says it is unknown when no answer came within membershipBound.
    std::shared_ptr<AdministratorMembership> membership{};
    std::chrono::milliseconds membershipBound{std::chrono::seconds(20)};
    // How long the files of the domain's policies that apply (read from SYSVOL on a thread of their own)
    // may take before the pane names them unread. layerMachine must outlive a reading that never ends.
    std::chrono::milliseconds domainBound{std::chrono::seconds(20)};
    // The Windows version the pane compares with what Microsoft documents for each setting
    // (documented_versions.h). Left empty, nothing is said of versions.
    std::optional<WindowsVersion> windowsVersion{};
};

class TForm1 final : public FormPort {
public:
    // Sets Form1, builds the window and its controls invisible, then runs FormCreate.
    TForm1(Dialogs& dialogs, FormOptions options);
    ~TForm1() override;

    HWND Handle() const { return window_.get(); }
    // Why the value boxes have no accessible names (BoxNames::Failure), empty while nothing failed.
    const std::string& BoxNameFailure() const { return boxNames_.Failure(); }
    // Asking for a value editor before the window has made them (CreateValueEditors) makes them now.
    HWND ControlHandle(Control control);
    UINT Dpi() const { return dpi_; }

    // Centres the window on the screen and shows it; the focus goes to the first control in tab order.
    // The value editors, hidden at start, are made once the window has been painted.
    void Show();
    // The program was asked to end: a quit request is posted to the message loop.
    bool TerminateRequested() const { return terminateRequested_; }
    // Tab, Enter and Esc as the window's dialog keys; true when msg was one and has been acted on.
    bool HandleDialogKey(const MSG& msg);

    // Event handlers, named after their control and event.
    void UserClick();
    void BitBtn2Click();
    void BitBtn1Click();
    void Edit1KeyPress(wchar_t& key);
    void FormCreate();
    void Button1Click();
    void Button2Click();
    void UsersClick();
    void UsersDblClick();
    void UserDblClick();
    void Edit2KeyPress(wchar_t& key);
    void Edit3KeyPress(wchar_t& key);
    // The system menu's "Выбрать пользователя...".
    void ChooseUserClick();
    // The system menu's "Загрузить из файла...": a saved file shown in the window, written by OK.
    void LoadFileClick();

    // What the window says under the description of the setting at index in list: the description
    // pane's short lines, or for the item's accessible description those and the whole account of the
    // other policies; empty for nothing.
    std::string SettingNote(List list, int index, bool forScreenReader = false);

    // FormPort
    CheckMark Mark(List list, int index) const override;
    void SetMark(List list, int index, CheckMark mark) override;
    std::string BoxText(Box box) const override;
    void SetBoxText(Box box, std::string_view text) override;
    std::vector<std::string> Programs() const override;
    void ClearPrograms() override;
    void AppendProgram(std::string_view path) override;
    void SetGroupCaption(std::string_view caption) override;

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK BitBtnProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                       DWORD_PTR data);
    static LRESULT CALLBACK EditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                     DWORD_PTR data);
    static LRESULT CALLBACK GroupBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                         DWORD_PTR data);
    static LRESULT CALLBACK PaneProc(HWND pane, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                     DWORD_PTR data);
    static LRESULT CALLBACK ObjectRequestProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam,
                                              UINT_PTR id, DWORD_PTR data);
    // A screen reader asked the window or one of its controls for an object, whichever it asks first.
    void ObjectRequested() noexcept { boxNames_.ObjectRequested(window_.get()); }
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnCommand(Control control, WORD code);
    void OnActivate(bool active);
    bool HighContrast() const;
    // Paints everything again in the colours of the scheme now in use.
    void RepaintForColours();

    // Creates the controls the window shows at start where the layout puts them at the current DPI, in
    // the window's font, and sizes the client area.
    void CreateControls();
    // The value editors, each hidden until a setting of its kind is selected: made after the first
    // paint, or sooner when something asks for one, in their place in the stacking order, with the
    // texts and programs loading gave them.
    void CreateValueEditors();
    // Keeps the mouse and the focus off the description pane, as off a disabled control; it only
    // matters once the window takes input, so it comes after the first paint.
    void KeepPaneOutOfReach();
    HWND CreateControl(const ControlLayout& row);
    // Moves every control and the window to dpi; suggested is where the system wants the window.
    void ApplyDpi(UINT dpi, const RECT* suggested);
    // The font and the item heights for the current DPI.
    void ApplyFont();
    // The OK and Cancel glyphs for the current DPI; at start they are made when the buttons first paint.
    void ApplyGlyphs();
    void FitFrameToClient();
    // The window size whose client area is the layout's at the current DPI.
    SIZE FrameSizeForClient() const;
    void FocusNextTabStop(bool backward);
    void Terminate();
    void DestroyQuietly() noexcept;

    // Opens the target, loads the window from it and lets go of it again.
    void LoadSettings();
    // Loads the window from an open target; start is what the window holds before.
    void LoadFrom(RegistryStore& store, FormState start);
    // After a loading into the window through form: the marks' kind, the caption, what was loaded.
    void Loaded(RecordingForm& form);
    void UpdateValueEditors();
    // The description pane for the selected item of list, with its note.
    void ShowDescription(List list);
    // A mark moved on inside a check list: the note of the selected item compares the other policies
    // with it. Never throws: it runs inside the list's window procedure.
    void MarkFlipped(List list, int index) noexcept;
    // The other local policies, read now unless already known; the membership asked for when they need it.
    const PolicyLayers& Layers();
    // The membership's answer came (kMembershipAnswered), or its bound ran out: the pane says it.
    void MembershipAnswered(WPARAM question);
    void MembershipTimedOut();
    // The domain's policies were read (kDomainPoliciesRead), or their bound ran out: the pane says it.
    void DomainPoliciesRead(WPARAM reading);
    void DomainTimedOut();
    // The current target (or another) held open for one piece of work: let go of on every way out, a
    // failure to let go on the way out of an exception shown in the error box.
    TargetHold HoldTarget();
    TargetHold HoldTarget(Target& target);
    // Lets go of what the target holds open; a failure is shown, never dropped.
    void CloseTargetShowingFailure() noexcept;
    // Lets go of what the target holds open (Target::Close); once that works, the reason given to Windows
    // for holding the session up goes.
    std::string CloseTarget() noexcept;
    // WM_QUERYENDSESSION: lets go of the target. A hive that stays mounted refuses the end of the session
    // (unless Windows forces it) with the reason given to Windows, and its box is posted for after the
    // answer. The answer.
    bool QueryEndSession(LPARAM flags) noexcept;
    // The box of a refused end of the session.
    void ShowSessionEndFailure() noexcept;
    // The window as at start-up, then loaded from the held current target.
    void ReloadFromTarget(const TargetHold& hold);
    // The second list of the user dialog: the domain's Group Policy objects. Nothing when cancelled.
    std::optional<TargetChoice> ChooseDomainPolicy(const std::string& currentId);
    // The user dialog over choices, the current target's entry selected. Nothing when cancelled.
    std::optional<TargetChoice> ChooseAmong(const std::vector<TargetChoice>& choices,
                                            const std::string& currentId);
    // What the target says about itself once, when the window has first loaded it (a roaming profile).
    void ShowTargetWarning();

    // The control's window, or null for a value editor not made yet.
    HWND CreatedControl(Control control) const { return controls_[static_cast<std::size_t>(control)]; }
    HWND ListOf(List list) const {
        return CreatedControl(list == List::User ? Control::User : Control::Users);
    }

    Dialogs& dialogs_;
    FormOptions options_;
    UniqueWindow window_;
    std::array<HWND, kLayout.size()> controls_{};
    bool valueEditorsCreated_ = false;
    // What loading gave the value editors before they were made, by box.
    std::array<std::wstring, 3> pendingBoxTexts_;
    std::vector<std::wstring> pendingPrograms_;
    UINT dpi_ = kBaseDpi;
    UniqueFont font_;
    UniqueBrush memoBrush_;
    UniqueBitmap okGlyph_;
    UniqueBitmap cancelGlyph_;
    HWND savedFocus_ = nullptr;
    bool terminateRequested_ = false;
    // Whose registry the window shows and OK writes.
    std::unique_ptr<Target> target_;
    // The end of the session refused for a hive that will not unload.
    SessionEndRefusal sessionEnd_{options_.shutdownBlock};
    // Watching for input, in a session that is not the running user's own.
    std::optional<IdleClose> idleClose_;
    // Whether the command line named the target (and so let go of abandoned mounts before the window).
    bool startedOnTarget_ = false;
    // What the last loading gave the window: choosing another user asks before discarding anything else.
    FormState loaded_;
    // On a policy, what its files said of each setting at that loading: OK refuses a setting another
    // program changed since, and the pane names the entry that decides a state.
    std::optional<PolicySnapshot> loadedPolicy_;
    // The other local policies that apply to the same people, read the first time a note needs them
    // after a loading (never before the first paint) and kept until the next loading or until the
    // membership's answer comes.
    std::optional<PolicyLayers> layers_;
    // The account's membership of the Administrators group: asked with the first note that needs it
    // after a loading, answered by the question's thread or by the bound's timer.
    std::optional<MembershipQuestion> membershipQuestion_;
    MembershipAnswer membership_;
    WPARAM membershipQuestions_ = 0;
    // The domain's policies that apply: listed with the first note that needs them after a loading, their
    // files read by domainReading_'s thread or named unread by the bound's timer.
    bool domainListed_ = false;
    DomainLayers domain_;
    std::optional<DomainReading> domainReading_;
    WPARAM domainReadings_ = 0;
    // The list whose selected item the pane describes.
    std::optional<List> describedList_;
    // OpenDialog1 keeps the first file of its last choice and starts there the next time.
    std::string openDialogFile_;
    // The accessible names of the value boxes, given when a screen reader first asks.
    BoxNames boxNames_;
};

// The one main window, set before its construction begins.
extern TForm1* Form1;
// The letters of the drive mask last loaded into the drive-letter box.
extern std::string DriveLetters;

}  // namespace regtweak
