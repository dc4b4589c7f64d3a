#pragma once

#include <string>

#include "services/result.h"

namespace ripple {

struct ScreenState;

// Saves the screen as shown into the folder as ripple-NNNN.png, with the
// first number not taken yet: an existing file is never overwritten, even
// by another program saving at the same moment. Gives the path written.
Result<std::string> SaveScreenshot(const ScreenState& screen, const std::string& folder);

}  // namespace ripple
