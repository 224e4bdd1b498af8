#pragma once
// How SIDs are written, as far as choosing whose settings to change needs to know: which texts are SIDs
// at all, and which SIDs belong to people. Portable: the rules are about text only.

#include <string_view>

namespace regtweak {

// "S-1-" followed by the identifier authority (decimal, or 0x and twelve hex digits) and any number of
// decimal sub-authorities, each after one '-'; the letter S in either case, nothing before or after.
// ConvertStringSidToSidW also takes SDDL aliases ("SY", "BA") and surrounding blanks: a text is
// checked with this first, so that an alias is never mistaken for a SID someone typed.
bool LooksLikeSid(std::string_view text);

// Accounts of people: a domain's or a computer's own accounts (S-1-5-21-...) and Microsoft Entra
// accounts (S-1-12-1-...). Not the system and service accounts (S-1-5-18, -19, -20), the built-in
// groups (S-1-5-32-...) nor any other well-known SID. Expects the form LooksLikeSid accepts.
bool IsPeoplesSid(std::string_view sid);

}  // namespace regtweak
