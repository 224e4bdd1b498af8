#include "platform/files/atomic_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <sddl.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/files/file_calls.h"
#include "platform/files/file_contents.h"
#include "platform/text/system_message.h"
#include "platform/text/utf.h"

namespace regtweak {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

std::string Contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Utf8(const fs::path& path) {
    const std::wstring wide = path.wstring();
    return Utf16ToUtf8(std::u16string(wide.begin(), wide.end()));
}

bool SetSecurity(const fs::path& path, const wchar_t* sddl) {
    PSECURITY_DESCRIPTOR sd = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &sd, nullptr))
        return false;
    const BOOL set = SetFileSecurityW(path.c_str(), DACL_SECURITY_INFORMATION, sd);
    LocalFree(sd);
    return set != FALSE;
}

// A folder of its own per test, with a Cyrillic name so that the path goes through the W calls intact.
class AtomicFile : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        folder_ = fs::temp_directory_path() / (L"атомарно-" + std::to_wstring(GetCurrentProcessId())) / test;
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override {
        for (const auto& entry : fs::recursive_directory_iterator(folder_)) {
            if (entry.is_directory()) SetSecurity(entry.path(), L"D:(A;OICI;GA;;;WD)");
            SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
        }
        fs::remove_all(folder_.parent_path());
    }

    // Everything in the folder but the names given: a leftover temporary file shows up here.
    std::vector<std::wstring> Others(std::initializer_list<std::wstring> expected) const {
        std::vector<std::wstring> others;
        for (const auto& entry : fs::directory_iterator(folder_)) {
            const std::wstring name = entry.path().filename().wstring();
            if (std::find(expected.begin(), expected.end(), name) == expected.end()) others.push_back(name);
        }
        return others;
    }

    fs::path folder_;
};

TEST_F(AtomicFile, WritesANewFileAndLeavesNothingElse) {
    const fs::path target = folder_ / L"Сохранено.reg";
    WriteFileAtomically(Utf8(target), Bytes(std::string("a\0b\r\n", 5)));
    EXPECT_EQ(Contents(target), std::string("a\0b\r\n", 5));
    EXPECT_TRUE(Others({L"Сохранено.reg"}).empty());
}

TEST_F(AtomicFile, ReplacesAnEarlierFileWhole) {
    const fs::path target = folder_ / L"file.pol";
    std::ofstream(target, std::ios::binary) << std::string(10000, 'x');
    WriteFileAtomically(Utf8(target), Bytes("short"));
    EXPECT_EQ(Contents(target), "short");
    EXPECT_TRUE(Others({L"file.pol"}).empty());
}

TEST_F(AtomicFile, WritesAnEmptyFile) {
    const fs::path target = folder_ / L"empty";
    std::ofstream(target, std::ios::binary) << "earlier";
    WriteFileAtomically(Utf8(target), {});
    EXPECT_TRUE(fs::exists(target));
    EXPECT_EQ(fs::file_size(target), 0u);
}

TEST_F(AtomicFile, WritesPiecesOneAfterAnother) {
    const fs::path target = folder_ / L"pieces.pol";
    const std::vector<std::uint8_t> big(3u << 20, 'b');  // more than one write call holds
    const std::vector<std::uint8_t> small = Bytes("end");
    const std::vector<std::span<const std::uint8_t>> pieces{big, {}, small};
    WriteFileAtomicallyInPieces(Utf8(target), pieces);
    EXPECT_EQ(Contents(target), std::string(3u << 20, 'b') + "end");
    EXPECT_TRUE(Others({L"pieces.pol"}).empty());
}

TEST_F(AtomicFile, ReadsAWholeFileOrTellsItIsMissing) {
    const fs::path target = folder_ / L"Прочитано.pol";
    std::ofstream(target, std::ios::binary) << std::string("PReg\x01\0\0\0", 8);
    EXPECT_EQ(ReadFileIfPresent(Utf8(target)), Bytes(std::string("PReg\x01\0\0\0", 8)));
    EXPECT_EQ(ReadFileIfPresent(Utf8(folder_ / L"missing.pol")), std::nullopt);
    EXPECT_EQ(ReadFileIfPresent(Utf8(folder_ / L"no folder" / L"Registry.pol")), std::nullopt);
    EXPECT_THROW(ReadFileIfPresent(Utf8(folder_)), std::runtime_error);
}

