#include "tests/fuzz/broken_rule.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <utility>

namespace regtweak::fuzz {

namespace {

constexpr std::uint64_t kPrinted = 20;

}  // namespace

FuzzTally::FuzzTally(std::string_view name, std::vector<std::string> counts)
    : name_(name), countNames_(std::move(counts)), counts_(countNames_.size(), 0) {}

FuzzTally::~FuzzTally() {
    std::string line = "regtweak-fuzz: states tried " + std::to_string(states_) + ", violations " +
                       std::to_string(brokenRules_);
    for (std::size_t i = 0; i < counts_.size(); ++i)
        line += ", " + countNames_[i] + " " + std::to_string(counts_[i]);
    std::fprintf(stderr, "%s\n", line.c_str());
}

void FuzzTally::StartState(const std::uint8_t* data, std::size_t size) {
    ++states_;
    data_ = data;
    size_ = size;
    kept_ = false;
}

void FuzzTally::BrokenRule(const std::string& what) {
    ++brokenRules_;
    if (brokenRules_ <= kPrinted) std::fprintf(stderr, "VIOLATION: %s\n", what.c_str());
    if (kept_) return;
    kept_ = true;
    if (const char* dir = std::getenv("REGTWEAK_FUZZ_VIOLATIONS")) {
        std::ofstream out(std::string(dir) + "/" + name_ + "-violation-" + std::to_string(brokenRules_),
                          std::ios::binary);
        out.write(reinterpret_cast<const char*>(data_), static_cast<std::streamsize>(size_));
    }
}

}  // namespace regtweak::fuzz
