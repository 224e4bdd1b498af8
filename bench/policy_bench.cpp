// Loading and OK on a local policy whose User\Registry.pol holds many other programs' entries, against
// reading and writing the same bytes: what the policy costs beyond the file copy it cannot avoid.
// scripts/bench turns the figures into ratios.

#include <benchmark/benchmark.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/policy/policy_store.h"
#include "platform/policy/policy_writer.h"
#include "platform/text/utf.h"
#include "settings/apply_settings.h"
#include "settings/load_settings.h"
#include "settings/pol_export.h"
#include "settings/policy_values.h"
#include "tests/settings/fake_form.h"

namespace regtweak::bench {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Other programs' settings as Administrative Templates leave them: ten values a key, a hundred keys a
// vendor, numbers and paths; every thousandth in the program's own Explorer key.
Bytes ForeignPolicy(std::size_t entries) {
    PolicyWriter file;
    for (std::size_t i = 0; i < entries; ++i) {
        const std::string key = i % 1000 == 999
                                    ? "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer"
                                    : "Software\\Policies\\Vendor" + std::to_string(i / 1000) + "\\Product" +
                                          std::to_string(i / 10 % 100);
        const std::string name = "Setting" + std::to_string(i);
        if (i % 2 == 0) {
            file.Add(key, name, kRegDword, Bytes{static_cast<std::uint8_t>(i), 0, 0, 0});
        } else {
            file.Add(key, name, kRegSz,
                     Utf8ToRegistryBytes("C:\\Program Files\\Vendor\\tool" + std::to_string(i) + ".exe"));
        }
    }
    return file.Join({});
}

// Whole-file reads and writes in one call each, as the program makes them.
Bytes ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    Bytes bytes(fs::file_size(path));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

void WriteAll(const fs::path& path, const std::vector<std::span<const std::uint8_t>>& pieces) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (const auto& piece : pieces)
        out.write(reinterpret_cast<const char*>(piece.data()), static_cast<std::streamsize>(piece.size()));
}

void WriteAll(const fs::path& path, const Bytes& bytes) {
    WriteAll(path, {std::span<const std::uint8_t>(bytes)});
}

class PolicyFolder {
public:
    explicit PolicyFolder(std::size_t entries)
        : folder_(fs::temp_directory_path() / ("regtweak-policy-bench-" + std::to_string(entries))) {
        fs::create_directories(folder_);
        // As OK leaves it: the program's own entries after the others.
        WriteAll(
            User(),
            WriteChosenSettings(PolicyFile::Read(ForeignPolicy(entries)), {}, Cleared()).user.file.Bytes());
    }
    ~PolicyFolder() { fs::remove_all(folder_); }
    PolicyFolder(const PolicyFolder&) = delete;
    PolicyFolder& operator=(const PolicyFolder&) = delete;

    fs::path User() const { return folder_ / "Registry.pol"; }
    fs::path Copy() const { return folder_ / "copy.pol"; }

private:
    static std::vector<ChosenSetting> Cleared() {
        std::vector<ChosenSetting> chosen;
        for (const Setting& s : kCatalogue) {
            ChosenSetting c;
            c.setting = &s;
            chosen.push_back(c);
        }
        return chosen;
    }
    fs::path folder_;
};

// Memory freed by one run is kept for the next, for the policy and the copy alike. glibc would otherwise
// keep the copy's one buffer and hand the policy's several back to the system after each run, and the
// figures would compare page faults (costly and erratic on a virtual machine) rather than work.
void KeepFreedMemory() {
#ifdef __GLIBC__
    constexpr int kGigabyte = 1 << 30;
    mallopt(M_MMAP_THRESHOLD, kGigabyte);
    mallopt(M_TRIM_THRESHOLD, kGigabyte);
#endif
}

// A start on the policy, one mark switched, OK: the file read, loaded, written again.
void BM_PolicyLoadAndOk(benchmark::State& state) {
    KeepFreedMemory();
    const PolicyFolder folder(static_cast<std::size_t>(state.range(0)));
    bool mark = false;
    for (auto _ : state) {
        PolicyStore store(PolicyFile::Read(ReadAll(folder.User())), PolicyFile::Read({}),
                          SettingsPolicyValues());
        testing::FakeForm form;
        std::string letters;
        SettingsRegistry registry = LoadSettings(form, store, "Все пользователи", letters);
        mark = !mark;
        form.Set(List::User, 9, mark);  // NoRun
        ApplySettings(form, registry);
        const PolicyStore::Written user = store.Write(PredefinedRoot::CurrentUser);
        if (!user.changed) state.SkipWithError("OK changed nothing");
        WriteAll(folder.User(), user.file.Pieces());
    }
    state.counters["bytes"] = static_cast<double>(fs::file_size(folder.User()));
}

// The floor: the same file read whole and written whole.
void BM_PolicyFileCopy(benchmark::State& state) {
    KeepFreedMemory();
    const PolicyFolder folder(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) WriteAll(folder.Copy(), ReadAll(folder.User()));
    state.counters["bytes"] = static_cast<double>(fs::file_size(folder.User()));
}

BENCHMARK(BM_PolicyLoadAndOk)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PolicyFileCopy)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace regtweak::bench
