#pragma once
// Writing a registry policy file: entries nobody changed are copied from the bytes they were read from,
// the rest encoded anew.

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "platform/policy/policy_file.h"

namespace regtweak {

// The header, then each entry: an entry with a source as those bytes of doc.bytes, any other encoded.
// A document read and not changed writes back byte for byte; a missing file with no entries writes as
// an empty policy (the header alone).
std::vector<std::uint8_t> WritePolicy(const PolicyDocument& doc);

// A file to write, as pieces in order: the header, runs of another file's bytes (entries that follow
// one another there are one run) and entries encoded anew. A large file is then written from the bytes
// it was read into, with no second copy of it made.
class PolicyWriter {
public:
    PolicyWriter();
    void Copy(ByteRange range);
    void Add(std::string_view key, std::string_view value, std::uint32_t type,
             std::span<const std::uint8_t> data);

    // With the runs taken from source: the pieces, the whole file, and whether it is source unchanged.
    std::vector<std::span<const std::uint8_t>> Pieces(std::span<const std::uint8_t> source) const;
    std::vector<std::uint8_t> Join(std::span<const std::uint8_t> source) const;
    bool SameAs(std::span<const std::uint8_t> source) const;
    bool HasEntries() const { return pieces_.size() > 1 || made_.size() > kPolicyHeaderSize; }

private:
    struct Piece {
        bool copied;  // from the source; else from made_
        std::size_t begin;
        std::size_t end;
    };
    std::vector<Piece> pieces_;
    std::vector<std::uint8_t> made_;
};

// A file written from another: the other's bytes, shared, and what to make of them.
class PolicyOutput {
public:
    PolicyOutput(std::shared_ptr<const std::vector<std::uint8_t>> source, PolicyWriter writer)
        : source_(std::move(source)), writer_(std::move(writer)) {}
    // The pieces to write one after another; they hold while this output lives.
    std::vector<std::span<const std::uint8_t>> Pieces() const { return writer_.Pieces(*source_); }
    std::vector<std::uint8_t> Bytes() const { return writer_.Join(*source_); }

private:
    std::shared_ptr<const std::vector<std::uint8_t>> source_;
    PolicyWriter writer_;
};

}  // namespace regtweak
