/*
 * Exports, sets and restores registry keys as text lines, in which a key is one field and a value
 * is four: path, name, type and data. An export walks the keys into a single string and prints it
 * at the end. A restore reads the raw form of the same lines from stdin, sorts them into one
 * snapshot per key argument, and only then changes the registry to match. Names and paths are
 * compared upper-cased, as the registry ignores case, while the spelling from the export is used
 * for writing.
 */
#include "tools/wintool/registry_commands.h"

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <cwchar>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/unique_handle.h"
#include "tools/wintool/text.h"

namespace wintool {
namespace {

using UniqueKey = regtweak::UniqueHandle<HKEY, &::RegCloseKey>;
using Bytes = std::vector<std::uint8_t>;

struct KeyPath {
    HKEY root;
    std::wstring sub;  // without leading or trailing backslash; empty for the root itself
};

// Splits at the first backslash after dropping trailing ones: "hkcu\Software\App\" gives
// HKEY_CURRENT_USER and "Software\App". Without a backslash the whole text is the root and sub is
// empty.
std::optional<KeyPath> ParseKey(std::wstring key) {
    while (!key.empty() && key.back() == L'\\') key.pop_back();
    const std::size_t slash = key.find(L'\\');
    const std::wstring head = key.substr(0, slash);
    const std::wstring sub = slash == std::wstring::npos ? L"" : key.substr(slash + 1);
    static const struct {
        const wchar_t* shortName;
        const wchar_t* longName;
        HKEY root;
    } kRoots[] = {{L"HKCU", L"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
                  {L"HKLM", L"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
                  {L"HKCR", L"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
                  {L"HKU", L"HKEY_USERS", HKEY_USERS}};
    for (const auto& r : kRoots) {
        // Both spellings match in any case, and the ordinal comparison does not depend on the
        // user's locale.
        if (CompareStringOrdinal(head.c_str(), -1, r.shortName, -1, TRUE) == CSTR_EQUAL ||
            CompareStringOrdinal(head.c_str(), -1, r.longName, -1, TRUE) == CSTR_EQUAL) {
            return KeyPath{r.root, sub};
        }
    }
    return std::nullopt;
}

// Folds case for lookups. The conversion works in place and keeps the length, so an offset into
// the folded text is valid in the original too; ParseSnapshots cuts paths that way.
std::wstring Upper(std::wstring text) {
    if (!text.empty()) CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

// Serves both directions; a type that is not listed is written and read as its decimal number.
const struct {
    DWORD type;
    const wchar_t* name;
} kTypeNames[] = {{REG_NONE, L"REG_NONE"},           {REG_SZ, L"REG_SZ"},
                  {REG_EXPAND_SZ, L"REG_EXPAND_SZ"}, {REG_BINARY, L"REG_BINARY"},
                  {REG_DWORD, L"REG_DWORD"},         {REG_DWORD_BIG_ENDIAN, L"REG_DWORD_BIG_ENDIAN"},
                  {REG_LINK, L"REG_LINK"},           {REG_MULTI_SZ, L"REG_MULTI_SZ"},
                  {REG_QWORD, L"REG_QWORD"}};

std::wstring TypeName(DWORD type) {
    for (const auto& t : kTypeNames) {
        if (t.type == type) return t.name;
    }
    return std::to_wstring(type);
}

// Accepts a name in any case or a decimal number, so "reg_sz" and "1" are the same type. Raw
// exports hold the number.
std::optional<DWORD> ParseType(const std::wstring& text) {
    for (const auto& t : kTypeNames) {
        if (CompareStringOrdinal(text.c_str(), -1, t.name, -1, TRUE) == CSTR_EQUAL) return t.type;
    }
    if (text.empty() || text.find_first_not_of(L"0123456789") != std::wstring::npos) return std::nullopt;
    return static_cast<DWORD>(std::stoul(text));
}

bool IsText(DWORD type) {
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

// Readable data: strings decoded when they end in exactly one terminator's worth of zero bytes, numbers in
// decimal, and everything else as hex with ":hex" added to the type so that nothing is ambiguous.
std::string Readable(DWORD type, const Bytes& data) {
    const std::string typeName = ToUtf8(TypeName(type));
    // "hi" is stored as the 6 bytes 68 00 69 00 00 00 and gives 6 / 2 - 1 = 2 characters. Text
    // without a terminator or with an odd byte count falls through to the hex form below. In a
    // REG_MULTI_SZ the inner terminators stay and are printed as \0.
    if (IsText(type) && data.size() >= 2 && data.size() % 2 == 0 && data[data.size() - 1] == 0 &&
        data[data.size() - 2] == 0) {
        std::wstring text(data.size() / 2 - 1, L'\0');
        std::memcpy(text.data(), data.data(), text.size() * 2);
        return typeName + "|" + Escape(text);
    }
    // A number of the wrong length is not decoded: a REG_DWORD of 3 bytes comes out as
    // REG_DWORD:hex.
    if (type == REG_DWORD && data.size() == 4) {
        std::uint32_t value = 0;
        std::memcpy(&value, data.data(), 4);
        return typeName + "|" + std::to_string(value);
    }
    if (type == REG_QWORD && data.size() == 8) {
        std::uint64_t value = 0;
        std::memcpy(&value, data.data(), 8);
        return typeName + "|" + std::to_string(value);
    }
    // These two are shown as hex whatever they hold, so their names need no mark.
    if (type == REG_BINARY || type == REG_NONE) return typeName + "|" + ToHex(data);
    return typeName + ":hex|" + ToHex(data);
}

struct Value {
    std::wstring name;
    DWORD type = REG_NONE;
    Bytes data;
};

// Copies the values before the caller acts on one, which lets Restore delete values without
// shifting the indexes of an enumeration in progress. A key that cannot be queried gives an empty
// list.
std::vector<Value> ValuesOf(HKEY key) {
    std::vector<Value> values;
    DWORD count = 0, longestName = 0, longestData = 0;
    if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, &longestName,
                         &longestData, nullptr, nullptr) != ERROR_SUCCESS) {
        return values;
    }
    for (DWORD i = 0; i < count; ++i) {
        // The reported length leaves out the terminator, which the call also writes, hence one
        // more. The extra data byte keeps that buffer from being empty.
        std::wstring name(longestName + 1, L'\0');
        Bytes data(longestData + 1);
        auto nameLength = static_cast<DWORD>(name.size());
        auto dataSize = static_cast<DWORD>(data.size());
        DWORD type = 0;
        if (RegEnumValueW(key, i, name.data(), &nameLength, nullptr, &type, data.data(), &dataSize) !=
            ERROR_SUCCESS) {
            // An entry that vanished or outgrew the buffers since the query is left out.
            continue;
        }
        name.resize(nameLength);
        data.resize(dataSize);
        values.push_back({std::move(name), type, std::move(data)});
    }
    return values;
}

// Collected up front for the same reason as the values: Restore deletes subkeys while going
// through this list.
std::vector<std::wstring> SubkeysOf(HKEY key) {
    std::vector<std::wstring> names;
    DWORD count = 0, longest = 0;
    if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &count, &longest, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr) != ERROR_SUCCESS) {
        return names;
    }
    for (DWORD i = 0; i < count; ++i) {
        std::wstring name(longest + 1, L'\0');
        auto length = static_cast<DWORD>(name.size());
        if (RegEnumKeyExW(key, i, name.data(), &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS) {
            continue;
        }
        name.resize(length);
        names.push_back(std::move(name));
    }
    return names;
}

// A key path in the output keeps its backslashes as separators (a key name cannot hold one), so its
// few unsafe characters are written as %XX instead: '%', '|' and control characters.
std::string PathField(const std::wstring& path) {
    std::wstring out;
    for (const wchar_t c : path) {
        if (c == L'%' || c == L'|' || c < 0x20 || c == 0x7F) {
            wchar_t code[4];
            // Two digits suffice, since every character that gets here is below 0x80: '|' becomes
            // %7C, three characters plus the terminator.
            swprintf(code, 4, L"%%%02X", static_cast<unsigned>(c));
            out += code;
        } else {
            out += c;
        }
    }
    return ToUtf8(out);
}

// Undoes PathField. The codes are decoded while the text is still UTF-8 bytes and the whole is
// widened at the end, so characters of several bytes stay intact. A '%' without two hex digits
// after it gives nullopt.
std::optional<std::wstring> ParsePathField(const std::string& field) {
    std::string decoded;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '%') {
            decoded += field[i];
            continue;
        }
        // The last digit sits at i + 2, so that index must exist; two digits give exactly one
        // byte.
        const std::optional<Bytes> code =
            i + 2 < field.size() ? FromHex(field.substr(i + 1, 2)) : std::nullopt;
        if (!code) return std::nullopt;
        decoded += static_cast<char>((*code)[0]);
        i += 2;
    }
    return ToWide(decoded);
}

// Appends the key's own line, its values, then its subtree. The key line is written even when
// there are no values: in a restore it alone says that the key existed.
void Export(HKEY key, const std::wstring& path, bool raw, bool flat, std::string& out) {
    const std::string pathField = PathField(path);
    out += pathField + "\n";
    for (const Value& v : ValuesOf(key)) {
        out += pathField + "|" + Escape(v.name) + "|";
        out += raw ? std::to_string(v.type) + "|" + ToHex(v.data) : Readable(v.type, v.data);
        out += "\n";
    }
    if (flat) return;
    for (const std::wstring& name : SubkeysOf(key)) {
        UniqueKey sub;
        if (RegOpenKeyExW(key, name.c_str(), 0, KEY_READ, sub.put()) == ERROR_SUCCESS) {
            // flat is passed as false because a flat export has already returned above.
            Export(sub.get(), std::wstring(path).append(L"\\").append(name), raw, false, out);
        }
    }
}

// Turns the data argument into the bytes to store, or nullopt when it cannot be read. hex
// overrides the type's own notation, so any type can be given exact bytes, even a string without a
// terminator.
std::optional<Bytes> Encode(DWORD type, bool hex, const std::wstring& data) {
    if (hex) return FromHex(ToUtf8(data));
    if (IsText(type)) {
        // One zero character more than the text: "hi" becomes 6 bytes.
        Bytes bytes((data.size() + 1) * 2, 0);
        std::memcpy(bytes.data(), data.data(), data.size() * 2);
        return bytes;
    }
    if (type == REG_DWORD || type == REG_QWORD) {
        try {
            std::size_t used = 0;
            // Base 0 reads 0x10 as 16 and 010 as 8. stoll throws when there is no number or it
            // exceeds 64 signed bits, and the used count catches trailing text such as "12x".
            const long long value = std::stoll(data, &used, 0);
            if (used != data.size()) return std::nullopt;
            Bytes bytes(type == REG_DWORD ? 4 : 8);
            // Takes the low bytes, which come first on little-endian Windows: -1 as a REG_DWORD is
            // ff ff ff ff.
            std::memcpy(bytes.data(), &value, bytes.size());
            return bytes;
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    // The remaining types have no notation of their own and take hex with or without the suffix.
    return FromHex(ToUtf8(data));
}

LSTATUS Store(HKEY key, const std::wstring& name, DWORD type, const Bytes& data) {
    // An empty value goes as a null pointer with size 0, since what data() returns for an empty
    // vector is unspecified.
    return RegSetValueExW(key, name.c_str(), 0, type, data.empty() ? nullptr : data.data(),
                          static_cast<DWORD>(data.size()));
}

// Keeps empty fields, because they carry meaning: "HKCU\A||1|" gives four, the default value of
// type 1 with no data. A '|' inside a name or path is escaped on export and so does not split it.
std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t bar; (bar = line.find('|', start)) != std::string::npos; start = bar + 1) {
        fields.push_back(line.substr(start, bar - start));
    }
    fields.push_back(line.substr(start));
    return fields;
}

// The state a raw export describes below one key, by upper-cased path relative to that key.
struct Snapshot {
    std::map<std::wstring, std::wstring> keys;  // upper-cased relative path -> relative path as spelled
    std::map<std::wstring, std::map<std::wstring, Value>> values;  // by upper-cased path, upper-cased name
};

// Gives an export and its restore the same path text whether or not the argument ends in a
// backslash.
std::wstring TrimmedKey(std::wstring key) {
    while (!key.empty() && key.back() == L'\\') key.pop_back();
    return key;
}

// Splits one raw export of several keys into one snapshot per key; each line belongs to the longest key
// that is its path or a parent of it.
std::optional<std::vector<Snapshot>> ParseSnapshots(const std::vector<KeyArg>& bases,
                                                    const std::string& text) {
    std::vector<Snapshot> snapshots(bases.size());
    std::vector<std::wstring> upperBases;
    upperBases.reserve(bases.size());
    // Paths are matched as text, so a restore must name its root as the export did: HKCU lines do
    // not match an HKEY_CURRENT_USER argument.
    for (const KeyArg& base : bases) upperBases.push_back(Upper(TrimmedKey(base.key)));
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        // Accepts input with Windows line ends; a carriage return that belongs to a name is
        // escaped and cannot be lost here.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        const std::vector<std::string> fields = Split(line);
        const std::optional<std::wstring> path = ParsePathField(fields[0]);
        if (!path) return std::nullopt;
        const std::wstring upper = Upper(*path);
        std::optional<std::size_t> owner;
        for (std::size_t i = 0; i < upperBases.size(); ++i) {
            const std::wstring& base = upperBases[i];
            // The added backslash keeps HKCU\App from claiming HKCU\Apple.
            const bool below = upper == base || upper.rfind(base + L"\\", 0) == 0;
            if (below && (!owner || base.size() > upperBases[*owner].size())) owner = i;
        }
        // A line outside all the keys rejects the whole input, as a malformed one does.
        if (!owner) return std::nullopt;
        const std::size_t baseLength = upperBases[*owner].size();
        // With the base HKCU\Software\App, 17 characters, the path HKCU\Software\App\Sub is cut at
        // 18 and leaves "Sub"; the base itself becomes the empty path.
        const std::wstring relative = path->size() == baseLength ? L"" : path->substr(baseLength + 1);
        Snapshot& snapshot = snapshots[*owner];
        if (fields.size() == 1) {
            snapshot.keys[Upper(relative)] = relative;
            continue;
        }
        if (fields.size() != 4) return std::nullopt;
        const std::optional<std::wstring> name = Unescape(fields[1]);
        const std::optional<DWORD> type = ParseType(ToWide(fields[2]));
        const std::optional<Bytes> data = FromHex(fields[3]);
        if (!name || !type || !data) return std::nullopt;
        // A repeated name replaces the earlier entry, also when only its case differs.
        snapshot.values[Upper(relative)][Upper(*name)] = Value{*name, *type, *data};
    }
    return snapshots;
}

std::wstring Join(const std::wstring& base, const std::wstring& relative) {
    if (relative.empty()) return base;
    return base.empty() ? relative : base + L"\\" + relative;
}

// One step of a restore: a failure is named on stderr.
bool Done(LSTATUS status, const wchar_t* what, const std::wstring& name) {
    if (status == ERROR_SUCCESS) return true;
    std::fwprintf(stderr, L"reg-restore: %ls %ls failed with %ld\n", what, name.c_str(),
                  static_cast<long>(status));
    return false;
}

// A deletion whose target is already gone is done: Wine's own processes write beside the tests.
bool Deleted(LSTATUS status, const wchar_t* what, const std::wstring& name) {
    return Done(status == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : status, what, name);
}

// Makes one key match: creates it if needed, deletes or rewrites its live values, adds the missing
// ones and, unless flat, deletes subkeys the snapshot lacks. Subkeys that stay are left to their
// own calls from RestoreKeys. Once the key is open, a failed step is recorded and the rest still
// run, as &= evaluates its right side even when ok is already false.
bool Restore(const KeyPath& where, const Snapshot& snapshot, const std::wstring& relative, bool flat) {
    const std::wstring upper = Upper(relative);
    UniqueKey key;
    const LSTATUS opened =
        RegCreateKeyExW(where.root, Join(where.sub, relative).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, key.put(), nullptr);
    if (opened != ERROR_SUCCESS) return Done(opened, L"open key", relative);
    bool ok = true;
    const auto wantedValues = snapshot.values.find(upper);
    std::set<std::wstring> present;
    for (const Value& live : ValuesOf(key.get())) {
        const std::wstring name = Upper(live.name);
        present.insert(name);
        const Value* wanted = nullptr;
        // No entry for this path means the key had no values, so every live one goes.
        if (wantedValues != snapshot.values.end()) {
            if (auto it = wantedValues->second.find(name); it != wantedValues->second.end())
                wanted = &it->second;
        }
        if (wanted == nullptr) {
            ok &= Deleted(RegDeleteValueW(key.get(), live.name.c_str()), L"delete value", live.name);
        } else if (wanted->type != live.type || wanted->data != live.data) {
            // Reached only when type or bytes differ; a value that already matches is not written
            // again.
            ok &=
                Done(Store(key.get(), wanted->name, wanted->type, wanted->data), L"set value", wanted->name);
        }
    }
    if (wantedValues != snapshot.values.end()) {
        // Values the first pass met are settled, so this one adds only names that are not in
        // present.
        for (const auto& [name, value] : wantedValues->second) {
            if (!present.contains(name))
                ok &= Done(Store(key.get(), value.name, value.type, value.data), L"set value", value.name);
        }
    }
    if (flat) return ok;
    for (const std::wstring& name : SubkeysOf(key.get())) {
        const std::wstring child =
            relative.empty() ? name : std::wstring(relative).append(L"\\").append(name);
        if (!snapshot.keys.contains(Upper(child))) {
            ok &= Deleted(RegDeleteTreeW(key.get(), name.c_str()), L"delete key", child);
        }
    }
    return ok;
}

}  // namespace

