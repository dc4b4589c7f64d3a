#include "app/display_modules.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <map>
#include <string>
#include <vector>

#include "app/module_file.h"

namespace ripple {

namespace {

// The folder of the running program, with its last slash; empty when the
// system does not say.
std::string ProgramFolder() {
  std::vector<char> path(PATH_MAX + 1);
  ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (length <= 0) return {};
  std::string program(path.data(), static_cast<std::size_t>(length));
  return program.substr(0, program.rfind('/') + 1);
}

Result<const DisplayKind*> Load(const std::string& file, std::string_view package) {
  std::string folder = ProgramFolder();
  if (folder.empty()) return Failure{"cannot find the program's folder"};
  // The program's own folder first (a build folder holds the modules beside
  // the program), then the installed module folder; the manual says so.
  for (const std::string& place : {folder + file, folder + RIPPLE_MODULE_FOLDER "/" + file}) {
    auto opened = OpenModuleFile(place);
    if (!opened && opened.failure().cause == ENOENT) continue;
    // A module that is there but cannot be trusted or loaded is the reason
    // to give.
    if (!opened) return opened.failure();
    // Loaded through the descriptor checked, so that the file checked is
    // the one loaded; bound now, so that a missing symbol fails here and
    // not in the run. The descriptor stays open as long as the module:
    // the loader knows a module by the name it was loaded by, and a number
    // used again would give another module the first one's.
    const std::string loaded = "/proc/self/fd/" + std::to_string(*opened);
    void* module = dlopen(loaded.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      ::close(*opened);
      const char* error = dlerror();
      std::string reason = error != nullptr ? error : "cannot be loaded";
      // The loader names the descriptor's path; the report names the file.
      if (const auto at = reason.find(loaded); at != std::string::npos) {
        reason.replace(at, loaded.size(), place);
      } else {
        reason = place + ": " + reason;
      }
      return Failure{reason};
    }
    auto entry = reinterpret_cast<const DisplayModule* (*)()>(dlsym(module, kDisplayModuleEntry));
    if (entry == nullptr) {
      return Failure{place + ": has no " + kDisplayModuleEntry +
                     " (a module of another version of ripple)"};
    }
    const DisplayModule* given = entry();
    // The version first: nothing else of a module of another version is
    // known to mean what it says.
    if (given != nullptr && given->interface_version != kDisplayInterfaceVersion) {
      return Failure{place + ": a module of interface " + std::to_string(given->interface_version) +
                     ", not " + std::to_string(kDisplayInterfaceVersion) +
                     " (a module of another version of ripple)"};
    }
    if (given == nullptr || given->kind == nullptr) {
      return Failure{place + ": its " + kDisplayModuleEntry + " gives no display"};
    }
    return given->kind;
  }
  // Neither place holds the module: it was left out of the install (a
  // machine that only records), and the one thing to say is what adds it.
  return Failure{"its module is not installed; install the package " + std::string(package),
                 ENOENT};
}

}  // namespace

Result<const DisplayKind*> LoadDisplayModule(std::string_view file, std::string_view package) {
  // Loaded once: a module stays for as long as its displays may live.
  static std::map<std::string, Result<const DisplayKind*>, std::less<>> loaded;
  auto found = loaded.find(file);
  if (found == loaded.end())
    found = loaded.emplace(std::string(file), Load(std::string(file), package)).first;
  return found->second;
}

}  // namespace ripple
