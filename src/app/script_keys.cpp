#include "app/script_keys.h"

#include <exception>

namespace ripple {

std::optional<ScriptKeys> OpenScriptKeys(const CommandLine& options, std::string* problem) {
  if (options.key_script) {
    if (auto error = CheckKeyScript(*options.key_script)) {
      *problem = *error;
      return std::nullopt;
    }
    return ScriptKeys{nullptr, KeyScriptReader(*options.key_script)};
  }
  if (!options.key_file) return std::nullopt;
  ScriptKeys keys;
  keys.file = KeyScriptFile::Open(*options.key_file, problem);
  if (!keys.file) return std::nullopt;
  try {
    KeyScriptReader check(keys.file->Text());
    if (auto error = CheckKeyScript(check)) {
      *problem = *options.key_file + ": " + *error;
      return std::nullopt;
    }
  } catch (const std::exception& failure) {
    *problem = failure.what();
    return std::nullopt;
  }
  keys.reader = KeyScriptReader(keys.file->Text());
  return keys;
}

}  // namespace ripple
