#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/command_line.h"
#include "platform/key_script.h"
#include "platform/posix/key_script_file.h"

namespace ripple {

// The key script of the command line, from --keys or --keys-file, checked
// whole before anything is drawn and then read again as it is typed.
struct ScriptKeys {
  std::unique_ptr<KeyScriptFile> file;  // open for the whole run
  KeyScriptReader reader;
};

// Nothing, with `problem` left empty, when the command line gives no
// script; nothing with the message when the script cannot be used.
std::optional<ScriptKeys> OpenScriptKeys(const CommandLine& options, std::string* problem);

}  // namespace ripple
