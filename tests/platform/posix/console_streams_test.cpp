// Probing standard input and output, reading redirected input in blocks and
// absorbing failed writes.
#include "platform/posix/console_streams.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/posix/process_settings.h"

namespace ripple {
namespace {

// Both ends of a pipe, closed at the end of the test.
struct Pipe {
  Pipe() { EXPECT_EQ(::pipe(fds), 0); }
  ~Pipe() {
    for (int fd : fds) {
      if (fd >= 0) ::close(fd);
    }
  }
  void CloseRead() {
    ::close(fds[0]);
    fds[0] = -1;
  }
  void CloseWrite() {
    ::close(fds[1]);
    fds[1] = -1;
  }
  int fds[2] = {-1, -1};
};

TEST(IsConsole, RedirectionsAreFilesPipesAndSockets) {
  Pipe pipe;
  EXPECT_FALSE(IsConsole(pipe.fds[0]));
  EXPECT_FALSE(IsConsole(pipe.fds[1]));

  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  EXPECT_FALSE(IsConsole(::fileno(file)));
  std::fclose(file);

  int sockets[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sockets), 0);
  EXPECT_FALSE(IsConsole(sockets[0]));
  ::close(sockets[0]);
  ::close(sockets[1]);
}

TEST(IsConsole, TerminalsNullAndClosedDescriptorsAreTheConsole) {
  const int null = ::open("/dev/null", O_RDWR);
  ASSERT_GE(null, 0);
  EXPECT_TRUE(IsConsole(null));
  ::close(null);
  EXPECT_TRUE(IsConsole(null));  // closed now
  EXPECT_TRUE(IsConsole(-1));
  const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (terminal >= 0) {
    EXPECT_TRUE(IsConsole(terminal));
    ::close(terminal);
  }
}

TEST(DescriptorInput, HandsOutEveryByteInOrderAcrossBlocksThenEnds) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  // More than two blocks, every byte value, so a lost or repeated byte at a
  // block boundary shows.
  std::string bytes;
  for (int k = 0; k < 200000; ++k) bytes.push_back(static_cast<char>((k * 7 + k / 256) & 0xFF));
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
  std::fflush(file);
  std::rewind(file);
  DescriptorInput input(::fileno(file));
  std::string read;
  while (const auto byte = input.ReadByte()) read.push_back(static_cast<char>(*byte));
  EXPECT_EQ(read, bytes);
  EXPECT_FALSE(input.ReadByte().has_value());
  std::fclose(file);
}

TEST(DescriptorInput, WaitsOnAPipeAndAsksTheWindowToStayAliveMeanwhile) {
  Pipe pipe;
  DescriptorInput input(pipe.fds[0]);
  int calls = 0;
  input.SetWhileWaiting([&] {
    // The writer comes along after the reader has waited twice.
    if (++calls == 2) {
      EXPECT_EQ(::write(pipe.fds[1], "A", 1), 1);
    }
    return true;
  });
  EXPECT_EQ(input.ReadByte(), std::uint8_t{'A'});
  EXPECT_GE(calls, 2);
  pipe.CloseWrite();
  EXPECT_FALSE(input.ReadByte().has_value());
}

TEST(DescriptorInput, EndsWhenTheWindowIsClosedWhileWaiting) {
  Pipe pipe;
  DescriptorInput input(pipe.fds[0]);
  input.SetWhileWaiting([] { return false; });
  EXPECT_FALSE(input.ReadByte().has_value());
}

TEST(DescriptorOutput, WritesEverythingToAFile) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  DescriptorOutput output(::fileno(file));
  output.Write(" 63 \n");
  output.Write("Image No. 0 / 16 ");
  EXPECT_FALSE(output.broken());
  std::rewind(file);
  char text[64] = {};
  const std::size_t got = std::fread(text, 1, sizeof text - 1, file);
  EXPECT_EQ(std::string(text, got), " 63 \nImage No. 0 / 16 ");
  std::fclose(file);
}

TEST(DescriptorOutput, AbsorbsABrokenPipeAndGoesOn) {
  ProcessSettings settings;  // broken pipes are ignored from here on
  Pipe pipe;
  pipe.CloseRead();
  DescriptorOutput output(pipe.fds[1]);
  output.Write("Image No. 0 / 16 ");
  EXPECT_TRUE(output.broken());
  output.Write("more");  // no signal, no exception, nothing
  EXPECT_TRUE(output.broken());
}

TEST(DescriptorOutput, AbsorbsAFullDisk) {
  const int full = ::open("/dev/full", O_WRONLY);
  if (full < 0) GTEST_SKIP() << "no /dev/full";
  DescriptorOutput output(full);
  output.Write("Image No. 0 / 16 ");
  EXPECT_TRUE(output.broken());
  ::close(full);
}

TEST(ProcessSettings, IgnoresTheInterruptSignalUntilRestored) {
  struct sigaction before {};
  sigaction(SIGINT, nullptr, &before);
  ASSERT_NE(before.sa_handler, SIG_IGN) << "the test runner already ignores SIGINT";
  {
    ProcessSettings settings;
    struct sigaction during {};
    sigaction(SIGINT, nullptr, &during);
    EXPECT_EQ(during.sa_handler, SIG_IGN);
    // Raised while ignored, it does nothing.
    std::raise(SIGINT);
    settings.Restore();
    struct sigaction after {};
    sigaction(SIGINT, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
  }
  struct sigaction at_end {};
  sigaction(SIGINT, nullptr, &at_end);
  EXPECT_EQ(at_end.sa_handler, before.sa_handler);
}

TEST(ProcessSettings, PutsTheSignalBackWhenLeftWithoutRestore) {
  struct sigaction before {};
  sigaction(SIGINT, nullptr, &before);
  try {
    ProcessSettings settings;
    throw std::runtime_error("a failure on the way");
  } catch (const std::runtime_error&) {
  }
  struct sigaction after {};
  sigaction(SIGINT, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

}  // namespace
}  // namespace ripple
