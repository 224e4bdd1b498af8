#include "app/start/session_user.h"

#include <windows.h>

#define SECURITY_WIN32
#include <secext.h>
#include <wtsapi32.h>

#include <memory>
#include <vector>

#include "app/win32/system_library.h"
#include "platform/text/win32_text.h"

namespace regtweak {
namespace {

// One text of this session's information; empty when the system gives none.
std::string SessionText(WTS_INFO_CLASS what) {
    SystemLibrary& library = SessionLibrary();
    auto* query = library.Get<decltype(WTSQuerySessionInformationW)>("WTSQuerySessionInformationW");
    auto* release = library.Get<decltype(WTSFreeMemory)>("WTSFreeMemory");
    LPWSTR text = nullptr;
    DWORD bytes = 0;
    if (!query(WTS_CURRENT_SERVER_HANDLE, WTS_CURRENT_SESSION, what, &text, &bytes) || text == nullptr)
        return {};
    const std::unique_ptr<wchar_t, decltype(release)> owned(text, release);
    return Narrow(owned.get());
}

SystemLibrary& SecurityLibrary() {
    static SystemLibrary library(L"secur32.dll");
    return library;
}

}  // namespace

std::string SessionAccountName() {
    try {
        const std::string name = SessionText(WTSUserName);
        if (name.empty()) return {};
        const std::string domain = SessionText(WTSDomainName);
        return domain.empty() ? name : domain + "\\" + name;
    } catch (const std::exception&) {
        // wtsapi32 or its functions missing: nobody can be told apart.
        return {};
    }
}

std::string RunningAccountName() {
    try {
        auto* getName = SecurityLibrary().Get<decltype(GetUserNameExW)>("GetUserNameExW");
        std::vector<wchar_t> name(257);
        for (int attempt = 0; attempt < 2; ++attempt) {
            auto length = static_cast<ULONG>(name.size());
            if (getName(NameSamCompatible, name.data(), &length)) return Narrow(name.data());
            if (GetLastError() != ERROR_MORE_DATA) return {};
            name.resize(length + 1);
        }
    } catch (const std::exception&) {
        // secur32 or its export missing.
    }
    return {};
}

std::optional<bool> SameAccount(std::string_view session, std::string_view running) {
    // Without the domain a local PC\ivan and a CORP\ivan look alike.
    if (session.find('\\') == std::string_view::npos || running.find('\\') == std::string_view::npos)
        return std::nullopt;
    const std::wstring a = Widen(session);
    const std::wstring b = Widen(running);
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()),
                                TRUE) == CSTR_EQUAL;
}

bool RunningUserOwnsSession() {
    return SameAccount(SessionAccountName(), RunningAccountName()).value_or(false);
}

}  // namespace regtweak
