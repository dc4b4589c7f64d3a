#include "platform/pictures/screenshot.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "platform/pictures/png_writer.h"
#include "platform/utf8_path.h"

namespace ripple {

namespace {

constexpr int kMostScreenshots = 10000;

// The descriptor is not handed to programs this one starts; on Windows it
// never is unless asked for, and the file is written as bytes.
#ifdef _WIN32
constexpr int kOpenFlags = O_BINARY;
#else
constexpr int kOpenFlags = O_CLOEXEC;
#endif

// Claims the first free name by creating it exclusively; the picture then
// takes the place of the empty file that is already ours.
Result<std::string> ClaimName(const std::string& folder) {
  for (int n = 1; n < kMostScreenshots; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "ripple-%04d.png", n);
    const std::string path = Utf8FromPath(PathFromUtf8(folder) / name);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | kOpenFlags, 0644);
    if (fd >= 0) {
      ::close(fd);
      return path;
    }
    if (errno != EEXIST) return FailureFromErrno(path);
  }
  return Failure{folder + ": every name from ripple-0001.png to ripple-9999.png is taken", EEXIST};
}

}  // namespace

Result<std::string> SaveScreenshot(const ScreenState& screen, const std::string& folder) {
  auto path = ClaimName(folder);
  if (!path) return path;
  // The picture replaces the empty file that holds the name; a picture
  // that cannot be written gives the name up again.
  if (auto written = WriteScreenPng(screen, *path); !written) {
    ::unlink(path->c_str());
    return written.failure();
  }
  return path;
}

}  // namespace ripple
