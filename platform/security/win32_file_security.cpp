#include "platform/security/win32_file_security.h"

#include <windows.h>
// After windows.h, which they need.
#include <aclapi.h>
#include <sddl.h>

#include "platform/files/full_path.h"
#include "platform/text/system_message.h"
#include "platform/text/win32_text.h"
#include "platform/win32_handles.h"

namespace regtweak {
namespace {

std::string SidText(PSID sid) {
    LPWSTR text = nullptr;
    if (sid == nullptr || !ConvertSidToStringSidW(sid, &text)) return {};
    const UniqueLocal owned(text);
    return Narrow(text);
}

// GetNamedSecurityInfoW's answer: ERROR_SUCCESS with the model, or the system's error.
DWORD Read(const std::wstring& path, ObjectSecurity& model) {
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD error = GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT,
                                              OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                                              nullptr, &dacl, nullptr, &descriptor);
    if (error != ERROR_SUCCESS) return error;
    const UniqueLocal owned(descriptor);
    model.owner = SidText(owner);
    if (dacl == nullptr) {
        model.dacl.reset();
        return ERROR_SUCCESS;
    }
    model.dacl.emplace();
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        void* raw = nullptr;
        if (!GetAce(dacl, i, &raw)) continue;
        const auto* header = static_cast<const ACE_HEADER*>(raw);
        // The object ACE kinds do not occur on files; the callback kinds hold a condition the program cannot
        // judge, which for a deny is read as always true and for an allow as never.
        AccessEntry entry;
        if (header->AceType == ACCESS_ALLOWED_ACE_TYPE) {
            entry.kind = AccessEntry::Kind::Allow;
        } else if (header->AceType == ACCESS_DENIED_ACE_TYPE) {
            entry.kind = AccessEntry::Kind::Deny;
        } else {
            continue;
        }
        // Both kinds lay out their mask and SID alike.
        const auto* ace = static_cast<const ACCESS_ALLOWED_ACE*>(raw);
        entry.mask = ace->Mask;
        entry.sid = SidText(const_cast<DWORD*>(&ace->SidStart));
        entry.inheritOnly = (header->AceFlags & INHERIT_ONLY_ACE) != 0;
        model.dacl->push_back(std::move(entry));
    }
    return ERROR_SUCCESS;
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("\\/");
    if (slash == std::string::npos) return path;
    if (slash == 0 || path[slash - 1] == ':') return path.substr(0, slash + 1);
    return path.substr(0, slash);
}

}  // namespace

FileSecurityAnswer ReadFileSecurity(const std::string& path) {
    FileSecurityAnswer answer;
    ObjectSecurity file;
    const DWORD fileError = Read(Win32FilePath(path), file);
    if (fileError == ERROR_SUCCESS) {
        answer.file = std::move(file);
    } else if (fileError != ERROR_FILE_NOT_FOUND) {
        answer.unreadable = SystemMessage(fileError);
        return answer;
    }
    const DWORD folderError = Read(Win32FilePath(FolderOf(path)), answer.folder);
    if (folderError != ERROR_SUCCESS) answer.unreadable = SystemMessage(folderError);
    return answer;
}

std::string AccountNameOfSid(const std::string& sid) {
    PSID binary = nullptr;
    if (!ConvertStringSidToSidW(Widen(sid).c_str(), &binary)) return sid;
    const UniqueLocal owned(binary);
    wchar_t name[256] = {};
    wchar_t domain[256] = {};
    DWORD nameSize = 256;
    DWORD domainSize = 256;
    SID_NAME_USE use{};
    if (!LookupAccountSidW(nullptr, binary, name, &nameSize, domain, &domainSize, &use)) return sid;
    return domainSize == 0 ? Narrow(name) : Narrow(domain) + "\\" + Narrow(name);
}

}  // namespace regtweak
