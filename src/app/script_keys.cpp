#include "app/script_keys.h"

namespace ripple {

Result<std::optional<ScriptKeys>> OpenScriptKeys(const CommandLine& options) {
  if (options.key_script) {
    TRY(CheckKeyScript(*options.key_script));
    return std::optional<ScriptKeys>(ScriptKeys{nullptr, KeyScriptReader(*options.key_script)});
  }
  if (!options.key_file) return std::optional<ScriptKeys>();
  ScriptKeys keys;
  keys.file = TRY(KeyScriptFile::Open(*options.key_file));
  KeyScriptReader check(keys.file->Text());
  if (auto checked = CheckKeyScript(check); !checked) {
    // A read that failed half way names the file already, with its cause;
    // a bad token is said with the file it is in.
    const Failure& failure = checked.failure();
    if (failure.cause != 0) return failure;
    return Failure{*options.key_file + ": " + failure.message};
  }
  keys.reader = KeyScriptReader(keys.file->Text());
  return std::optional<ScriptKeys>(std::move(keys));
}

}  // namespace ripple
