#pragma once

#include <memory>
#include <string>

#include "input/key_script.h"
#include "services/result.h"

namespace ripple {

// A key script in a file, read a piece at a time through one handle:
// checked from its start before the run, then typed from its start again,
// so a script may be far longer than a command line allows.
class KeyScriptFile {
 public:
  // Fails for a name that cannot be a script: missing, unreadable, or not
  // a disk file (a pipe could be read only once, and the script is read
  // twice).
  static Result<std::unique_ptr<KeyScriptFile>> Open(const std::string& path);
  ~KeyScriptFile();
  KeyScriptFile(const KeyScriptFile&) = delete;
  KeyScriptFile& operator=(const KeyScriptFile&) = delete;

  // The script from its start; this file must outlive it.
  std::unique_ptr<ScriptText> Text() const;

 private:
  KeyScriptFile(void* handle, std::string path) : handle_(handle), path_(std::move(path)) {}

  void* handle_;
  std::string path_;
};

}  // namespace ripple
