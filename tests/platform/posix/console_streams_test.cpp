// Probing standard input and output, reading redirected input in blocks and
// absorbing failed writes.
#include "platform/system/console_streams.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/system/process_settings.h"
#include "temp_folder.h"

namespace ripple {
namespace {

// Both ends of a pipe, closed at the end of the test.
struct Pipe {
  // EXPECT and not ASSERT, since ASSERT returns from the function and cannot be used in a
  // constructor.
  Pipe() { EXPECT_EQ(::pipe(fds), 0); }
  ~Pipe() {
    for (int fd : fds) {
      if (fd >= 0) ::close(fd);
    }
  }
  void CloseRead() {
    ::close(fds[0]);
    // Marks the end as closed, so the destructor does not close the number again; by then it could
    // belong to another descriptor.
    fds[0] = -1;
  }
  void CloseWrite() {
    ::close(fds[1]);
    fds[1] = -1;
  }
  int fds[2] = {-1, -1};
};

// Descriptors of every kind the program may be started with, each opened
// for the one check and closed after it.
struct DescriptorKind {
  const char* name;
  // The answer expected of IsConsole. The test also reads it to decide whether failing to open
  // this kind is tolerated.
  bool console;
  // The descriptor to probe, and every descriptor to close afterwards;
  // an empty list when this machine cannot make one.
  std::function<std::vector<int>(const testing::TempFolder&)> open;
};

std::vector<int> OpenPipe(int end) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  // The end to probe comes first, the other after it so that it stays open during the probe and is
  // closed with it. OpenPipe(1) returns {fds[1], fds[0]}.
  return {fds[end], fds[1 - end]};
}

std::vector<int> OpenTerminal() {
  // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the test process.
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0) return {};
  // The far side must be granted and unlocked before the terminal can be opened. If a step fails,
  // the master is still returned, so that the caller closes it.
  if (::grantpt(master) != 0 || ::unlockpt(master) != 0) return {master};
  const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
  if (terminal < 0) return {master};
  return {terminal, master};
}

const DescriptorKind kDescriptorKinds[] = {
    {"a regular file", false,
     [](const testing::TempFolder& folder) {
       return std::vector<int>{::open((folder / "out").c_str(), O_RDWR | O_CREAT, 0600)};
     }},
    {"the read end of a pipe", false, [](const testing::TempFolder&) { return OpenPipe(0); }},
    {"the write end of a pipe", false, [](const testing::TempFolder&) { return OpenPipe(1); }},
    {"a named pipe", false,
     [](const testing::TempFolder& folder) {
       const std::string path = folder / "fifo";
       if (::mkfifo(path.c_str(), 0600) != 0) return std::vector<int>{};
       // Opened for both reading and writing, and without blocking, so the open does not wait for
       // a second process at the other end.
       return std::vector<int>{::open(path.c_str(), O_RDWR | O_NONBLOCK)};
     }},
    {"a socket", true,
     [](const testing::TempFolder&) {
       int fds[2];
       if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return std::vector<int>{};
       return std::vector<int>{fds[0], fds[1]};
     }},
    {"/dev/null", true,
     [](const testing::TempFolder&) { return std::vector<int>{::open("/dev/null", O_RDWR)}; }},
    {"a terminal", true, [](const testing::TempFolder&) { return OpenTerminal(); }},
    {"the far side of a terminal", true,
     [](const testing::TempFolder&) {
       return std::vector<int>{::posix_openpt(O_RDWR | O_NOCTTY)};
     }},
};

TEST(IsConsole, OnlyARegularFileOrAPipeIsRedirection) {
  testing::TempFolder folder;
  ASSERT_FALSE(folder.path().empty());
  for (const DescriptorKind& kind : kDescriptorKinds) {
    SCOPED_TRACE(kind.name);
    const std::vector<int> fds = kind.open(folder);
    // Two forms of failure: an empty list from the helpers, or a list holding the -1 that open
    // returned.
    if (fds.empty() || fds.front() < 0) {
      // A root without devpts has no terminals; everything else must open.
      EXPECT_TRUE(kind.console) << "cannot open it: " << std::strerror(errno);
      for (int fd : fds) ::close(fd);
      continue;
    }
    EXPECT_EQ(IsConsole(fds.front()), kind.console);
    for (int fd : fds) ::close(fd);
  }
}

// The number was valid a moment ago and nothing is opened in between, so it now names no
// descriptor; -1 never did.
TEST(IsConsole, AClosedDescriptorIsTheConsole) {
  const int null = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(null, 0);
  ::close(null);
  EXPECT_TRUE(IsConsole(null));
  EXPECT_TRUE(IsConsole(-1));
}

