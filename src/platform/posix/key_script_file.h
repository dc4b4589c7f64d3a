#pragma once

#include <memory>
#include <string>

#include "platform/key_script.h"

namespace ripple {

// A key script in a file, read a piece at a time through one descriptor:
// checked from its start before the run, then typed from its start again,
// so a script may be far longer than a command line allows.
class KeyScriptFile {
 public:
  // Null, with the reason, for a name that cannot be a script: missing,
  // unreadable, or not a regular file (a pipe could be read only once, and
  // the script is read twice).
  static std::unique_ptr<KeyScriptFile> Open(const std::string& path, std::string* error);
  ~KeyScriptFile();
  KeyScriptFile(const KeyScriptFile&) = delete;
  KeyScriptFile& operator=(const KeyScriptFile&) = delete;

  // The script from its start; this file must outlive it.
  std::unique_ptr<ScriptText> Text() const;

 private:
  KeyScriptFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}

  int fd_;
  std::string path_;
};

}  // namespace ripple