// Each failure must leave what was there and no temporary file, and report the system's own words.
TEST_F(AtomicFile, TargetThatIsAFolderStaysAndTheErrorSaysWhy) {
    const fs::path target = folder_ / L"folder";
    fs::create_directory(target);
    std::ofstream(target / L"inside.txt") << "kept";
    try {
        WriteFileAtomically(Utf8(target), Bytes("new"));
        FAIL() << "no error for a folder as the target";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), SystemMessage(ERROR_ACCESS_DENIED));
    }
    EXPECT_TRUE(fs::is_directory(target));
    EXPECT_EQ(Contents(target / L"inside.txt"), "kept");
    EXPECT_TRUE(Others({L"folder"}).empty());
}

TEST_F(AtomicFile, ReadOnlyTargetStaysAsItWas) {
    const fs::path target = folder_ / L"locked.reg";
    std::ofstream(target, std::ios::binary) << "earlier";
    ASSERT_TRUE(SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY));
    try {
        WriteFileAtomically(Utf8(target), Bytes("new"));
        FAIL() << "no error for a read-only target";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), SystemMessage(ERROR_ACCESS_DENIED));
    }
    EXPECT_EQ(Contents(target), "earlier");
    EXPECT_TRUE(Others({L"locked.reg"}).empty());
}

// A folder the user may not add files to: the temporary file cannot be made, the earlier file stays.
// Wine lets its user write anywhere whatever the folder's permissions, so this runs on Windows only
// (the Wine run leaves out every test named so); the next two fail the same steps in ways Wine enforces.
TEST_F(AtomicFile, ReadOnlyFolderKeepsTheEarlierFile_OnWindowsOnly) {
    const fs::path locked = folder_ / L"locked";
    fs::create_directory(locked);
    const fs::path target = locked / L"file.reg";
    std::ofstream(target, std::ios::binary) << "earlier";
    // Everyone may read and list; nobody may add files or folders, or delete entries.
    ASSERT_TRUE(SetSecurity(locked, L"D:P(D;;0x00000046;;;WD)(A;OICI;GA;;;WD)"));
    EXPECT_THROW(WriteFileAtomically(Utf8(target), Bytes("new")), std::runtime_error);
    EXPECT_EQ(Contents(target), "earlier");
    EXPECT_EQ(std::distance(fs::directory_iterator(locked), fs::directory_iterator()), 1);
}

// The temporary file cannot be made where the target's folder is a file. Windows says the path is not
// found, Wine that the folder's name is not valid: either is the system's own reason.
TEST_F(AtomicFile, FolderThatIsAFileIsReportedAndNothingIsMade) {
    const fs::path notAFolder = folder_ / L"заметки.txt";
    std::ofstream(notAFolder, std::ios::binary) << "earlier";
    try {
        WriteFileAtomically(Utf8(notAFolder / L"file.reg"), Bytes("new"));
        FAIL() << "no error for a folder that is a file";
    } catch (const std::runtime_error& e) {
        EXPECT_THAT(std::string(e.what()),
                    ::testing::AnyOf(SystemMessage(ERROR_PATH_NOT_FOUND), SystemMessage(ERROR_DIRECTORY)));
    }
    EXPECT_EQ(Contents(notAFolder), "earlier");
    EXPECT_TRUE(Others({L"заметки.txt"}).empty());
}

// Another program holds the earlier file open and lets nobody delete or replace it, for longer than the
// write waits: the temporary file is written, the rename over the target is refused, and the temporary
// file must go again.
TEST_F(AtomicFile, TargetHeldOpenByAnotherProgramStaysAsItWas) {
    const fs::path target = folder_ / L"открыт.pol";
    std::ofstream(target, std::ios::binary) << "earlier";
    {
        const HANDLE held = CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        try {
            WriteFileAtomically(Utf8(target), Bytes("new"));
            ADD_FAILURE() << "no error for a target held open";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), SystemMessage(ERROR_ACCESS_DENIED));
        }
        CloseHandle(held);
    }
    EXPECT_EQ(Contents(target), "earlier");
    EXPECT_TRUE(Others({L"открыт.pol"}).empty());
}

TEST_F(AtomicFile, MissingFolderIsReportedWithTheSystemsMessage) {
    const fs::path target = folder_ / L"нет" / L"file.reg";
    try {
        WriteFileAtomically(Utf8(target), Bytes("new"));
        FAIL() << "no error for a missing folder";
    } catch (const std::runtime_error& e) {
        const std::string message = e.what();
        EXPECT_FALSE(message.empty());
        EXPECT_EQ(message.rfind("Error ", 0), std::string::npos) << message;
    }
    EXPECT_TRUE(Others({}).empty());
}

