// What the Windows build does with files: a file replaced whole, the place
// a recording holds, key script files, and the compressor each picture
// thread keeps, which must be gone before the thread ends.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/pictures/image_data_deflate.h"
#include "platform/pictures/record_place.h"
#include "platform/pictures/replaced_file.h"
#include "platform/system/key_script_file.h"

namespace ripple {
namespace {

namespace fs = std::filesystem;

// A fresh folder, removed with what it holds at the end of the test.
class Folder {
 public:
  // The process number keeps test programs running side by side apart, and the counter keeps the
  // folders of one process apart.
  Folder() {
    static std::atomic<int> count{0};
    path_ = fs::temp_directory_path() / ("ripple-test-" + std::to_string(::GetCurrentProcessId()) +
                                         "-" + std::to_string(++count));
    fs::create_directories(path_);
  }
  // The overload with an error code does not throw, which a destructor must not do. Declare the
  // folder before the objects that hold files in it, so that they close their files first; Windows
  // may refuse to remove a file still open.
  ~Folder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  // Gives a string, not a path, because the functions under test are called with strings.
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }
  const fs::path& path() const { return path_; }
  // Lists every entry, subfolders and leftover temporaries included. The directory's own order is
  // unspecified, so the names are sorted to compare with a fixed list.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path_)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  fs::path path_;
};

// Reads in binary mode so that line ends arrive untranslated. A file that cannot be opened reads
// as empty, so compare with text that is not empty.
std::string Contents(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// Passes on the first failure, from Open or from Commit. When Commit fails, the file object still
// goes out of scope here, so callers can look at the folder right after the call.
Result<void> WriteReplaced(const std::string& path, const std::string& bytes) {
  ReplacedFile file;
  if (auto opened = file.Open(path); !opened) return opened;
  std::fwrite(bytes.data(), 1, bytes.size(), file.stream());
  return file.Commit();
}

TEST(WindowsReplacedFile, TakesTheNameWholeWhetherAFileHeldItOrNot) {
  const Folder folder;
  ASSERT_TRUE(WriteReplaced(folder / "picture.png", "first").ok());
  EXPECT_EQ(Contents(folder / "picture.png"), "first");
  // The second write meets a name already held, a case the first one does not reach.
  ASSERT_TRUE(WriteReplaced(folder / "picture.png", "second, longer").ok());
  EXPECT_EQ(Contents(folder / "picture.png"), "second, longer");
  // No temporary file is left beside it.
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"picture.png"});
}

TEST(WindowsReplacedFile, AFolderAtTheNameIsLeftAndTheNewFileRemoved) {
  const Folder folder;
  fs::create_directory(folder.path() / "taken");
  const auto written = WriteReplaced(folder / "taken", "bytes");
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.failure().cause, EISDIR);
  EXPECT_TRUE(fs::is_directory(folder.path() / "taken"));
  // The list has to match exactly, so a temporary left behind by the failed commit would show up
  // here.
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"taken"});
}

TEST(WindowsReplacedFile, AFileNotCommittedLeavesTheOldOneAsItWas) {
  const Folder folder;
  ASSERT_TRUE(WriteReplaced(folder / "keys.txt", "old").ok());
  {
    // Leaving this block destroys the file without a Commit, which must drop the half-written text
    // and its temporary.
    ReplacedFile file;
    ASSERT_TRUE(file.Open(folder / "keys.txt").ok());
    std::fputs("half of a new one", file.stream());
  }
  EXPECT_EQ(Contents(folder / "keys.txt"), "old");
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"keys.txt"});
}

TEST(WindowsRecordPlace, ASecondRecordingIntoTheSamePlaceIsRefusedUntilTheFirstEnds) {
  const Folder folder;
  {
    // Held to the end of the block, so the attempts below meet a place in use.
    auto first = RecordPlace::ForFolder(folder.path().string());
    ASSERT_TRUE(first.ok()) << first.failure().message;
    const auto second = RecordPlace::ForFolder(folder.path().string());
    ASSERT_FALSE(second.ok());
    EXPECT_EQ(second.failure().cause, EBUSY);
    // A GIF's place goes by its file name: run.gif can be taken while its folder is held, a second
    // claim on run.gif fails, and other.gif is still free.
    auto gif = RecordPlace::ForGif(folder / "run.gif");
    ASSERT_TRUE(gif.ok()) << gif.failure().message;
    EXPECT_EQ(RecordPlace::ForGif(folder / "run.gif").failure().cause, EBUSY);
    EXPECT_TRUE(RecordPlace::ForGif(folder / "other.gif").ok());
  }
  // The lock files go with the places that held them.
  EXPECT_TRUE(folder.Names().empty());
  // Taking the folder again shows that the end of the block released the place, not merely that
  // its lock file is gone.
  EXPECT_TRUE(RecordPlace::ForFolder(folder.path().string()).ok());
}

TEST(WindowsRecordPlace, RemovesOnlyTheTemporariesOfProcessesThatHaveEnded) {
  const Folder folder;
  // A process number no process has (Windows numbers them in fours), and
  // this process's own.
  const std::string gone = ".0003.png.1234567.1.part";
  // This process is still running, so its temporary could belong to a recording under way and has
  // to stay.
  const std::string ours = ".0004.png." + std::to_string(::GetCurrentProcessId()) + ".1.part";
  for (const std::string& name : {gone, ours, std::string("0001.png")}) {
    // The unnamed stream closes at the end of the statement, so no handle of the test's own is
    // open on the file when ForFolder looks for leftovers.
    std::ofstream(folder / name) << "x";
  }
  auto place = RecordPlace::ForFolder(folder.path().string());
  ASSERT_TRUE(place.ok()) << place.failure().message;
  // Exactly one: the finished picture and this process's own temporary are not counted.
  EXPECT_EQ((*place)->stale_removed(), 1);
  const auto names = folder.Names();
  EXPECT_EQ(std::count(names.begin(), names.end(), gone), 0);
  EXPECT_EQ(std::count(names.begin(), names.end(), ours), 1);
  EXPECT_EQ(std::count(names.begin(), names.end(), "0001.png"), 1);
}