// Shares the parsing with the commands that change a key's DACL; root and sub are untouched when
// it returns false.
bool ParseKeyArg(const std::wstring& key, HKEY& root, std::wstring& sub) {
    const std::optional<KeyPath> where = ParseKey(key);
    if (!where) return false;
    root = where->root;
    sub = where->sub;
    return true;
}

int ExportKeys(const std::vector<KeyArg>& keys, bool raw) {
    // Collected first and printed last, so a bad argument or a failed open leaves no partial
    // export on stdout.
    std::string out;
    for (const KeyArg& arg : keys) {
        const std::optional<KeyPath> where = ParseKey(arg.key);
        if (!where) return 2;
        UniqueKey key;
        const LSTATUS status = RegOpenKeyExW(where->root, where->sub.c_str(), 0, KEY_READ, key.put());
        // A missing key prints nothing: that is its state, and a snapshot of it restores by deleting.
        if (status == ERROR_FILE_NOT_FOUND) continue;
        if (status != ERROR_SUCCESS) return 1;
        Export(key.get(), TrimmedKey(arg.key), raw, arg.flat, out);
    }
    Print(out);
    return 0;
}

// Type and data are decoded before the key is created, so an argument refused with 2 leaves the
// registry unchanged.
int SetValue(const std::wstring& keyText, const std::wstring& name, const std::wstring& typeText,
             const std::wstring& data) {
    const std::optional<KeyPath> where = ParseKey(keyText);
    // "REG_DWORD:hex" has 13 characters and leaves the 9 of the type; ":hex" alone does not count
    // as a suffix, as no type would remain.
    const bool hex = typeText.size() > 4 && typeText.ends_with(L":hex");
    const std::optional<DWORD> type = ParseType(hex ? typeText.substr(0, typeText.size() - 4) : typeText);
    if (!where || !type) return 2;
    const std::optional<Bytes> bytes = Encode(*type, hex, data);
    if (!bytes) return 2;
    UniqueKey key;
    if (RegCreateKeyExW(where->root, where->sub.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, key.put(), nullptr) != ERROR_SUCCESS) {
        return 1;
    }
    return Store(key.get(), name, *type, *bytes) == ERROR_SUCCESS ? 0 : 1;
}

