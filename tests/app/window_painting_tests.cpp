// What the window paints by itself: the description pane and the lists in the colours of the scheme in
// use, again at once when the scheme or high contrast changes, and the focus rectangle as the keyboard
// cues come and go. The tests send the window the system's messages and read back what it painted; they
// never paint, redraw or update a window themselves, so a window that does not repaint shows its old
// pixels and fails.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/win32/gdi_handles.h"
#include "app/window/check_list.h"
#include "window_fixture.h"

namespace regtweak::test {
namespace {

struct WindowDc {
    explicit WindowDc(HWND w) : window(w), dc(GetDC(w)) {}
    ~WindowDc() { ReleaseDC(window, dc); }
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    HWND window;
    HDC dc;
};

// The client area of a control as it shows now, copied out of its device context.
class PaintedPixels {
public:
    explicit PaintedPixels(HWND control) {
        RECT client{};
        GetClientRect(control, &client);
        width_ = client.right;
        height_ = client.bottom;
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width_;
        info.bmiHeader.biHeight = -height_;  // top row first
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        // Made before the DC it is selected into, so that it goes after it.
        const UniqueBitmap bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        const WindowDc window(control);
        const UniqueMemoryDc memory(CreateCompatibleDC(window.dc));
        SelectObject(memory.get(), bitmap.get());
        BitBlt(memory.get(), 0, 0, width_, height_, window.dc, 0, 0, SRCCOPY);
        const auto* quads = static_cast<const RGBQUAD*>(bits);
        for (int i = 0; i < width_ * height_; ++i) {
            pixels_.push_back(RGB(quads[i].rgbRed, quads[i].rgbGreen, quads[i].rgbBlue));
        }
    }

    COLORREF At(int x, int y) const {
        return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                       static_cast<std::size_t>(x)];
    }
    int Count(COLORREF colour) const {
        return static_cast<int>(std::count(pixels_.begin(), pixels_.end(), colour));
    }
    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<COLORREF> pixels_;
};

// A message by which the system tells a window that its colours may have changed.
struct ColourChange {
    const char* name;
    UINT message;
    WPARAM wParam;
};

class ColourChangeTest : public WindowTest, public ::testing::WithParamInterface<ColourChange> {
protected:
    // The pane's face (read in its lower right corner, where no text reaches) and how many of its pixels
    // have each text colour in full.
    struct PaneLook {
        COLORREF face;
        int grey;
        int buttonText;
    };
    PaneLook Pane() {
        const PaintedPixels pane(Get(Control::Memo1));
        return {pane.At(pane.Width() - 3, pane.Height() - 3), pane.Count(GetSysColor(COLOR_GRAYTEXT)),
                pane.Count(GetSysColor(COLOR_BTNTEXT))};
    }
    void Tell() {
        SendMessageW(Form().Handle(), GetParam().message, GetParam().wParam, 0);
        Pump();
    }
};

TEST_P(ColourChangeTest, RepaintsThePaneInTheColoursOfTheSchemeNowInUse) {
    bool highContrast = false;
    highContrast_ = [&highContrast] { return highContrast; };
    Open();
    Select(Control::User, 2);
    ASSERT_NE(GetSysColor(COLOR_GRAYTEXT), GetSysColor(COLOR_BTNTEXT));
    ASSERT_NE(GetSysColor(COLOR_BTNFACE), RGB(236, 234, 230));

    // Without high contrast: the pane's own face, and the grey text of an inactive pane.
    PaneLook look = Pane();
    EXPECT_EQ(look.face, RGB(236, 234, 230));
    EXPECT_GT(look.grey, 50);
    EXPECT_EQ(look.buttonText, 0);

    // With it: the scheme's button face and the text the scheme pairs with it, painted at once.
    highContrast = true;
    Tell();
    look = Pane();
    EXPECT_EQ(look.face, GetSysColor(COLOR_BTNFACE));
    EXPECT_GT(look.buttonText, 50);
    EXPECT_EQ(look.grey, 0);
    // The selected item and the rest of the list are in the scheme's colours too.
    const PaintedPixels list(Get(Control::User));
    RECT row{};
    SendMessageW(Get(Control::User), LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&row));
    EXPECT_EQ(list.At(row.right - 4, (row.top + row.bottom) / 2), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(list.At(row.right - 4, row.bottom + 6), GetSysColor(COLOR_WINDOW));

    // And back, again at once.
    highContrast = false;
    Tell();
    look = Pane();
    EXPECT_EQ(look.face, RGB(236, 234, 230));
    EXPECT_GT(look.grey, 50);
    EXPECT_EQ(look.buttonText, 0);
}

// The colours of the glyph a button shows now, read out of its bitmap.
std::vector<COLORREF> GlyphColours(HWND button) {
    const auto bitmap = reinterpret_cast<HBITMAP>(SendMessageW(button, BM_GETIMAGE, IMAGE_BITMAP, 0));
    BITMAP shape{};
    if (bitmap == nullptr || GetObjectW(bitmap, sizeof shape, &shape) == 0) return {};
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = shape.bmWidth;
    info.bmiHeader.biHeight = -shape.bmHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<RGBQUAD> quads(static_cast<std::size_t>(shape.bmWidth) *
                               static_cast<std::size_t>(shape.bmHeight));
    const WindowDc screen(nullptr);
    GetDIBits(screen.dc, bitmap, 0, static_cast<UINT>(shape.bmHeight), quads.data(), &info, DIB_RGB_COLORS);
    std::vector<COLORREF> colours;
    colours.reserve(quads.size());
    for (const RGBQUAD& q : quads) colours.push_back(RGB(q.rgbRed, q.rgbGreen, q.rgbBlue));
    return colours;
}

TEST_P(ColourChangeTest, TheButtonGlyphsAreMadeAgainInTheSchemesColours) {
    bool highContrast = false;
    highContrast_ = [&highContrast] { return highContrast; };
    Open();
    ASSERT_NE(GetSysColor(COLOR_BTNTEXT), RGB(0, 128, 0));
    const auto has = [](const std::vector<COLORREF>& colours, COLORREF colour) {
        return std::find(colours.begin(), colours.end(), colour) != colours.end();
    };
    std::vector<COLORREF> ok = GlyphColours(Get(Control::BitBtn1));
    ASSERT_FALSE(ok.empty());
    EXPECT_EQ(ok.front(), GetSysColor(COLOR_BTNFACE));
    EXPECT_TRUE(has(ok, RGB(0, 128, 0)));
    EXPECT_TRUE(has(GlyphColours(Get(Control::BitBtn2)), RGB(192, 0, 0)));

    highContrast = true;
    Tell();
    ok = GlyphColours(Get(Control::BitBtn1));
    const std::vector<COLORREF> cancel = GlyphColours(Get(Control::BitBtn2));
    EXPECT_TRUE(has(ok, GetSysColor(COLOR_BTNTEXT)));
    EXPECT_FALSE(has(ok, RGB(0, 128, 0)));
    EXPECT_FALSE(has(cancel, RGB(192, 0, 0)));
    EXPECT_EQ(cancel.front(), GetSysColor(COLOR_BTNFACE));
}

INSTANTIATE_TEST_SUITE_P(
    Messages, ColourChangeTest,
    ::testing::Values(ColourChange{"HighContrastSetting", WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST},
                      ColourChange{"SystemColours", WM_SYSCOLORCHANGE, 0}),
    [](const ::testing::TestParamInfo<ColourChange>& info) { return std::string(info.param.name); });

// The check squares of three items, one in each mark, as the list paints them by itself: the mixed one
// is the system's indeterminate check box, unlike the checked and the empty one.
TEST_F(WindowTest, AMixedMarkIsPaintedAsTheSystemsIndeterminateCheckBox) {
    Open();
    const HWND list = Get(Control::User);
    const CheckMark marks[] = {CheckMark::Cleared, CheckMark::Checked, CheckMark::Mixed};
    for (int i = 0; i < 3; ++i) Form().SetMark(List::User, i, marks[i]);
    Pump();
    const PaintedPixels pixels(list);
    std::vector<std::vector<COLORREF>> squares;
    for (int i = 0; i < 3; ++i) {
        RECT row{};
        SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&row));
        const RECT square = CheckSquareRect(row);
        std::vector<COLORREF> seen;
        for (int y = square.top; y < square.bottom; ++y) {
            for (int x = square.left; x < square.right; ++x) seen.push_back(pixels.At(x, y));
        }
        squares.push_back(std::move(seen));
    }
    EXPECT_NE(squares[2], squares[0]) << "the mixed mark looks empty";
    EXPECT_NE(squares[2], squares[1]) << "the mixed mark looks checked";
    EXPECT_NE(squares[1], squares[0]);
}

