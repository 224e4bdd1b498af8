// The window as a person first sees it: layout, texts, start state, tab order, the dialog keys, and
// the refused start.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "app/window/check_list.h"
#include "app/window/window_text.h"
#include "settings/catalogue.h"
#include "tests/support/documented_settings.h"
#include "window_fixture.h"

namespace regtweak::test {
namespace {

RECT RectInParent(HWND control) {
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

RECT RectInWindow(HWND window, HWND control) {
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

::testing::AssertionResult SameRect(const RECT& actual, const RECT& expected) {
    if (EqualRect(&actual, &expected)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "{" << actual.left << "," << actual.top << "," << actual.right << "," << actual.bottom
           << "} instead of {" << expected.left << "," << expected.top << "," << expected.right << ","
           << expected.bottom << "}";
}

struct Placement {
    Control control;
    RECT in96;   // left, top, right, bottom in the parent's client area at 96 DPI
    RECT in144;  // the same at 144 DPI, each of left, top, width and height scaled by 1.5 and rounded
};

// clang-format off
constexpr std::array<Placement, 13> kPlacements{{
    {Control::GroupBox1, {8, 16, 577, 489},   {12, 24, 866, 734}},
    {Control::User,      {8, 24, 561, 169},   {12, 36, 842, 254}},
    {Control::Memo1,     {8, 360, 561, 465},  {12, 540, 842, 698}},
    {Control::GroupBox2, {8, 192, 577, 369},  {12, 288, 866, 554}},
    {Control::Users,     {8, 24, 561, 169},   {12, 36, 842, 254}},
    {Control::BitBtn1,   {136, 496, 211, 521}, {204, 744, 317, 782}},
    {Control::BitBtn2,   {344, 496, 419, 521}, {516, 744, 629, 782}},
    {Control::Edit1,     {448, 458, 569, 479}, {672, 687, 854, 719}},
    {Control::ListBox1,  {17, 408, 506, 481},  {26, 612, 760, 722}},
    {Control::Button1,   {508, 441, 568, 461}, {762, 662, 852, 692}},
    {Control::Button2,   {508, 460, 568, 480}, {762, 690, 852, 720}},
    {Control::Edit2,     {448, 459, 569, 480}, {672, 689, 854, 721}},
    {Control::Edit3,     {448, 459, 569, 480}, {672, 689, 854, 721}},
}};
// clang-format on

TEST_F(WindowTest, ControlsSitWhereTheLayoutSaysAt96Dpi) {
    Open(96);
    for (const Placement& p : kPlacements) {
        EXPECT_TRUE(SameRect(RectInParent(Get(p.control)), p.in96)) << static_cast<int>(p.control);
    }
    RECT client{};
    GetClientRect(Form().Handle(), &client);
    EXPECT_TRUE(SameRect(client, RECT{0, 0, 581, 526}));
    // In window coordinates, as a person measures them on the screen.
    EXPECT_TRUE(SameRect(RectInWindow(Form().Handle(), Get(Control::User)), RECT{16, 40, 569, 185}));
    EXPECT_TRUE(SameRect(RectInWindow(Form().Handle(), Get(Control::Users)), RECT{16, 216, 569, 361}));
    EXPECT_TRUE(SameRect(RectInWindow(Form().Handle(), Get(Control::Memo1)), RECT{16, 376, 569, 481}));
    EXPECT_EQ(SendMessageW(Get(Control::User), LB_GETITEMHEIGHT, 0, 0), 13);
    EXPECT_EQ(SendMessageW(Get(Control::ListBox1), LB_GETITEMHEIGHT, 0, 0), 13);
}

TEST_F(WindowTest, EverythingScalesTogetherAt144Dpi) {
    Open(144);
    for (const Placement& p : kPlacements) {
        EXPECT_TRUE(SameRect(RectInParent(Get(p.control)), p.in144)) << static_cast<int>(p.control);
    }
    RECT client{};
    GetClientRect(Form().Handle(), &client);
    EXPECT_TRUE(SameRect(client, RECT{0, 0, 872, 789}));
    EXPECT_EQ(SendMessageW(Get(Control::User), LB_GETITEMHEIGHT, 0, 0), 20);
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(Get(Control::User), WM_GETFONT, 0, 0)), sizeof font,
               &font);
    EXPECT_EQ(font.lfHeight, -17);
    EXPECT_STREQ(font.lfFaceName, L"MS Sans Serif");
}

TEST_F(WindowTest, FollowsItsMonitorWhenTheDpiChanges) {
    Open(std::nullopt);
    RECT frame{};
    GetWindowRect(Form().Handle(), &frame);
    const RECT suggested{frame.left, frame.top, frame.left + 900, frame.top + 820};
    SendMessageW(Form().Handle(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ(Form().Dpi(), 144u);
    for (const Placement& p : kPlacements) {
        EXPECT_TRUE(SameRect(RectInParent(Get(p.control)), p.in144)) << static_cast<int>(p.control);
    }
    RECT client{};
    GetClientRect(Form().Handle(), &client);
    EXPECT_TRUE(SameRect(client, RECT{0, 0, 872, 789}));
}

TEST_F(WindowTest, AGivenDpiIsKeptWhenTheMonitorChanges) {
    Open(96);
    const RECT suggested{0, 0, 900, 820};
    SendMessageW(Form().Handle(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    EXPECT_TRUE(SameRect(RectInParent(Get(Control::User)), kPlacements[1].in96));
}

TEST_F(WindowTest, FixedFrameWithSystemMenuAndMinimiseOnly) {
    Open();
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(Form().Handle(), GWL_STYLE));
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_FALSE(style & WS_THICKFRAME);
    EXPECT_EQ(Text(Control::GroupBox2), "Для всех пользователей");
    EXPECT_EQ(Narrow(WindowText(Form().Handle())), "Настройки реестра");
    EXPECT_EQ(GetWindowLongPtrW(Get(Control::BitBtn1), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    // Centred on the screen.
    RECT frame{};
    GetWindowRect(Form().Handle(), &frame);
    EXPECT_NEAR(frame.left + frame.right, GetSystemMetrics(SM_CXSCREEN), 1);
    EXPECT_NEAR(frame.top + frame.bottom, GetSystemMetrics(SM_CYSCREEN), 1);
}

TEST_F(WindowTest, CaptionsAndTheCatalogueInOrder) {
    Open();
    EXPECT_EQ(Text(Control::GroupBox1), "Для пользователя \"tester\"");
    EXPECT_EQ(Text(Control::BitBtn1), "OK");
    EXPECT_EQ(Text(Control::BitBtn2), "Cancel");
    EXPECT_EQ(Text(Control::Button1), "Добавить");
    EXPECT_EQ(Text(Control::Button2), "Удалить");
    EXPECT_NE(SendMessageW(Get(Control::BitBtn1), BM_GETIMAGE, IMAGE_BITMAP, 0), 0);
    EXPECT_NE(SendMessageW(Get(Control::BitBtn2), BM_GETIMAGE, IMAGE_BITMAP, 0), 0);

    EXPECT_EQ(SendMessageW(Get(Control::User), LB_GETCOUNT, 0, 0), 29);
    EXPECT_EQ(SendMessageW(Get(Control::Users), LB_GETCOUNT, 0, 0), 1);
    // Against the documentation's captions, not the catalogue the lists are filled from.
    for (const testing::DocumentedSetting& d : testing::kDocumentedSettings) {
        const Control list = d.list == "User" ? Control::User : Control::Users;
        EXPECT_EQ(Narrow(ListItemText(Get(list), d.index)), d.caption) << d.list << " " << d.index;
    }
}

TEST_F(WindowTest, StartsWithNothingMarkedSelectedOrShownAndTheFocusInUser) {
    Open();
    for (const Setting& s : kCatalogue) EXPECT_FALSE(Form().Checked(s.list, s.index)) << s.index;
    EXPECT_EQ(CurrentIndex(Control::User), -1);
    EXPECT_EQ(CurrentIndex(Control::Users), -1);
    EXPECT_EQ(Text(Control::Memo1), "");
    EXPECT_TRUE(VisibleEditors().empty());
    EXPECT_EQ(GetFocus(), Get(Control::User));
    EXPECT_FALSE(quit_);
    EXPECT_TRUE(dialogs_.messages.empty());
    EXPECT_TRUE(dialogs_.errors.empty());
}

// The left button pressed at one point of the screen and released at another (the same for a click),
// through the system's input queue as the user's own mouse comes.
void DragOnScreen(POINT from, POINT to) {
    const auto absolute = [](POINT at, DWORD flags) {
        INPUT input{};
        input.type = INPUT_MOUSE;
        input.mi.dx = MulDiv(at.x - GetSystemMetrics(SM_XVIRTUALSCREEN), 65535,
                             GetSystemMetrics(SM_CXVIRTUALSCREEN) - 1);
        input.mi.dy = MulDiv(at.y - GetSystemMetrics(SM_YVIRTUALSCREEN), 65535,
                             GetSystemMetrics(SM_CYVIRTUALSCREEN) - 1);
        input.mi.dwFlags = MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK | MOUSEEVENTF_MOVE | flags;
        return input;
    };
    INPUT inputs[]{absolute(from, 0), absolute(from, MOUSEEVENTF_LEFTDOWN), absolute(to, 0),
                   absolute(to, MOUSEEVENTF_LEFTUP)};
    ASSERT_EQ(SendInput(4, inputs, sizeof(INPUT)), 4U);
}

TEST_F(WindowTest, TheDescriptionPaneIsReadOnlyAndTakesNeitherTheMouseNorTheFocus) {
    Open();
    const HWND pane = Get(Control::Memo1);
    const LONG_PTR style = GetWindowLongPtrW(pane, GWL_STYLE);
    EXPECT_NE(style & ES_READONLY, 0);
    EXPECT_EQ(style & WS_TABSTOP, 0);

    const auto dragIn = [this](HWND control, POINT from, POINT to) {
        ClientToScreen(control, &from);
        ClientToScreen(control, &to);
        DragOnScreen(from, to);
        Pump();
    };
    // The mouse reaches the window: a click on the other list's item selects it, and the pane shows its
    // text.
    dragIn(Get(Control::Users), {40, 6}, {40, 6});
    ASSERT_EQ(GetFocus(), Get(Control::Users));
    ASSERT_EQ(CurrentIndex(Control::Users), 0);
    const std::string shown = Text(Control::Memo1);
    ASSERT_FALSE(shown.empty());
    // A click on the pane's text, and a drag across it, leave the focus where it was and select nothing.
    dragIn(pane, {30, 6}, {30, 6});
    EXPECT_EQ(GetFocus(), Get(Control::Users));
    dragIn(pane, {5, 6}, {300, 20});
    EXPECT_EQ(GetFocus(), Get(Control::Users));
    DWORD start = 1;
    DWORD end = 1;
    SendMessageW(pane, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, end);
    // Given the focus by a program, it hands it straight back.
    SetFocus(pane);
    EXPECT_EQ(GetFocus(), Get(Control::Users));
    // Typed at, it keeps its text.
    TypeChar(pane, L'x');
    EXPECT_EQ(Text(Control::Memo1), shown);
}

TEST_F(WindowTest, DescriptionPaneHasItsOwnBackground) {
    Open();
    const HDC dc = GetDC(Get(Control::Memo1));
    const auto brush = SendMessageW(Get(Control::GroupBox1), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                    reinterpret_cast<LPARAM>(Get(Control::Memo1)));
    EXPECT_EQ(GetBkColor(dc), RGB(236, 234, 230));
    LOGBRUSH logBrush{};
    GetObjectW(reinterpret_cast<HBRUSH>(brush), sizeof logBrush, &logBrush);
    EXPECT_EQ(logBrush.lbColor, RGB(236, 234, 230));
    ReleaseDC(Get(Control::Memo1), dc);
}

TEST_F(WindowTest, ChildrenAreStackedAsLaidOut) {
    Open();
    std::vector<HWND> topFirst;
    for (HWND child = GetWindow(Form().Handle(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        topFirst.push_back(child);
    }
    const std::vector<HWND> expected{Get(Control::Edit3),    Get(Control::Edit2),    Get(Control::Button2),
                                     Get(Control::Button1),  Get(Control::ListBox1), Get(Control::Edit1),
                                     Get(Control::BitBtn2),  Get(Control::BitBtn1),  Get(Control::GroupBox2),
                                     Get(Control::GroupBox1)};
    EXPECT_EQ(topFirst, expected);
}

TEST_F(WindowTest, TabVisitsListsButtonsThenVisibleEditorsInOrder) {
    Open();
    const auto walk = [&](std::size_t steps) {
        std::vector<HWND> visited;
        for (std::size_t i = 0; i < steps; ++i) {
            PressKey(VK_TAB);
            visited.push_back(GetFocus());
        }
        return visited;
    };
    EXPECT_EQ(walk(4), (std::vector<HWND>{Get(Control::Users), Get(Control::BitBtn1), Get(Control::BitBtn2),
                                          Get(Control::User)}));

    ShowWindow(Get(Control::Edit1), SW_SHOW);
    ShowWindow(Get(Control::Edit3), SW_SHOW);
    EXPECT_EQ(walk(6), (std::vector<HWND>{Get(Control::Users), Get(Control::BitBtn1), Get(Control::BitBtn2),
                                          Get(Control::Edit1), Get(Control::Edit3), Get(Control::User)}));
}

constexpr std::string_view kExplorerPolicies =
    "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer";

class DialogKeyTest : public WindowTest, public ::testing::WithParamInterface<Control> {};

TEST_P(DialogKeyTest, EnterRunsOkWhichWritesConfirmsAndEnds) {
    Open();
    Form().SetChecked(List::User, 0, true);
    ShowWindow(Get(GetParam()), SW_SHOW);
    SetFocus(Get(GetParam()));
    PressKey(VK_RETURN);
    EXPECT_EQ(dialogs_.messages, std::vector<std::string>{"Данные были успешно сохранены"});
    EXPECT_TRUE(dialogs_.errors.empty());
    EXPECT_TRUE(quit_);
    const auto stored = store_.GetValue(kExplorerPolicies, "NoClose");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->type, kRegDword);
    EXPECT_EQ(stored->data, DwordData(1));
}

TEST_P(DialogKeyTest, EscEndsWithoutWriting) {
    Open();
    const std::vector<std::string> before = store_.Snapshot();
    Form().SetChecked(List::User, 0, true);
    ShowWindow(Get(GetParam()), SW_SHOW);
    SetFocus(Get(GetParam()));
    PressKey(VK_ESCAPE);
    EXPECT_TRUE(quit_);
    EXPECT_TRUE(dialogs_.messages.empty());
    EXPECT_EQ(store_.Snapshot(), before);
}

std::string ControlName(const ::testing::TestParamInfo<Control>& info) {
    constexpr std::array<const char*, 13> kNames{"GroupBox1", "User",    "Memo1", "GroupBox2", "Users",
                                                 "BitBtn1",   "BitBtn2", "Edit1", "ListBox1",  "Button1",
                                                 "Button2",   "Edit2",   "Edit3"};
    return kNames[static_cast<std::size_t>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(FocusIn, DialogKeyTest,
                         ::testing::Values(Control::User, Control::Users, Control::ListBox1, Control::Edit1,
                                           Control::Edit3),
                         ControlName);

TEST_F(WindowTest, AFailedWriteIsShownAndTheWindowStaysAsTheUserLeftIt) {
    Open();
    Form().SetChecked(List::User, 0, true);
    Form().SetChecked(List::User, 3, true);
    Form().SetBoxText(Box::DriveLetters, "A1");
    Click(Control::BitBtn1);
    EXPECT_EQ(dialogs_.errors, std::vector<std::string>{"Range check error."});
    EXPECT_TRUE(dialogs_.messages.empty());
    EXPECT_FALSE(quit_);
    EXPECT_TRUE(Form().Checked(List::User, 3));
    EXPECT_EQ(Form().BoxText(Box::DriveLetters), "A1");
    // Written up to the failing setting, not after it.
    EXPECT_TRUE(store_.GetValue(kExplorerPolicies, "NoClose").has_value());
    EXPECT_FALSE(store_.GetValue(kExplorerPolicies, "NoDrives").has_value());
}

TEST_F(WindowTest, RefusedStartShowsOneMessageAndTouchesNoRegistry) {
    Open(96, /*admin=*/false);
    EXPECT_EQ(dialogs_.messages,
              std::vector<std::string>{"Нужны права администратора!!! Приложение будет закрыто."});
    EXPECT_TRUE(dialogs_.errors.empty());
    EXPECT_TRUE(Form().TerminateRequested());
    EXPECT_TRUE(quit_);
    EXPECT_EQ(store_.CallCount(), 0u);
    EXPECT_FALSE(IsWindowVisible(Form().Handle()));
    EXPECT_EQ(Text(Control::GroupBox1), "Для пользователя");
}

TEST_F(WindowTest, ClosingTheWindowEndsTheProgramWithoutWriting) {
    Open();
    const std::vector<std::string> before = store_.Snapshot();
    Select(Control::User, 3);
    DoubleClick(Control::User);
    PostMessageW(Form().Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
    Pump();
    EXPECT_TRUE(quit_);
    EXPECT_EQ(store_.Snapshot(), before);

    quit_ = false;
    Click(Control::BitBtn2);
    EXPECT_TRUE(quit_);
    EXPECT_EQ(store_.Snapshot(), before);
}

}  // namespace
}  // namespace regtweak::test

namespace regtweak::test {
namespace {

// The value editors are not made before the window first shows; what loading gave them reads back the
// same before that, and they hold it once made.
TEST_F(WindowTest, ValueEditorsComeAfterTheFirstPaintWithWhatLoadingGaveThem) {
    const std::string explorer = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer";
    store_.PutValue(explorer, "NoDrives", kRegDword, DwordData(5));
    store_.PutValue(explorer, "RestrictRun", kRegDword, DwordData(1));
    store_.PutValue(explorer + "\\RestrictRun", "1", kRegSz, SzData("C:\\a.exe"));
    store_.PutValue(explorer + "\\RestrictRun", "2", kRegSz, SzData("C:\\Программа\r\n.exe"));
    const std::vector<std::string> programs{"C:\\a.exe", "C:\\Программа\r\n.exe"};
    form_ =
        std::make_unique<TForm1>(dialogs_, FormOptions{.dpi = 96,
                                                       .isUserAdmin = [] { return true; },
                                                       .logonUserName = [] { return std::string("tester"); },
                                                       .store = &store_,
                                                       .exportCommands = exportCommands_,
                                                       .highContrast = highContrast_,
                                                       .userTargets = userTargets_,
                                                       .target = {},
                                                       .nameAnnotation = nameAnnotation_});
    const HWND window = Form().Handle();
    EXPECT_EQ(GetDlgItem(window, ControlIdOf(Control::Edit1)), nullptr);
    EXPECT_EQ(GetDlgItem(window, ControlIdOf(Control::ListBox1)), nullptr);
    EXPECT_EQ(Form().BoxText(Box::DriveLetters), "AC");
    EXPECT_EQ(Form().Programs(), programs);

    Form().Show();
    Pump();
    EXPECT_NE(GetDlgItem(window, ControlIdOf(Control::Edit1)), nullptr);
    EXPECT_EQ(Text(Control::Edit1), "AC");
    EXPECT_EQ(Form().Programs(), programs);
    EXPECT_EQ(SendMessageW(Get(Control::ListBox1), LB_GETCOUNT, 0, 0), 2);
}

}  // namespace
}  // namespace regtweak::test
