#pragma once

#include <optional>
#include <string>

namespace ripple {

struct ScreenState;

// Saves the screen as shown into the folder as ripple-NNNN.png, with the
// first number not taken yet: an existing file is never overwritten, even
// by another program saving at the same moment. The path written, or
// nothing with the reason in `error`.
std::optional<std::string> SaveScreenshot(const ScreenState& screen, const std::string& folder,
                                          std::string* error);

}  // namespace ripple