// How many pixels along the top edge of an item's text area differ from its background: the dots of a
// focus rectangle, or none.
int FocusDots(HWND list, int index, COLORREF background) {
    RECT row{};
    SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&row));
    const RECT square = CheckSquareRect(row);
    const PaintedPixels pixels(list);
    int dots = 0;
    for (int x = square.right + 2; x < square.right + 40; ++x) {
        if (pixels.At(x, row.top) != background) ++dots;
    }
    return dots;
}

// The system's keyboard-cue state as Windows keeps it for a window hidden from the mouse user; Wine
// keeps none (WM_QUERYUISTATE always answers 0), so the test answers for the system.
LRESULT CALLBACK HideFocusCues(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    if (message == WM_QUERYUISTATE) return UISF_HIDEFOCUS;
    return DefSubclassProc(window, message, wParam, lParam);
}

TEST_F(WindowTest, TheCaretItemShowsTheFocusRectangleUnlessTheSystemHidesKeyboardCues) {
    Open();
    const HWND list = Get(Control::User);
    ASSERT_EQ(GetFocus(), list);
    // Moved to by the keyboard, which brings the keyboard cues back after a start from the mouse.
    PressKey(VK_DOWN);
    PressKey(VK_DOWN);
    ASSERT_EQ(CurrentIndex(Control::User), 1);
    EXPECT_GT(FocusDots(list, 1, GetSysColor(COLOR_HIGHLIGHT)), 5);
    EXPECT_EQ(FocusDots(list, 2, GetSysColor(COLOR_WINDOW)), 0);

    // The list repaints itself when told the cues changed.
    ASSERT_TRUE(SetWindowSubclass(list, HideFocusCues, 77, 0));
    SendMessageW(list, WM_UPDATEUISTATE, MAKEWPARAM(UIS_SET, UISF_HIDEFOCUS), 0);
    Pump();
    EXPECT_EQ(FocusDots(list, 1, GetSysColor(COLOR_HIGHLIGHT)), 0);
    RemoveWindowSubclass(list, HideFocusCues, 77);
    SendMessageW(list, WM_UPDATEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
    Pump();
    EXPECT_GT(FocusDots(list, 1, GetSysColor(COLOR_HIGHLIGHT)), 5);
}

}  // namespace
}  // namespace regtweak::test
