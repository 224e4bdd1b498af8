#include "platform/profiles/owned_name.h"

#include <aclapi.h>

#include <map>
#include <mutex>

#include "platform/errors.h"
#include "platform/security/win32_security_descriptor.h"
#include "platform/text/quoted.h"
#include "platform/text/system_message.h"
#include "platform/text/win32_text.h"

namespace regtweak {
namespace {

// Administrators and SYSTEM may use a copy's mutex, and nobody else; the last entry grants nothing that
// matters to a SID no account has (the resource manager authority, S-1-9), and marks the mutex as a copy's.
constexpr wchar_t kCopyMutexSecurity[] =
    L"D:P(A;;GA;;;SY)(A;;GA;;;BA)(A;;0x100000;;;S-1-9-1919248244-1801545079)";
constexpr wchar_t kCopyMark[] = L"S-1-9-1919248244-1801545079";

// The names this process holds and which thread holds each: a mutex lets its owning thread take it
// again, and a copy must not take what it holds itself.
std::mutex heldLock;
std::map<std::wstring, DWORD>& HeldHere() {
    static std::map<std::wstring, DWORD> held;
    return held;
}

bool HasCopyMark(HANDLE mutex) {
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(mutex, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr,
                        &descriptor) != ERROR_SUCCESS) {
        return false;
    }
    const UniqueLocal owned(descriptor);
    PSID mark = nullptr;
    if (dacl == nullptr || !ConvertStringSidToSidW(kCopyMark, &mark)) return false;
    const UniqueLocal ownedMark(mark);
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        void* ace = nullptr;
        if (!GetAce(dacl, i, &ace)) break;
        const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(ace);
        if (allowed->Header.AceType == ACCESS_ALLOWED_ACE_TYPE &&
            EqualSid(const_cast<DWORD*>(&allowed->SidStart), mark)) {
            return true;
        }
    }
    return false;
}

// A mutex another program made and left free becomes a copy's, so that the next copy knows who holds it.
void MarkAsCopys(HANDLE mutex, const SecurityDescriptor& security) {
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL dacl = nullptr;
    if (!GetSecurityDescriptorDacl(security.Get(), &present, &dacl, &defaulted) || !present) return;
    SetSecurityInfo(mutex, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                    nullptr, nullptr, dacl, nullptr);
}

// What holds a name when it is not a copy of the program.
enum class NotACopy { OtherType, NoAccess, Unmarked };

std::string NotACopyMessage(NotACopy holder, const std::wstring& fullName) {
    const std::string name = Quoted(Narrow(fullName));
    const std::string what =
        "Имя " + name + ", которым копии этой программы отмечают открытый профиль или политику, ";
    switch (holder) {
        case NotACopy::OtherType:
            return what +
                   "занято объектом другого типа: его создала не копия этой программы. Закройте "
                   "программу, которая его создала, или перезагрузите компьютер.";
        case NotACopy::NoAccess:
            return what +
                   "занято программой, которая не является копией этой программы: доступ к нему "
                   "запрещён. Закройте ту программу или перезагрузите компьютер.";
        case NotACopy::Unmarked:
            return what +
                   "удерживает программа, которая не является копией этой программы. Закройте ту "
                   "программу или перезагрузите компьютер.";
    }
    return what + "занято.";
}

// The rest of the program knows one kind of error about whose a target is.
SecurityDescriptor CopyMutexSecurity(const std::wstring& fullName) {
    try {
        return SecurityDescriptor(kCopyMutexSecurity);
    } catch (const ESystemError& e) {
        throw EUserTargetError("Не удалось создать имя " + Quoted(Narrow(fullName)) + ".\n" + e.what());
    }
}

}  // namespace

const ProgramNamespace& ProgramNames() {
    try {
        return ThisProcessNamespace();
    } catch (const ESystemError& e) {
        throw EUserTargetError(
            "Не удалось открыть пространство имён, в котором копии этой программы отмечают открытые "
            "профили и политики.\n" +
            std::string(e.what()));
    }
}

std::optional<OwnedName> OwnedName::Take(const ProgramNamespace& names, std::wstring_view name,
                                         DWORD waitMs) {
    std::wstring fullName = names.ObjectName(name);
    {
        const std::lock_guard lock(heldLock);
        const auto held = HeldHere().find(fullName);
        if (held != HeldHere().end() && held->second == GetCurrentThreadId()) return std::nullopt;
    }
    const SecurityDescriptor security = CopyMutexSecurity(fullName);
    SECURITY_ATTRIBUTES attributes{sizeof attributes, security.Get(), FALSE};
    UniqueKernelHandle mutex(CreateMutexW(&attributes, FALSE, fullName.c_str()));
    const DWORD error = GetLastError();
    if (!mutex) {
        // Every copy's mutex lets administrators in, and an object of another type cannot be a mutex.
        if (error == ERROR_INVALID_HANDLE)
            throw EUserTargetError(NotACopyMessage(NotACopy::OtherType, fullName));
        if (error == ERROR_ACCESS_DENIED)
            throw EUserTargetError(NotACopyMessage(NotACopy::NoAccess, fullName));
        throw EUserTargetError("Не удалось создать имя " + Quoted(Narrow(fullName)) +
                               ", которым копии этой программы отмечают открытый профиль или политику.\n" +
                               SystemMessage(error));
    }
    const bool existed = error == ERROR_ALREADY_EXISTS;
    const DWORD waited = WaitForSingleObject(mutex.get(), waitMs);
    if (waited == WAIT_TIMEOUT) {
        if (!HasCopyMark(mutex.get())) throw EUserTargetError(NotACopyMessage(NotACopy::Unmarked, fullName));
        return std::nullopt;
    }
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
        throw EUserTargetError("Не удалось занять имя " + Quoted(Narrow(fullName)) + ".\n" +
                               SystemMessage(GetLastError()));
    }
    if (existed && !HasCopyMark(mutex.get())) MarkAsCopys(mutex.get(), security);
    {
        const std::lock_guard lock(heldLock);
        HeldHere()[fullName] = GetCurrentThreadId();
    }
    return OwnedName(std::move(fullName), std::move(mutex));
}

OwnedName::~OwnedName() {
    if (!mutex_) return;
    {
        const std::lock_guard lock(heldLock);
        HeldHere().erase(name_);
    }
    ReleaseMutex(mutex_.get());
}

}  // namespace regtweak
