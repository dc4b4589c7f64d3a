#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/command_line.h"
#include "input/key_script.h"
#include "platform/system/key_script_file.h"
#include "services/result.h"

namespace ripple {

// The key script of the command line, from --keys or --keys-file, checked
// whole before anything is drawn and then read again as it is typed.
struct ScriptKeys {
  std::unique_ptr<KeyScriptFile> file;  // open for the whole run
  KeyScriptReader reader;
};

// The script of the command line, checked, or nothing when it gives none;
// fails with the message when the script cannot be used.
Result<std::optional<ScriptKeys>> OpenScriptKeys(const CommandLine& options);

}  // namespace ripple
