#include "app/display_modules.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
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

Result<const DisplayKind*> Load(const std::string& file, std::string_view package) {
  std::string folder = ProgramFolder();
  if (folder.empty()) return Failure{"cannot find the program's folder"};
  for (const std::string& place : {folder + file, folder + RIPPLE_MODULE_FOLDER "/" + file}) {
    // Bound now, so that a missing symbol fails here and not in the run.
    void* module = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      const char* error = dlerror();
      // A module that is there but does not load (a library it needs is
      // missing) is the reason to give.
      if (access(place.c_str(), F_OK) == 0)
        return Failure{error != nullptr ? error : "cannot load " + place};
      continue;
    }
    auto entry = reinterpret_cast<const DisplayKind* (*)()>(dlsym(module, kDisplayModuleEntry));
    if (entry == nullptr) {
      const char* error = dlerror();
      return Failure{error != nullptr ? error : place + " has no " + kDisplayModuleEntry};
    }
    return entry();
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
