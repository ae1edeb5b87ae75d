/*
 * Checks a Distortion stage for two steepness values k against closed-form mathematics: the curve
 * tanh(k a), its antiderivative, and the output formed from differences of that antiderivative.
 * Most tests push a signal through the fixture's process(), which loads the source, renders blocks
 * and moves the round counter on. The stage remembers its previous input between renders, so tests
 * that compare two runs call reset() in between. Expected values come either from the formulas or
 * from another run of the same stage.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <vector>

#include "dsp/dsp.hpp"
#include "tests/support/effects_input.hpp"
#include "tests/support/spectrum.hpp"


namespace QUIRN
{

namespace
{

constexpr Integer BLOCK = 128;

typedef Distortion<Testing::SignalSource> TestDistortion;


// Test parameter. The name is used as the prefix of the stage's parameter names and as the suffix
// of the generated test name, so it must be unique and purely alphanumeric.
struct SteepnessCase
{
        char const* name;
        double steepness;
};

SteepnessCase const OVERDRIVE = {"EO", 1.5};
SteepnessCase const DISTORTION = {"ED", 5.0};


/// ln(cosh(k a)) / k + ln 2 / k, computed without overflow.
double exact_antiderivative(double const k, double const a)
{
    // ln(cosh(k a)) equals k a + ln(1 + exp(-2 k a)) - ln 2. Dividing by k and adding ln 2 / k
    // cancels the last term and leaves this line. It gives ln 2 / k at a = 0 and tends to a for
    // large a, where cosh itself would overflow. Meant for a >= 0: with large negative a the
    // exponential overflows instead.
    return std::log1p(std::exp(-2.0 * k * a)) / k + a;
}


class DistortionTest : public ::testing::TestWithParam<SteepnessCase>
{
    protected:
        DistortionTest()
            : source(1, {}),
              distortion(GetParam().name, GetParam().steepness, source),
              round(0)
        {
        }

        double k() const
        {
            return GetParam().steepness;
        }

        std::vector<double> process(std::vector<double> const& input, double const gain)
        {
            distortion.gain.set_value(gain);

            return process(input);
        }

        // Renders the input as whole blocks and cuts the result back to the input's length: 200
        // samples take (200 + 127) / 128 = 2 blocks, so 256 samples are rendered and 56 dropped.
        // The gain and the stage's history stay as the previous call left them.
        std::vector<double> process(std::vector<double> const& input)
        {
            source.set_signal({input});
            std::size_t const blocks = (input.size() + BLOCK - 1) / BLOCK;
            std::vector<double> output = Testing::render_rounds(
                distortion, (Integer)blocks, BLOCK, round
            )[0];
            // The next render has to continue with round numbers that have not been used yet.
            round += (Integer)blocks;
            output.resize(input.size());

            return output;
        }

        // Declared before the distortion, which is constructed from it; members are initialised in
        // declaration order.
        Testing::SignalSource source;
        TestDistortion distortion;
        Integer round;
};


// Evenly spaced samples with both ends included: ramp(5, 0, 1) gives 0, 0.25, 0.5, 0.75, 1. The
// count must not be 1, since the division by count - 1 would then yield NaN.
std::vector<double> ramp(std::size_t const count, double const from, double const to)
{
    std::vector<double> samples(count);

    for (std::size_t i = 0; i != count; ++i) {
        samples[i] = from + (to - from) * (double)i / (double)(count - 1);
    }

    return samples;
}


}


TEST_P(DistortionTest, GainIsNamedAfterTheStageAndStartsOff)
{
    EXPECT_EQ(std::string(GetParam().name) + "G", distortion.gain.get_name());
    EXPECT_EQ(0.0, distortion.gain.get_min_value());
    EXPECT_EQ(1.0, distortion.gain.get_max_value());
    EXPECT_EQ(0.0, distortion.gain.get_value());
}


// Compares block pointers, not samples: with a constant gain of zero, or just under 1e-6, the
// stage has to return the source's own block instead of a processed copy.
TEST_P(DistortionTest, InsignificantConstantGainHandsOnTheInputBlock)
{
    for (double gain : {0.0, 0.00000099}) {
        SCOPED_TRACE(gain);
        distortion.gain.set_value(gain);
        source.set_signal({std::vector<double>(BLOCK, 0.7)});

        Sample const* const* const output = SignalProducer::produce<TestDistortion>(
            &distortion, ++round, BLOCK
        );
        Integer count = 0;

        EXPECT_EQ(source.get_last_rendered_block(count), output);
    }
}


TEST_P(DistortionTest, TablesHoldTheCurveAndItsAntiderivative)
{
    EXPECT_DOUBLE_EQ(std::log(2.0) / k(), distortion.antiderivative(0.0));
    EXPECT_EQ(0.0, distortion.curve(0.0));

    // Stops short of the last table entry at 2047 * 3 / 2048 = 2.998535. The tolerances leave room
    // for interpolation: with straight lines between entries 3 / 2048 apart, the antiderivative is
    // off by at most about k * (3 / 2048)^2 / 8, or 1.3e-6 for k = 5.
    for (double a = 0.0; a < 2.998; a += 0.0123) {
        ASSERT_NEAR(std::tanh(k() * a), distortion.curve(a), 2e-5) << a;
        ASSERT_NEAR(exact_antiderivative(k(), a), distortion.antiderivative(a), 2e-6) << a;
    }

    /* The curve holds its last entry however large the magnitude. */
    double const last = std::tanh(k() * 2047.0 * 3.0 / 2048.0);

    // Covers the last entry, the gap between it and 3, and magnitudes such as 1e300 that no
    // integer table index could represent.
    for (double a : {2047.0 * 3.0 / 2048.0, 2.9999, 3.0, 3.5, 1e6, 1e300}) {
        EXPECT_DOUBLE_EQ(last, distortion.curve(a)) << a;
    }
}


