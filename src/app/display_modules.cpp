#include "app/display_modules.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <map>
#include <string>
#include <vector>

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

Result<const DisplayKind*> Load(const std::string& file) {
  std::string folder = ProgramFolder();
  std::string reason = "cannot find the program's folder";
  for (const std::string& place : {folder + file, folder + RIPPLE_MODULE_FOLDER "/" + file}) {
    if (folder.empty()) break;
    // Bound now, so that a missing symbol fails here and not in the run.
    void* module = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      const char* error = dlerror();
      reason = error != nullptr ? error : "cannot load " + place;
      // A module that is there but does not load (a library it needs is
      // missing) is the reason to give; else the installed place's.
      if (access(place.c_str(), F_OK) == 0) return Failure{reason};
      continue;
    }
    auto entry = reinterpret_cast<const DisplayKind* (*)()>(dlsym(module, kDisplayModuleEntry));
    if (entry == nullptr) {
      const char* error = dlerror();
      return Failure{error != nullptr ? error : place + " has no " + kDisplayModuleEntry};
    }
    return entry();
  }
  return Failure{reason};
}

}  // namespace

Result<const DisplayKind*> LoadDisplayModule(std::string_view file) {
  // Loaded once: a module stays for as long as its displays may live.
  static std::map<std::string, Result<const DisplayKind*>, std::less<>> loaded;
  auto found = loaded.find(file);
  if (found == loaded.end())
    found = loaded.emplace(std::string(file), Load(std::string(file))).first;
  return found->second;
}

}  // namespace ripple
