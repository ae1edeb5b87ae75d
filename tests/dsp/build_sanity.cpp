#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// Guards the build itself: IEEE doubles and the floating-point behaviour the DSP code relies on.
TEST(Build, DoublesAreIeee754WithInfinityAndNan)
{
    EXPECT_TRUE(std::numeric_limits<double>::is_iec559);
    EXPECT_TRUE(std::isnan(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(std::isfinite(std::numeric_limits<double>::infinity()));
}