TEST(WindowsRecordPlace, AMissingFolderOrAFileIsNoPlace) {
  const Folder folder;
  EXPECT_EQ(RecordPlace::ForFolder(folder / "missing").failure().cause, ENOENT);
  std::ofstream(folder / "file") << "x";
  EXPECT_EQ(RecordPlace::ForFolder(folder / "file").failure().cause, ENOTDIR);
}

TEST(WindowsKeyScriptFile, IsReadFromItsStartEachTimeAndRefusesAFolder) {
  const Folder folder;
  std::ofstream(folder / "keys.txt") << "A A <Esc>";
  auto file = KeyScriptFile::Open(folder / "keys.txt");
  ASSERT_TRUE(file.ok()) << file.failure().message;
  // Each pass asks for a new text from the same open file, so the second shows that reading starts
  // over and does not go on from the end.
  for (int pass = 0; pass < 2; ++pass) {
    auto text = (*file)->Text();
    char bytes[64] = {};
    const auto read = text->Read(bytes, sizeof bytes);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(std::string(bytes, *read), "A A <Esc>");
    const auto end = text->Read(bytes, sizeof bytes);
    ASSERT_TRUE(end.ok());
    // The end is a successful read of 0 bytes, not a failure. The buffer of 64 holds all 9
    // characters, so the second read is already the end.
    EXPECT_EQ(*end, 0u);
  }
  EXPECT_EQ(KeyScriptFile::Open(folder.path().string()).failure().cause, EISDIR);
  EXPECT_EQ(KeyScriptFile::Open(folder / "missing").failure().cause, ENOENT);
}

// The file rewritten, cut short or grown while it is read: the next piece
// fails, saying so, as on POSIX.
TEST(WindowsKeyScriptFile, FailsToBeReadOnceTheFileHasChanged) {
  const Folder folder;
  const std::string path = folder / "keys.txt";
  const std::string script = "A A A A <Esc>";
  // The script has 13 characters. The rewrites have 1, 15 and again 13, so the last one cannot be
  // told by its size.
  for (const std::string& rewritten :
       {std::string("A"), script + " B", std::string(script.size(), 'B')}) {
    SCOPED_TRACE(rewritten);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << script;
    auto file = KeyScriptFile::Open(path);
    ASSERT_TRUE(file.ok()) << file.failure().message;
    auto text = (*file)->Text();
    char bytes[4] = {};
    // Takes 4 of the 13 bytes, so the reader is in the middle of the file when it changes.
    ASSERT_TRUE(text->Read(bytes, sizeof bytes).ok());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << rewritten;
    // A later write time than the file's own, as a rewrite a moment later has.
    const HANDLE touched = ::CreateFileW(fs::path(path).wstring().c_str(), FILE_WRITE_ATTRIBUTES,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(touched, INVALID_HANDLE_VALUE);
    FILETIME now{};
    ::GetSystemTimeAsFileTime(&now);
    // The time comes as two 32-bit halves. Joined into one 64-bit number, the addition carries
    // from the low half into the high one.
    ULARGE_INTEGER later{};
    later.LowPart = now.dwLowDateTime;
    later.HighPart = now.dwHighDateTime;
    later.QuadPart += 5ull * 10000000;  // 5 s in 100 ns steps
    now.dwLowDateTime = later.LowPart;
    now.dwHighDateTime = later.HighPart;
    EXPECT_TRUE(::SetFileTime(touched, nullptr, nullptr, &now));
    ::CloseHandle(touched);
    // The change has to be noticed on this read, before any byte of the new contents is handed
    // out.
    const auto read = text->Read(bytes, sizeof bytes);
    ASSERT_FALSE(read.ok()) << "a piece of the changed file was read";
    EXPECT_EQ(read.failure().message, "--keys-file: " + path + ": changed while it was read");
  }
}

// MinGW runs a thread_local object's destructor after it has freed the
// thread's storage: a compressor kept that way crashed threads as they
// ended, now and then.
TEST(WindowsPictureThreads, ThreadsThatCompressedEndCleanly) {
  // A 640 by 480 picture at half a byte a pixel, with one more byte for each row: 153600 + 480 =
  // 154080 bytes.
  std::vector<std::uint8_t> rows(640 * 480 / 2 + 480, 0x5A);
  // A crash that comes only now and then needs many chances: 20 rounds of 4 threads end 80
  // threads.
  for (int round = 0; round < 20; ++round) {
    std::vector<std::thread> threads;
    std::atomic<int> compressed{0};
    for (int k = 0; k < 4; ++k) {
      threads.emplace_back([&] {
        if (DeflateImageData(rows).ok()) ++compressed;
        // Has to run on the thread that compressed, and as its last step, because the compressor
        // belongs to that thread.
        ReleaseThreadCompression();
      });
    }
    // The threads use rows and compressed by reference, so all are joined before the count is read
    // and before it goes out of scope.
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(compressed.load(), 4);
  }
}

}  // namespace
}  // namespace ripple
