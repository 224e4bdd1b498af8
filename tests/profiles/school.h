#pragma once
// One computer's profiles and accounts, as the profile tests plant and fake them: a school's computer
// HOST in the domain CORP, with a pupil, a kiosk account on a mandatory profile, profiles Windows set
// aside or made temporary, two accounts named ivan, and the system's own accounts and groups.

#include <string>
#include <vector>

#include "fake_accounts.h"
#include "planted_profiles.h"

namespace regtweak::test {

// The computer's own accounts and the domain's; SIDs no real computer has.
inline const std::string kHost = "S-1-5-21-2718281828-459045235-360287471";
inline const std::string kCorp = "S-1-5-21-3141592653-589793238-462643383";
inline const std::string kPupil = kHost + "-1001";
inline const std::string kKiosk = kHost + "-1002";        // NTUSER.MAN only: mandatory
inline const std::string kOlga = kHost + "-1003";         // only a .bak entry
inline const std::string kTemp = kHost + "-1004";         // State says temporary
inline const std::string kGone = kHost + "-1005";         // a deleted account: its SID resolves no more
inline const std::string kBoth = kHost + "-1006";         // NTUSER.DAT and NTUSER.MAN
inline const std::string kHalf = kHost + "-1007";         // an entry without a folder
inline const std::string kTeacher = kHost + "-1008";      // State with other bits than temporary
inline const std::string kLena = kHost + "-1009";         // a folder written with a trailing backslash
inline const std::string kHostIvan = kHost + "-1010";     // HOST\ivan
inline const std::string kPetr = kHost + "-1011";         // an account without a profile here
inline const std::string kNina = kHost + "-1012";         // temporary, with the real one in .bak
inline const std::string kCorpIvan = kCorp + "-1105";     // CORP\ivan
inline const std::string kDomainAdmins = kCorp + "-512";  // a domain's group: S-1-5-21 too
inline const std::string kMaria = "S-1-12-1-1111111111-2222222222-3333333333-444444444";  // Microsoft Entra

// What the tests plant in ProfileList.
std::vector<PlantedEntry> SchoolProfiles();

// What Windows on HOST would answer about these accounts, in its search order.
std::vector<FakeAccount> SchoolAccounts();

}  // namespace regtweak::test
