#pragma once
// The program's exceptions. Each carries a message and nothing else; the window's message dispatch is
// the one place that catches them and shows the message in the error box.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace regtweak {

class ERegistryException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A value outside its range ("Range check error").
class ERangeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A list index that names no item ("List index out of bounds (%d)").
class EListError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A control that ran out of room ("Unable to insert a line").
class EOutOfResources : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A system call that failed: its Win32 error code, and the system's text for it as the message.
class ESystemError : public std::runtime_error {
public:
    ESystemError(std::uint32_t code, const std::string& message) : std::runtime_error(message), code_(code) {}
    std::uint32_t Code() const noexcept { return code_; }

private:
    std::uint32_t code_;
};

// A user or profile the program cannot work on, with a message that names it and says why.
class EUserTargetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The silent abort: ends a handler without any message.
class EAbort : public std::runtime_error {
public:
    EAbort() : std::runtime_error("") {}
};

}  // namespace regtweak