int RestoreKeys(const std::vector<KeyArg>& keys) {
    std::vector<KeyPath> places;
    for (const KeyArg& arg : keys) {
        const std::optional<KeyPath> where = ParseKey(arg.key);
        // A bare root is refused: if the input had no line for it, the tree deletion below would
        // be aimed at everything under that root.
        if (!where || where->sub.empty()) return 2;
        places.push_back(*where);
    }
    // The input is parsed in full before the first change. Keys, places and snapshots share one
    // order and are matched by index.
    const std::optional<std::vector<Snapshot>> snapshots = ParseSnapshots(keys, ReadStdin());
    if (!snapshots) return 2;
    bool ok = true;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const Snapshot& snapshot = (*snapshots)[i];
        // The empty path stands for the line of the key itself. Empty input has no such line, so
        // it deletes every key named.
        if (!snapshot.keys.contains(L"")) {
            // With a subkey named, the tree call deletes that key itself too.
            const LSTATUS status = RegDeleteTreeW(places[i].root, places[i].sub.c_str());
            ok &= status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
            continue;
        }
        // Parents before children: a map keyed by path sorts every key after its parent.
        for (const auto& [upper, spelled] : snapshot.keys)
            ok &= Restore(places[i], snapshot, spelled, keys[i].flat);
    }
    return ok ? 0 : 1;
}

}  // namespace wintool
