#include "platform/policy/policy_store.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <unordered_map>

#include "platform/policy/policy_forms.h"
#include "platform/policy/policy_statements.h"
#include "platform/policy/policy_tree.h"
#include "platform/registry/memory_store.h"
#include "platform/registry/registry_name.h"
#include "platform/text/utf.h"

namespace regtweak {
namespace {

// Group Policy tools write the deleting entries as REG_SZ " " rather than with no data; clients (and
// readers such as samba's) expect that form, so it is the safe one to spread over a domain.
const std::vector<std::uint8_t>& MarkerData() {
    static const std::vector<std::uint8_t> data = Utf8ToRegistryBytes(" ");
    return data;
}

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && FoldRegistryName(a) == FoldRegistryName(b);
}

}  // namespace

struct PolicyStore::Impl {
    // One file and the tree of its keys; made in place, since the tree reads the file it sits beside.
    struct Half {
        Half(std::string root, PolicyFile read)
            : viewRoot(std::move(root)), file(std::move(read)), tree(file), filled(tree.Size(), false) {}
        Half(const Half&) = delete;
        Half& operator=(const Half&) = delete;
        Half(Half&&) = delete;
        Half& operator=(Half&&) = delete;
        ~Half() = default;

        std::string viewRoot;  // the view's name of this root, "HKCU" or "HKLM"
        PolicyFile file;
        PolicyTree tree;
        std::vector<bool> filled;  // by tree key: its subkeys and values are in the view
        bool foreignWrite = false;
    };

    // Where an open key is, as a folded path below its root.
    struct Place {
        Half* half = nullptr;
        std::u16string folded;
    };

    Impl(PolicyFile userFile, PolicyFile machineFile, std::vector<OwnedPolicyValue> ownedValues)
        : user("HKCU", std::move(userFile)),
          machine("HKLM", std::move(machineFile)),
          owned(std::move(ownedValues)),
          writes(owned.size(), OwnedWrite::AsRead),
          statedInFile(owned.size()) {
        Fill(user, PolicyTree::kRoot);
        Fill(machine, PolicyTree::kRoot);
        for (const OwnedPolicyValue& item : owned) {
            Half& half = HalfOf(item.root);
            ownedFolded.push_back(PolicyTree::FoldedPath(item.key));
            std::vector<std::string_view> parts;
            if (SplitRegistryPath(item.key, parts) != kSuccess) continue;
            Walk(Place{&half, {}}, parts);
            view.PutKey(half.viewRoot + "\\" + item.key);
        }
    }

    Half& HalfOf(PredefinedRoot root) { return root == PredefinedRoot::CurrentUser ? user : machine; }

    std::optional<Place> Resolve(KeyHandle key) {
        if (key == view.Root(PredefinedRoot::CurrentUser)) return Place{&user, {}};
        if (key == view.Root(PredefinedRoot::LocalMachine)) return Place{&machine, {}};
        const auto it = opened.find(key);
        if (it == opened.end()) return std::nullopt;
        return it->second;
    }

    // Puts a key's subkeys and values into the view, once, before any call reaches the key.
    void Fill(Half& half, std::size_t key) {
        if (key == PolicyTree::kNone || half.filled[key]) return;
        half.filled[key] = true;
        const std::string below = half.tree.PathOf(key);
        const std::string path = below.empty() ? half.viewRoot : half.viewRoot + "\\" + below;
        view.PutKey(path);
        std::vector<std::string> names;
        for (const std::size_t child : half.tree.ChildrenOf(key)) names.push_back(half.tree.NameOf(child));
        if (!names.empty()) view.PutSubkeys(path, names);
        std::vector<StoredValue> values = half.tree.ValuesOf(key);
        if (!values.empty()) view.PutValues(path, std::move(values));
    }

    // The place parts lead to from a place, every key on the way filled.
    Place Walk(Place place, const std::vector<std::string_view>& parts) {
        bool inFile = true;
        for (const std::string_view part : parts) {
            if (!place.folded.empty()) place.folded += u'\\';
            place.folded += FoldRegistryName(part);
            if (!inFile) continue;
            const std::size_t key = place.half->tree.Find(place.folded);
            inFile = key != PolicyTree::kNone;  // a key the file does not name has no subkeys there either
            Fill(*place.half, key);
        }
        return place;
    }

