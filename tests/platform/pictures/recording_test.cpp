// The recorded pictures read back and compared with the screen they were
// taken of; the folder check; a recording that cannot be written; and
// screenshots that never overwrite a file.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "display/run_display.h"
#include "fake_platform.h"
#include "file_size_limit.h"
#include "platform/pictures/png_folder.h"
#include "platform/pictures/png_writer.h"
#include "platform/pictures/recording_presenter.h"
#include "platform/pictures/screenshot.h"
#include "reference_images.h"
#include "temp_folder.h"

namespace ripple::testing {
namespace {

// Runs the program on a fake platform with a recorder between it and the screen, or calls the
// picture and screenshot functions directly, then decodes the PNG files left in a temporary
// folder. In the recorder tests the keys and callbacks are set on the platform first, the recorder
// is built over it with a folder to write to, and RunProgram goes to its end before the outcome,
// the counters and the files are checked. Failures are provoked with real file system states: a
// removed folder, a directory holding a picture's name, a limit on file size.
void ExpectPictureOfScreen(const std::string& path,
                           const std::array<std::uint8_t, kScreenWidth * kScreenHeight>& surface,
                           const std::array<Rgb8, 16>& palette) {
  const auto picture = ReadIndexedPng(path);
  // An ASSERT here leaves only this helper; the calling test goes on with its next line, so one
  // bad picture does not hide the state of the others.
  ASSERT_TRUE(picture.has_value()) << path;
  ASSERT_EQ(picture->width, 640) << path;
  ASSERT_EQ(picture->height, 480) << path;
  // Three bytes per entry, red, green, blue: 48 in all. Checked before the loop, whose last index
  // is 3 * 15 + 2 = 47.
  ASSERT_EQ(picture->palette_rgb.size(), 16u * 3) << path;
  for (std::size_t k = 0; k < 16; ++k) {
    EXPECT_EQ(picture->palette_rgb[3 * k], palette[k].red) << path << " entry " << k;
    EXPECT_EQ(picture->palette_rgb[3 * k + 1], palette[k].green) << path << " entry " << k;
    EXPECT_EQ(picture->palette_rgb[3 * k + 2], palette[k].blue) << path << " entry " << k;
  }
  EXPECT_TRUE(std::equal(surface.begin(), surface.end(), picture->indices.begin())) << path;
}

// A machine on the fake platform whose screen goes through the recorder.
std::unique_ptr<Machine> RecordedMachine(FakePlatform& platform, RecordingPresenter& recorder) {
  return std::make_unique<Machine>(PlatformLinks{platform, recorder, nullptr, nullptr, &platform});
}

// The grey ramp: index k shows 63 - 4k on the 6-bit scale.
std::array<Rgb8, 16> GreyRamp() {
  std::array<Rgb8, 16> ramp{};
  for (int k = 0; k < 16; ++k) {
    // Scales 0..63 to 0..255, with 31, half of 63 rounded down, added so that the division rounds
    // to nearest. Index 0 has 63 and gives 16096 / 63 = 255; index 1 has 59 and gives 15076 / 63 =
    // 239; index 15 has 3 and gives 796 / 63 = 12.
    const auto v = static_cast<std::uint8_t>(((63 - 4 * k) * 255 + 31) / 63);
    ramp[static_cast<std::size_t>(k)] = Rgb8{v, v, v};
  }
  return ramp;
}

// Two images end, the first left alone and the second stopped by a key, and the screen at the end
// of the run is recorded once more, which makes three pictures from two snapshots.
TEST(RecordingPresenter, WritesEveryEndedImageAndTheLastScreenAsShown) {
  TempFolder folder;
  FakePlatform platform;
  // Asked for before the run, since the snapshots are the reference that the files are compared
  // with afterwards.
  platform.KeepSnapshots();
  platform.TypeWhenWaiting({Char('A'), kEsc});
  platform.TypeDuring(1, 40, {Char('x')});  // image 1 stops after column 40
  RecordingPresenter recorder(platform, std::make_unique<PngFolder>(folder.path()));
  // The machine is a temporary, so it is gone at the end of this statement, before any of the
  // checks below.
  const RunOutcome outcome = RunProgram(*RecordedMachine(platform, recorder));
  ASSERT_EQ(outcome.exit_status, 0) << outcome.report;
  EXPECT_EQ(recorder.pictures_written(), 3);
  const auto& snapshots = platform.snapshots();
  // Stops the test here if a snapshot is missing, because the next lines index both.
  ASSERT_EQ(snapshots.size(), 2u);
  ExpectPictureOfScreen(folder / "0000.png", snapshots[0], GreyRamp());
  ExpectPictureOfScreen(folder / "0001.png", snapshots[1], GreyRamp());
  // Nothing is drawn between the end of image 1 and the end of the run, so the last screen must
  // equal the second snapshot, partly drawn image included.
  ExpectPictureOfScreen(folder / "0002.png", snapshots[1], GreyRamp());
  EXPECT_FALSE(std::filesystem::exists(folder / "0003.png"));
  EXPECT_EQ(platform.text_mode_restores(), 1);
}

// The folder vanishes while the program runs, so the recorder's failure has to travel through
// RunProgram into the exit status and the report, with the text mode and the settings each
// restored exactly once.
TEST(RecordingPresenter, AFailedWriteEndsTheProgramAfterTheScreenIsBack) {
  TempFolder folder;
  FakePlatform platform;
  // The two further image requests are there to show that they are not served: images_ended must
  // stay at 1.
  platform.TypeWhenWaiting({Char('A'), Char('A'), kEsc});
  // The folder goes away once the first image is shown.
  platform.OnImageEnded([&] { std::filesystem::remove_all(folder.path()); });
  RecordingPresenter recorder(platform, std::make_unique<PngFolder>(folder.path()));
  const RunOutcome outcome = RunProgram(*RecordedMachine(platform, recorder));
  EXPECT_NE(outcome.exit_status, 0);
  EXPECT_NE(outcome.report.find("cannot record the screen"), std::string::npos) << outcome.report;
  EXPECT_NE(outcome.report.find("0000.png"), std::string::npos) << outcome.report;
  // The report is a single line without a newline of its own, even though it joins the general
  // message with the path that failed.
  EXPECT_EQ(outcome.report.find('\n'), std::string::npos) << "one line: " << outcome.report;
  EXPECT_EQ(platform.images_ended(), 1);
  EXPECT_EQ(platform.text_mode_restores(), 1);
  EXPECT_EQ(platform.settings_restores(), 1);
}

// With only Esc typed, image 0 goes to 0000.png and the closing screen to 0001.png. The second
// fails when the run is already ending, the moment at which a failure could be lost or the screen
// restored twice.
TEST(RecordingPresenter, ALastPictureThatCannotBeKeptIsReportedAndTheScreenComesBackOnce) {
  TempFolder folder;
  // A folder holds the name of the last picture, and cannot be replaced.
  std::filesystem::create_directory(folder / "0001.png");
  FakePlatform platform;
  platform.TypeWhenWaiting({kEsc});
  RecordingPresenter recorder(platform, std::make_unique<PngFolder>(folder.path()));
  const RunOutcome outcome = RunProgram(*RecordedMachine(platform, recorder));
  EXPECT_NE(outcome.exit_status, 0);
  // EISDIR is what a rename of a file onto a directory gives, so the cause comes from putting the
  // picture in place and not from encoding it.
  EXPECT_NE(outcome.report.find("0001.png: " + std::string(std::strerror(EISDIR))),
            std::string::npos)
      << outcome.report;
  EXPECT_EQ(outcome.report.find('\n'), std::string::npos) << "one line: " << outcome.report;
  // Counts pictures that are in place, not attempts: 0000.png counts, the failed 0001.png does
  // not.
  EXPECT_EQ(recorder.pictures_written(), 1);
  EXPECT_EQ(platform.text_mode_restores(), 1);
  EXPECT_EQ(platform.settings_restores(), 1);
  EXPECT_TRUE(std::filesystem::is_directory(folder / "0001.png")) << "not ours to remove";
}

// Same obstacle as in the test before, but here pictures are made by two workers, so the failure
// turns up some time after the screen was handed over. How many images are drawn meanwhile depends
// on timing, so the test checks only what is kept and reported.
TEST(RecordingPresenter, APictureTheEncoderCannotKeepEndsTheRunAndNoLaterPictureIsKept) {
  TempFolder folder;
  // A folder holds the name of the second picture: its file opens, and the
  // rename after the encoding fails, while the drawing has moved on.
  std::filesystem::create_directory(folder / "0001.png");
  FakePlatform platform;
  // More images than the failing one needs, so that later pictures may already be queued or
  // encoded when 0001.png fails.
  platform.TypeWhenWaiting({Char('A'), Char('A'), Char('A'), Char('A'), kEsc});
  RecordingPresenter recorder(platform, std::make_unique<PngFolder>(folder.path(), 2));
  const RunOutcome outcome = RunProgram(*RecordedMachine(platform, recorder));
  EXPECT_EQ(outcome.exit_status, 1);
  EXPECT_EQ(outcome.report, "ripple: cannot record the screen: " + (folder / "0001.png") + ": " +
                                std::strerror(EISDIR));
  EXPECT_EQ(recorder.pictures_written(), 1);
  // The whole listing is compared, so a later picture or a leftover temporary file would show as
  // an extra name.
  EXPECT_EQ(NamesIn(folder.path()), (std::vector<std::string>{"0000.png", "0001.png"}));
  EXPECT_TRUE(std::filesystem::is_directory(folder / "0001.png"));
  EXPECT_EQ(platform.text_mode_restores(), 1);
  EXPECT_EQ(platform.settings_restores(), 1);
}

TEST(WriteScreenPng, SaysWhyAPictureCannotBeWrittenAndLeavesNothingHalfWritten) {
  // A flat screen makes a picture smaller than one stdio buffer, whose
  // failure shows only when it is flushed; a noisy one fails inside libpng.
  const auto flat = std::make_unique<ScreenState>();
  const auto noisy = std::make_unique<ScreenState>();
  std::uint64_t state = 1;
  for (std::uint8_t& pixel : noisy->surface) {
    // A fixed generator with a fixed start, so each run gets the same noise; the product wraps
    // modulo 2^64, as unsigned arithmetic does. The top four bits give an index 0..15, and the
    // first pixel comes out as 6.
    state = state * 6364136223846793005u + 1442695040888963407u;
    pixel = static_cast<std::uint8_t>(state >> 60);
  }
  struct Case {
    const char* name;
    const ScreenState* screen;
    bool folder_holds_the_name;
    rlim_t size_limit;  // 0 for none
    int expected_errno;
  };
  const Case cases[] = {
      {"flat screen, file size limit", flat.get(), false, 256, EFBIG},
      {"noisy screen, file size limit", noisy.get(), false, 8192, EFBIG},
      {"a folder holds the name", noisy.get(), true, 0, EISDIR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::string path = folder / "0000.png";
    if (c.folder_holds_the_name) std::filesystem::create_directory(path);
    ::testing::internal::CaptureStderr();
    // Held in an optional because the result is made inside the block below and examined after it.
    std::optional<Result<void>> written;
    {
      // Set only for the cases that ask for it, and ended with this block, so that the checks and
      // the test's own output run without the limit.
      std::optional<ScopedFileSizeLimit> limit;
      if (c.size_limit != 0) limit.emplace(c.size_limit);
      written.emplace(WriteScreenPng(*c.screen, path));
    }
    // libpng prints its errors to stderr unless told otherwise; the reason must come back in the
    // result alone.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    ASSERT_FALSE(*written);
    EXPECT_EQ(written->failure().cause, c.expected_errno);
    EXPECT_EQ(written->failure().message, path + ": " + std::strerror(c.expected_errno));
    if (c.folder_holds_the_name) {
      // The directory that was in the way is the only entry, so the temporary file of the failed
      // attempt has been removed.
      EXPECT_EQ(NamesIn(folder.path()), std::vector<std::string>{"0000.png"});
      EXPECT_TRUE(std::filesystem::is_directory(path));
    } else {
      EXPECT_TRUE(NamesIn(folder.path()).empty());
    }
  }
}

// Each case puts something else under the picture's name. Opening that name for writing would
// alter another file, fail or hang; replacing the name itself does none of these.
TEST(WriteScreenPng, ReplacesWhatHoldsTheNameWithoutOpeningIt) {
  ScreenState screen;
  screen.surface.fill(9);
  for (std::uint8_t k = 0; k < 16; ++k) screen.palette[k] = k;
  struct Case {
    const char* name;
    // A plain function pointer, which the lambdas below convert to because they capture nothing.
    void (*plant)(const TempFolder& folder, const std::string& path);
  };
  const Case cases[] = {
      {"a link to a file elsewhere",
       [](const TempFolder& folder, const std::string& path) {
         std::ofstream(folder / "elsewhere") << "kept";
         std::filesystem::create_symlink(folder / "elsewhere", path);
       }},
      {"a link to a device",
       [](const TempFolder&, const std::string& path) {
         // Each write to /dev/full fails with ENOSPC, so following this link would make the
         // picture fail.
         std::filesystem::create_symlink("/dev/full", path);
       }},
      {"a link to nowhere",
       [](const TempFolder& folder, const std::string& path) {
         // Writing through a dangling link would create its target, which is why "missing" is
         // looked for after the write.
         std::filesystem::create_symlink(folder / "missing", path);
       }},
      {"a FIFO nobody reads",
       [](const TempFolder&, const std::string& path) {
         // Opening a FIFO for writing waits for a reader, so code that opened the name would hang
         // here.
         ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0) << std::strerror(errno);
       }},
      {"an earlier picture",
       [](const TempFolder&, const std::string& path) {
         std::ofstream(path) << "an earlier picture";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::string path = folder / "0003.png";
    c.plant(folder, path);
    const auto written = WriteScreenPng(screen, path);
    EXPECT_TRUE(written) << written.failure().message;
    // symlink_status looks at the name itself; plain is_regular_file(path) would follow a link and
    // accept one that was still there.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(path)));
    const auto picture = ReadIndexedPng(path);
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->indices[4321], 9);
    // True only in the first case, the one that plants this file.
    if (std::filesystem::exists(folder / "elsewhere")) {
      std::ifstream kept(folder / "elsewhere");
      std::string content;
      std::getline(kept, content);
      EXPECT_EQ(content, "kept");
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
    for (const std::string& name : NamesIn(folder.path())) {
      EXPECT_TRUE(name == "0003.png" || name == "elsewhere") << name << " left behind";
    }
  }
}

TEST(CheckRecordFolder, AcceptsOnlyAFolderThatExists) {
  TempFolder folder;
  EXPECT_TRUE(CheckRecordFolder(folder.path()));
  const auto missing = CheckRecordFolder(folder / "missing");
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.failure().message.find("no such folder"), std::string::npos)
      << missing.failure().message;
  std::ofstream(folder / "file") << "x";
  const auto file = CheckRecordFolder(folder / "file");
  ASSERT_FALSE(file);
  EXPECT_NE(file.failure().message.find("not a folder"), std::string::npos)
      << file.failure().message;
}

TEST(RecordedPicturePath, NumbersWithFourDigits) {
  // Four digits are a minimum: 12345 keeps all five. A slash at the end of the folder is not
  // doubled.
  EXPECT_EQ(RecordedPicturePath("out", 0), "out/0000.png");
  EXPECT_EQ(RecordedPicturePath("out/", 17), "out/0017.png");
  EXPECT_EQ(RecordedPicturePath("out", 12345), "out/12345.png");
}

// The first call takes 0001. The second finds 0001 taken by the first and 0002 by the planted
// file, and so takes 0003.
TEST(SaveScreenshot, TakesTheFirstFreeNameAndNeverOverwrites) {
  TempFolder folder;
  ScreenState screen;
  screen.surface.fill(6);
  for (std::uint8_t k = 0; k < 16; ++k) screen.palette[k] = k;
  screen.dac[6] = DacEntry{63, 0, 21};
  std::ofstream(folder / "ripple-0002.png") << "someone else's";
  for (const char* expected : {"ripple-0001.png", "ripple-0003.png"}) {
    const auto saved = SaveScreenshot(screen, folder.path());
    ASSERT_TRUE(saved) << saved.failure().message;
    EXPECT_EQ(*saved, folder / expected);
  }
  std::ifstream kept(folder / "ripple-0002.png");
  std::string content;
  std::getline(kept, content);
  EXPECT_EQ(content, "someone else's");
  const auto picture = ReadIndexedPng(folder / "ripple-0003.png");
  ASSERT_TRUE(picture.has_value());
  EXPECT_EQ(picture->indices[12345], 6);
  EXPECT_EQ(picture->palette_rgb[3 * 6], 255);
  // Blue is 21 on the 6-bit scale, and 21 * 255 / 63 = 85 exactly; red is 63 and gives 255.
  EXPECT_EQ(picture->palette_rgb[3 * 6 + 2], 85);
}

// A missing folder is not a taken name: the search must stop at the first number with ENOENT
// instead of trying the next ones.
TEST(SaveScreenshot, ReportsAFolderThatCannotTakeIt) {
  TempFolder folder;
  ScreenState screen;
  const auto saved = SaveScreenshot(screen, folder / "missing");
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.failure().cause, ENOENT);
  EXPECT_NE(saved.failure().message.find("missing/ripple-0001.png"), std::string::npos)
      << saved.failure().message;
}

}  // namespace
}  // namespace ripple::testing
