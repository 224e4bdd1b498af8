#pragma once
// The pictures on the OK and Cancel buttons: a green check and a red cross on the button face.

#include <windows.h>

#include "app/win32/gdi_handles.h"

namespace regtweak {

enum class Glyph { Ok, Cancel };

// A bitmap of the glyph for a button at dpi (16 pixels square at 96 DPI), for BM_SETIMAGE, on the button
// face's colour of the moment. With high contrast on, the stroke is the scheme's button text rather than
// green or red, which the scheme may not show apart from its background.
UniqueBitmap MakeButtonGlyph(Glyph glyph, UINT dpi, bool highContrast = false);

}  // namespace regtweak
