#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ripple {

// How the run is set up, as far as the notices at start care.
struct RunSetting {
  std::string_view display;   // the name of the display opened
  bool shows_picture = true;  // false for the headless display
  bool input_redirected = false;
  bool output_redirected = false;
  // How the user names the null device and the console they run in.
  std::string_view null_device = "/dev/null";
  std::string_view console = "terminal";
};

// What the user is told on standard error before the run, when words or
// keys do not go where one would look for them: the captions leaving the
// picture for redirected output, the keys coming from redirected input
// instead of the display's keyboard. One line each; none in a plain run.
std::vector<std::string> StartNotices(const RunSetting& setting);

// Printed the first time the interrupt signal arrives in a run: the
// program ignores it, and the user should know how it does end.
inline constexpr std::string_view kInterruptNotice =
    "Ctrl+C does not end ripple: press Esc or close the window";

}  // namespace ripple
