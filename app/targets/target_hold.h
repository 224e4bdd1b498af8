#pragma once
// A target held open for one piece of work (a loading, or OK's writes and reload) and let go of on every
// way out of it, an exception included. No message box may wait for a click while another user's hive is
// mounted: a person logging on meanwhile (fast user switching, remote desktop) would find NTUSER.DAT in
// use and be given a temporary profile, whose files Windows deletes at logoff.

#include <functional>
#include <string>

#include "app/targets/user_targets.h"

namespace regtweak {

class TargetHold {
public:
    // What letting go on the way out of an exception could not do, said without throwing.
    using Report = std::function<void(const std::string& failure)>;

    // Called each time the target was let go of.
    using Closed = std::function<void()>;

    // Opens the target; what Target::Open throws leaves nothing held.
    TargetHold(Target& target, Report report, Closed closed = {});
    // Lets go when Release was not reached; a failure goes to the report.
    ~TargetHold();
    TargetHold(const TargetHold&) = delete;
    TargetHold& operator=(const TargetHold&) = delete;
    TargetHold(TargetHold&&) = delete;
    TargetHold& operator=(TargetHold&&) = delete;

    RegistryStore& Store() const { return store_; }
    // Lets go now. Throws EUserTargetError with the failure, the target then staying open on a valid
    // root for a later Close to try again; the destructor does not try it a second time.
    void Release();

private:
    Target& target_;
    RegistryStore& store_;
    Report report_;
    Closed closed_;
    bool released_ = false;
};

}  // namespace regtweak
