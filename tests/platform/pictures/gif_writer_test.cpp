// The animated GIF read back with giflib's own reader, frame by frame, and
// compared with the pictures the same run records as PNG files.
#include "platform/pictures/gif_writer.h"

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "decoded_gif.h"
#include "display/run_display.h"
#include "fake_platform.h"
#include "file_size_limit.h"
#include "platform/pictures/png_folder.h"
#include "platform/pictures/recording_presenter.h"
#include "reference_images.h"
#include "temp_folder.h"

namespace ripple::testing {
namespace {

// One run of the program on the fake platform, recorded.
RunOutcome RecordRun(RecordingPresenter& recorder, FakePlatform& platform) {
  // Image 0 is followed by image 1 for the first A and image 2 for the second; the b between them
  // adds no picture, and Esc ends the run.
  platform.TypeWhenWaiting({Char('A'), Char('b'), Char('A'), kEsc});
  // Image 1 stops after column 40: a frame that differs from the one before
  // in part of the field only, and one that differs everywhere after it.
  platform.TypeDuring(1, 40, {Char('x')});
  // The recorder stands between the machine and the platform for drawing, while keys are read from
  // the platform itself.
  return RunProgram(
      *std::make_unique<Machine>(PlatformLinks{platform, recorder, nullptr, nullptr, &platform}));
}

// The same keys are played twice, once into PNG files and once into a GIF, so picture k of one
// must equal frame k of the other. The PNG files are the reference.
TEST(GifWriter, DecodesFrameByFrameToThePicturesOfTheSameRunAsPngFiles) {
  TempFolder folder;
  const std::string pngs = folder / "pngs";
  std::filesystem::create_directory(pngs);
  FakePlatform png_platform;
  RecordingPresenter png_recorder(png_platform, std::make_unique<PngFolder>(pngs));
  ASSERT_EQ(RecordRun(png_recorder, png_platform).exit_status, 0);

  const std::string path = folder / "run.gif";
  // A platform of its own, because the first run has used up the keys typed into the other one.
  FakePlatform gif_platform;
  // The delay is given in milliseconds, but GIF counts hundredths of a second: 70 becomes the 7
  // checked for each frame below.
  RecordingPresenter gif_recorder(gif_platform, std::make_unique<GifWriter>(path, 70));
  const RunOutcome outcome = RecordRun(gif_recorder, gif_platform);
  ASSERT_EQ(outcome.exit_status, 0) << outcome.report;

  const auto gif = DecodeGif(path);
  ASSERT_TRUE(gif.has_value());
  EXPECT_EQ(gif->width, 640);
  EXPECT_EQ(gif->height, 480);
  EXPECT_TRUE(gif->loops_for_ever);
  ASSERT_EQ(static_cast<int>(gif->frames.size()), png_recorder.pictures_written());
  ASSERT_EQ(gif->frames.size(), 4u) << "images 0 and 1, image 2, and the screen at the end";
  for (std::size_t k = 0; k < gif->frames.size(); ++k) {
    SCOPED_TRACE("frame " + std::to_string(k));
    const ShownFrame& frame = gif->frames[k];
    const auto png = ReadIndexedPng(RecordedPicturePath(pngs, static_cast<int>(k)));
    ASSERT_TRUE(png.has_value());
    // The indices are the full screen as it stands after this frame, whereas width and height are
    // those of the rectangle stored in the file. That is why a frame of one pixel can still match
    // a whole PNG.
    EXPECT_TRUE(frame.indices == png->indices);
    EXPECT_EQ(frame.palette_rgb, png->palette_rgb);
    EXPECT_EQ(frame.delay_cs, 7);
    // Each frame must stay on the screen, since the next may store only the part that changed and
    // relies on the rest being there.
    EXPECT_EQ(frame.disposal, DISPOSE_DO_NOT);
  }
  // The frame of the stopped image keeps the changed part only, and the
  // last frame, the same screen again, a single pixel.
  const ShownFrame& stopped = gif->frames[1];
  EXPECT_LT(stopped.width * stopped.height, 640 * 480);
  EXPECT_EQ(gif->frames[3].width * gif->frames[3].height, 1);
  // Only the GIF is left in the folder: no temporary file beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                          std::filesystem::directory_iterator()),
            2);
}

// Left and top are inside the rectangle, right and bottom one past it: the single pixel 639, 479
// gives 639, 479, 640, 480. With no change the answer is still one pixel, so a frame always has
// something to store.
TEST(GifWriter, TheChangedRectangleHoldsEveryChangedPixelAndNoMore) {
  struct Pixel {
    int x, y;
  };
  struct Case {
    const char* name;
    std::vector<Pixel> changed;
    int left, top, right, bottom;
  };
  // The rows of unequal width check that the sides only ever move outwards. After a row from 5 to
  // 630, a row with just pixel 300 must leave left at 5 and right at 631 and move only the bottom,
  // to 12.
  const Case cases[] = {
      {"nothing: one pixel", {}, 0, 0, 1, 1},
      {"the first pixel", {{0, 0}}, 0, 0, 1, 1},
      {"the last pixel", {{639, 479}}, 639, 479, 640, 480},
      {"two corners", {{10, 5}, {600, 200}}, 10, 5, 601, 201},
      {"a wide row, then a narrow one", {{5, 10}, {630, 10}, {300, 11}}, 5, 10, 631, 12},
      {"a narrow row, then wider ones", {{300, 10}, {5, 20}, {630, 30}}, 5, 10, 631, 31},
      {"each row one pixel wider", {{100, 1}, {200, 1}, {201, 2}, {99, 3}}, 99, 1, 202, 4},
  };
  const std::vector<std::uint8_t> previous(std::size_t{640} * 480, 3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> surface = previous;
    // The surface holds one byte a pixel, 640 to a row, so pixel 10, 5 is byte 5 * 640 + 10 =
    // 3210.
    for (const Pixel& p : c.changed) surface[static_cast<std::size_t>(p.y) * 640 + p.x] = 5;
    const GifWriter::Rectangle found = GifWriter::ChangedRectangle(previous.data(), surface.data());
    EXPECT_EQ(found.left, c.left);
    EXPECT_EQ(found.top, c.top);
    EXPECT_EQ(found.right, c.right);
    EXPECT_EQ(found.bottom, c.bottom);
  }
}

// Both frames have the same indices and differ in one colour only. A comparison of indices alone
// would find nothing changed and store a single pixel, leaving the rest of the screen in the old
// colour.
TEST(GifWriter, AFrameInOtherColoursBringsItsOwnTableAndIsStoredWhole) {
  TempFolder folder;
  const std::string path = folder / "colours.gif";
  ScreenState screen;
  // Index k is mapped to DAC entry k, so changing entry 3 below recolours exactly the pixels of
  // index 3.
  for (std::uint8_t k = 0; k < 16; ++k) screen.palette[k] = k;
  for (std::size_t at = 0; at < screen.surface.size(); ++at) {
    screen.surface[at] = static_cast<std::uint8_t>(at % 7);
  }
  GifWriter writer(path, 100);
  const auto added_first = writer.AddFrame(screen);
  ASSERT_TRUE(added_first) << added_first.failure().message;
  // DAC levels run from 0 to 63 and are scaled to 0 to 255: 63 becomes 255 and 21 becomes 21 * 255
  // / 63 = 85. Entry 3 starts at byte 9 of the table, so these are its bytes 9 and 11.
  screen.dac[3] = DacEntry{63, 0, 21};
  const auto added_second = writer.AddFrame(screen);
  ASSERT_TRUE(added_second) << added_second.failure().message;
  // The file must be finished before it is read back; an unfinished one never takes the name.
  const auto finished = writer.Finish();
  ASSERT_TRUE(finished) << finished.failure().message;
  const auto gif = DecodeGif(path);
  ASSERT_TRUE(gif.has_value());
  ASSERT_EQ(gif->frames.size(), 2u);
  const ShownFrame& second = gif->frames[1];
  EXPECT_EQ(second.width * second.height, 640 * 480);
  ASSERT_EQ(second.palette_rgb.size(), 48u);
  EXPECT_EQ(second.palette_rgb[9], 255);
  EXPECT_EQ(second.palette_rgb[11], 85);
  EXPECT_EQ(gif->frames[0].palette_rgb[9], 0) << "the first frame keeps its own colours";
  EXPECT_TRUE(second.indices ==
              std::vector<std::uint8_t>(screen.surface.begin(), screen.surface.end()));
}

TEST(GifWriter, AFailedWriteEndsTheRunWithOneLineAndLeavesNoFile) {
  TempFolder folder;
  const std::string path = folder / "full.gif";
  FakePlatform platform;
  RecordingPresenter recorder(platform, std::make_unique<GifWriter>(path, 100));
  RunOutcome outcome;
  {
    // Room for about one frame: the second or third cannot be written.
    const ScopedFileSizeLimit limit(40000);
    // The limit holds for the whole process, so it covers the run alone and is lifted before the
    // checks. The outcome is declared outside the block to outlive it.
    outcome = RecordRun(recorder, platform);
  }
  EXPECT_EQ(outcome.exit_status, 1);
  // A write past the limit fails with EFBIG, and the report must carry that reason together with
  // the path.
  EXPECT_NE(outcome.report.find("cannot record the screen: " + path + ": " + std::strerror(EFBIG)),
            std::string::npos)
      << outcome.report;
  EXPECT_EQ(outcome.report.find('\n'), std::string::npos) << outcome.report;
  // The screen goes back to text mode once even when the run fails, or the report would be lost on
  // a graphics screen.
  EXPECT_EQ(platform.text_mode_restores(), 1);
  // An empty folder rules out a leftover temporary file as well as a GIF under the final name.
  EXPECT_TRUE(std::filesystem::is_empty(folder.path())) << "a half-written GIF was left";
}

TEST(GifWriter, AnUnfinishedGifLeavesWhatHeldTheNameAsItWas) {
  TempFolder folder;
  const std::string path = folder / "kept.gif";
  { std::ofstream(path) << "an earlier animation"; }
  ScreenState screen;
  {
    // The writer is destroyed at the end of this block with a frame added but no call to Finish,
    // as when a run breaks off.
    GifWriter writer(path, 100);
    const auto added = writer.AddFrame(screen);
    ASSERT_TRUE(added) << added.failure().message;
  }
  std::ifstream kept(path);
  std::string content;
  std::getline(kept, content);
  EXPECT_EQ(content, "an earlier animation");
  // The one entry is the earlier file, so the abandoned writer has removed its own temporary file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                          std::filesystem::directory_iterator()),
            1);
}

TEST(CheckRecordGif, WantsAFolderThatExistsAndANameThatIsNotAFolder) {
  TempFolder folder;
  // The GIF itself need not exist yet; only its folder must.
  EXPECT_TRUE(CheckRecordGif(folder / "a.gif"));
  std::filesystem::create_directory(folder / "b.gif");
  const auto folder_name = CheckRecordGif(folder / "b.gif");
  ASSERT_FALSE(folder_name);
  EXPECT_EQ(folder_name.failure().cause, EISDIR);
  EXPECT_NE(folder_name.failure().message.find("b.gif: is a folder"), std::string::npos)
      << folder_name.failure().message;
  const auto missing = CheckRecordGif(folder / "missing/c.gif");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.failure().cause, ENOENT);
  // The message names the absent folder, not the GIF that was asked for in it.
  EXPECT_NE(missing.failure().message.find("missing: no such folder"), std::string::npos)
      << missing.failure().message;
}

}  // namespace
}  // namespace ripple::testing
