#include "app/window/button_glyphs.h"

#include <array>
#include <span>

#include "app/window/main_window_layout.h"

namespace regtweak {

namespace {

constexpr int kGlyphSize96 = 16;

// Strokes on a 16 x 16 grid, drawn with a pen two grid units wide.
constexpr std::array<POINT, 3> kCheck{{{3, 8}, {6, 11}, {13, 4}}};
constexpr std::array<POINT, 2> kCrossDown{{{4, 4}, {12, 12}}};
constexpr std::array<POINT, 2> kCrossUp{{{12, 4}, {4, 12}}};

void Stroke(HDC dc, std::span<const POINT> grid, int size) {
    std::array<POINT, 3> points{};
    for (std::size_t i = 0; i < grid.size(); ++i) {
        points[i] = POINT{MulDiv(grid[i].x, size, kGlyphSize96), MulDiv(grid[i].y, size, kGlyphSize96)};
    }
    Polyline(dc, points.data(), static_cast<int>(grid.size()));
}

}  // namespace

UniqueBitmap MakeButtonGlyph(Glyph glyph, UINT dpi, bool highContrast) {
    const int size = ScaleToDpi(kGlyphSize96, dpi);
    const HDC screen = GetDC(nullptr);
    UniqueBitmap bitmap(CreateCompatibleBitmap(screen, size, size));
    UniqueMemoryDc dc(CreateCompatibleDC(screen));
    ReleaseDC(nullptr, screen);
    if (!bitmap || !dc) return {};

    const HGDIOBJ oldBitmap = SelectObject(dc.get(), bitmap.get());
    const RECT all{0, 0, size, size};
    FillRect(dc.get(), &all, GetSysColorBrush(COLOR_BTNFACE));

    const COLORREF colour = highContrast         ? GetSysColor(COLOR_BTNTEXT)
                            : glyph == Glyph::Ok ? RGB(0, 128, 0)
                                                 : RGB(192, 0, 0);
    UniquePen pen(CreatePen(PS_SOLID, MulDiv(2, size, kGlyphSize96), colour));
    const HGDIOBJ oldPen = SelectObject(dc.get(), pen.get());
    if (glyph == Glyph::Ok) {
        Stroke(dc.get(), kCheck, size);
    } else {
        Stroke(dc.get(), kCrossDown, size);
        Stroke(dc.get(), kCrossUp, size);
    }
    SelectObject(dc.get(), oldPen);
    SelectObject(dc.get(), oldBitmap);
    return bitmap;
}

}  // namespace regtweak
