#pragma once
// Turns the fuzzer's bytes into what a run meets: a registry as an administrator's machine might hold it
// (any type, any size, keys missing or extra, a key that refuses access, huge lists) and the edits a
// user makes in the window before OK (marks, typed or pasted box texts, list entries). Every byte string
// decodes to something; running out of bytes just ends the state early.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/memory_store.h"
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

RegistryFacts BuildRegistry(FuzzedDataProvider& input, MemoryStore& store);
void EditWindow(FuzzedDataProvider& input, testing::FakeForm& form);
std::optional<InjectedFault> ChooseFault(FuzzedDataProvider& input);

// Valid UTF-8 without a zero character: what a window's text can hold, pasted garbage included.
std::string WindowText(FuzzedDataProvider& input);

}  // namespace regtweak::fuzz
