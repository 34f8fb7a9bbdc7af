#include <gtest/gtest.h>
#include "console/console.h"
#include "gphost/harness.hpp"
TEST(Core, Builds) { gphost::Harness h; EXPECT_EQ(gm_malloc(0), nullptr); }
