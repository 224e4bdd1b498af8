// Load then OK over many random registry states: OK touches nothing but the thirty settings' own
// values and the allowed-programs key, and what it stored loads back as the window showed it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine_fixture.h"

namespace regtweak {
namespace {

using testing::Engine;
using testing::StorePath;

constexpr int kIterations = 3000;
constexpr std::uint32_t kSeed = 20261215;

class RandomRegistry {
public:
    explicit RandomRegistry(std::mt19937& rng) : rng_(rng) {}

    void Fill(MemoryStore& store) {
        for (const KeyPath& key : kKeyPaths) {
            const std::string path = StorePath(key.id);
            if (Chance(30)) continue;
            store.PutKey(path);
            if (Chance(40)) PutValue(store, path, "Unrelated");
            // A setting's name in a key that is not its own is someone else's value.
            if (Chance(30)) PutValue(store, path, Pick(kCatalogue).value);
        }
        for (const Setting& s : kCatalogue) {
            if (store.KeyExists(StorePath(s.key)) && Chance(70)) PutValue(store, StorePath(s.key), s.value);
        }
        const std::string programs = StorePath(KeyId::RestrictRunKey);
        if (store.KeyExists(programs)) {
            const int entries = Below(6);
            for (int i = 0; i < entries; ++i) {
                static constexpr std::string_view kNames[] = {"1", "2", "3", "10", "01", "x", "Программа"};
                PutValue(store, programs, Pick(kNames));
            }
            if (Chance(20)) store.PutValue(programs + "\\Sub\\Deeper", "v", kRegSz, SzData("x"));
        }
        if (Chance(50))
            store.PutValue(StorePath(KeyId::ExplorerPolicyKey) + "\\Unrelated", "v", kRegDword, DwordData(1));
        store.PutValue("HKCU\\Software\\Other", "NoClose", kRegDword, DwordData(1));
        if (Chance(5)) store.DenyAccess(StorePath(Pick(kKeyPaths).id));
    }

private:
    bool Chance(int percent) { return Below(100) < percent; }
    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    template <typename Table>
    auto Pick(const Table& table) -> decltype(table[0]) {
        return table[static_cast<std::size_t>(Below(static_cast<int>(std::size(table))))];
    }

    void PutValue(MemoryStore& store, const std::string& key, std::string_view name) {
        static constexpr std::uint32_t kDwords[] = {0, 1, 1, 2, 5, 0xFFFFFFFFu, 0x04000001u, 0x80000000u};
        static constexpr std::string_view kTexts[] = {
            "", "0", "1", " 0", "00", "400", "20000", "C:\\a.exe", "D:\\Программы\\b.exe"};
        switch (Below(8)) {
            case 0:
            case 1:
                store.PutValue(key, name, kRegDword, DwordData(Pick(kDwords)));
                break;
            case 2:
                store.PutValue(key, name, kRegDword, DwordData(static_cast<std::uint32_t>(rng_())));
                break;
            case 3:
            case 4:
                store.PutValue(key, name, kRegSz, SzData(Pick(kTexts)));
                break;
            case 5:
                store.PutValue(key, name, kRegExpandSz, SzData(Pick(kTexts)));
                break;
            case 6: {
                // Odd lengths, no terminator, a zero inside, an unpaired surrogate.
                std::vector<std::uint8_t> bytes(static_cast<std::size_t>(Below(9)));
                for (auto& b : bytes)
                    b = static_cast<std::uint8_t>(Chance(30) ? 0 : Chance(20) ? 0xD8 : 0x41);
                store.PutValue(key, name, kRegSz, std::move(bytes));
                break;
            }
            default: {
                std::vector<std::uint8_t> bytes(static_cast<std::size_t>(Below(9)), 1);
                store.PutValue(key, name, Chance(50) ? kRegBinary : kRegDword, std::move(bytes));
                break;
            }
        }
    }

    std::mt19937& rng_;
};

// The snapshot lines OK may change: the settings' own values, everything of the allowed-programs key,
// and the keys OK creates on the way to its keys.
bool MayChange(const std::string& line) {
    const std::string programs = StorePath(KeyId::RestrictRunKey);
    if (line.rfind(programs, 0) == 0) return true;
    const std::size_t colon = line.find(" : [");
    if (colon == std::string::npos) {
        return std::ranges::any_of(kKeyPaths, [&](const KeyPath& key) {
            const std::string path = StorePath(key.id);
            return path.rfind(line, 0) == 0 && (path.size() == line.size() || path[line.size()] == '\\');
        });
    }
    const std::string path = line.substr(0, colon);
    const std::string rest = line.substr(colon + 4);
    return std::ranges::any_of(kCatalogue, [&](const Setting& s) {
        return path == StorePath(s.key) && rest.rfind(std::string(s.value) + "] ", 0) == 0;
    });
}

std::vector<std::string> Fixed(const std::vector<std::string>& snapshot) {
    std::vector<std::string> fixed;
    for (const std::string& line : snapshot) {
        if (!MayChange(line)) fixed.push_back(line);
    }
    return fixed;
}

TEST(SettingsProperty, OkChangesOnlyTheSettingsAndLoadsBackWhatTheWindowShowed) {
    std::mt19937 rng(kSeed);
    int applied = 0;
    for (int iteration = 0; iteration < kIterations && !HasFailure(); ++iteration) {
        Engine e;
        RandomRegistry(rng).Fill(e.store);
        const std::vector<std::string> before = e.store.Snapshot();
        SCOPED_TRACE(::testing::Message() << "iteration " << iteration << ", registry before:\n"
                                          << ::testing::PrintToString(before));

        e.Load();
        const FormState shown = e.form.state;
        const std::string error = e.ApplyError();
        // Only a key that refuses access can stop OK here, and then with a registry message.
        if (!error.empty()) {
            EXPECT_EQ(error.rfind("Failed to set data for '", 0), 0u) << error;
        }
        EXPECT_EQ(Fixed(e.store.Snapshot()), Fixed(before));
        if (!error.empty()) continue;

        ++applied;
        e.Load();
        EXPECT_EQ(e.form.state, shown);
    }
    // The states must mostly be ones OK can write, or the second half proves little.
    EXPECT_GT(applied, kIterations * 3 / 4);
}

}  // namespace
}  // namespace regtweak
