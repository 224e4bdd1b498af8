#pragma once
// A registry value's text, asked of RegGetValueW.

#include <windows.h>

#include <string>

namespace regtweak {

// A text value of key, REG_EXPAND_SZ expanded by the call itself. ERROR_SUCCESS or the failure.
LSTATUS ReadExpandedText(HKEY key, const wchar_t* name, std::wstring& text);

}  // namespace regtweak