    // Where a call that names path below base goes, filled; nothing for a base or path the view refuses.
    std::optional<Place> Reach(KeyHandle base, std::string_view path) {
        const std::optional<Place> from = Resolve(base);
        if (!from) return std::nullopt;
        std::vector<std::string_view> parts;
        // A name too long ends the path, but the levels before it are made: they are filled all the same.
        if (SplitRegistryPath(path, parts) == kBadPathname) return std::nullopt;
        return Walk(*from, parts);
    }

    // The owned item a value of a place is: the value itself, or the key it is in when that is owned whole.
    std::optional<std::size_t> OwnedItemOf(const Place& place, std::string_view name) const {
        for (std::size_t i = 0; i < owned.size(); ++i) {
            if (&HalfOfConst(owned[i].root) != place.half || ownedFolded[i] != place.folded) continue;
            if (owned[i].value.empty() || SameName(owned[i].value, name)) return i;
        }
        return std::nullopt;
    }

    std::optional<std::size_t> OwnedItemOf(PredefinedRoot root, std::string_view key,
                                           std::string_view value) const {
        const std::u16string folded = PolicyTree::FoldedPath(key);
        for (std::size_t i = 0; i < owned.size(); ++i) {
            if (owned[i].root != root || ownedFolded[i] != folded) continue;
            if (owned[i].value.empty() ? value.empty() : SameName(owned[i].value, value)) return i;
        }
        return std::nullopt;
    }

    // Whether the file says anything about an owned item, worked out once, when first asked.
    bool StatedInFile(std::size_t item) {
        if (!statedInFile[item]) statedInFile[item] = ReadStatement(item);
        return *statedInFile[item];
    }

    bool ReadStatement(std::size_t item) const {
        const Half& half = HalfOfConst(owned[item].root);
        const OwnedPolicyValue& value = owned[item];
        if (value.value.empty()) return !EntriesActingOn(half.file, half.tree, value.key, {}).empty();
        return ClientActionOn(half.file, half.tree, value.key, value.value).kind !=
               ClientAction::Kind::Untouched;
    }

    // A deletion through the store: a value the file stated is now stated as deleted, one it did not
    // stays unsaid. A key owned whole that is being written anew stays so while its values go.
    void NoteDeletion(std::size_t item) {
        if (owned[item].value.empty() && writes[item] == OwnedWrite::Stated) return;
        writes[item] = StatedInFile(item) ? OwnedWrite::Stated : OwnedWrite::Unstated;
    }

    // The keys below a key owned whole are other programs' in a policy file: a removal of the key takes
    // only its values there, as "**delvals." does.
    bool OwnsKey(const Place& place) const {
        for (std::size_t i = 0; i < owned.size(); ++i) {
            if (&HalfOfConst(owned[i].root) == place.half && owned[i].value.empty() &&
                PolicyTree::IsBelowOrAt(place.folded, ownedFolded[i]))
                return true;
        }
        return false;
    }

    const Half& HalfOfConst(PredefinedRoot root) const {
        return root == PredefinedRoot::CurrentUser ? user : machine;
    }

    void NoteValueWrite(KeyHandle key, std::string_view name, bool set) {
        const std::optional<Place> place = Resolve(key);
        if (!place) return;
        const std::optional<std::size_t> item = OwnedItemOf(*place, name);
        if (!item) {
            place->half->foreignWrite = true;
        } else if (set) {
            writes[*item] = OwnedWrite::Stated;
        } else {
            NoteDeletion(*item);
        }
    }

    void NoteKeyDeletion(const Place& place) {
        for (std::size_t i = 0; i < owned.size(); ++i) {
            if (&HalfOfConst(owned[i].root) == place.half &&
                PolicyTree::IsBelowOrAt(ownedFolded[i], place.folded))
                NoteDeletion(i);
        }
    }

