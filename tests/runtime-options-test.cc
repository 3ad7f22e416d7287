// RuntimeOptions defaults. The board model is detected once per process, so
// each board is described in a freshly started child before anything asks
// for the model.
#include <stdlib.h>

#include <gtest/gtest.h>

#include "backend/emulated/emulated-board.h"
#include "led-matrix.h"

namespace rgb_matrix {
namespace {

using internal::DescribePi;
using internal::EmulatedBoard;

constexpr uint32_t kPi4ModelBRevision = 0xc03111;

// Exits with the default slowdown on the given board.
void ExitWithSlowdownOn(uint32_t revision) {
  EmulatedBoard::Configure(DescribePi(revision));
  exit(RuntimeOptions().gpio_slowdown);
}

TEST(RuntimeOptionsTest, SlowdownFollowsTheBoard) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(ExitWithSlowdownOn(kPi4ModelBRevision),
              testing::ExitedWithCode(2), "");
  EXPECT_EXIT(ExitWithSlowdownOn(internal::kPi3ModelBRevision),
              testing::ExitedWithCode(1), "");
}

TEST(RuntimeOptionsTest, Defaults) {
  const RuntimeOptions r;
  EXPECT_EQ(0, r.daemon);
  EXPECT_EQ(1, r.drop_privileges);
  EXPECT_TRUE(r.do_gpio_init);
  EXPECT_STREQ("daemon", r.drop_priv_user);
  EXPECT_STREQ("daemon", r.drop_priv_group);
}

}  // namespace
}  // namespace rgb_matrix
