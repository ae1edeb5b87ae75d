/*
 * Checks the table-based math functions against their own tables, the standard library and
 * hand-calculated values. The sine, distortion and randomness curves read a table with linear
 * interpolation, and the lookup tests at the end examine that reading by itself on a small table.
 * Exponentials are compared with the product formula they use, not only with the true function.
 * Negative, huge and non-finite arguments get their own tests, because a position computed from
 * them must still land inside the table.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "dsp/math.hpp"


using namespace QUIRN;


namespace
{

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();


// Multiplies 256 equal factors one by one, an independent reference for (1 + x / 256) to the power
// of 256.
double power_256(double const base)
{
    double y = 1.0;

    for (int i = 0; i != 256; ++i) {
        y *= base;
    }

    return y;
}

}


// These angles fall on table entries, so nothing is interpolated and exact equality is required. A
// full turn gives exactly 0, which std::sin does not for the rounded 2 pi.
TEST(MathSine, ExactAtTablePoints)
{
    EXPECT_EQ(Math::sin(0.0), 0.0);
    EXPECT_EQ(Math::sin(Math::PI_HALF), 1.0);
    EXPECT_EQ(Math::cos(0.0), 1.0);
    EXPECT_EQ(Math::sin(2.0 * Math::PI), 0.0);
}


TEST(MathSine, InterpolatesLinearlyBetweenNeighbours)
{
    double const* const sines = Math::math.get_sines();
    double const s = 1.0 * Math::SINE_SCALE;

    // One radian is table position 325.95 or so; these checks confirm the two neighbours used
    // below.
    ASSERT_GT(s, 325.0);
    ASSERT_LT(s, 326.0);

    double const expected = sines[325] + (s - 325.0) * (sines[326] - sines[325]);

    EXPECT_EQ(Math::sin(1.0), expected);
    // The sine is concave here, so a straight line between two points of it lies below the curve.
    EXPECT_LT(Math::sin(1.0), std::sin(1.0));
    EXPECT_NEAR(Math::sin(1.0), std::sin(1.0), 2e-6);
}


TEST(MathSine, TracksTheTrueSineOverManyPeriods)
{
    for (double x = 0.0; x < 40.0; x += 0.0137) {
        SCOPED_TRACE(::testing::Message() << "x=" << x);
        // With 2048 entries per turn, linear interpolation is off by at most (2 pi / 2048) squared
        // / 8, about 1.18e-6.
        ASSERT_NEAR(Math::sin(x), std::sin(x), 1.2e-6);
        ASSERT_NEAR(Math::cos(x), std::cos(x), 1.2e-6);
    }
}


TEST(MathSine, NegativeHugeAndNonFiniteArgumentsStayOnTheTable)
{
    // At -7.5e6 the table position is about -2.44e9, beyond a 32-bit integer, and the result must
    // still be accurate.
    for (double x : {-0.3, -1.0, -100.0, -7.5e6}) {
        SCOPED_TRACE(::testing::Message() << "x=" << x);
        EXPECT_NEAR(Math::sin(x), std::sin(x), 1.2e-6);
        EXPECT_NEAR(Math::cos(x), std::cos(x), 1.2e-6);
    }

    // For arguments this large only a finite result within -1 to 1 is required, not closeness to
    // the true sine.
    for (double x : {1e10, -1e10, 1e300, -1e300, 3e9}) {
        SCOPED_TRACE(::testing::Message() << "x=" << x);
        EXPECT_TRUE(std::isfinite(Math::sin(x)));
        EXPECT_LE(std::fabs(Math::sin(x)), 1.0);
        EXPECT_LE(std::fabs(Math::cos(x)), 1.0);
    }

    // Non-finite arguments count as 0, hence 0 for the sine and 1 for the cosine.
    EXPECT_EQ(Math::sin(NaN), 0.0);
    EXPECT_EQ(Math::sin(INF), 0.0);
    EXPECT_EQ(Math::sin(-INF), 0.0);
    EXPECT_EQ(Math::cos(NaN), 1.0);
}


TEST(MathTables, RandomTableComesFromTheMultiplyWithCarryGenerator)
{
    double const* const randoms = Math::math.get_randoms();

    /* First step: t = 32718 * 5893 + 49642 = 192856816, low 16 bits 49904. */
    EXPECT_EQ(randoms[0], 49904.0 / 65536.0);

    /* Second step: t = 32718 * 49904 + 2942, carry being 192856816 >> 16. */
    EXPECT_EQ(randoms[1], (double)((32718LL * 49904LL + 2942LL) & 0xffff) / 65536.0);

    double sum = 0.0;

    for (int i = 0; i != Math::RANDOMS; ++i) {
        ASSERT_GE(randoms[i], 0.0);
        ASSERT_LT(randoms[i], 1.0);
        // Each entry is a 16-bit number divided by 65536, so multiplying back must give a whole
        // number.
        ASSERT_EQ(randoms[i] * 65536.0, std::floor(randoms[i] * 65536.0));
        sum += randoms[i];
    }

    EXPECT_NEAR(sum / Math::RANDOMS, 0.5, 0.05);
}


