#pragma once

#include <string>

#include "services/result.h"

namespace ripple {

// A display module's file opened for loading, after the checks that keep
// the program from running code that is not its own or that cannot load:
//
//   - neither the file nor its folder may be writable by group or others,
//     and each must belong to the user who runs the program or to root:
//     whoever could replace the module would run code as that user;
//   - the file must be a shared object of the program's own ELF class and
//     machine (an arm64 module for an x86-64 program is named as such);
//   - every part the loader maps must lie within the file, since a
//     truncated module ends the process with SIGBUS when mapped.
//
// Fails with one line naming the file; with the cause ENOENT when there is
// no file at `path`. The descriptor returned is the caller's to close, and
// is what the loader must load (through /proc/self/fd), so that the file
// checked is the file loaded.
Result<int> OpenModuleFile(const std::string& path);

}  // namespace ripple
