#pragma once
// The machine's local Group Policies that are not one account's own, as every part of the program names
// them: the command line's /policy: value, the name the caption and the pane give it, the user dialog's
// entry and the folder below GroupPolicyUsers (a well-known group's SID) where its files are. The local
// computer policy has no SID: it lives in GroupPolicy and applies to everyone.

#include <array>
#include <string_view>

namespace regtweak {

enum class LocalPolicyKind { AllUsers, NonAdministrators, Administrators, Account };

// The local Administrators group. The Group Policy client applies the administrators' policy to an
// account whose token holds it, and the non-administrators' policy to every other account.
inline constexpr std::string_view kAdministratorsSid = "S-1-5-32-544";
// The local Users group, whose SID names the non-administrators' policy's folder.
inline constexpr std::string_view kUsersSid = "S-1-5-32-545";

struct LocalPolicy {
    LocalPolicyKind kind;
    std::string_view option;  // after "/policy:" on the command line
    std::string_view name;  // as the caption and the pane name it: Для локальной политики "<name>"
    std::string_view choiceText;  // the user dialog's entry
    std::string_view folderSid;   // the folder below GroupPolicyUsers; empty: the computer policy's folder
    std::string_view people;      // whom it applies to, in the genitive: "Итог для <people>: ..."
};

// In the order the client applies them (a later one winning) and the user dialog lists them.
inline constexpr std::array<LocalPolicy, 3> kLocalPolicies{{
    {LocalPolicyKind::AllUsers, "all", "Все пользователи", "Локальная политика: все пользователи", "",
     "всех пользователей"},
    {LocalPolicyKind::NonAdministrators, "nonadmins", "Не администраторы",
     "Локальная политика: не администраторы", kUsersSid, "не администраторов"},
    {LocalPolicyKind::Administrators, "admins", "Администраторы", "Локальная политика: администраторы",
     kAdministratorsSid, "администраторов"},
}};

// The row of a kind; null for LocalPolicyKind::Account, which names an account of its own.
constexpr const LocalPolicy* LocalPolicyOf(LocalPolicyKind kind) {
    for (const LocalPolicy& policy : kLocalPolicies) {
        if (policy.kind == kind) return &policy;
    }
    return nullptr;
}

}  // namespace regtweak