// Entry i is (tanh(8 (2 i / 511 - 1)) + 1) / 2. The step of 1/511 puts both ends of the curve on
// entries 0 and 511, and leaves entry 256 slightly right of the centre, at about 0.508.
TEST(MathTables, DistortionTableIsSampledWithAStepOf1Over511)
{
    double const* const distortion = Math::math.get_distortion();

    EXPECT_DOUBLE_EQ(distortion[0], 1.1253516207787584e-07);
    EXPECT_DOUBLE_EQ(distortion[511], 0.9999998874648379);
    EXPECT_DOUBLE_EQ(distortion[256], (std::tanh(8.0 * (512.0 / 511.0 - 1.0)) + 1.0) / 2.0);
}


TEST(MathExp, ProductFormulaNotTheExactFunction)
{
    EXPECT_EQ(Math::exp(0.0), 1.0);
    EXPECT_EQ(Math::pow_10(0.0), 1.0);
    EXPECT_EQ(Math::pow_10_inv(0.0), 1.0);

    EXPECT_NEAR(Math::exp(1.0), power_256(1.0 + 1.0 / 256.0), 1e-12);
    EXPECT_LT(Math::exp(1.0), std::exp(1.0));
    EXPECT_NEAR(Math::pow_10(1.0), power_256(1.0 + std::log(10.0) / 256.0), 1e-11);
    EXPECT_LT(Math::pow_10(1.0), 10.0);
    EXPECT_NEAR(Math::pow_10_inv(1.0), power_256(1.0 - std::log(10.0) / 256.0), 1e-13);
    EXPECT_LT(Math::pow_10_inv(1.0), 0.1);

    /* The product formula's relative error grows as x squared / 512. */
    for (double x = -3.0; x <= 3.0; x += 0.25) {
        SCOPED_TRACE(::testing::Message() << "x=" << x);
        // The limit of x squared / 400 is a little wider than the leading term and so leaves room
        // for the higher ones; 1e-15 keeps it above zero at x = 0.
        EXPECT_LE(std::fabs(Math::exp(x) / std::exp(x) - 1.0), x * x / 400.0 + 1e-15);
        // pow_10(y) and pow_10_inv(-y) have the same factor, 1 + y ln(10) / 256, so their ratio is
        // 1 even though neither is an exact power of ten.
        EXPECT_NEAR(Math::pow_10(x / 4.0) / Math::pow_10_inv(-x / 4.0), 1.0, 1e-12);
    }
}


// The factor is 2 to the power of cents / 1200, so 100 cents, one semitone, takes 440 to about
// 466.16.
TEST(MathDetune, OneOctaveIs1200Cents)
{
    EXPECT_DOUBLE_EQ(Math::detune(440.0, 1200.0), 880.0);
    EXPECT_DOUBLE_EQ(Math::detune(440.0, -1200.0), 220.0);
    EXPECT_EQ(Math::detune(440.0, 0.0), 440.0);
    EXPECT_NEAR(Math::detune(440.0, 100.0), 440.0 * std::pow(2.0, 1.0 / 12.0), 1e-9);
}


