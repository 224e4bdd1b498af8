#pragma once
// Named kernel objects made by another process than the program, as a pupil or another program would.

#include <string>

namespace wintool {

// Makes a mutex (held) or an event of that name and keeps it for the given time; prints "held" once it
// exists. 0 done, 1 the object could not be made.
int HoldObject(const std::wstring& kind, const std::wstring& name, double seconds);

}  // namespace wintool
