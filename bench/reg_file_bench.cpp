// The .reg reader and the file put into the window, on files of other programs' values as a regedit
// export of a whole branch holds them (1 MB and 10 MB), and on a classroom's allowed-programs list of
// 10,000 and 100,000 entries; UTF-16LE as regedit writes them. The file's text is made once; each
// iteration reads it from its bytes. scripts/bench prints MB/s, the times and the ratios of the sizes.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/regfile/reg_file_reader.h"
#include "platform/text/utf.h"
#include "settings/file_into_form.h"
#include "settings/form_state.h"

namespace regtweak::bench {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Utf16File(const std::string& text) {
    const std::u16string units = Utf8ToUtf16(text);
    Bytes bytes{0xFF, 0xFE};
    bytes.reserve(2 + units.size() * 2);
    for (const char16_t unit : units) {
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    return bytes;
}

// Keys of ten values each, numbers, paths and binary data with continued lines, and the program's own
// Explorer key once in a while; about megabytes * 2^20 bytes in UTF-16.
Bytes OtherProgramsFile(std::size_t megabytes) {
    std::string text = "Windows Registry Editor Version 5.00\r\n\r\n";
    const std::size_t wanted = megabytes << 19;  // UTF-16 doubles the ASCII text
    for (std::size_t i = 0; text.size() < wanted; ++i) {
        if (i % 10 == 0) {
            text += i % 1000 == 0
                        ? "[HKEY_CURRENT_"
                          "USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer]\r\n"
                        : "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor" + std::to_string(i / 1000) + "\\Product" +
                              std::to_string(i / 10 % 100) + "]\r\n";
        }
        char line[160];
        switch (i % 3) {
            case 0:
                std::snprintf(line, sizeof line, "\"Setting%zu\"=dword:%08zx\r\n", i, i);
                break;
            case 1:
                std::snprintf(line, sizeof line,
                              "\"Path%zu\"=\"C:\\\\Program Files\\\\Vendor\\\\tool%zu.exe\"\r\n", i, i);
                break;
            default:
                std::snprintf(
                    line, sizeof line,
                    "\"Data%zu\"=hex:01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,\\\r\n"
                    "  15,16,17,18,19,1a,1b,1c\r\n",
                    i);
                break;
        }
        text += line;
    }
    return Utf16File(text);
}

// The switch on and the list below it, as the program's own export writes a long list.
Bytes ProgramListFile(std::size_t entries) {
    std::string text =
        "Windows Registry Editor Version 5.00\r\n\r\n"
        "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer]\r\n"
        "\"RestrictRun\"=dword:00000001\r\n\r\n"
        "[-HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\\RestrictRun]"
        "\r\n"
        "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\\RestrictRun]"
        "\r\n";
    for (std::size_t i = 1; i <= entries; ++i) {
        const std::string n = std::to_string(i);
        text += '"';
        text += n;
        text += "\"=\"C:\\\\Program Files\\\\Vendor\\\\tool";
        text += n;
        text += ".exe\"\r\n";
    }
    return Utf16File(text);
}

// The reader alone.
void BM_ReadProgramList(benchmark::State& state) {
    const Bytes file = ProgramListFile(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(ReadRegFile(file).size());
}

// The reader and the file put onto a form that shows what a target holds, as /apply and
// "Загрузить из файла..." do.
void BM_ProgramListIntoForm(benchmark::State& state) {
    const Bytes file = ProgramListFile(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        StateForm form;
        const FileIntoForm done =
            PutFileIntoForm(ReadRegFile(file), TargetKind::Registry, FileRule::StatedOnly, form);
        benchmark::DoNotOptimize(done.stated);
        if (form.state.programs.size() != static_cast<std::size_t>(state.range(0)))
            state.SkipWithError("the list was not taken whole");
    }
}

BENCHMARK(BM_ReadProgramList)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProgramListIntoForm)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ReadRegFile(benchmark::State& state) {
    const Bytes file = OtherProgramsFile(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        StateForm form;
        const FileIntoForm done =
            PutFileIntoForm(ReadRegFile(file), TargetKind::Registry, FileRule::WholeState, form);
        benchmark::DoNotOptimize(done.passedOver);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
}

BENCHMARK(BM_ReadRegFile)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace regtweak::bench
