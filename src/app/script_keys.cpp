/*
 * Turns the inline script or the script file into a checked reader; a file is read once for the
 * check and again for the run.
 */
#include "app/script_keys.h"

#include <exception>

namespace ripple {

Result<std::optional<ScriptKeys>> OpenScriptKeys(const CommandLine& options) {
  if (options.key_script) {
    if (auto error = CheckKeyScript(*options.key_script)) return Failure{*error, 0};
    return std::optional<ScriptKeys>(ScriptKeys{nullptr, KeyScriptReader(*options.key_script)});
  }
  // Having no script is a success that holds an empty optional, not a failure.
  if (!options.key_file) return std::optional<ScriptKeys>();
  auto file = KeyScriptFile::Open(*options.key_file);
  if (!file) return file.failure();
  ScriptKeys keys;
  keys.file = std::move(*file);
  try {
    KeyScriptReader check(keys.file->Text());
    if (auto error = CheckKeyScript(check)) return Failure{*options.key_file + ": " + *error, 0};
  } catch (const std::exception& failure) {
    // A read of the file that failed half way.
    return Failure{failure.what(), 0};
  }
  // A second reader starts from the beginning; moving `keys` moves only the pointer, so the open
  // file object stays where it is.
  keys.reader = KeyScriptReader(keys.file->Text());
  return std::optional<ScriptKeys>(std::move(keys));
}

}  // namespace ripple
