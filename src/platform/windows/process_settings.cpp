#include "platform/system/process_settings.h"

#include <windows.h>

#include <atomic>

namespace ripple {

namespace {

// What the handler writes: filled before it is installed.
char interrupt_notice[ProcessSettings::kLongestNotice + 1];
DWORD interrupt_notice_length = 0;
std::atomic<bool> interrupt_noted{false};

// Runs on a thread the console starts for the event.
BOOL WINAPI NoteInterrupt(DWORD event) {
  if (event != CTRL_C_EVENT) return FALSE;
  if (interrupt_noted.exchange(true) || interrupt_notice_length == 0) return TRUE;
  DWORD written = 0;
  ::WriteFile(::GetStdHandle(STD_ERROR_HANDLE), interrupt_notice, interrupt_notice_length, &written,
              nullptr);
  return TRUE;
}

}  // namespace

ProcessSettings::ProcessSettings(std::string_view notice) {
  notice = notice.substr(0, kLongestNotice - 1);
  notice.copy(interrupt_notice, notice.size());
  interrupt_notice[notice.size()] = '\n';
  interrupt_notice_length = notice.empty() ? 0 : static_cast<DWORD>(notice.size() + 1);
  interrupt_noted = false;
  ::SetConsoleCtrlHandler(NoteInterrupt, TRUE);
  // Without a console there is no code page to set.
  previous_output_code_page_ = ::GetConsoleOutputCP();
  if (previous_output_code_page_ != 0) ::SetConsoleOutputCP(CP_UTF8);
}

void ProcessSettings::Restore() {
  if (restored_) return;
  restored_ = true;
  ::SetConsoleCtrlHandler(NoteInterrupt, FALSE);
  if (previous_output_code_page_ != 0) ::SetConsoleOutputCP(previous_output_code_page_);
}

}  // namespace ripple
