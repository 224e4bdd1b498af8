#include "platform/profiles/crash_unload.h"

#include <array>
#include <atomic>
#include <csignal>
#include <cstddef>
#include <exception>
#include <mutex>

namespace regtweak {
namespace {

// A copy works on one profile at a time, and keeps at most the one before mounted while it opens the
// next; the rest is room.
constexpr std::size_t kSlots = 8;
// "RegTweak_" and a SID of fifteen sub-authorities fit, with the terminator.
constexpr std::size_t kNameCapacity = 200;

enum SlotState : int { kFree, kFilling, kRecorded, kUnloading };

struct MountSlot {
    std::atomic<int> state{kFree};
    std::atomic<HKEY> root{nullptr};
    std::array<wchar_t, kNameCapacity> name{};
};

std::array<MountSlot, kSlots> slots;

LPTOP_LEVEL_EXCEPTION_FILTER previousFilter = nullptr;
std::terminate_handler previousTerminate = nullptr;
void (*previousAbort)(int) = SIG_DFL;

LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* exception) {
    UnloadRecordedMounts();
    return previousFilter != nullptr ? previousFilter(exception) : EXCEPTION_CONTINUE_SEARCH;
}

[[noreturn]] void OnTerminate() {
    UnloadRecordedMounts();
    if (previousTerminate != nullptr) previousTerminate();
    std::abort();
}

void OnAbort(int signal) {
    UnloadRecordedMounts();
    // abort ends the process once its handler returns.
    if (previousAbort != SIG_DFL && previousAbort != SIG_IGN && previousAbort != SIG_ERR)
        previousAbort(signal);
}

void InstallHandlers() noexcept {
    previousFilter = SetUnhandledExceptionFilter(&OnUnhandledException);
    previousTerminate = std::set_terminate(&OnTerminate);
    previousAbort = std::signal(SIGABRT, &OnAbort);
}

}  // namespace

CrashMountSlot RecordMount(std::wstring_view mountName) noexcept {
    static std::once_flag installed;
    try {
        std::call_once(installed, &InstallHandlers);
    } catch (...) {
        // Without the handlers the table is never read: the next start's sweep unloads what stays.
    }
    if (mountName.size() >= kNameCapacity) return -1;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        int expected = kFree;
        if (!slots[i].state.compare_exchange_strong(expected, kFilling, std::memory_order_acquire)) continue;
        mountName.copy(slots[i].name.data(), mountName.size());
        slots[i].name[mountName.size()] = L'\0';
        slots[i].root.store(nullptr, std::memory_order_relaxed);
        slots[i].state.store(kRecorded, std::memory_order_release);
        return static_cast<CrashMountSlot>(i);
    }
    return -1;
}

void RecordMountRoot(CrashMountSlot slot, HKEY root) noexcept {
    if (slot < 0 || static_cast<std::size_t>(slot) >= slots.size()) return;
    slots[static_cast<std::size_t>(slot)].root.store(root, std::memory_order_release);
}

void ForgetMount(CrashMountSlot slot) noexcept {
    if (slot < 0 || static_cast<std::size_t>(slot) >= slots.size()) return;
    MountSlot& entry = slots[static_cast<std::size_t>(slot)];
    entry.root.store(nullptr, std::memory_order_relaxed);
    entry.state.store(kFree, std::memory_order_release);
}

void UnloadRecordedMounts() noexcept {
    for (MountSlot& entry : slots) {
        int expected = kRecorded;
        // A second fault while this runs (an abort from the terminate handler) finds the slot taken.
        if (!entry.state.compare_exchange_strong(expected, kUnloading, std::memory_order_acq_rel)) continue;
        // The owner's root handle would keep the hive mounted; the process ends, nobody uses it again.
        if (const HKEY root = entry.root.exchange(nullptr, std::memory_order_acq_rel); root != nullptr)
            RegCloseKey(root);
        // A mount's owner holds the backup and restore privileges for as long as it is mounted.
        const LSTATUS status = RegUnLoadKeyW(HKEY_USERS, entry.name.data());
        entry.state.store(status == ERROR_SUCCESS ? kFree : kRecorded, std::memory_order_release);
    }
}

}  // namespace regtweak