// The weight belongs to the first value: 0.25 x 3 + 0.75 x 7 = 6.
TEST(MathCombine, WeightsBetweenTheTwoValues)
{
    EXPECT_EQ(Math::combine(1.0, 3.0, 7.0), 3.0);
    EXPECT_EQ(Math::combine(0.0, 3.0, 7.0), 7.0);
    EXPECT_EQ(Math::combine(0.25, 3.0, 7.0), 6.0);
}


TEST(MathCurves, DistortAndRandomizeFollowTheirTables)
{
    double const* const distortion = Math::math.get_distortion();
    double const* const randoms = Math::math.get_randoms();

    EXPECT_EQ(Math::distort(0.0000999, 0.3), 0.3);
    EXPECT_EQ(Math::randomize(0.0, 0.7), 0.7);
    EXPECT_EQ(Math::distort(1.0, 1.0), distortion[511]);
    EXPECT_DOUBLE_EQ(Math::distort(1.0, 1.0), 0.9999998874648379);
    // The table is read at 512 x, so 0.5 hits entry 256 exactly, and that entry is already above
    // 0.5.
    EXPECT_EQ(Math::distort(1.0, 0.5), distortion[256]);
    EXPECT_GT(Math::distort(1.0, 0.5), 0.5);
    // 512 x reaches the last entry, 511, at this input; from here up to 1.0 the result stays the
    // same.
    EXPECT_EQ(Math::distort(1.0, 511.0 / 512.0), distortion[511]);
    EXPECT_EQ(Math::randomize(1.0, 0.0), randoms[0]);
    EXPECT_EQ(Math::randomize(0.5, 0.0), randoms[0] / 2.0);

    // s is 153.6, so the result lies 0.6 of the way from entry 153 to entry 154.
    double const s = 512.0 * 0.3;
    int const i = (int)s;
    EXPECT_DOUBLE_EQ(
        Math::distort(1.0, 0.3),
        distortion[i] + (s - std::floor(s)) * (distortion[i + 1] - distortion[i])
    );
    // The level blends input and curve: x + (curve - x) x level.
    EXPECT_DOUBLE_EQ(Math::distort(0.5, 0.3), 0.3 + (Math::distort(1.0, 0.3) - 0.3) * 0.5);
}


TEST(MathCurves, OutOfRangeInputsReadTheTableEndsAndMixTheInputItself)
{
    double const* const distortion = Math::math.get_distortion();
    double const* const randoms = Math::math.get_randoms();

    struct Case
    {
            char const* label;
            double (*curve)(double, double);
            double const* table;
            double level;
            double x;
            int end;
    };

    Case const cases[] = {
        {"distort, slightly above 1", Math::distort, distortion, 0.5, 1.0028, 511},
        {"distort, far above 1", Math::distort, distortion, 0.25, 40.0, 511},
        {"randomize, above 1", Math::randomize, randoms, 0.75, 3.0, 511},
        {"distort, below 0", Math::distort, distortion, 0.5, -0.5, 0},
        {"randomize, far below 0", Math::randomize, randoms, 0.1, -1e6, 0},
    };

    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        // Only the table position is held inside the table; the blend uses x as given. Input 40 at
        // level 0.25 gives about 40 + (1 - 40) x 0.25 = 30.25.
        EXPECT_DOUBLE_EQ(c.curve(c.level, c.x), c.x + (c.table[c.end] - c.x) * c.level);
    }

    /* A slight overshoot above 1, as an LFO waveform can give, half distorted. */
    EXPECT_EQ((float)Math::distort(0.5, 1.0028), 1.00139994f);

    /* Not-a-number and infinite inputs count as 0: nothing non-finite comes out. */
    EXPECT_EQ(Math::distort(1.0, NaN), distortion[0]);
    EXPECT_EQ(Math::randomize(1.0, INF), randoms[0]);
    EXPECT_EQ(Math::distort(0.5, -INF), distortion[0] * 0.5);
}


class MathLookup : public ::testing::Test
{
    protected:
        // The values rise and fall, so reading a wrong neighbour changes the result. The smallest,
        // -2, and the largest, 5, bound any interpolated value.
        double const table[4] = {1.0, 3.0, -2.0, 5.0};
};


