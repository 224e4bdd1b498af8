// The .reg reader and the file put into the window, on files of other programs' values as a regedit
// export of a whole branch holds them: 1 MB and 10 MB, UTF-16LE as regedit writes them. The file's text is
// made once; each iteration reads it from its bytes. scripts/bench prints MB/s and the ratio of the two.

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
    const std::u16string units = Utf8ToUtf16(text);
    Bytes bytes{0xFF, 0xFE};
    bytes.reserve(2 + units.size() * 2);
    for (const char16_t unit : units) {
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    return bytes;
}

void BM_ReadRegFile(benchmark::State& state) {
    const Bytes file = OtherProgramsFile(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        StateForm form;
        const FileIntoForm done = PutFileIntoForm(ReadRegFile(file), TargetKind::Registry, FileRule::WholeState, form);
        benchmark::DoNotOptimize(done.passedOver);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
}

BENCHMARK(BM_ReadRegFile)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace regtweak::bench