    bool IsOwnedEntry(const PolicyFile& file, std::size_t entry,
                      const std::vector<std::size_t>& items) const {
        const std::string name = file.Value(entry);
        const PolicyInstruction instruction = InstructionOf(name, file.Type(entry), file.Data(entry).size());
        // A key owned whole claims its plain values and its "**delvals."; an owned value its own entry
        // and its "**del.".
        const auto claims = [&](std::size_t i) {
            const std::string_view value = owned[i].value;
            if (value.empty())
                return instruction.action == PolicyAction::DeleteAllValues ||
                       (!name.empty() && name.rfind("**", 0) != 0);
            // A "**soft." entry is the program's own value too once the window writes that value anew.
            return SameName(name, value) || ((instruction.action == PolicyAction::DeleteValue ||
                                              instruction.action == PolicyAction::SoftValue) &&
                                             SameName(instruction.name, value));
        };
        return std::any_of(items.begin(), items.end(), claims);
    }

    void AddOwnedEntries(const Half& half, PredefinedRoot root, PolicyWriter& writer) {
        for (std::size_t i = 0; i < owned.size(); ++i) {
            const OwnedPolicyValue& item = owned[i];
            if (item.root != root ||
                (writes[i] != OwnedWrite::Stated && writes[i] != OwnedWrite::StatedWithDeletion))
                continue;
            const std::string path = half.viewRoot + "\\" + item.key;
            if (item.value.empty()) {
                writer.Add(item.key, kDeleteAllValues, kRegSz, MarkerData());
                view.VisitValues(path, [&](const StoredValue& value) {
                    writer.Add(item.key, value.name, value.type, value.data);
                });
            } else if (const std::optional<StoredValue> value = view.GetValue(path, item.value)) {
                writer.Add(item.key, item.value, value->type, value->data);
            } else if (item.deletionStated || writes[i] == OwnedWrite::StatedWithDeletion) {
                writer.Add(item.key, std::string(kDeleteValuePrefix) + item.value, kRegSz, MarkerData());
            }
        }
    }

    MemoryStore view;
    Half user;
    Half machine;
    std::vector<OwnedPolicyValue> owned;
    std::vector<OwnedWrite> writes;  // by owned value
    std::vector<std::optional<bool>> statedInFile;
    std::vector<std::u16string> ownedFolded;  // each owned value's key, as the tree folds it
    std::unordered_map<KeyHandle, Place> opened;
};

PolicyStore::PolicyStore(PolicyFile user, PolicyFile machine, std::vector<OwnedPolicyValue> owned)
    : impl_(std::make_unique<Impl>(std::move(user), std::move(machine), std::move(owned))) {}

PolicyStore::~PolicyStore() = default;

KeyHandle PolicyStore::Root(PredefinedRoot root) {
    return impl_->view.Root(root);
}

Status PolicyStore::OpenKey(KeyHandle base, std::string_view path, KeyHandle& key) {
    std::optional<Impl::Place> target = impl_->Reach(base, path);
    const Status status = impl_->view.OpenKey(base, path, key);
    if (status == kSuccess && target) impl_->opened[key] = std::move(*target);
    return status;
}

Status PolicyStore::CreateKey(KeyHandle base, std::string_view path, KeyHandle& key) {
    std::optional<Impl::Place> target = impl_->Reach(base, path);
    const Status status = impl_->view.CreateKey(base, path, key);
    if (status == kSuccess && target) impl_->opened[key] = std::move(*target);
    return status;
}

Status PolicyStore::CloseKey(KeyHandle key) {
    const Status status = impl_->view.CloseKey(key);
    if (status == kSuccess) impl_->opened.erase(key);
    return status;
}

Status PolicyStore::QueryValue(KeyHandle key, std::string_view name, std::uint32_t* type, std::uint8_t* data,
                               std::uint32_t* size) {
    return impl_->view.QueryValue(key, name, type, data, size);
}

Status PolicyStore::SetValue(KeyHandle key, std::string_view name, std::uint32_t type,
                             const std::uint8_t* data, std::uint32_t size) {
    const Status status = impl_->view.SetValue(key, name, type, data, size);
    if (status == kSuccess) impl_->NoteValueWrite(key, name, true);
    return status;
}

Status PolicyStore::DeleteValue(KeyHandle key, std::string_view name) {
    const Status status = impl_->view.DeleteValue(key, name);
    if (status == kSuccess) impl_->NoteValueWrite(key, name, false);
    return status;
}

