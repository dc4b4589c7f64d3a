// The installed program as a desktop menu starts it: standard input from
// /dev/null and standard output a socket to the session's journal. A socket
// is not a redirection, so the captions must be drawn into the picture and
// nothing may reach the socket. Each case runs the real program headless,
// records its first image and compares the recorded picture, byte for byte,
// with the one of a run whose output is plainly the console (/dev/null).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "run_program.h"

namespace {

namespace fs = std::filesystem;

std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SocketOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "ripple-socket-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
    work_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    if (!work_.empty()) fs::remove_all(work_, ignored);
  }

  // Runs the program with `output` as its standard output and /dev/null as
  // its input, recording into a fresh folder `name`; the first picture
  // recorded, which is image 0 as it ended.
  std::string RecordFirstImage(const std::string& name, int output) {
    const fs::path folder = work_ / name;
    fs::create_directory(folder);
    const int status = ripple::testing::RunProgramWith(
        {"--display=headless", "--keys=<Esc>", "--record=" + folder.string()}, output);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(fs::exists(folder / "0000.png"));
    return ReadWhole(folder / "0000.png");
  }

  fs::path work_;
};

TEST_F(SocketOutputTest, CaptionsStayInThePictureAndNothingReachesTheSocket) {
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(null, 0);
  const std::string on_console = RecordFirstImage("console", null);
  ::close(null);
  ASSERT_FALSE(on_console.empty());

  int journal[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, journal), 0);
  const std::string on_socket = RecordFirstImage("socket", journal[1]);
  ::close(journal[1]);
  EXPECT_EQ(on_socket, on_console) << "the picture differs from the one shown on the console";
  char byte = 0;
  EXPECT_EQ(::recv(journal[0], &byte, 1, MSG_DONTWAIT), 0) << "the program wrote to the socket";
  ::close(journal[0]);
}

// The comparison above can tell: with output redirected to a file the
// captions leave the picture, so that picture differs.
TEST_F(SocketOutputTest, AFileTakesTheCaptionsOutOfThePicture) {
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(null, 0);
  const std::string on_console = RecordFirstImage("console", null);
  ::close(null);

  const fs::path text = work_ / "text";
  const int file = ::open(text.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(file, 0);
  const std::string redirected = RecordFirstImage("file", file);
  ::close(file);
  ASSERT_FALSE(redirected.empty());
  EXPECT_NE(redirected, on_console);
  EXPECT_NE(ReadWhole(text).find("Image No. 0 / 16"), std::string::npos);
}

}  // namespace
