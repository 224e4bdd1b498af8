#pragma once
// One owner per handle: moved, never copied, closed exactly once. Each kind of handle gets a one-line
// alias beside the code that opens it (UniqueKey for HKEY, UniqueToken for a token HANDLE, ...).

#include <utility>

namespace regtweak {

template <typename T, auto Close, T Invalid = T{}>
class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(T h) noexcept : h_(h) {}
    UniqueHandle(UniqueHandle&& o) noexcept : h_(std::exchange(o.h_, Invalid)) {}
    UniqueHandle& operator=(UniqueHandle&& o) noexcept {
        reset(std::exchange(o.h_, Invalid));
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    ~UniqueHandle() { reset(); }

    T get() const noexcept { return h_; }
    // For the out-parameter of an opening call; the old handle is closed first.
    T* put() noexcept {
        reset();
        return &h_;
    }
    T release() noexcept { return std::exchange(h_, Invalid); }
    explicit operator bool() const noexcept { return h_ != Invalid; }
    void reset(T h = Invalid) noexcept {
        if (h_ != Invalid) Close(h_);
        h_ = h;
    }

private:
    T h_ = Invalid;
};

}  // namespace regtweak
