#pragma once
// The registry policy file ("Registry.pol"): the "PReg" signature, version 1, then entries
// [key;value;type;size;data] with key and value as zero-terminated UTF-16LE and the delimiters as
// UTF-16LE characters ([MS-GPREG] 2.2.1). Other programs write the same file, so an entry remembers
// the bytes it was read from, and writing (policy_writer.h) copies those bytes of every entry nobody
// changed.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace regtweak {

// "PReg" and the version, before the first entry.
inline constexpr std::array<std::uint8_t, 8> kPolicyHeader{'P', 'R', 'e', 'g', 1, 0, 0, 0};
inline constexpr std::size_t kPolicyHeaderSize = kPolicyHeader.size();

// Bytes [begin, end) of a file.
struct ByteRange {
    std::size_t begin = 0;
    std::size_t end = 0;

    bool operator==(const ByteRange&) const = default;
};

struct PolicyEntry {
    std::string key;    // UTF-8, without a root: the file's folder names it
    std::string value;  // UTF-8 value name, the special forms ("**del.NoRun", "**delvals.") included
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;
    // Where in the document's bytes the entry was read from; an entry made or changed has none.
    std::optional<ByteRange> source;

    bool operator==(const PolicyEntry&) const = default;
};

struct PolicyDocument {
    std::vector<std::uint8_t> bytes;  // the file as read; empty for a file that does not exist
    std::vector<PolicyEntry> entries;
};

// Why a file is not a policy file, for the message that refuses it.
enum class PolicyProblem {
    WrongSignature,    // the first four bytes are not "PReg"
    WrongVersion,      // the version after them is not 1
    NoEntryStart,      // where an entry must begin there is no "["
    MissingDelimiter,  // a ";" is missing between an entry's fields
    Unterminated,      // the data is not followed by the entry's "]"
    Truncated,         // the file ends inside an entry or its header
    SizePastEnd,       // the data size runs past the end of the file
    OddStringLength,   // a key or value name has an odd number of bytes
};

class PolicyReadError : public std::runtime_error {
public:
    PolicyReadError(std::size_t offset, PolicyProblem problem);
    std::size_t offset;  // the byte where reading stopped
    PolicyProblem problem;
};

// The Russian words for a problem, as the refusal shows them.
std::string_view PolicyProblemText(PolicyProblem problem);

// A policy file read and checked whole, its entries found but their text not decoded: what the policy
// store works from, so a file of many thousands of other programs' entries costs little more than
// reading it. Names are decoded one entry at a time, when asked for.
class PolicyFile {
public:
    // An empty byte vector (a missing file) is an empty policy. Anything that is not a whole policy
    // file throws PolicyReadError; nothing of it is kept.
    static PolicyFile Read(std::vector<std::uint8_t> bytes);

    const std::vector<std::uint8_t>& Bytes() const { return *bytes_; }
    // The same bytes, shared with what is written from them.
    const std::shared_ptr<const std::vector<std::uint8_t>>& SharedBytes() const { return bytes_; }
    std::size_t Size() const { return places_.size(); }
    ByteRange Source(std::size_t entry) const { return {places_[entry].begin, places_[entry].end}; }
    std::string Key(std::size_t entry) const;
    std::string Value(std::size_t entry) const;
    std::uint32_t Type(std::size_t entry) const { return places_[entry].type; }
    std::span<const std::uint8_t> Data(std::size_t entry) const;
    // The key as stored (UTF-16LE, no terminator): entries whose bytes agree name the key alike.
    std::span<const std::uint8_t> KeyBytes(std::size_t entry) const;
    // Whether the value name starts with "**", the mark of an instruction; told without decoding it.
    bool IsInstruction(std::size_t entry) const;
    PolicyEntry Entry(std::size_t entry) const;

private:
    // An entry's fields: "[" at begin, the key's units to keyEnd, the value's from keyEnd + 4 to
    // valueEnd, the data from dataBegin to end - 2, "]" before end.
    struct Place {
        std::size_t begin;
        std::size_t keyEnd;
        std::size_t valueEnd;
        std::size_t dataBegin;
        std::size_t end;
        std::uint32_t type;
    };
    friend class PolicyScanner;
    std::string Text(std::size_t begin, std::size_t end) const;

    std::shared_ptr<const std::vector<std::uint8_t>> bytes_ =
        std::make_shared<const std::vector<std::uint8_t>>();
    std::vector<Place> places_;
};

// The same file with every entry decoded.
PolicyDocument ReadPolicy(std::vector<std::uint8_t> bytes);

}  // namespace regtweak