Status PolicyStore::DeleteKey(KeyHandle base, std::string_view path) {
    const std::optional<Impl::Place> target = impl_->Reach(base, path);
    const Status status = impl_->view.DeleteKey(base, path);
    if (status != kSuccess || !target) return status;
    if (!impl_->OwnsKey(*target) && target->half->tree.Find(target->folded) != PolicyTree::kNone)
        target->half->foreignWrite = true;
    impl_->NoteKeyDeletion(*target);
    return status;
}

Status PolicyStore::QueryInfo(KeyHandle key, KeyInfo& info) {
    return impl_->view.QueryInfo(key, info);
}

Status PolicyStore::EnumKey(KeyHandle key, std::uint32_t index, std::uint32_t capacity, std::string& name) {
    return impl_->view.EnumKey(key, index, capacity, name);
}

Status PolicyStore::EnumValue(KeyHandle key, std::uint32_t index, std::uint32_t capacity, std::string& name) {
    return impl_->view.EnumValue(key, index, capacity, name);
}

PolicyStore::Written PolicyStore::Write(PredefinedRoot root) {
    Impl::Half& half = impl_->HalfOf(root);
    if (half.foreignWrite)
        throw std::logic_error(
            "a policy file keeps only the program's own values, and something else was changed");
    // Which keys hold the program's own entries, by the tree's key numbers: one look per entry.
    std::vector<bool> ownedKey(half.tree.KeyNumberCount(), false);
    std::unordered_map<std::size_t, std::vector<std::size_t>> itemsOfKey;
    for (std::size_t i = 0; i < impl_->owned.size(); ++i) {
        if (impl_->owned[i].root != root || impl_->writes[i] == OwnedWrite::AsRead) continue;
        const std::size_t number = half.tree.KeyNumber(impl_->ownedFolded[i]);
        if (number == PolicyTree::kNone) continue;
        ownedKey[number] = true;
        itemsOfKey[number].push_back(i);
    }
    const PolicyFile& file = half.file;
    PolicyWriter writer;
    // Entries are kept in runs, each handed to the writer once.
    std::size_t runStart = 0;
    for (std::size_t e = 0; e <= file.Size(); ++e) {
        const bool kept =
            e < file.Size() && (!ownedKey[half.tree.KeyNumberOf(e)] ||
                                !impl_->IsOwnedEntry(file, e, itemsOfKey[half.tree.KeyNumberOf(e)]));
        if (kept) continue;
        if (runStart < e) writer.Copy({file.Source(runStart).begin, file.Source(e - 1).end});
        runStart = e + 1;
    }
    impl_->AddOwnedEntries(half, root, writer);
    const bool changed = file.Bytes().empty() ? writer.HasEntries() : !writer.SameAs(file.Bytes());
    return Written{PolicyOutput(file.SharedBytes(), std::move(writer)), changed};
}

const PolicyFile& PolicyStore::File(PredefinedRoot root) const {
    return impl_->HalfOfConst(root).file;
}

bool PolicyStore::StatedInFile(PredefinedRoot root, std::string_view key, std::string_view value) const {
    const std::optional<std::size_t> item = impl_->OwnedItemOf(root, key, value);
    return item && impl_->StatedInFile(*item);
}

ClientAction PolicyStore::ActionOn(PredefinedRoot root, std::string_view key, std::string_view value) const {
    const Impl::Half& half = impl_->HalfOfConst(root);
    return ClientActionOn(half.file, half.tree, key, value);
}

std::vector<std::size_t> PolicyStore::EntriesOn(PredefinedRoot root, std::string_view key,
                                                std::string_view value) const {
    const Impl::Half& half = impl_->HalfOfConst(root);
    return EntriesActingOn(half.file, half.tree, key, value);
}

void PolicyStore::SetOwnedWrite(PredefinedRoot root, std::string_view key, std::string_view value,
                                OwnedWrite how) {
    const std::optional<std::size_t> item = impl_->OwnedItemOf(root, key, value);
    if (!item) throw std::invalid_argument("not one of the program's own values: " + std::string(value));
    impl_->writes[*item] = how;
}

}  // namespace regtweak
