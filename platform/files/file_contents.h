#pragma once
// Reading a whole file at once, for the files the program changes by replacing them whole (a policy's
// Registry.pol and gpt.ini): read all of it, decide, then write it atomically or not at all.

#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace regtweak {

// A file larger than its reader takes, refused by its size before any of it is read.
class FileTooLarge : public std::runtime_error {
public:
    FileTooLarge(std::uint64_t size, std::uint64_t limit);
    std::uint64_t size;
    std::uint64_t limit;
};

// The bytes of the file at path (UTF-8), or nothing when neither it nor its folder exists. A file of more
// than limit bytes throws FileTooLarge. Any other failure (access denied, a folder by that name, a file a
// program keeps open sharing no reading, after waiting for it a bounded time) throws std::runtime_error
// with the system's message.
std::optional<std::vector<std::uint8_t>> ReadFileIfPresent(
    std::string_view path, std::uint64_t limit = std::numeric_limits<std::uint64_t>::max());

}  // namespace regtweak
