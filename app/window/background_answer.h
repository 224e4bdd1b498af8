#pragma once
// A piece of work for the window that may wait on the network, done on a thread of its own so that the
// window goes on answering meanwhile. The answer is kept for the window and a message is posted to it
// with the work's number in wParam; an answer that comes after the window moved on is dropped by its
// number. The thread owns what it needs: work that never returns only ever costs its thread.

#include <windows.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace regtweak {

template <typename Answer>
class BackgroundAnswer {
public:
    // Starts work at once. work must not throw: nothing may leave a thread's function, or the process
    // ends.
    BackgroundAnswer(HWND window, UINT message, WPARAM number, std::function<Answer()> work)
        : slot_(std::make_shared<Slot>()), number_(number) {
        std::thread([slot = slot_, work = std::move(work), window, message, number] {
            Answer answer = work();
            {
                const std::lock_guard<std::mutex> lock(slot->mutex);
                slot->answer = std::move(answer);
            }
            // A window gone by now takes no message: the post fails, and nothing else is touched.
            PostMessageW(window, message, number, 0);
        }).detach();
    }

    WPARAM Number() const noexcept { return number_; }
    // The answer, once the thread has given it.
    std::optional<Answer> Get() const {
        const std::lock_guard<std::mutex> lock(slot_->mutex);
        return slot_->answer;
    }

private:
    struct Slot {
        std::mutex mutex;
        std::optional<Answer> answer;
    };
    std::shared_ptr<Slot> slot_;
    WPARAM number_;
};

}  // namespace regtweak
