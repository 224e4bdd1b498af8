#pragma once
// Registry.pol files for tests, spelled out byte by byte here rather than by the program's own writer:
// "PReg", version 1, then [key;value;type;size;data] with UTF-16LE names and delimiters.

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace regtweak::testing {

using Bytes = std::vector<std::uint8_t>;

inline void PutUnit(Bytes& out, char16_t unit) {
    out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    out.push_back(static_cast<std::uint8_t>(unit >> 8));
}

inline void PutU32(Bytes& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// UTF-16LE units and one zero unit after them, as a name or REG_SZ data is stored.
inline Bytes Sz(std::u16string_view text) {
    Bytes out;
    for (const char16_t unit : text) PutUnit(out, unit);
    PutUnit(out, 0);
    return out;
}

inline Bytes Dword(std::uint32_t value) {
    Bytes out;
    PutU32(out, value);
    return out;
}

inline Bytes PolHeader() {
    return {'P', 'R', 'e', 'g', 1, 0, 0, 0};
}

struct PolEntry {
    std::u16string key;
    std::u16string value;
    std::uint32_t type;
    Bytes data;
};

inline Bytes Encoded(const PolEntry& e) {
    Bytes out;
    PutUnit(out, u'[');
    for (const std::uint8_t b : Sz(e.key)) out.push_back(b);
    PutUnit(out, u';');
    for (const std::uint8_t b : Sz(e.value)) out.push_back(b);
    PutUnit(out, u';');
    PutU32(out, e.type);
    PutUnit(out, u';');
    PutU32(out, static_cast<std::uint32_t>(e.data.size()));
    PutUnit(out, u';');
    out.insert(out.end(), e.data.begin(), e.data.end());
    PutUnit(out, u']');
    return out;
}

inline Bytes PolFile(std::span<const PolEntry> entries) {
    Bytes out = PolHeader();
    for (const PolEntry& e : entries) {
        const Bytes one = Encoded(e);
        out.insert(out.end(), one.begin(), one.end());
    }
    return out;
}

inline Bytes PolFile(std::initializer_list<PolEntry> entries) {
    return PolFile(std::span<const PolEntry>(entries.begin(), entries.size()));
}

inline Bytes Joined(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// The deleting entries' data: REG_SZ " ".
inline Bytes Marker() {
    return Sz(u" ");
}

// A User\Registry.pol that sets NoRun: on (REG_DWORD 1), and off (its value deleted, "**del.").
inline Bytes NoRunOn() {
    return PolFile(
        {{u"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer", u"NoRun", 4, Dword(1)}});
}
inline Bytes NoRunOff() {
    return PolFile(
        {{u"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer", u"**del.NoRun", 1, Marker()}});
}

}  // namespace regtweak::testing
