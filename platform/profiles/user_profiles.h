#pragma once
// The user profiles of this machine, as the system lists them under
// HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows NT\CurrentVersion\ProfileList, and the names of their
// accounts.

#include <string>
#include <string_view>
#include <vector>

namespace regtweak {

struct UserProfile {
    std::string sid;      // "S-1-5-21-..."
    std::string folder;   // the profile's folder, environment variables expanded
    std::string account;  // "DOMAIN\name"; empty when the SID no longer resolves (a deleted account)
    std::string name;     // "name"; empty likewise

    // How lists show the profile: "DOMAIN\name", or "<SID> (<folder>)" when the SID does not resolve.
    std::string ListText() const;
    // How the window's caption and the messages name the user: the name, or the SID.
    std::string ShownName() const;
};

// The profiles of people's accounts (SIDs S-1-5-21-... and S-1-12-1-...), not those of the system and
// service accounts, each with its account's name looked up. In the order the registry lists them.
std::vector<UserProfile> ListUserProfiles();

// The profile of an account given as a SID string, a name or DOMAIN\name. Throws ESystemError with the
// reason when the account is unknown or has no profile here.
UserProfile FindUserProfile(std::string_view account);

// The folder of the default profile new accounts are made from (ProfileList's "Default"), expanded.
// Throws ESystemError.
std::string DefaultProfileFolder();

// The SID of the user this process runs as; empty when it cannot be had.
std::string RunningUserSid();

// The name of a SID's account ("DOMAIN\name" with domain, or "name"); empty when it does not resolve.
std::string AccountNameOf(std::string_view sid, bool withDomain);

}  // namespace regtweak
