#pragma once
// Owners of the window's GDI objects and of the window itself.

#include <windows.h>

#include "platform/unique_handle.h"

namespace regtweak {

using UniqueFont = UniqueHandle<HFONT, &::DeleteObject>;
using UniqueBitmap = UniqueHandle<HBITMAP, &::DeleteObject>;
using UniqueBrush = UniqueHandle<HBRUSH, &::DeleteObject>;
using UniquePen = UniqueHandle<HPEN, &::DeleteObject>;
using UniqueIcon = UniqueHandle<HICON, &::DestroyIcon>;
using UniqueWindow = UniqueHandle<HWND, &::DestroyWindow>;
using UniqueMemoryDc = UniqueHandle<HDC, &::DeleteDC>;

}  // namespace regtweak