// The second argument is the last valid index, not the number of entries: 2047 for 2048 entries, 3
// for four. Position 1.25 lies between entries 1 and 2 and gives 3 - 1.25 = 1.75.
TEST_F(MathLookup, ClampedReadHoldsTheLastEntry)
{
    double sines[2048];

    for (int i = 0; i != 2048; ++i) {
        sines[i] = (double)(i * i) * 0.001;
    }

    EXPECT_EQ(Math::lookup(sines, 2047, 5000.0), sines[2047]);
    EXPECT_EQ(Math::lookup(sines, 2047, 2046.5), (sines[2046] + sines[2047]) / 2.0);
    EXPECT_EQ(Math::lookup(table, 3, 0.0), 1.0);
    EXPECT_EQ(Math::lookup(table, 3, 1.25), 3.0 + 0.25 * (-2.0 - 3.0));
    EXPECT_EQ(Math::lookup(table, 3, 3.0), 5.0);
}


TEST_F(MathLookup, ClampedReadStaysInsideForAnyPosition)
{
    EXPECT_EQ(Math::lookup(table, 3, -1.5), 1.0);
    EXPECT_EQ(Math::lookup(table, 3, -1e300), 1.0);
    EXPECT_EQ(Math::lookup(table, 3, 1e300), 5.0);
    EXPECT_EQ(Math::lookup(table, 3, 3e9), 5.0);
    EXPECT_EQ(Math::lookup(table, 3, NaN), 1.0);
    // Positive infinity reads the first entry, as not-a-number does, while a huge finite position
    // reads the last.
    EXPECT_EQ(Math::lookup(table, 3, INF), 1.0);
}


// Here the argument is the number of entries, and the last one is followed by the first. Position
// -0.25 wraps to 3.75 and gives 5 + 0.75 x (1 - 5) = 2.
TEST_F(MathLookup, PeriodicReadWrapsInBothDirections)
{
    EXPECT_EQ(Math::lookup_periodic(table, 4, -0.25), 5.0 + 0.75 * (1.0 - 5.0));
    EXPECT_EQ(Math::lookup_periodic(table, 4, 3.5), (5.0 + 1.0) / 2.0);
    EXPECT_EQ(Math::lookup_periodic(table, 4, 8.0), 1.0);
    EXPECT_EQ(Math::lookup_periodic(table, 4, -4.0), 1.0);
    EXPECT_EQ(Math::lookup_periodic(table, 4, 1.5), 0.5);
    EXPECT_EQ(Math::lookup_periodic(table, 4, -7.5), Math::lookup_periodic(table, 4, 0.5));

    // Steps of 0.125 are exact in binary, so positions one period apart can be compared for strict
    // equality.
    for (double x = -20.0; x < 20.0; x += 0.125) {
        SCOPED_TRACE(::testing::Message() << "x=" << x);
        ASSERT_EQ(Math::lookup_periodic(table, 4, x), Math::lookup_periodic(table, 4, x + 4.0));
    }
}


TEST_F(MathLookup, PeriodicReadStaysInsideForAnyPosition)
{
    // -1e-300 is a special edge: adding the period 4 rounds to exactly 4.0, one past the last
    // entry.
    for (double x : {1e300, -1e300, 4e9 + 0.5, -4e9 - 0.5, -1e-300, NaN, INF, -INF}) {
        SCOPED_TRACE(::testing::Message() << "x=" << x);
        double const value = Math::lookup_periodic(table, 4, x);
        EXPECT_GE(value, -2.0);
        EXPECT_LE(value, 5.0);
    }

    // 4e9 is a multiple of 4, so the position wraps to 0.5, halfway between 1 and 3.
    EXPECT_EQ(Math::lookup_periodic(table, 4, 4e9 + 0.5), 2.0);
    EXPECT_EQ(Math::lookup_periodic(table, 4, NaN), 1.0);
    // An empty table has no entry to read, so the result is 0.
    EXPECT_EQ(Math::lookup_periodic(table, 0, 1.0), 0.0);
}
