#pragma once
// The keys a policy file names, as the tree the Group Policy client would make of them, each with the
// entries that name it in file order. Built in one pass over the entries; the values of a key are
// worked out only when someone asks for that key, so a file of many thousands of other programs' entries
// costs little more than reading it.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/memory_store.h"
#include "platform/policy/policy_file.h"

namespace regtweak {

class PolicyTree {
public:
    static constexpr std::size_t kRoot = 0;
    static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

    struct Key {
        std::string path;                   // below the root, as first spelled, names joined by one backslash
        std::u16string folded;              // the same, each name folded
        std::size_t name = 0;               // where the last name starts in path
        std::vector<std::size_t> children;  // in the order they were first named; some may be gone
        std::vector<std::size_t> entries;   // the entries naming this key, in file order
        bool gone = false;  // deleted by a later "**DeleteKeys"; a key named again after it is new
    };

    // file must outlive the tree.
    explicit PolicyTree(const PolicyFile& file);

    // The key now at a folded path ("" for the root), or kNone.
    std::size_t Find(const std::u16string& folded) const;
    const Key& At(std::size_t key) const { return keys_[key]; }
    std::size_t Size() const { return keys_.size(); }
    std::string_view NameOf(std::size_t key) const;

    // The values the key holds once its entries are applied in order, in the order the registry would
    // enumerate them.
    std::vector<StoredValue> ValuesOf(std::size_t key) const;

    // Which entries name a key, gone or not: each entry's key as a number, and the number of a folded
    // path (kNone when no entry names it).
    std::size_t KeyNumberOf(std::size_t entry) const { return entryKeyNumbers_[entry]; }
    std::size_t KeyNumber(const std::u16string& folded) const;
    std::size_t KeyNumberCount() const { return numbers_.size(); }

    // A key's path folded the way the tree stores it: names folded, empty ones skipped.
    static std::u16string FoldedPath(std::string_view path);

private:
    std::size_t Ensure(std::string_view path);
    void Remove(std::size_t key);

    const PolicyFile& file_;
    std::vector<Key> keys_;
    std::unordered_map<std::u16string, std::size_t> live_;
    std::unordered_map<std::u16string, std::size_t> numbers_;
    std::vector<std::size_t> entryKeyNumbers_;
};

}  // namespace regtweak
