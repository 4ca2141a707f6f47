// A test program whose only test fails: the runner must report the run as
// failed.

#include "gtest/gtest.h"

TEST(DeliberateFailure, IsSeenAsFailing) { EXPECT_EQ(1, 2); }
