#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "input/key_script.h"
#include "services/result.h"

namespace ripple {

// A key script in a file, read a piece at a time through one descriptor
// (a handle on Windows): checked from its start before the run, then typed
// from its start again, so a script may be far longer than a command line
// allows. A file that changes meanwhile (rewritten, cut short, grown) is
// no longer the script that was checked: its reading fails, saying so,
// rather than typing part of one script and part of another or ending
// early without a word.
class KeyScriptFile {
 public:
  // Fails for a name that cannot be a script: missing, unreadable, or not
  // a regular file (a pipe could be read only once, and the script is read
  // twice).
  static Result<std::unique_ptr<KeyScriptFile>> Open(const std::string& path);
  ~KeyScriptFile();
  KeyScriptFile(const KeyScriptFile&) = delete;
  KeyScriptFile& operator=(const KeyScriptFile&) = delete;

  // The script from its start; this file must outlive it.
  std::unique_ptr<ScriptText> Text() const;

  // What a file is at one moment: its size, and when it was last changed
  // in the system's own units.
  struct Stamp {
    std::int64_t size = 0;
    std::int64_t changed = 0;
    bool operator==(const Stamp&) const = default;
  };

 private:
  KeyScriptFile(std::intptr_t file, std::string path, Stamp opened)
      : file_(file), path_(std::move(path)), opened_(opened) {}

  std::intptr_t file_;  // the descriptor, or the HANDLE
  std::string path_;
  Stamp opened_;  // the file as it was checked
};

}  // namespace ripple
