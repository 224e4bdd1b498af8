// Load plus apply on Wine's (or Windows') own registry as the allowed-programs list grows, below a
// scratch key that the roots are redirected to and that is deleted afterwards. Prints one line per
// list length: "registry-scale N best_ms median_ms".

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_state.h"
#include "platform/registry/win32_store.h"
#include "scratch_roots.h"
#include "settings/apply_settings.h"
#include "settings/load_settings.h"
#include "tests/settings/fake_form.h"

int wmain() {
    using Clock = std::chrono::steady_clock;
    try {
        regtweak::test::ScratchRoots scratch;
        regtweak::Win32Store store;
        for (const std::size_t programs : {1000u, 10000u, 100000u}) {
            regtweak::bench::PutBenchState(store, programs);
            std::vector<double> times;
            // The longest list takes most of a minute a run under Wine: one run is figure enough.
            const int runs = programs >= 100000 ? 1 : 3;
            for (int run = 0; run < runs; ++run) {
                regtweak::testing::FakeForm form;
                std::string letters;
                const auto start = Clock::now();
                regtweak::SettingsRegistry registry =
                    regtweak::LoadSettings(form, store, "Администратор", letters);
                regtweak::ApplySettings(form, registry);
                times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
                if (form.state.programs.size() != programs) {
                    std::fprintf(stderr, "registry-scale: %zu entries loaded of %zu\n",
                                 form.state.programs.size(), programs);
                    return 1;
                }
            }
            std::sort(times.begin(), times.end());
            std::printf("registry-scale %zu %.1f %.1f\n", programs, times.front(), times[times.size() / 2]);
            std::fflush(stdout);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "registry-scale: %s\n", e.what());
        return 1;
    }
    return 0;
}
