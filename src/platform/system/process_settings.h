#pragma once

#include <cstddef>
#include <string_view>

#ifndef _WIN32
#include <csignal>
#endif

#include "services/system_settings.h"

namespace ripple {

// The break key, as the program sees it: the interrupt signal on POSIX,
// the console's Ctrl+C event on Windows. While the program runs Ctrl+C is
// an ordinary key (character 3), so the signal does nothing to the run;
// the first one of the run puts the notice given on standard error, so
// that the user who pressed Ctrl+C in the shell learns how the program
// does end. Restore puts back what it changed, and the destructor does so
// too when the program leaves some other way.
//
// On POSIX broken pipes are ignored for the whole life of the process: a
// reader of standard output that goes away must not end the program, and
// neither may a last report written after the settings were restored. So
// is the file size limit's signal: a recording or an output file that
// reaches the limit fails its write (EFBIG) like a full disk, and is
// reported or absorbed as one, instead of the process being killed
// half-way through a picture.
//
// On Windows the console's output code page is UTF-8 for the run, so that
// the program's UTF-8 text shows as the characters it is.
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
  // What was there before, to be put back.
#ifdef _WIN32
  unsigned previous_output_code_page_ = 0;
#else
  struct sigaction previous_interrupt_ {};
#endif
  bool restored_ = false;
};

}  // namespace ripple