TEST_P(DistortionTest, AntiderivativeIsContinuousWithSlopeOneBeyondTheTable)
{
    double const a0 = 2047.0 * 3.0 / 2048.0;
    double const at_last_entry = distortion.antiderivative(a0);

    // Past a0 the antiderivative goes on as a straight line of slope 1. The exact one is slightly
    // flatter: for k = 1.5, tanh is about 2.5e-4 below 1 at a0, which adds up to less than 1e-4
    // however large a gets. Hence the tight bound for the line and the loose one for the formula.
    for (double a : {2.99854, 2.9999, 3.0, 3.0000001, 3.5, 10.0, 1000.0}) {
        SCOPED_TRACE(a);
        EXPECT_NEAR(at_last_entry + (a - a0), distortion.antiderivative(a), 1e-12);
        EXPECT_NEAR(exact_antiderivative(k(), a), distortion.antiderivative(a), 1e-3);
    }

    /* No step anywhere: neighbours a micro-unit apart differ by at most that. */
    for (double a = 2.99; a < 3.01; a += 0.0000371) {
        double const step = distortion.antiderivative(a + 0.000001) - distortion.antiderivative(a);
        ASSERT_GE(step, 0.0) << a;
        ASSERT_LE(step, 0.0000011) << a;
    }
}


TEST_P(DistortionTest, AStepFromZeroGivesTheAntiderivativesSlope)
{
    std::vector<double> input(200, 1.0);
    input[0] = 0.0;
    std::vector<double> const output = process(input, 1.0);

    EXPECT_EQ(0.0, output[0]);
    /* (F(1) - ln 2 / k) / 1 = ln(cosh k) / k, up to the table's interpolation. */
    EXPECT_NEAR(std::log(std::cosh(k())) / k(), output[1], 1e-5);

    /* From then on the input stands still: the curve itself. */
    for (std::size_t i = 2; i != output.size(); ++i) {
        ASSERT_EQ(distortion.curve(1.0), output[i]) << i;
    }

    EXPECT_NEAR(std::tanh(k()), output[2], 1e-5);
}


TEST_P(DistortionTest, MovesBelowTheThresholdOutputTheCurveItself)
{
    // The moves into samples 1 and 4 are 5e-9 and 9e-9 and must use the curve directly. The move
    // into sample 2 is 1.5e-8 and must use the quotient, which is close to the curve but not
    // identical. The last pair repeats the check for negative inputs.
    std::vector<double> const input = {1.0, 1.0 + 5e-9, 1.0 + 2e-8, -0.5, -0.5 - 9e-9};
    std::vector<double> const output = process(input, 1.0);

    EXPECT_EQ(distortion.curve(1.0 + 5e-9), output[1]);
    EXPECT_NE(distortion.curve(1.0 + 2e-8), output[2]);
    EXPECT_NEAR(std::tanh(k()), output[2], 2e-3);
    EXPECT_EQ(-distortion.curve(0.5 + 9e-9), output[4]);
}


