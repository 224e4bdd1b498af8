#pragma once
// Turns the fuzzer's bytes into what a run meets: a registry as an administrator's machine might hold it
// (any type, any size, keys missing or extra, a key that refuses access, huge lists) and the edits a
// user makes in the window before OK (marks, typed or pasted box texts, list entries). Every byte string
// decodes to something; running out of bytes just ends the state early.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/registry/memory_store.h"
#include "tests/settings/fake_form.h"

namespace regtweak::fuzz {

struct RegistryFacts {
    bool accessDenied = false;  // some key answers kAccessDenied
};

// A call of the store, counted from the start of one phase, made to fail with a Win32 error.
struct InjectedFault {
    std::uint64_t call;
    Status error;
};

// Whether this state may hold one thing far larger than anyone keeps: a list of thousands of entries, a
// value of 200 KB or a paste of 100,000 characters. Each costs hundreds of small states' time, and the
// mutator soon learns the byte values that choose one, so a byte alone put several in most states; a hash
// of the whole input lets one input in 128 have one, and at most one (about one state in a few hundred
// then does, as not every state reaches a choice of size).
class Reach {
public:
    static Reach Of(const std::uint8_t* data, std::size_t size);
    bool TakeHuge() {
        if (!huge_ || taken_) return false;
        taken_ = true;
        return true;
    }
    bool Taken() const { return taken_; }

private:
    explicit Reach(bool huge) : huge_(huge) {}
    bool huge_;
    bool taken_ = false;
};

RegistryFacts BuildRegistry(FuzzedDataProvider& input, Reach& reach, MemoryStore& store);
void EditWindow(FuzzedDataProvider& input, Reach& reach, testing::FakeForm& form);
std::optional<InjectedFault> ChooseFault(FuzzedDataProvider& input);

// Valid UTF-8 without a zero character: what a window's text can hold, pasted garbage included.
std::string WindowText(FuzzedDataProvider& input, Reach& reach);

}  // namespace regtweak::fuzz
