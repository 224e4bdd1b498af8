#pragma once
// The program's exceptions. Each carries a message and nothing else; the window's message dispatch is
// the one place that catches them and shows the message in the error box.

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

// The silent abort: ends a handler without any message.
class EAbort : public std::runtime_error {
public:
    EAbort() : std::runtime_error("") {}
};

}  // namespace regtweak
