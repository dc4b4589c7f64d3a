#pragma once

#include <cstddef>
#include <string_view>

#include "services/system_settings.h"

namespace ripple {

// The break key, as the program sees it on Windows: the console's Ctrl+C
// event. While the program runs Ctrl+C is an ordinary key (character 3),
// so the event does nothing to the run; the first one of the run puts the
// notice given on standard error, so that the user who pressed Ctrl+C in
// the console learns how the program does end. The console's output code
// page is UTF-8 for the run, so that the program's UTF-8 text shows as the
// characters it is. Restore puts both back, and the destructor does so too
// when the program leaves some other way.
class ProcessSettings : public SystemSettings {
 public:
  // The notice is one line without its line end; empty for none, and
  // at most kLongestNotice bytes.
  explicit ProcessSettings(std::string_view interrupt_notice = {});
  static constexpr std::size_t kLongestNotice = 200;
  ~ProcessSettings() override { Restore(); }
  ProcessSettings(const ProcessSettings&) = delete;
  ProcessSettings& operator=(const ProcessSettings&) = delete;

  void Restore() override;

 private:
  unsigned previous_output_code_page_ = 0;
  bool restored_ = false;
};

}  // namespace ripple
