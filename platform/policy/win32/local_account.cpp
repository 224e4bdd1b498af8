#include "platform/policy/win32/local_account.h"

#include <windows.h>

#include <array>

#include "platform/errors.h"
#include "platform/profiles/sid_text.h"
#include "platform/profiles/system_account_lookup.h"
#include "platform/text/ascii_text.h"
#include "platform/text/quoted.h"
#include "platform/text/system_message.h"
#include "platform/text/win32_text.h"

namespace regtweak {
namespace {

[[noreturn]] void RefuseNotASid(const std::string& named) {
    throw EUserTargetError("Строка " + named + " не является SID учётной записи.\n" +
                           SystemMessage(ERROR_INVALID_SID));
}

[[noreturn]] void RefuseUnknown(const std::string& named, std::uint32_t reason) {
    throw EUserTargetError("Не найдена учётная запись " + named + " на этом компьютере.\n" +
                           SystemMessage(reason));
}

// Computer names compare without case, as Windows compares them, in any script.
bool SameComputer(std::string_view a, std::string_view b) {
    const std::wstring wideA = Widen(a);
    const std::wstring wideB = Widen(b);
    return CompareStringOrdinal(wideA.c_str(), static_cast<int>(wideA.size()), wideB.c_str(),
                                static_cast<int>(wideB.size()), TRUE) == CSTR_EQUAL;
}

std::string ComputerName() {
    std::array<wchar_t, MAX_COMPUTERNAME_LENGTH + 1> computer{};
    auto length = static_cast<DWORD>(computer.size());
    if (!GetComputerNameW(computer.data(), &length)) return {};
    return Narrow(std::wstring_view(computer.data(), length));
}

}  // namespace

LocalAccount ResolveLocalAccount(std::string_view account, const AccountLookup& lookup,
                                 std::string_view computer) {
    const std::string named = Quoted(account);
    AccountAnswer answer;
    std::string name;
    // Only a text that begins as a SID does is taken for one, as for /user:; everything else is a name.
    if (StartsWithAsciiNoCase(account, "S-1-")) {
        if (!LooksLikeSid(account)) RefuseNotASid(named);
        answer = lookup.BySid(std::string(account));
        if (answer.error == ERROR_INVALID_SID) RefuseNotASid(named);
        if (!answer.Resolved()) RefuseUnknown(named, answer.error);
        name = answer.name;
    } else {
        answer = lookup.ByName(std::string(account));
        if (!answer.Resolved()) RefuseUnknown(named, answer.error);
        // The name look-up hands back the name as it was asked for; the SID's gives it as the system
        // spells it, without the computer's name.
        const AccountAnswer bySid = lookup.BySid(answer.sid);
        name = bySid.Resolved() ? bySid.name : std::string(account.substr(account.rfind('\\') + 1));
    }
    // People's accounts only: S-1-5-21-... are the machine's and domains' accounts, everything else is a
    // group, an alias or one of the system's own.
    if (answer.kind != AccountKind::User || !StartsWithAsciiNoCase(answer.sid, "S-1-5-21-")) {
        throw EUserTargetError(named + " — не учётная запись пользователя (" + answer.sid +
                               "). Политику отдельной учётной записи можно задать только для локального "
                               "пользователя этого компьютера.");
    }
    if (!SameComputer(answer.domain, computer)) {
        throw EUserTargetError("Учётная запись " + named + " — доменная (" + answer.domain +
                               "). Windows применяет локальную политику отдельной учётной записи только к "
                               "локальным пользователям этого компьютера; для доменных используйте групповую "
                               "политику домена.");
    }
    return {answer.sid, name};
}

LocalAccount ResolveLocalAccount(std::string_view account) {
    return ResolveLocalAccount(account, *SystemAccountLookup(), ComputerName());
}

}  // namespace regtweak