TEST(SystemMessage, HasNoTrailingLineBreak) {
    const std::string message = SystemMessage(ERROR_FILE_NOT_FOUND);
    ASSERT_FALSE(message.empty());
    EXPECT_NE(message.back(), '\n');
    EXPECT_NE(message.back(), '\r');
    EXPECT_EQ(SystemMessage(0xDEADBEEF).rfind("Error ", 0), 0u);
}

// The Group Policy client reads Registry.pol at a refresh, sharing reading only, and lets go of it
// within moments: a write then waits for it, and a read waits for a program that shares nothing.
TEST_F(AtomicFile, AFileLetGoWithinTheBoundIsReplacedAndRead) {
    const fs::path target = folder_ / L"Registry.pol";
    std::ofstream(target, std::ios::binary) << "earlier";
    for (const DWORD share : {DWORD{FILE_SHARE_READ}, DWORD{0}}) {
        HANDLE held = CreateFileW(target.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        std::thread client([held] {
            Sleep(300);
            CloseHandle(held);
        });
        if (share != 0) {
            WriteFileAtomically(Utf8(target), Bytes("new"));
        } else {
            EXPECT_EQ(ReadFileIfPresent(Utf8(target)), Bytes("new"));
        }
        client.join();
    }
    EXPECT_EQ(Contents(target), "new");
    EXPECT_TRUE(Others({L"Registry.pol"}).empty());
    DeleteFileIfPresent(Utf8(target));
    EXPECT_FALSE(fs::exists(target));
    EXPECT_NO_THROW(DeleteFileIfPresent(Utf8(target)));
}

// Files as Windows keeps them, where Wine's have no security: each file has a descriptor, kept by the
// part (owner, group, permissions, audit entries). A new file gets the folder's inherited one; a rename
// carries the file's own descriptor to its new name, as MoveFileExW does on Windows.
class WindowsLikeCalls final : public FileCalls {
public:
    struct File {
        std::string bytes;
        DWORD attributes = FILE_ATTRIBUTE_ARCHIVE;
        std::map<SECURITY_INFORMATION, std::string> parts;
    };

    DWORD MakeTemporary(const std::wstring& folder, const wchar_t* prefix, std::wstring& path) override {
        path = folder + L"\\" + prefix + std::to_wstring(++made) + L".tmp";
        files[path].parts = inherited;
        return 0;
    }
    DWORD WriteWhole(const std::wstring& path,
                     std::span<const std::span<const std::uint8_t>> pieces) override {
        std::string& bytes = files.at(path).bytes;
        bytes.clear();
        for (const auto piece : pieces) bytes.append(piece.begin(), piece.end());
        return 0;
    }
    DWORD Attributes(const std::wstring& path) override {
        const auto found = files.find(path);
        return found == files.end() ? INVALID_FILE_ATTRIBUTES : found->second.attributes;
    }
    DWORD SetAttributes(const std::wstring& path, DWORD attributes) override {
        files.at(path).attributes = attributes == FILE_ATTRIBUTE_NORMAL ? 0 : attributes;
        return 0;
    }
    // The descriptor's bytes stand for its parts: a line "part=text" for each part asked for.
    DWORD ReadSecurity(const std::wstring& path, SECURITY_INFORMATION asked,
                       std::vector<std::uint8_t>& descriptor) override {
        if ((asked & SACL_SECURITY_INFORMATION) && !auditReadable) return ERROR_PRIVILEGE_NOT_HELD;
        std::string text;
        for (const auto& [part, value] : files.at(path).parts) {
            if (asked & part) text += std::to_string(part) + "=" + value + "\n";
        }
        descriptor.assign(text.begin(), text.end());
        return 0;
    }
    DWORD WriteSecurity(const std::wstring& path, SECURITY_INFORMATION asked,
                        const std::vector<std::uint8_t>& descriptor) override {
        if ((asked & OWNER_SECURITY_INFORMATION) && !ownerSettable) return ERROR_INVALID_OWNER;
        const std::string text(descriptor.begin(), descriptor.end());
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t equals = text.find('=', at), end = text.find('\n', at);
            const auto part = static_cast<SECURITY_INFORMATION>(std::stoul(text.substr(at, equals - at)));
            if (asked & part) files.at(path).parts[part] = text.substr(equals + 1, end - equals - 1);
            at = end + 1;
        }
        return 0;
    }
    DWORD Move(const std::wstring& from, const std::wstring& to) override {
        files[to] = files.at(from);
        files.erase(from);
        return 0;
    }
    DWORD Delete(const std::wstring& path) override { return files.erase(path) ? 0 : ERROR_FILE_NOT_FOUND; }

    std::map<std::wstring, File> files;
    std::map<SECURITY_INFORMATION, std::string> inherited{{OWNER_SECURITY_INFORMATION, "O:writer"},
                                                          {GROUP_SECURITY_INFORMATION, "G:folder"},
                                                          {DACL_SECURITY_INFORMATION, "D:folder"},
                                                          {SACL_SECURITY_INFORMATION, "S:folder"}};
    bool auditReadable = true;
    bool ownerSettable = true;
    int made = 0;
};