TEST_P(DistortionTest, NegativeInputsMirrorThePositiveOnes)
{
    std::vector<double> const positive = Spectrum::sine(2048, 300.0, 44100.0, 2.0);
    std::vector<double> negative(positive.size());

    for (std::size_t i = 0; i != positive.size(); ++i) {
        negative[i] = -positive[i];
    }

    std::vector<double> const a = process(positive, 1.0);
    // Without this the second run would start from the last input of the first one and the exact
    // comparison would fail at the first sample.
    distortion.reset();
    std::vector<double> const b = process(negative, 1.0);

    for (std::size_t i = 0; i != a.size(); ++i) {
        ASSERT_EQ(a[i], -b[i]) << i;
    }
}


TEST_P(DistortionTest, GainMixesTheShapedSignalWithTheDryOne)
{
    std::vector<double> const input = Spectrum::sine(1024, 200.0, 44100.0, 1.3);
    std::vector<double> const shaped = process(input, 1.0);
    distortion.reset();
    std::vector<double> const half = process(input, 0.5);

    for (std::size_t i = 0; i != input.size(); ++i) {
        ASSERT_NEAR(0.5 * (input[i] + shaped[i]), half[i], 1e-12) << i;
    }

    /* A gain that varies within the block is applied per sample. */
    distortion.reset();
    distortion.gain.set_value(0.0);
    // The gain jumps from 0 to 1 after 512 samples, that is four blocks.
    distortion.gain.schedule_value(512.0 / 44100.0, 1.0);
    source.set_signal({input});
    std::vector<double> const switched = Testing::render_rounds(distortion, 8, BLOCK, round)[0];
    round += 8;

    for (std::size_t i = 0; i != 512; ++i) {
        ASSERT_EQ(input[i], switched[i]) << i;
    }

    // Sample 512, where the gain changes, is left out. From 513 on both the current and the
    // previous input lie after the switch, so the output must match the fully shaped run.
    for (std::size_t i = 513; i != input.size(); ++i) {
        ASSERT_NEAR(shaped[i], switched[i], 1e-12) << i;
    }
}


TEST_P(DistortionTest, SweepsStayOnTheCurveAcrossTheWholeInputRange)
{
    /* Slow sweeps, also ones that creep across the end of the tables. */
    struct Sweep
    {
            double from;
            double to;
            std::size_t samples;
    };

    // The last three sweeps cross the last table entry and 3 upwards, downwards and on the
    // negative side. Their steps, 4e-6 to 4e-5, are small but well above the threshold, so the
    // quotient is what gets tested.
    Sweep const sweeps[] = {
        {-8.0, 8.0, 40000},
        {2.99, 3.01, 5000},
        {3.01, 2.99, 5000},
        {-2.9, -3.1, 5000},
    };

    for (Sweep const& sweep : sweeps) {
        SCOPED_TRACE(sweep.from);
        distortion.reset();
        std::vector<double> const input = ramp(sweep.samples, sweep.from, sweep.to);
        std::vector<double> const output = process(input, 1.0);

        ASSERT_TRUE(Spectrum::all_finite(output));

        // Starts at 1 because sample 0 is a jump from the reset state, not a step of the sweep.
        // For small steps the mean of the curve between two inputs is close to its value at their
        // midpoint.
        for (std::size_t i = 1; i != output.size(); ++i) {
            double const midpoint = 0.5 * (input[i] + input[i - 1]);
            /* The interpolated antiderivative's error is divided by the step. */
            ASSERT_NEAR(std::tanh(k() * midpoint), output[i], 3e-3) << i;
        }
    }
}


