#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/display.h"

namespace ripple {

// What --display=auto means: the first automatic display that opens, or
// with --keys the display that takes typed keys.
inline constexpr std::string_view kAutoDisplay = "auto";

// Every display this program was built with, in the order --display=auto
// tries them and --help lists them.
std::span<const DisplayKind* const> BuiltDisplays();

// The built display of that name; null for any other name, "auto" too.
const DisplayKind* FindDisplay(std::string_view name);

// The display that --keys types into.
const DisplayKind& TypedKeysDisplay();

// "auto|window|terminal|headless", the names --display takes.
std::string DisplayNames(std::string_view separator);

}  // namespace ripple
