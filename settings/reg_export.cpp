#include "settings/reg_export.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "platform/text/utf.h"
#include "settings/export_plan.h"

namespace regtweak {
namespace {

constexpr std::string_view kNewline = "\r\n";

std::string Quoted(std::string_view text) {
    std::string out = "\"";
    for (char ch : text) {
        if (ch == '\\' || ch == '"') out += '\\';
        out += ch;
    }
    out += '"';
    return out;
}

bool HasControlCharacter(std::string_view text) {
    return std::ranges::any_of(text, [](char ch) { return static_cast<unsigned char>(ch) < 0x20; });
}

std::string HexByte(std::uint8_t byte) {
    char buffer[3];
    std::snprintf(buffer, sizeof buffer, "%02x", byte);
    return buffer;
}

// A quoted string cannot hold a line break (regedit reads one value per line) nor a zero, so such a
// text is written as its raw REG_SZ bytes, which regedit imports unchanged.
std::string TextData(std::string_view text) {
    if (!HasControlCharacter(text)) return Quoted(text);
    std::string out = "hex(1):";
    const std::vector<std::uint8_t> bytes = Utf8ToRegistryBytes(text);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i != 0) out += ',';
        out += HexByte(bytes[i]);
    }
    return out;
}

std::string DwordData(std::uint32_t value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "dword:%08x", static_cast<unsigned>(value));
    return buffer;
}

std::string ValueLine(const ValueEdit& v) {
    std::string line = Quoted(v.name) + "=";
    switch (v.action) {
        case ValueEdit::Action::SetDword:
            line += DwordData(v.dword);
            break;
        case ValueEdit::Action::SetText:
            line += TextData(v.text);
            break;
        case ValueEdit::Action::Delete:
            line += "-";
            break;
    }
    return line;
}

std::string KeyName(KeyId id, const RegExportRoots& roots) {
    const KeyPath& key = KeyPathOf(id);
    const std::string& root =
        key.root == PredefinedRoot::LocalMachine ? roots.localMachine : roots.currentUser;
    return root + std::string(key.path);
}

void AppendLine(std::string& out, std::string_view line) {
    out += line;
    out += kNewline;
}

}  // namespace

std::string RegFileText(std::span<const ChosenSetting> chosen, const RegExportRoots& roots) {
    std::string out;
    AppendLine(out, "Windows Registry Editor Version 5.00");
    AppendLine(out, "");
    for (const KeyEdit& edit : PlanExport(chosen)) {
        const std::string name = KeyName(edit.key, roots);
        if (edit.clearFirst) {
            AppendLine(out, "[-" + name + "]");
            AppendLine(out, "");
        }
        if (edit.remove) continue;
        AppendLine(out, "[" + name + "]");
        for (const ValueEdit& v : edit.values) AppendLine(out, ValueLine(v));
        AppendLine(out, "");
    }
    return out;
}

std::vector<std::uint8_t> RegFileBytes(std::span<const ChosenSetting> chosen, const RegExportRoots& roots) {
    const std::u16string text = Utf8ToUtf16(RegFileText(chosen, roots));
    std::vector<std::uint8_t> bytes{0xFF, 0xFE};
    bytes.reserve(2 + text.size() * 2);
    for (char16_t unit : text) {
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    return bytes;
}

}  // namespace regtweak
