#pragma once
// The texts a domain policy target reads from and gives to the directory, portable: the version as
// LDAP carries it, a value inside a search filter, the domain named by its naming context, and the
// object's folder on the server the program works with.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace regtweak {

// versionNumber is a signed 32-bit INTEGER in the directory's schema: an object whose user half reached
// 32768 reads as a negative number. Nothing for a text that is no such number.
std::optional<std::uint32_t> VersionFromDirectory(std::string_view text);
// The version as the directory stores it, negative above 2^31 - 1.
std::string VersionForDirectory(std::uint32_t version);

// A value for an equality filter, with "*", "(", ")", "\" and NUL escaped as RFC 4515 asks.
std::string FilterValue(std::string_view value);

// "DC=adtest,DC=lan" -> "adtest.lan"; the DC components of a naming context, in order.
std::string DomainOfNamingContext(std::string_view namingContext);

// The first RDN taken off a distinguished name: "CN=NTDS Settings,CN=DC1,..." -> "CN=DC1,...". An escaped
// comma inside the RDN ("CN=a\,b") does not end it.
std::string ParentDnOf(std::string_view dn);

// gPCFileSysPath names the domain ("\\adtest.lan\sysvol\..."), which the system resolves to any of its
// controllers; the domain's editor works on the folder of the controller whose directory it writes, so
// that the files and the directory object change on the same server and replicate from there. The path
// with server in place of its first component; a path that is not "\\host\share\..." is given back as it is.
std::string FolderOnServer(std::string_view fileSysPath, std::string_view server);

}  // namespace regtweak
