#include "platform/posix/process_settings.h"

namespace ripple {

namespace {

void Ignore(int signal, struct sigaction* previous) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(signal, &ignore, previous);
}

}  // namespace

ProcessSettings::ProcessSettings() {
  Ignore(SIGPIPE, nullptr);
  Ignore(SIGXFSZ, nullptr);
  Ignore(SIGINT, &previous_interrupt_);
}

void ProcessSettings::Restore() {
  if (restored_) return;
  restored_ = true;
  sigaction(SIGINT, &previous_interrupt_, nullptr);
}

}  // namespace ripple
