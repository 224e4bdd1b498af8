#pragma once
// The keys a policy file names, as the tree the Group Policy client would make of them, each with the
// entries that name it in file order. Built in one pass over the entries, with a lookup only where the
// key changes from one entry to the next and no text decoded for a key met before; the values of a key
// are worked out only when someone asks for that key. So a file of many thousands of other programs'
// entries costs little more than reading it.

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/policy/policy_file.h"
#include "platform/registry/memory_store.h"

namespace regtweak {

class PolicyTree {
public:
    static constexpr std::size_t kRoot = 0;
    static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

    // file must outlive the tree.
    explicit PolicyTree(const PolicyFile& file);

    // Keys are numbered from kRoot up; a key deleted by a later "**DeleteKeys" is gone, and one named
    // again after it is a new key.
    std::size_t Size() const { return keys_.size(); }
    bool Gone(std::size_t key) const { return keys_[key].gone; }
    // The key now at a folded path ("" for the root), or kNone.
    std::size_t Find(std::u16string_view folded) const;
    // Below the root, as first spelled, names joined by one backslash.
    std::string PathOf(std::size_t key) const;
    const std::string& NameOf(std::size_t key) const { return keys_[key].name; }
    // The subkeys that are not gone, in the order the file first named them.
    std::vector<std::size_t> ChildrenOf(std::size_t key) const;
    // The values the key holds once its entries are applied in order, in the order the registry would
    // enumerate them.
    std::vector<StoredValue> ValuesOf(std::size_t key) const;

    // The entries that name a key, in file order.
    std::vector<std::size_t> EntriesOf(std::size_t key) const;

    // Which entries name a key, gone or not: every folded path the file reaches has a number.
    std::size_t KeyNumberOf(std::size_t entry) const { return entryNumbers_[entry]; }
    std::size_t KeyNumber(std::u16string_view folded) const;  // kNone for a path the file never reaches
    std::size_t KeyNumberCount() const { return folded_.size(); }

    // A key's path folded the way the tree stores it: names folded, empty ones skipped.
    static std::u16string FoldedPath(std::string_view path);
    // Whether the folded path is key or a key below it.
    static bool IsBelowOrAt(std::u16string_view path, std::u16string_view key);

private:
    struct Key {
        std::size_t parent = kNone;
        std::size_t number = 0;
        std::string name;
        std::size_t firstChild = kNone;
        std::size_t lastChild = kNone;
        std::size_t nextSibling = kNone;
        std::size_t firstEntry = kNone;  // the others follow through nextEntry_
        std::size_t lastEntry = kNone;
        bool gone = false;
    };
    struct FoldedHash {
        using is_transparent = void;
        std::size_t operator()(std::u16string_view text) const {
            return std::hash<std::u16string_view>{}(text);
        }
    };
    using Numbers = std::unordered_map<std::u16string, std::size_t, FoldedHash, std::equal_to<>>;

    std::size_t Number(std::u16string_view folded);
    std::size_t KeyAt(std::size_t number, std::string_view spelled);
    void Remove(std::size_t key);

    const PolicyFile& file_;
    std::vector<Key> keys_;
    Numbers numbers_;
    std::vector<const std::u16string*> folded_;  // by number, the map's own copy
    std::vector<std::size_t> keyOfNumber_;       // by number: the key now there, or kNone
    std::vector<std::size_t> entryNumbers_;
    std::vector<std::size_t> nextEntry_;  // by entry: the next entry naming the same key
};

}  // namespace regtweak
