#include "platform/policy/directory_text.h"

#include <cstdio>

namespace regtweak {

std::optional<std::uint32_t> VersionFromDirectory(std::string_view text) {
    const bool negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    if (text.empty() || text.size() > 10) return std::nullopt;
    std::int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (negative) value = -value;
    if (value < -2147483648LL || value > 2147483647LL) return std::nullopt;
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(value));
}

std::string VersionForDirectory(std::uint32_t version) {
    return std::to_string(static_cast<std::int32_t>(version));
}

std::string FilterValue(std::string_view value) {
    std::string escaped;
    for (const char c : value) {
        if (c == '*' || c == '(' || c == ')' || c == '\\' || c == '\0') {
            char hex[4];
            std::snprintf(hex, sizeof hex, "\\%02x", static_cast<unsigned char>(c));
            escaped += hex;
        } else {
            escaped += c;
        }
    }
    return escaped;
}

namespace {

// Where the RDN that starts at begin ends: the next comma not escaped by a backslash.
std::size_t RdnEnd(std::string_view dn, std::size_t begin) {
    for (std::size_t i = begin; i < dn.size(); ++i) {
        if (dn[i] == '\\') {
            ++i;
        } else if (dn[i] == ',') {
            return i;
        }
    }
    return dn.size();
}

bool IsDcComponent(std::string_view rdn) {
    return rdn.size() > 3 && (rdn[0] == 'D' || rdn[0] == 'd') && (rdn[1] == 'C' || rdn[1] == 'c') &&
           rdn[2] == '=';
}

}  // namespace

std::string DomainOfNamingContext(std::string_view namingContext) {
    std::string domain;
    for (std::size_t begin = 0; begin < namingContext.size();) {
        const std::size_t end = RdnEnd(namingContext, begin);
        std::string_view rdn = namingContext.substr(begin, end - begin);
        while (!rdn.empty() && rdn.front() == ' ') rdn.remove_prefix(1);
        if (IsDcComponent(rdn)) domain += (domain.empty() ? "" : ".") + std::string(rdn.substr(3));
        begin = end + 1;
    }
    return domain;
}

std::string ParentDnOf(std::string_view dn) {
    const std::size_t end = RdnEnd(dn, 0);
    return end >= dn.size() ? std::string() : std::string(dn.substr(end + 1));
}

std::string FolderOnServer(std::string_view fileSysPath, std::string_view server) {
    if (fileSysPath.substr(0, 2) != "\\\\") return std::string(fileSysPath);
    const std::size_t hostEnd = fileSysPath.find('\\', 2);
    if (hostEnd == std::string_view::npos || hostEnd == 2) return std::string(fileSysPath);
    return "\\\\" + std::string(server) + std::string(fileSysPath.substr(hostEnd));
}

}  // namespace regtweak
