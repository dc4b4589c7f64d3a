#include "app/notices.h"

namespace ripple {

std::vector<std::string> StartNotices(const RunSetting& setting) {
  std::vector<std::string> notices;
  if (!setting.shows_picture) return notices;
  if (setting.output_redirected) {
    // Redirected text is written instead of drawn, so the caption box of
    // every image is empty; the null device counts as the console and
    // keeps them.
    notices.push_back(
        "ripple: captions go to standard output; the picture's caption box stays empty "
        "(send standard output to the " +
        std::string(setting.console) + " or " + std::string(setting.null_device) + " to see them)");
  }
  if (setting.input_redirected) {
    // Every look at the keyboard reads a byte, so the first byte already
    // stops the first image after its first column.
    notices.push_back("ripple: keys come from standard input, not from the " +
                      std::string(setting.display) +
                      ": its first byte stops the image after the first column; use --keys, "
                      "or <" +
                      std::string(setting.null_device) + " for the " +
                      std::string(setting.display) + "'s own keys");
  }
  return notices;
}

}  // namespace ripple
