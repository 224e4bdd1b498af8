#include "tools/wintool/credential_command.h"

#include <windows.h>

#include <wincred.h>

#include <cstdio>
#include <iostream>

namespace wintool {

int WriteCredential(const std::wstring& target, const std::wstring& user) {
    std::string line;
    std::getline(std::cin, line);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::wstring password(line.size(), L'\0');
    const int length = MultiByteToWideChar(CP_UTF8, 0, line.data(), static_cast<int>(line.size()),
                                           password.data(), static_cast<int>(password.size()));
    password.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    std::wstring targetName = target;
    std::wstring userName = user;
    CREDENTIALW credential{};
    credential.Type = CRED_TYPE_GENERIC;
    credential.TargetName = targetName.data();
    credential.UserName = userName.data();
    credential.CredentialBlob = reinterpret_cast<LPBYTE>(password.data());
    credential.CredentialBlobSize = static_cast<DWORD>(password.size() * sizeof(wchar_t));
    credential.Persist = CRED_PERSIST_LOCAL_MACHINE;
    if (!CredWriteW(&credential, 0)) {
        std::fprintf(stderr, "CredWriteW failed: %lu\n", GetLastError());
        return 1;
    }
    return 0;
}

int DeleteCredential(const std::wstring& target) {
    if (CredDeleteW(target.c_str(), CRED_TYPE_GENERIC, 0) || GetLastError() == ERROR_NOT_FOUND) return 0;
    std::fprintf(stderr, "CredDeleteW failed: %lu\n", GetLastError());
    return 1;
}

}  // namespace wintool
