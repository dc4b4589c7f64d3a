/*
 * Builds a headless display around the key script a request carries, and offers that opener
 * through a table entry.
 */
#include "platform/headless/headless_display.h"

#include <memory>

namespace ripple {

namespace {

Result<std::unique_ptr<Display>> OpenHeadless(const DisplayRequest& request) {
  KeyScriptReader script;
  // Moving empties the caller's reader, so a request's script serves one opening only.
  if (request.key_script != nullptr) script = std::move(*request.key_script);
  return std::unique_ptr<Display>(std::make_unique<HeadlessDisplay>(std::move(script)));
}

}  // namespace

// External despite const, because the header declares it extern first.
const DisplayKind kHeadlessDisplay{
    .name = "headless",
    .help = "  --display=headless  no window: keys from --keys, --keys-file or standard input\n",
    .notes = {},
    .cannot_open = "cannot run headless",
    .absent = "no headless display",
    .automatic = false,
    .auto_help = {},
    .typed_keys = true,
    .open = OpenHeadless,
};

}  // namespace ripple
