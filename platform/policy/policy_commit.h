#pragma once
// OK on a Group Policy object: its Registry.pol files and gpt.ini files written as one change. First a
// pure plan (which files get which bytes, in which order, which folders are made, what is put back on
// failure), then one run of it over the files where the policy lives (a local folder below System32 or a
// domain policy's folder on SYSVOL), behind PolicyFileSystem. The plan knows nothing of where the files
// are.
//
// The Group Policy client takes a Registry.pol only after the version in gpt.ini rose, so the policy
// files are written first and the gpt.ini files last: a failure in between leaves a change that waits
// for the next raise of the version by anyone, and then takes effect unasked. Everything is read and
// decided before the first byte is written, and on a failure every file written is put back, last
// first, and every folder made is removed again.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/policy/gpt_ini.h"

namespace regtweak {

// The files of a policy as the system has them. Paths are UTF-8, in the system's own spelling. Every call
// throws std::runtime_error with the system's message on a failure.
class PolicyFileSystem {
public:
    virtual ~PolicyFileSystem() = default;
    PolicyFileSystem() = default;
    PolicyFileSystem(const PolicyFileSystem&) = delete;
    PolicyFileSystem& operator=(const PolicyFileSystem&) = delete;
    PolicyFileSystem(PolicyFileSystem&&) = delete;
    PolicyFileSystem& operator=(PolicyFileSystem&&) = delete;

    // The whole file, or nothing when neither it nor its folder exists.
    virtual std::optional<std::vector<std::uint8_t>> Read(const std::string& path) = 0;
    // Makes or replaces the file whole; a file replaced keeps its owner, permissions and attributes, so
    // that an account exempted from the policy by a deny entry stays exempted.
    virtual void Write(const std::string& path, std::span<const std::uint8_t> bytes) = 0;
    // A file that is not there is no error.
    virtual void Remove(const std::string& path) = 0;
    // Makes the folder when it is missing, hidden when asked; answers whether it made it.
    virtual bool MakeFolder(const std::string& path, bool hidden) = 0;
    // Removes a folder this commit made, once it is empty again.
    virtual void RemoveFolder(const std::string& path) = 0;
    // Removes the temporary files a write that was killed left in the folder. Never throws: one it
    // cannot remove stays, and harms nothing but the space it takes.
    virtual void RemoveLeftovers(const std::string& folder) noexcept = 0;
};

// A policy file as OK's merge read it, and what it is to become.
struct PolicyFileChange {
    std::string path;
    std::optional<std::vector<std::uint8_t>> loaded;   // as read when the store was loaded; nothing: absent
    std::optional<std::vector<std::uint8_t>> written;  // nothing: this OK leaves the file alone
};

// A gpt.ini as read when the store was loaded, and the halves whose Registry.pol it must announce.
struct GptIniChange {
    std::string path;
    std::optional<std::vector<std::uint8_t>> loaded;
    PolicyHalves raise;
};

struct FolderToMake {
    std::string path;
    bool hidden = false;
};

// What a commit is asked to do: the policy files, the gpt.ini files, and the folders the files live in,
// parents first.
struct PolicyCommitRequest {
    std::vector<PolicyFileChange> policies;
    std::vector<GptIniChange> gptInis;
    std::vector<FolderToMake> folders;
};

// One file the plan writes, and what a failure puts back: its bytes at loading, or nothing when it
// was not there.
struct PlannedWrite {
    std::string path;
    std::vector<std::uint8_t> bytes;
    std::optional<std::vector<std::uint8_t>> putBack;
};

// A file that must still read as it did at loading when OK begins to write.
struct UnchangedFile {
    std::string path;
    std::optional<std::vector<std::uint8_t>> bytes;
};

// A step after the files, such as a domain policy's version in its directory object. A step that
// throws makes the commit put the files back; its message names what failed.
struct CommitStep {
    std::string what;  // Russian, as the message names it: "номер версии в каталоге"
    std::function<void()> run;
};

struct CommitPlan {
    // Before any write, every precondition is checked: first that each file reads as at loading,
    // then each check added here, which throws EUserTargetError with its message to refuse the OK.
    std::vector<UnchangedFile> unchanged;
    std::vector<std::function<void()>> preconditions;
    std::vector<FolderToMake> folders;  // made when missing, parents first, before the first write
    std::vector<PlannedWrite> writes;   // in this order: the policy files, then the gpt.ini files
    std::vector<CommitStep> after;      // in this order, once every file is written
};

// The plan for a request. Pure: it reads nothing and writes nothing. Throws EUserTargetError naming a
// gpt.ini that must be raised and cannot be read well enough to raise it (GptIniRefusal).
CommitPlan PlanPolicyCommit(const PolicyCommitRequest& request);

// Runs the plan: checks every precondition, removes what killed writes left in the folders written,
// makes the folders, writes the files, runs the steps after them. Throws EUserTargetError when the
// commit cannot be done; the message names the file or step and says which files were put back and
// which could not be.
void RunCommit(const CommitPlan& plan, PolicyFileSystem& files);

}  // namespace regtweak
