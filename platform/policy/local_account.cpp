#include "platform/policy/local_account.h"

#include <windows.h>

#include <sddl.h>

#include <array>

#include "platform/errors.h"
#include "platform/quoted.h"
#include "platform/system_message.h"
#include "platform/win32_handles.h"
#include "platform/win32_text.h"

namespace regtweak {
namespace {

constexpr DWORD kMaxName = 256;

bool LooksLikeSid(std::string_view text) {
    return text.size() > 4 && (text[0] == 'S' || text[0] == 's') && text.substr(1, 3) == "-1-";
}

std::string SidText(PSID sid) {
    UniqueLocal text;
    wchar_t* raw = nullptr;
    if (!ConvertSidToStringSidW(sid, &raw)) ThrowSystemError(GetLastError());
    text.reset(raw);
    return Narrow(raw);
}

bool SameNoCase(const std::wstring& a, const std::wstring& b) {
    return CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, a.c_str(), -1, b.c_str(), -1) == CSTR_EQUAL;
}

}  // namespace

LocalAccount ResolveLocalAccount(std::string_view account) {
    const std::string named = Quoted(account);
    std::array<BYTE, SECURITY_MAX_SID_SIZE> sidBuffer{};
    PSID sid = sidBuffer.data();
    UniqueLocal converted;
    std::array<wchar_t, kMaxName + 1> name{};
    std::array<wchar_t, kMaxName + 1> domain{};
    DWORD nameLength = kMaxName + 1;
    DWORD domainLength = kMaxName + 1;
    SID_NAME_USE use{};
    if (LooksLikeSid(account)) {
        PSID parsed = nullptr;
        if (!ConvertStringSidToSidW(Widen(account).c_str(), &parsed)) {
            throw EUserTargetError("Строка " + named + " не является SID учётной записи.\n" +
                                   SystemMessage(GetLastError()));
        }
        converted.reset(parsed);
        sid = parsed;
        if (!LookupAccountSidW(nullptr, sid, name.data(), &nameLength, domain.data(), &domainLength, &use)) {
            throw EUserTargetError("Не найдена учётная запись " + named + " на этом компьютере.\n" +
                                   SystemMessage(GetLastError()));
        }
    } else {
        auto sidSize = static_cast<DWORD>(sidBuffer.size());
        if (!LookupAccountNameW(nullptr, Widen(account).c_str(), sid, &sidSize, domain.data(), &domainLength,
                                &use)) {
            throw EUserTargetError("Не найдена учётная запись " + named + " на этом компьютере.\n" +
                                   SystemMessage(GetLastError()));
        }
        nameLength = kMaxName + 1;
        DWORD ignoredLength = kMaxName + 1;
        std::array<wchar_t, kMaxName + 1> ignored{};
        SID_NAME_USE ignoredUse{};
        if (!LookupAccountSidW(nullptr, sid, name.data(), &nameLength, ignored.data(), &ignoredLength,
                               &ignoredUse)) {
            nameLength = 0;
        }
    }
    const std::string sidText = SidText(sid);
    // People's accounts only: S-1-5-21-... are the machine's and domains' accounts, everything else is a
    // group, an alias or one of the system's own.
    if (use != SidTypeUser || sidText.rfind("S-1-5-21-", 0) != 0) {
        throw EUserTargetError(named + " — не учётная запись пользователя (" + sidText +
                               "). Политику отдельной учётной записи можно задать только для локального "
                               "пользователя этого компьютера.");
    }
    std::array<wchar_t, MAX_COMPUTERNAME_LENGTH + 1> computer{};
    auto computerLength = static_cast<DWORD>(computer.size());
    GetComputerNameW(computer.data(), &computerLength);
    if (!SameNoCase(std::wstring(domain.data(), domainLength),
                    std::wstring(computer.data(), computerLength))) {
        throw EUserTargetError("Учётная запись " + named + " — доменная (" +
                               Narrow(std::wstring_view(domain.data(), domainLength)) +
                               "). Windows применяет локальную политику отдельной учётной записи только к "
                               "локальным пользователям этого компьютера; для доменных используйте групповую "
                               "политику домена.");
    }
    return {sidText, Narrow(std::wstring_view(name.data(), nameLength))};
}

}  // namespace regtweak
