#include "platform/policy/policy_writer.h"

#include <algorithm>

#include "platform/text/utf.h"

namespace regtweak {
namespace {

void AppendU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void AppendChar(std::vector<std::uint8_t>& out, char16_t ch) {
    out.push_back(static_cast<std::uint8_t>(ch & 0xFF));
    out.push_back(static_cast<std::uint8_t>(ch >> 8));
}

// A name and its terminator in UTF-16LE; an ASCII name, nearly every one, without a UTF-16 copy first.
void AppendName(std::vector<std::uint8_t>& out, std::string_view name) {
    if (std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        for (const char c : name) {
            out.push_back(static_cast<std::uint8_t>(c));
            out.push_back(0);
        }
        out.push_back(0);
        out.push_back(0);
        return;
    }
    const std::vector<std::uint8_t> bytes = Utf8ToRegistryBytes(name);
    out.insert(out.end(), bytes.begin(), bytes.end());
}

}  // namespace

std::vector<std::uint8_t> WritePolicy(const PolicyDocument& doc) {
    PolicyWriter writer;
    for (const PolicyEntry& entry : doc.entries) {
        if (entry.source && entry.source->end <= doc.bytes.size()) {
            writer.Copy(*entry.source);
        } else {
            writer.Add(entry.key, entry.value, entry.type, entry.data);
        }
    }
    return writer.Join(doc.bytes);
}

PolicyWriter::PolicyWriter() {
    made_.assign(kPolicyHeader.begin(), kPolicyHeader.end());
    pieces_.push_back({false, 0, kPolicyHeaderSize});
}

void PolicyWriter::Copy(ByteRange range) {
    Piece& last = pieces_.back();
    if (last.copied && last.end == range.begin) {
        last.end = range.end;
    } else {
        pieces_.push_back({true, range.begin, range.end});
    }
}

void PolicyWriter::Add(std::string_view key, std::string_view value, std::uint32_t type,
                       std::span<const std::uint8_t> data) {
    const std::size_t begin = made_.size();
    AppendChar(made_, u'[');
    AppendName(made_, key);
    AppendChar(made_, u';');
    AppendName(made_, value);
    AppendChar(made_, u';');
    AppendU32(made_, type);
    AppendChar(made_, u';');
    AppendU32(made_, static_cast<std::uint32_t>(data.size()));
    AppendChar(made_, u';');
    made_.insert(made_.end(), data.begin(), data.end());
    AppendChar(made_, u']');
    Piece& last = pieces_.back();
    if (!last.copied && last.end == begin) {
        last.end = made_.size();
    } else {
        pieces_.push_back({false, begin, made_.size()});
    }
}

std::vector<std::span<const std::uint8_t>> PolicyWriter::Pieces(std::span<const std::uint8_t> source) const {
    std::vector<std::span<const std::uint8_t>> pieces;
    pieces.reserve(pieces_.size());
    for (const Piece& piece : pieces_) {
        const std::span<const std::uint8_t> from =
            piece.copied ? source : std::span<const std::uint8_t>(made_);
        pieces.push_back(from.subspan(piece.begin, piece.end - piece.begin));
    }
    return pieces;
}

std::vector<std::uint8_t> PolicyWriter::Join(std::span<const std::uint8_t> source) const {
    std::vector<std::uint8_t> bytes;
    const std::vector<std::span<const std::uint8_t>> pieces = Pieces(source);
    std::size_t size = 0;
    for (const auto& piece : pieces) size += piece.size();
    bytes.reserve(size);
    for (const auto& piece : pieces) bytes.insert(bytes.end(), piece.begin(), piece.end());
    return bytes;
}

// Piece by piece, so a file that is the source with nothing changed is told without a copy: a run that
// lies where it came from needs no comparing.
bool PolicyWriter::SameAs(std::span<const std::uint8_t> source) const {
    std::size_t at = 0;
    for (const Piece& piece : pieces_) {
        const std::size_t size = piece.end - piece.begin;
        if (size > source.size() - at) return false;
        if (!(piece.copied && piece.begin == at)) {
            const std::span<const std::uint8_t> from =
                piece.copied ? source : std::span<const std::uint8_t>(made_);
            if (!std::equal(from.begin() + static_cast<std::ptrdiff_t>(piece.begin),
                            from.begin() + static_cast<std::ptrdiff_t>(piece.end),
                            source.begin() + static_cast<std::ptrdiff_t>(at)))
                return false;
        }
        at += size;
    }
    return at == source.size();
}

}  // namespace regtweak