TEST(DescriptorInput, HandsOutEveryByteInOrderAcrossBlocksThenEnds) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  // More than two blocks, every byte value, so a lost or repeated byte at a
  // block boundary shows.
  std::string bytes;
  // Steps of 7 pass through all 256 values, and k / 256 shifts each run of 256 by one: byte 0 is 0
  // and byte 256 is 1793 & 0xFF = 1. Runs next to each other therefore differ.
  for (int k = 0; k < 200000; ++k) bytes.push_back(static_cast<char>((k * 7 + k / 256) & 0xFF));
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
  // The input reads the descriptor and not the stdio buffer, so the bytes must be flushed first;
  // rewind then moves the offset they share back to the start.
  std::fflush(file);
  std::rewind(file);
  DescriptorInput input(::fileno(file));
  std::string read;
  while (const auto byte = input.ReadByte()) read.push_back(static_cast<char>(*byte));
  EXPECT_EQ(read, bytes);
  // Asking again after the end gives the end again.
  EXPECT_FALSE(input.ReadByte().has_value());
  std::fclose(file);
}

// Reader and writer share one thread: the byte is written from inside the waiting callback, so
// ReadByte has to call it repeatedly while the pipe is empty.
TEST(DescriptorInput, WaitsOnAPipeAndAsksTheWindowToStayAliveMeanwhile) {
  Pipe pipe;
  DescriptorInput input(pipe.fds[0]);
  int calls = 0;
  input.SetWhileWaiting([&] {
    // The writer comes along after the reader has waited twice.
    if (++calls == 2) {
      EXPECT_EQ(::write(pipe.fds[1], "A", 1), 1);
    }
    // True means keep waiting; the next test returns false.
    return true;
  });
  EXPECT_EQ(input.ReadByte(), std::uint8_t{'A'});
  EXPECT_GE(calls, 2);
  // With the write end closed the empty pipe reads as ended. Left open, the next ReadByte would
  // wait for good, since the callback writes only on its second call.
  pipe.CloseWrite();
  EXPECT_FALSE(input.ReadByte().has_value());
}

// The write end stays open, so the pipe itself never reports an end; only the callback's false can
// finish the read.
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
  // Read back while the output object still exists: the text must have reached the file when Write
  // returned, not later in a destructor.
  std::rewind(file);
  char text[64] = {};
  const std::size_t got = std::fread(text, 1, sizeof text - 1, file);
  // The two writes must join with nothing added between them.
  EXPECT_EQ(std::string(text, got), " 63 \nImage No. 0 / 16 ");
  std::fclose(file);
}

TEST(DescriptorOutput, AbsorbsABrokenPipeAndGoesOn) {
  // Must come before the write: by default SIGPIPE would end the test process, and only when it is
  // ignored does write return EPIPE.
  ProcessSettings settings;  // broken pipes are ignored from here on
  Pipe pipe;
  pipe.CloseRead();
  DescriptorOutput output(pipe.fds[1]);
  output.Write("Image No. 0 / 16 ");
  EXPECT_TRUE(output.broken());
  // A second write after the first has failed must be absorbed as well, and leave the state
  // broken.
  output.Write("more");  // no signal, no exception, nothing
  EXPECT_TRUE(output.broken());
  EXPECT_EQ(output.failure_cause(), 0) << "a reader that went away is not reported";
}

TEST(DescriptorOutput, AbsorbsAFullDisk) {
  const int full = ::open("/dev/full", O_WRONLY);
  if (full < 0) GTEST_SKIP() << "no /dev/full";
  DescriptorOutput output(full);
  output.Write("Image No. 0 / 16 ");
  EXPECT_TRUE(output.broken());
  // Unlike a reader that went away, a full disk loses output the user wanted, so its errno is
  // kept.
  EXPECT_EQ(output.failure_cause(), ENOSPC) << "kept for the report at the end";
  ::close(full);
}

// Reads the handler four times: before, while the settings are held, after Restore, and after the
// object is gone. The last shows that the destructor does not undo an earlier Restore.
TEST(ProcessSettings, IgnoresTheInterruptSignalUntilRestored) {
  struct sigaction before {};
  sigaction(SIGINT, nullptr, &before);
  // If SIGINT were ignored already, the check inside the block would pass without ProcessSettings
  // doing anything.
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
    // Unwinding destroys the settings before the handler below is entered, so the destructor alone
    // has to put the signal back.
    throw std::runtime_error("a failure on the way");
  } catch (const std::runtime_error&) {
  }
  struct sigaction after {};
  sigaction(SIGINT, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

}  // namespace
}  // namespace ripple