TEST_P(DistortionTest, TheAntiderivativeShapesWithLessAliasingThanTheCurveItself)
{
    /*
    2227 cycles in 16384 samples (6 kHz, driven far beyond the tables): the
    harmonics land on bins that are multiples of 2227, what folds back from
    above the Nyquist frequency lands between them.
    */
    constexpr std::size_t COUNT = 16384;
    // An odd count shares no factor with 16384, which keeps folded harmonics off the harmonic
    // bins: the fifth, at 5 * 2227 = 11135, folds to 16384 - 11135 = 5249, between 2 * 2227 and 3
    // * 2227.
    constexpr std::size_t CYCLES = 2227;
    std::vector<double> const input = Spectrum::sine(
        COUNT, (double)CYCLES * 44100.0 / (double)COUNT, 44100.0, 5.0
    );
    std::vector<double> const output = process(input, 1.0);
    std::vector<double> naive(COUNT);

    for (std::size_t i = 0; i != COUNT; ++i) {
        naive[i] = std::tanh(k() * input[i]);
    }

    EXPECT_LT(
        Spectrum::alias_to_harmonic_db(output, CYCLES),
        Spectrum::alias_to_harmonic_db(naive, CYCLES) - 6.0
    );
}


TEST_P(DistortionTest, InputsThatStraddleThreeGiveNoSpikes)
{
    std::vector<double> input(4096);

    for (std::size_t i = 0; i != input.size(); ++i) {
        // Neighbours are 2e-6 apart, so a step of only 1e-5 in the antiderivative at 3 would come
        // out as 1e-5 / 2e-6 = 5. The sign flips after each 256 samples.
        input[i] = (i % 2 == 0 ? 3.0 - 1e-6 : 3.0 + 1e-6) * (i % 512 < 256 ? 1.0 : -1.0);
    }

    std::vector<double> const output = process(input, 1.0);

    ASSERT_TRUE(Spectrum::all_finite(output));
    EXPECT_LE(Spectrum::peak(output), 1.0 + 1e-9);

    for (std::size_t i = 1; i != output.size(); ++i) {
        // Where the sign flips, the step spans -3 to 3. The antiderivative is the same at both
        // ends, so the output is near 0 there and not near either limit.
        if (i % 256 != 0) {
            ASSERT_NEAR(input[i] > 0.0 ? 1.0 : -1.0, output[i], 0.001) << i;
        }
    }
}


TEST_P(DistortionTest, NonFiniteInputsCountAsZeroAndAreForgotten)
{
    std::vector<double> input = Spectrum::sine(2048, 441.0, 44100.0, 0.9);
    std::vector<double> const clean = process(input, 1.0);
    std::vector<double> zeroed = input;

    input[100] = std::numeric_limits<double>::quiet_NaN();
    input[700] = std::numeric_limits<double>::infinity();
    input[701] = -std::numeric_limits<double>::infinity();
    zeroed[100] = zeroed[700] = zeroed[701] = 0.0;

    distortion.reset();
    std::vector<double> const output = process(input, 1.0);
    distortion.reset();
    std::vector<double> const expected = process(zeroed, 1.0);

    ASSERT_TRUE(Spectrum::all_finite(output));
    EXPECT_EQ(expected, output);

    // Sample 702 still has the zeroed sample 701 as its previous input, so 703 is the first one
    // that must match the undisturbed run again.
    for (std::size_t i = 703; i != output.size(); ++i) {
        ASSERT_EQ(clean[i], output[i]) << i;
    }
}


// The right channel of a stereo stage must equal a mono run of the same signal exactly. The louder
// left channel with another frequency would disturb it if the two shared a previous input.
TEST_P(DistortionTest, StereoChannelsKeepTheirOwnHistory)
{
    std::vector<double> const left = Spectrum::sine(512, 300.0, 44100.0, 2.0);
    std::vector<double> const right = Spectrum::sine(512, 900.0, 44100.0, 0.5);

    Testing::SignalSource stereo(2, {left, right});
    TestDistortion stereo_distortion(GetParam().name, k(), stereo);
    stereo_distortion.gain.set_value(1.0);
    std::vector<std::vector<double>> const both = Testing::render_rounds(stereo_distortion, 4, BLOCK);

    std::vector<double> const alone = process(right, 1.0);

    EXPECT_EQ(alone, both[1]);
}


INSTANTIATE_TEST_SUITE_P(
    OverdriveAndDistortion,
    DistortionTest,
    ::testing::Values(OVERDRIVE, DISTORTION),
    [](::testing::TestParamInfo<SteepnessCase> const& info) {
        return std::string(info.param.name);
    }
);

}
