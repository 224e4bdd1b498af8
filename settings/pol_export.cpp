#include "settings/pol_export.h"

#include <string>
#include <string_view>

#include "platform/utf.h"
#include "settings/export_plan.h"

namespace regtweak {
namespace {

// Group Policy tools write the deleting entries as REG_SZ " " rather than with no data; clients
// (and readers such as samba's) expect that form, so it is the safe one to spread over a domain.
constexpr std::string_view kDeleteMarkerData = " ";
constexpr std::string_view kDeleteValuePrefix = "**del.";
constexpr std::string_view kDeleteAllValues = "**delvals.";

void AppendU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void AppendChar(std::vector<std::uint8_t>& out, char16_t ch) {
    out.push_back(static_cast<std::uint8_t>(ch & 0xFF));
    out.push_back(static_cast<std::uint8_t>(ch >> 8));
}

void AppendBytes(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}

void AppendEntry(std::vector<std::uint8_t>& out, std::string_view key, std::string_view value,
                 std::uint32_t type, const std::vector<std::uint8_t>& data) {
    AppendChar(out, u'[');
    AppendBytes(out, Utf8ToRegistryBytes(key));
    AppendChar(out, u';');
    AppendBytes(out, Utf8ToRegistryBytes(value));
    AppendChar(out, u';');
    AppendU32(out, type);
    AppendChar(out, u';');
    AppendU32(out, static_cast<std::uint32_t>(data.size()));
    AppendChar(out, u';');
    AppendBytes(out, data);
    AppendChar(out, u']');
}

std::vector<std::uint8_t> DwordBytes(std::uint32_t value) {
    std::vector<std::uint8_t> bytes;
    AppendU32(bytes, value);
    return bytes;
}

}  // namespace

std::vector<std::uint8_t> RegistryPolBytes(std::span<const ChosenSetting> chosen, PredefinedRoot root) {
    std::vector<std::uint8_t> out{'P', 'R', 'e', 'g'};
    AppendU32(out, 1);
    for (const KeyEdit& edit : PlanExport(chosen)) {
        const KeyPath& keyPath = KeyPathOf(edit.key);
        if (keyPath.root != root) continue;
        const std::string_view key = keyPath.path.substr(1);  // no leading backslash: not below any root
        if (edit.clearFirst)
            AppendEntry(out, key, kDeleteAllValues, kRegSz, Utf8ToRegistryBytes(kDeleteMarkerData));
        for (const ValueEdit& v : edit.values) {
            switch (v.action) {
                case ValueEdit::Action::SetDword:
                    AppendEntry(out, key, v.name, kRegDword, DwordBytes(v.dword));
                    break;
                case ValueEdit::Action::SetText:
                    AppendEntry(out, key, v.name, kRegSz, Utf8ToRegistryBytes(v.text));
                    break;
                case ValueEdit::Action::Delete:
                    AppendEntry(out, key, std::string(kDeleteValuePrefix) + v.name, kRegSz,
                                Utf8ToRegistryBytes(kDeleteMarkerData));
                    break;
            }
        }
    }
    return out;
}

}  // namespace regtweak
