#include "app/dialogs/file_dialog.h"

#include <cderr.h>
#include <commdlg.h>

#include <algorithm>
#include <stdexcept>

#include "app/dialogs/open_file_names.h"
#include "app/win32/hex_code.h"
#include "app/win32/system_library.h"
#include "platform/text/win32_text.h"

namespace regtweak {
namespace {

// Room for hundreds of files with long names in a deep folder; a choice that is larger still makes
// the dialog report FNERR_BUFFERTOOSMALL, and it opens again with a larger buffer.
constexpr DWORD kInitialFileBuffer = 1u << 18;
constexpr DWORD kLargestFileBuffer = 1u << 26;

}  // namespace

std::wstring FilterText(const std::vector<FileFilter>& filters) {
    std::wstring text;
    for (const FileFilter& filter : filters) {
        text += Widen(filter.name);
        text += L'\0';
        text += Widen(filter.patterns);
        text += L'\0';
    }
    text += L'\0';
    return text;
}

OpenDialogResult RunFileDialog(HWND owner, const FileDialogRequest& request) {
    using Mode = FileDialogRequest::Mode;
    const std::wstring filter = FilterText(request.filters);
    const std::wstring initial = Widen(request.initialFile);
    const std::wstring extension = Widen(request.extension);
    DWORD flags = OFN_HIDEREADONLY | OFN_EXPLORER | OFN_PATHMUSTEXIST;
    switch (request.mode) {
        case Mode::Open:
            flags |= OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR;
            break;
        case Mode::OpenSeveral:
            flags |= OFN_ALLOWMULTISELECT | OFN_ENABLESIZING;
            break;
        case Mode::Save:
            flags |= OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR;
            break;
    }
    const char* function = request.mode == Mode::Save ? "GetSaveFileNameW" : "GetOpenFileNameW";
    for (DWORD size = kInitialFileBuffer;; size *= 4) {
        std::wstring buffer(size, L'\0');
        std::copy_n(initial.begin(), std::min<std::size_t>(initial.size(), size - 1), buffer.begin());
        OPENFILENAMEW ofn{};
        ofn.lStructSize = sizeof ofn;
        ofn.hwndOwner = owner;
        ofn.lpstrFilter = filter.c_str();
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = buffer.data();
        ofn.nMaxFile = size;
        ofn.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
        ofn.Flags = flags;
        if (CommonDialogLibrary().Get<decltype(GetOpenFileNameW)>(function)(&ofn)) {
            OpenDialogResult result{OpenDialogResult::Outcome::Chosen, {}, 0};
            if (request.mode == Mode::OpenSeveral) {
                for (const std::wstring& path : SplitChosenFiles(buffer, ofn.nFileOffset))
                    result.paths.push_back(Narrow(path));
            } else {
                result.paths.push_back(Narrow(buffer.c_str()));
            }
            return result;
        }
        const DWORD error =
            CommonDialogLibrary().Get<decltype(CommDlgExtendedError)>("CommDlgExtendedError")();
        if (error == 0) return {OpenDialogResult::Outcome::Cancelled, {}, 0};
        if (error != FNERR_BUFFERTOOSMALL || size >= kLargestFileBuffer)
            return {OpenDialogResult::Outcome::Failed, {}, error};
    }
}

std::vector<std::string> ChosenPaths(const OpenDialogResult& result, std::string_view failure) {
    if (result.outcome == OpenDialogResult::Outcome::Failed)
        throw std::runtime_error(std::string(failure) + " (код " + HexCode(result.errorCode) + ")");
    if (result.outcome != OpenDialogResult::Outcome::Chosen) return {};
    return result.paths;
}

}  // namespace regtweak
