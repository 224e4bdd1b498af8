#pragma once
// The registry policy file ("Registry.pol"): the "PReg" signature, version 1, then entries
// [key;value;type;size;data] with key and value as zero-terminated UTF-16LE and the delimiters as
// UTF-16LE characters ([MS-GPREG] 2.2.1). Other programs write the same file, so an entry remembers
// the bytes it was read from, and writing copies those bytes of every entry nobody changed.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace regtweak {

// "PReg" and the version, before the first entry.
inline constexpr std::size_t kPolicyHeaderSize = 8;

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
    OddStringLength,   // a string (a name, or text data) has an odd number of bytes
};

class PolicyReadError : public std::runtime_error {
public:
    PolicyReadError(std::size_t offset, PolicyProblem problem);
    std::size_t offset;  // the byte where reading stopped
    PolicyProblem problem;
};

// The Russian words for a problem, as the refusal shows them.
std::string_view PolicyProblemText(PolicyProblem problem);

// An empty byte vector (a missing file) is an empty policy. Anything that is not a whole policy file
// throws PolicyReadError; nothing of it is kept.
PolicyDocument ReadPolicy(std::vector<std::uint8_t> bytes);

// The header, then each entry: an entry with a source as those bytes of doc.bytes, any other encoded.
// A document read and not changed writes back byte for byte; a missing file with no entries writes as
// an empty policy (the header alone).
std::vector<std::uint8_t> WritePolicy(const PolicyDocument& doc);

// Writes a file from the bytes of another, entry by entry: entries copied from the source (a run of
// them that follow one another there is copied at once) and entries encoded anew.
class PolicyWriter {
public:
    explicit PolicyWriter(const std::vector<std::uint8_t>& source);
    void Copy(ByteRange range);
    void Add(std::string_view key, std::string_view value, std::uint32_t type,
             const std::vector<std::uint8_t>& data);
    std::vector<std::uint8_t> Finish();

private:
    void Flush();

    const std::vector<std::uint8_t>& source_;
    std::vector<std::uint8_t> out_;
    std::optional<ByteRange> run_;
};

}  // namespace regtweak
