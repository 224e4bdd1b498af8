// The \\?\ forms of a full path, which the W file functions take past MAX_PATH.
#include "platform/files/extended_path.h"

#include <gtest/gtest.h>

#include <string>

namespace regtweak {
namespace {

struct PathCase {
    const char* name;
    std::string full;
    std::string extended;
};

class ExtendedPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(ExtendedPath, TakesTheLongForm) {
    EXPECT_EQ(ExtendedLengthPath(GetParam().full), GetParam().extended);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ExtendedPath,
    ::testing::Values(
        PathCase{"Drive", "C:\\ProgramData\\RegTweak\\до.reg", "\\\\?\\C:\\ProgramData\\RegTweak\\до.reg"},
        PathCase{"LowerCaseDrive", "z:\\a", "\\\\?\\z:\\a"},
        PathCase{"Share", "\\\\server\\share\\класс.reg", "\\\\?\\UNC\\server\\share\\класс.reg"},
        PathCase{"AlreadyLong", "\\\\?\\C:\\a", "\\\\?\\C:\\a"},
        PathCase{"AlreadyLongShare", "\\\\?\\UNC\\s\\x", "\\\\?\\UNC\\s\\x"},
        PathCase{"Device", "\\\\.\\pipe\\x", "\\\\.\\pipe\\x"}, PathCase{"Relative", "a.reg", "a.reg"},
        PathCase{"DriveRelative", "C:a.reg", "C:a.reg"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace regtweak
