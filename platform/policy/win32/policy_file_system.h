#pragma once
// A policy's files on this machine's file system, for the commit of several files (policy_commit.h):
// whole-file reads, writes that keep a replaced file's security and attributes (atomic_file.h), and the
// folders the Group Policy editor makes.

#include "platform/policy/policy_commit.h"

namespace regtweak {

PolicyFileSystem& SystemPolicyFiles();

}  // namespace regtweak
