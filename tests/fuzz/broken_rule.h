#pragma once
// How every fuzzer reports a rule that did not hold and what it tried, in the one form scripts/fuzz reads:
//  - a broken rule is counted and reported without stopping the run, so that a long run finds every kind
//    of break (a crash stops it, as libFuzzer does); the first twenty are printed as "VIOLATION: <what>";
//  - the input that broke a rule is kept once, however many rules it broke, in $REGTWEAK_FUZZ_VIOLATIONS
//    as <fuzzer>-violation-<number>, for scripts/fuzz to name;
//  - when the process ends, one line "regtweak-fuzz: states tried N, violations N, <count> N, ..." gives
//    the states tried, the broken rules and the fuzzer's own counts, which scripts/fuzz adds up.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace regtweak::fuzz {

class FuzzTally {
public:
    // name: the fuzzer's, for the inputs kept; counts: the names of its own counts, as printed.
    FuzzTally(std::string_view name, std::vector<std::string> counts);
    ~FuzzTally();
    FuzzTally(const FuzzTally&) = delete;
    FuzzTally& operator=(const FuzzTally&) = delete;

    // Each input libFuzzer hands over, before it is tried: the broken rules after it keep this one.
    void StartState(const std::uint8_t* data, std::size_t size);
    void BrokenRule(const std::string& what);
    // One more of the fuzzer's own count number `which`, in the order the constructor named them.
    void Count(std::size_t which) { ++counts_.at(which); }

private:
    std::string name_;
    std::vector<std::string> countNames_;
    std::vector<std::uint64_t> counts_;
    std::uint64_t states_ = 0;
    std::uint64_t brokenRules_ = 0;
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    bool kept_ = false;
};

}  // namespace regtweak::fuzz
