#pragma once
// The colours the window paints itself: the check lists' items and squares and the description pane.
// With high contrast on, every one of them is a system colour, so the window follows the user's scheme;
// with it off, the pane keeps the program's own colour and everything else is as the system draws it.

#include <windows.h>

#include "app/window/main_window_layout.h"

namespace regtweak {

// Where one colour comes from: one of the system's colours (COLOR_WINDOW, ...) or the program's own.
struct ColourSource {
    static constexpr int kOwn = -1;
    int systemColour = kOwn;
    COLORREF own = 0;

    friend constexpr bool operator==(const ColourSource& a, const ColourSource& b) {
        return a.systemColour == b.systemColour && (a.systemColour != kOwn || a.own == b.own);
    }
};

struct WindowColours {
    ColourSource paneBackground;
    ColourSource paneText;
    ColourSource itemBackground;
    ColourSource itemText;
    ColourSource selectedBackground;
    ColourSource selectedText;
    ColourSource checkSquareBackground;
};

constexpr WindowColours ChooseColours(bool highContrast) {
    constexpr auto system = [](int index) { return ColourSource{index, 0}; };
    return WindowColours{
        // With high contrast on, a pair the scheme promises to be readable: button text on the button
        // face (GetSysColor names each the other's partner). Off, the pane keeps its own face and the
        // system's grey text, the look of the inactive pane it has always had.
        .paneBackground =
            highContrast ? system(COLOR_BTNFACE) : ColourSource{ColourSource::kOwn, kMemoColour},
        .paneText = highContrast ? system(COLOR_BTNTEXT) : system(COLOR_GRAYTEXT),
        .itemBackground = system(COLOR_WINDOW),
        .itemText = system(COLOR_WINDOWTEXT),
        .selectedBackground = system(COLOR_HIGHLIGHT),
        .selectedText = system(COLOR_HIGHLIGHTTEXT),
        .checkSquareBackground = system(COLOR_WINDOW),
    };
}

// The colour itself, systemColour giving the system's value of each index (GetSysColor, or a test's set).
template <typename SystemColour>
constexpr COLORREF Resolve(const ColourSource& source, SystemColour&& systemColour) {
    return source.systemColour == ColourSource::kOwn ? source.own : systemColour(source.systemColour);
}
inline COLORREF Resolve(const ColourSource& source) {
    return Resolve(source, [](int index) { return GetSysColor(index); });
}

// A brush of that colour: the system's own brush for a system colour, ownBrush for the program's colour.
inline HBRUSH BrushOf(const ColourSource& source, HBRUSH ownBrush) {
    return source.systemColour == ColourSource::kOwn ? ownBrush : GetSysColorBrush(source.systemColour);
}

// Whether the user has high contrast on (SPI_GETHIGHCONTRAST).
bool HighContrastOn();

}  // namespace regtweak
