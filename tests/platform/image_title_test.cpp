// The title of the window and the terminal, from the images that ended.
#include "platform/image_title.h"

#include <gtest/gtest.h>

#include <string>

namespace ripple {
namespace {

TEST(ImageTitle, FollowsTheImageNumbersOfTheDisplayLoop) {
  ImageTitle title;
  EXPECT_EQ(title.Text(), "ripple");
  // Image 0 once, then 1 to 16, then 1 again.
  const int shown[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 1, 2};
  for (const int number : shown) {
    const auto changed = title.ImageEnded();
    const std::string expected =
        "ripple \u2014 image " + std::to_string(number) + "/16 \u00b7 A: next \u00b7 Esc: quit";
    ASSERT_TRUE(changed.has_value()) << number;
    EXPECT_EQ(*changed, expected);
    EXPECT_EQ(title.Text(), expected);
  }
}

// Where only ASCII is read, every title the program shows keeps its
// meaning: the signs in their ASCII forms, anything else a single "?".
TEST(ImageTitle, PlainFormIsAsciiAndKeepsTheWords) {
  struct Case {
    std::string utf8;
    std::string plain;
  };
  const Case cases[] = {
      {"ripple", "ripple"},
      {"ripple \u2014 image 0/16 \u00b7 A: next \u00b7 Esc: quit",
       "ripple - image 0/16 - A: next - Esc: quit"},
      {"ripple \u2014 saved ripple-0001.png", "ripple - saved ripple-0001.png"},
      {"image 3/16 \u25b6 8/s", "image 3/16 > 8/s"},
      {"image 3/16 \u23f8", "image 3/16 ||"},
      {"appuyez sur \u00ab A \u00bb", "appuyez sur \" A \""},
      // A folder's name in the note: one "?" for each character, however
      // many bytes it takes, and a stray byte on its own.
      {"saved caf\u00e9/\U0001F30A.png", "saved caf?/?.png"},
      {"bad \xff byte", "bad ? byte"},
  };
  for (const Case& c : cases) {
    const std::string plain = PlainTitle(c.utf8);
    EXPECT_EQ(plain, c.plain) << c.utf8;
    for (const char byte : plain) EXPECT_LT(static_cast<unsigned char>(byte), 0x80) << c.utf8;
  }
}

// The window's title also names the keys that save a screenshot, with and
// without the player.
TEST(ImageTitle, TheWindowsTitleNamesTheScreenshotKeys) {
  ImageTitle title(true);
  ASSERT_TRUE(title.ImageEnded().has_value());
  EXPECT_EQ(
      title.Text(),
      "ripple \u2014 image 0/16 \u00b7 A: next \u00b7 PrtSc/F12: screenshot \u00b7 Esc: quit");
  title.PlayChanged(PlayState{true, 8});
  EXPECT_EQ(title.Text(),
            "ripple \u2014 image 0/16 \u25b6 8/s \u00b7 Space: pause \u00b7 PrtSc/F12: screenshot "
            "\u00b7 Esc: quit");
  EXPECT_EQ(PlainTitle(title.Text()),
            "ripple - image 0/16 > 8/s - Space: pause - PrtSc/F12: screenshot - Esc: quit");
}

}  // namespace
}  // namespace ripple
