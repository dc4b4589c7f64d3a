/*
 * Includes numeric.h before any other header and registers one test.
 */
#include "services/numeric.h"

#include <gtest/gtest.h>

TEST(Numeric, Placeholder) { EXPECT_TRUE(true); }