// A deny entry on Registry.pol is how an account is exempted from a policy: it, the owner and the hidden
// attribute outlive the write; audit entries where they can be read, and the owner where the token may
// name it. A file made new gets the folder's.
TEST(AtomicFileSecurity, AReplacedFileKeepsItsDescriptorAndAttributes) {
    struct Case {
        const char* name;
        bool auditReadable, ownerSettable;
        const char* owner;
        const char* audit;
    };
    const Case cases[] = {
        {"everything readable and settable", true, true, "O:BA", "S:audited"},
        {"audit entries not readable without the privilege", false, true, "O:BA", "S:folder"},
        {"another owner refused without the privilege", true, false, "O:writer", "S:audited"},
    };
    // The file calls take the path in its extended form, as every W file call of the program does.
    const std::wstring target = L"\\\\?\\C:\\GroupPolicy\\User\\Registry.pol";
    const std::vector<std::uint8_t> bytes = Bytes("PReg new");
    const std::span<const std::uint8_t> pieces[] = {bytes};
    for (const Case& c : cases) {
        WindowsLikeCalls calls;
        calls.auditReadable = c.auditReadable;
        calls.ownerSettable = c.ownerSettable;
        calls.files[target] = {"PReg old",
                               FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE,
                               {{OWNER_SECURITY_INFORMATION, "O:BA"},
                                {GROUP_SECURITY_INFORMATION, "G:SY"},
                                {DACL_SECURITY_INFORMATION, "D:(D;;FR;;;S-1-5-21-1-2-3-1001)(A;;FA;;;BA)"},
                                {SACL_SECURITY_INFORMATION, "S:audited"}}};
        WriteFileAtomicallyInPieces("C:\\GroupPolicy\\User\\Registry.pol", pieces, calls);
        ASSERT_EQ(calls.files.size(), 1u) << c.name << ": a temporary file stayed";
        const WindowsLikeCalls::File& file = calls.files.at(target);
        EXPECT_EQ(file.bytes, "PReg new") << c.name;
        EXPECT_EQ(file.attributes, DWORD{FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE}) << c.name;
        EXPECT_EQ(file.parts.at(DACL_SECURITY_INFORMATION), "D:(D;;FR;;;S-1-5-21-1-2-3-1001)(A;;FA;;;BA)")
            << c.name;
        EXPECT_EQ(file.parts.at(GROUP_SECURITY_INFORMATION), "G:SY") << c.name;
        EXPECT_EQ(file.parts.at(OWNER_SECURITY_INFORMATION), c.owner) << c.name;
        EXPECT_EQ(file.parts.at(SACL_SECURITY_INFORMATION), c.audit) << c.name;
    }
    WindowsLikeCalls calls;
    WriteFileAtomicallyInPieces("C:\\GroupPolicy\\User\\Registry.pol", pieces, calls);
    EXPECT_EQ(calls.files.at(target).parts, calls.inherited);
}

// What a killed write leaves: its temporary files, named as the write names them; nothing else goes.
TEST_F(AtomicFile, LeftoverTemporaryFilesAreRemovedAndNothingElse) {
    wchar_t name[MAX_PATH] = {};
    ASSERT_NE(GetTempFileNameW(folder_.c_str(), kTemporaryFilePrefix, 0, name), 0u);
    std::ofstream(folder_ / L"Registry.pol", std::ios::binary) << "kept";
    std::ofstream(folder_ / L"other.tmp", std::ios::binary) << "kept";
    RemoveLeftoverTemporaryFiles(Utf8(folder_));
    EXPECT_FALSE(fs::exists(name));
    EXPECT_TRUE(Others({L"Registry.pol", L"other.tmp"}).empty());
    EXPECT_TRUE(fs::exists(folder_ / L"other.tmp"));
    RemoveLeftoverTemporaryFiles(Utf8(folder_ / L"missing"));  // a folder not there is nothing to do
}

}  // namespace
}  // namespace regtweak
