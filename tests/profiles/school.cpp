#include "school.h"

namespace regtweak::test {

std::vector<PlantedEntry> SchoolProfiles() {
    const std::vector<std::string> dat{"NTUSER.DAT"};
    return {
        // The system's and the services' profiles, which Windows keeps beside the people's.
        {"S-1-5-18", "systemprofile", 0u, dat},
        {"S-1-5-19", "LocalService", 0u, dat},
        {"S-1-5-20", "NetworkService", 0u, dat},
        {kPupil, "Pupil", 0u, dat},
        {kKiosk, "Kiosk", std::nullopt, {"NTUSER.MAN"}},
        {kOlga + ".bak", "Olga", 0u, dat},
        // 0x0800 temporary, 0x0004 new local: as Windows leaves a profile it gave out for a session.
        {kTemp, "TEMP", 0x0804u, dat},
        {kGone, "Ушедший", std::nullopt, dat},
        {kBoth, "Both", 0u, {"NTUSER.DAT", "NTUSER.MAN"}},
        {kHalf, "Half", std::nullopt, dat, false},
        // 0x0100: the profile of an administrator.
        {kTeacher, "Teacher", 0x0100u, dat},
        {kLena, "Lena\\", 0u, dat},
        {kHostIvan, "ivan", 0u, dat},
        {kCorpIvan, "ivan.CORP", 0u, dat},
        {kNina, "TEMP.HOST", 0x0800u, dat},
        {kNina + ".bak", "Nina", 0u, dat},
        {kMaria, "MariaIvanova", 0u, dat},
    };
}

std::vector<FakeAccount> SchoolAccounts() {
    using enum AccountKind;
    return {
        {"S-1-5-18", "NT AUTHORITY", "SYSTEM", Group},
        {"S-1-5-32-544", "BUILTIN", "Administrators", Group},
        // The same group on a Russian Windows.
        {"S-1-5-32-544", "BUILTIN", "Администраторы", Group},
        {kHost, "HOST", "HOST", Domain},
        {kPupil, "HOST", "pupil", User},
        {kKiosk, "HOST", "kiosk", User},
        {kOlga, "HOST", "olga", User},
        {kTemp, "HOST", "temp", User},
        {kBoth, "HOST", "both", User},
        {kHalf, "HOST", "half", User},
        {kTeacher, "HOST", "teacher", User},
        {kLena, "HOST", "lena", User},
        {kHostIvan, "HOST", "ivan", User},
        {kPetr, "HOST", "petr", User},
        {kNina, "HOST", "nina", User},
        {kCorp, "CORP", "CORP", Domain},
        {kCorpIvan, "CORP", "ivan", User},
        {kDomainAdmins, "CORP", "Domain Admins", Group},
        {kMaria, "AzureAD", "MariaIvanova", User},
    };
}

}  // namespace regtweak::test
