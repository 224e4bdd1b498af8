#pragma once
// The profiles of people's accounts on this machine, as the system keeps them (profile_list.h), with
// their accounts' names, and the account an administrator means by a name or a SID.

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/profiles/account_lookup.h"
#include "platform/profiles/profile_list.h"
#include "platform/profiles/system_account_lookup.h"

namespace regtweak {

struct UserProfile {
    std::string sid;     // "S-1-5-21-..." or "S-1-12-1-..."
    std::string folder;  // the profile's folder, environment variables expanded
    // The hive to mount, the one Windows loads at logon (profile_hive.h): <folder>\NTUSER.DAT,
    // <folder>\NTUSER.MAN (mandatory), or that of a CentralProfile folder on this computer with its
    // version suffix (C:\Users\Mandatory.V6\NTUSER.MAN).
    std::string hiveFile;
    bool mandatory = false;
    // Mandatory with CentralProfile on a server: Windows takes the server's copy at every logon.
    bool roamingMandatory = false;
    // Where a roaming profile's copy on a server is (ProfileList's CentralProfile); empty when it has none
    // or it is a folder on this computer. At that user's next logon Windows takes the server's copy when it
    // is newer than this one.
    std::string centralProfile;
    std::string account;  // "DOMAIN\name"; empty when the SID does not resolve (in time, or at all)
    std::string name;     // "name"; empty likewise

    // How lists show the profile: "DOMAIN\name", or "<SID> (<folder>)" when the SID does not resolve;
    // " (обязательный профиль)" after either for a mandatory profile.
    std::string ListText() const;
    // How the window's caption and the messages name the user: the name, or the SID.
    std::string ShownName() const;
};

// The usable profiles of people's accounts (SIDs S-1-5-21-... and S-1-12-1-...), in the order the
// registry lists them. Left out: the system and service accounts, the ".bak" entries, temporary
// profiles and entries without a folder. Each account's name is looked up once, several side by side;
// the call returns within `bound`, and a profile whose name is not in by then has none. Throws
// EUserTargetError when the list cannot be read.
std::vector<UserProfile> ListUserProfiles(
    const std::shared_ptr<const AccountLookup>& lookup = SystemAccountLookup(),
    std::chrono::milliseconds bound = kNameLookupBound);

// The profile of the account an administrator means by `account`: a SID ("S-1-..."), a name,
// DOMAIN\name or name@domain. A SID's account is looked up within `bound`. A name is first matched
// against the names of the profiles here (looked up as by ListUserProfiles, within `bound`), then looked
// up in the system. The command line passes kEveryNameAnswered: no window waits there. A bare name is
// refused, with the full names and the SIDs not answered, when a profile's name did not come in time.
// Throws EUserTargetError with the message the error box shows, naming the account as given: when it
// is not a person's account (a system or service account, a group, a computer, an SDDL alias such as
// "SY"), when a text beginning with S-1- is not a SID, when a name matches several accounts with a
// profile here, when the account is unknown or has no profile here, when its profile is only reachable
// through a ".bak" entry, when its profile is temporary, when it is mandatory and roaming (Windows loads
// the server's copy at every logon and keeps no change made here), and when the list of profiles cannot
// be read.
UserProfile FindUserProfile(std::string_view account,
                            const std::shared_ptr<const AccountLookup>& lookup = SystemAccountLookup(),
                            std::chrono::milliseconds bound = kNameLookupBound);

// The warning for a roaming profile, to be shown before its settings are changed; empty for any other.
std::string RoamingWarning(const UserProfile& profile);

// The SID of the user this process runs as; empty when it cannot be had.
std::string RunningUserSid();

// The name of a SID's account ("DOMAIN\name" with domain, or "name"); empty when it does not resolve
// within kNameLookupBound. The look-up runs on a worker thread (LookUpSidsUntil).
std::string AccountNameOf(std::string_view sid, bool withDomain);

}  // namespace regtweak
