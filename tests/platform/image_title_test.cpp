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

}  // namespace
}  // namespace ripple
