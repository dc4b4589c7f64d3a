// Whole images against the reference images made independently of this
// program, and the worked values of the first image.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "display/run_display.h"
#include "fake_platform.h"
#include "reference_images.h"

namespace ripple::testing {
namespace {

// The sequence behind the reference images: image 0, then sixteen A's
// while waiting, each image drawn completely; shown to a presenter that
// looks at every column, as a window does, or to one that does not, as
// the headless display.
struct ReferenceRun {
  // The whole run happens in this constructor, so the platform is scripted first and RunProgram
  // comes last. Image 0 needs no key and each of the sixteen A's steps once, which makes 17
  // images; when the keys run out the program ends with status 0.
  explicit ReferenceRun(bool watched) {
    fake.platform.WatchColumns(watched);
    fake.platform.KeepSnapshots();
    fake.platform.TypeWhenWaiting(std::vector<KeyPair>(16, Char('A')));
    // The hook holds a pointer to this object and fires inside RunProgram, so it reads the
    // generator after one image's last draw and before the next image's first.
    fake.platform.OnImageEnded([this] { states.push_back(fake->random.value); });
    outcome = RunProgram(*fake);
  }
  FakeMachine fake;
  std::vector<std::uint32_t> states;
  RunOutcome outcome;
};

// Both runs are built on the first call, whichever is asked for, and then shared, so the tests do
// not draw the 17 images again. They are const because a change made by one test would show in the
// next.
const ReferenceRun& SharedRun(bool watched) {
  static const ReferenceRun held(false);
  static const ReferenceRun shown(true);
  return watched ? shown : held;
}

class ReferenceImages : public ::testing::TestWithParam<bool> {};

TEST_P(ReferenceImages, EveryImageOfTheFirstCycleMatchesOutsideTheCaptionText) {
  const std::string folder = ReferenceFolder();
  const ReferenceRun& run = SharedRun(GetParam());
  ASSERT_EQ(run.outcome.exit_status, 0);
  ASSERT_EQ(run.fake.platform.snapshots().size(), 17u);
  for (int image = 0; image <= 16; ++image) {
    char name[32];
    std::snprintf(name, sizeof name, "/image-%02d.png", image);
    const auto reference = ReadIndexedPng(folder + name);
    ASSERT_TRUE(reference.has_value()) << name;
    ASSERT_EQ(reference->width, 640);
    ASSERT_EQ(reference->height, 480);
    const auto& surface = run.fake.platform.snapshots()[static_cast<std::size_t>(image)];
    int mismatches = 0;
    int first_x = -1, first_y = -1;
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 640; ++x) {
        const std::size_t at = static_cast<std::size_t>(y) * 640 + static_cast<std::size_t>(x);
        const std::uint8_t ours = surface[at];
        // Glyph shapes are not compared with the reference here: a pixel in a text cell need only
        // be background 0 or ink 15.
        if (InCaptionTextCells(x, y)) {
          EXPECT_TRUE(ours == 0 || ours == 15) << name << " caption pixel " << x << "," << y;
          continue;
        }
        // The increment is reached only when the pixels differ, so it counts each mismatch, while
        // the position is taken only when the count was still 0.
        if (ours != reference->indices[at] && mismatches++ == 0) {
          first_x = x;
          first_y = y;
        }
      }
    }
    EXPECT_EQ(mismatches, 0) << name << ": first at (" << first_x << ", " << first_y << ")";
  }
}

TEST_P(ReferenceImages, TheGeneratorRunsOnFromImageToImage) {
  // The generator is not reseeded between images, so one draw too many or too few shifts that
  // image's entry and the ones after it.
  const std::uint32_t expected[] = {13882624, 5679616, 9273088,  7885824,  1517824, 6946304,
                                    7394048,  2861056, 10124544, 12407296, 9709312, 2030592,
                                    6148352,  5285376, 16218880, 5394432,  6366464};
  const ReferenceRun& run = SharedRun(GetParam());
  ASSERT_EQ(run.states.size(), 17u);
  for (std::size_t k = 0; k < 17; ++k) EXPECT_EQ(run.states[k], expected[k]) << "image " << k;
}

TEST_P(ReferenceImages, CaptionCellsHoldInkExactlyWhereACharacterStands) {
  const ReferenceRun& run = SharedRun(GetParam());
  ASSERT_EQ(run.fake.platform.snapshots().size(), 17u);
  for (int image = 0; image <= 16; ++image) {
    const std::string rows[3] = {"Image No. " + std::to_string(image) + " / 16 ",
                                 "Image suivante: appuyez sur \xAE A \xAF.",
                                 "Pour quitter, appuyez sur \xAE Echap \xAF."};
    const auto& surface = run.fake.platform.snapshots()[static_cast<std::size_t>(image)];
    for (int r = 0; r < 3; ++r) {
      for (std::size_t k = 0; k < rows[r].size(); ++k) {
        // Character k stands in zero-based cell column k + 1, so k = 0 covers x 8 to 15, and r = 0
        // covers y 432 to 447. The failure messages count cells from 1, hence row 28 and column 2
        // for that same cell.
        const int x0 = 8 * static_cast<int>(k + 1);
        const int y0 = 16 * (27 + r);
        int ink = 0;
        for (int y = y0; y < y0 + 16; ++y) {
          for (int x = x0; x < x0 + 8; ++x)
            ink += surface[static_cast<std::size_t>(y) * 640 + x] == 15;
        }
        if (rows[r][k] == ' ') {
          EXPECT_EQ(ink, 0) << "image " << image << " row " << 28 + r << " column " << k + 2;
        } else {
          EXPECT_GT(ink, 0) << "image " << image << " row " << 28 + r << " column " << k + 2;
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Presenters, ReferenceImages, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "WatchingEachColumn" : "AtImageEnds");
                         });

}  // namespace
}  // namespace ripple::testing
