#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace ripple {

// A pseudo-terminal pair: the program's side (the slave) and the side a
// terminal emulator would read (the master). A machine without
// pseudo-terminals (a root with no devpts mounted) skips the test.
class PseudoTerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0) GTEST_SKIP() << "no pseudo-terminal: " << std::strerror(errno);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave_, 0);
    ASSERT_EQ(tcgetattr(slave_, &start_), 0);
  }
  void TearDown() override {
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }

  // Everything written to the terminal so far, as the emulator sees it:
  // read until nothing more comes for wait_ms.
  std::string ReadShown(int wait_ms) {
    std::string bytes;
    char buffer[65536];
    pollfd readable{master_, POLLIN, 0};
    while (poll(&readable, 1, wait_ms) > 0 && (readable.revents & POLLIN) != 0) {
      const ssize_t count = read(master_, buffer, sizeof buffer);
      if (count <= 0) break;
      bytes.append(buffer, static_cast<std::size_t>(count));
    }
    return bytes;
  }

  int master_ = -1;
  int slave_ = -1;
  termios start_{};
};

}  // namespace ripple
