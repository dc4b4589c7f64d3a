// Key scripts in files: which names can be one, and that the check and the
// run each read the file from its start.
#include "platform/system/key_script_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

#include "failure_of.h"
#include "temp_folder.h"

namespace ripple::testing {
namespace {

// Nobody ever opens the named pipe for writing, so an Open that waited for a writer would hang the
// test here rather than fail it.
TEST(KeyScriptFile, TakesOnlyARegularFileAndNeverWaitsForAWriter) {
  TempFolder folder;
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0644), 0) << std::strerror(errno);
  // Each pair is a path and a piece of text that its message must contain.
  const std::pair<std::string, std::string> cases[] = {
      {folder / "missing", "missing: " + std::string(std::strerror(ENOENT))},
      {folder.path(), ": is a folder"},
      {folder / "fifo", "fifo: not a regular file"},
      {"/dev/null", "/dev/null: not a regular file"},
  };
  for (const auto& [path, reason] : cases) {
    const auto opened = KeyScriptFile::Open(path);
    ASSERT_FALSE(opened) << path;
    const std::string& error = opened.failure().message;
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // the prefix.
    EXPECT_EQ(error.rfind("--keys-file: " + path, 0), 0u) << error;
    EXPECT_NE(error.find(reason), std::string::npos) << error;
  }
}

TEST(KeyScriptFile, GivesTheWholeScriptFromItsStartEachTime) {
  TempFolder folder;
  // Longer than one piece of reading, with a token across the boundary.
  std::string script;
  while (script.size() < 64 * 1024 - 3) script += "a ";
  script += "<Esc> @7:b*2 A";
  { std::ofstream(folder / "keys") << script; }
  const auto opened = KeyScriptFile::Open(folder / "keys");
  ASSERT_TRUE(opened) << opened.failure().message;
  const auto& file = *opened;
  KeyScriptReader check(file->Text());
  EXPECT_EQ(FailureOf(CheckKeyScript(check)), std::nullopt);
  for (int pass = 0; pass < 2; ++pass) {
    KeyScriptReader typed(file->Text());
    std::size_t tokens = 0;
    std::optional<ScriptToken> last;
    for (;;) {
      auto token = typed.Next();
      ASSERT_TRUE(token) << token.failure().message;
      if (!*token) break;
      ++tokens;
      last = std::move(*token);
    }
    EXPECT_EQ(tokens, (64 * 1024 - 2) / 2 + 4) << "pass " << pass;
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(last->keys, (std::vector<KeyPair>{{'A', 0x1E}}));
  }
}

// The file rewritten, cut short or grown between the check and the run, or
// during the run: the reading fails, saying so, instead of typing another
// script or ending early without a word.
TEST(KeyScriptFile, FailsToBeReadOnceTheFileHasChanged) {
  TempFolder folder;
  std::string script;
  while (script.size() < 200 * 1024) script += "A ";
  const std::string path = folder / "keys";
  for (const char* change : {"shorter", "longer", "the same length"}) {
    SCOPED_TRACE(change);
    { std::ofstream(path) << script; }
    const auto opened = KeyScriptFile::Open(path);
    ASSERT_TRUE(opened) << opened.failure().message;
    KeyScriptReader typed((*opened)->Text());
    for (int k = 0; k < 10; ++k) ASSERT_TRUE(typed.Next());
    // A later change time than the file's own, as a rewrite a moment later has.
    const std::string rewritten = std::string(change) == "shorter" ? "A A A"
                                  : std::string(change) == "longer"
                                      ? script + "B "
                                      : std::string(script.size(), 'B');
    { std::ofstream(path, std::ios::trunc) << rewritten; }
    struct timespec times[2] = {{0, UTIME_OMIT}, {0, 0}};
    ::clock_gettime(CLOCK_REALTIME, &times[1]);
    times[1].tv_sec += 5;
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    std::optional<Failure> failure;
    for (;;) {
      auto token = typed.Next();
      if (!token) {
        failure = token.failure();
        break;
      }
      ASSERT_TRUE(token->has_value()) << "the script ended without a word";
    }
    EXPECT_EQ(failure->message, "--keys-file: " + path + ": changed while it was read");
  }
}

}  // namespace
}  // namespace ripple::testing
