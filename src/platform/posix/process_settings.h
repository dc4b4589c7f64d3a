#pragma once

#include <csignal>

#include "services/system_settings.h"

namespace ripple {

// The break key, as the program sees it on this system: the interrupt
// signal. While the program runs Ctrl+C is an ordinary key (character 3),
// so the signal is ignored; Restore puts back whatever disposition it had,
// and the destructor does so too when the program leaves some other way.
//
// Broken pipes are ignored for the whole life of the process: a reader of
// standard output that goes away must not end the program, and neither may
// a last report written after the settings were restored. So is the file
// size limit's signal: a recording or an output file that reaches the limit
// fails its write (EFBIG) like a full disk, and is reported or absorbed as
// one, instead of the process being killed half-way through a picture.
class ProcessSettings : public SystemSettings {
 public:
  ProcessSettings();
  ~ProcessSettings() override { Restore(); }
  ProcessSettings(const ProcessSettings&) = delete;
  ProcessSettings& operator=(const ProcessSettings&) = delete;

  void Restore() override;

 private:
  struct sigaction previous_interrupt_ {};
  bool restored_ = false;
};

}  // namespace ripple
