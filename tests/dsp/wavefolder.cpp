/*
 * Feeds blocks of samples from a SignalSource through a Wavefolder and compares the result with a
 * reference fold and its antiderivative F, written here with the standard sine and cosine. Each
 * folded output is expected to be the change of F from the previous argument to the current one,
 * divided by the change of the argument. The previous argument and output are therefore state that
 * lives from block to block, and the fixture keeps one folder, one source and one round counter
 * across repeated process() calls.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "dsp/dsp.hpp"
#include "tests/support/effects_input.hpp"
#include "tests/support/spectrum.hpp"


namespace QUIRN
{

namespace
{

constexpr double PI = 3.141592653589793;
constexpr Integer BLOCK = 128;

typedef Wavefolder<Testing::SignalSource> TestWavefolder;


/// The fold itself, with the standard sine.
double fold_curve(double const x)
{
    double const u = PI / 2.0 * x;

    return 8.0 / (PI * PI) * (std::sin(u) - std::sin(3.0 * u) / 18.0 + std::sin(5.0 * u) / 50.0);
}


/// The fold's antiderivative, with the standard cosine.
double exact_antiderivative(double const x)
{
    double const u = PI / 2.0 * x;
    double const a = 16.0 / (PI * PI * PI);

    // Each term of the fold is divided by its own inner derivative: sin(3u)/18 becomes cos(3u)/54
    // and sin(5u)/50 becomes cos(5u)/250.
    return -a * std::cos(u) + a / 54.0 * std::cos(3.0 * u) - a / 250.0 * std::cos(5.0 * u);
}


class WavefolderTest : public ::testing::Test
{
    protected:
        WavefolderTest()
            : folding_leader("FLD", 0.0, 5.5, 0.0),
              source(1, {}),
              wavefolder(source, folding_leader),
              round(0)
        {
        }

        std::vector<double> process(std::vector<double> const& input, double const folding)
        {
            folding_leader.set_value(folding);

            return process(input);
        }

        std::vector<double> process(std::vector<double> const& input)
        {
            source.set_signal({input});
            // Rounds up to whole blocks: 300 samples take (300 + 127) / 128 = 3 blocks, and the
            // resize below cuts off the surplus 84.
            std::size_t const blocks = (input.size() + BLOCK - 1) / BLOCK;
            std::vector<double> output = Testing::render_rounds(
                wavefolder, (Integer)blocks, BLOCK, round
            )[0];
            // Moves past the rounds just rendered, so that the next call in the same test
            // continues with new round numbers.
            round += (Integer)blocks;
            output.resize(input.size());

            return output;
        }

        // This and source must stay declared above wavefolder: members are constructed in
        // declaration order, and its constructor takes both.
        FloatParam folding_leader;
        Testing::SignalSource source;
        TestWavefolder wavefolder;
        Integer round;
};


std::vector<double> constant(std::size_t const count, double const value)
{
    return std::vector<double>(count, value);
}


// Both ends are included, so count must be at least 2: the division is by count - 1.
std::vector<double> ramp(std::size_t const count, double const from, double const to)
{
    std::vector<double> samples(count);

    for (std::size_t i = 0; i != count; ++i) {
        samples[i] = from + (to - from) * (double)i / (double)(count - 1);
    }

    return samples;
}

}


TEST(WavefolderAntiderivative, MatchesTheExactOneOnTheTableCosine)
{
    EXPECT_NEAR(-0.50853263893, TestWavefolder::antiderivative(0.0), 1e-10);

    for (double x = -40.0; x <= 40.0; x += 0.37) {
        ASSERT_NEAR(exact_antiderivative(x), TestWavefolder::antiderivative(x), 2e-6) << x;
    }

    for (double x : {1e6, -1e6, 1e300, -1e300}) {
        EXPECT_TRUE(std::isfinite(TestWavefolder::antiderivative(x))) << x;
    }
}


TEST_F(WavefolderTest, InsignificantConstantFoldingHandsOnTheInputBlock)
{
    for (double folding : {0.0, 0.00000099}) {
        SCOPED_TRACE(folding);
        folding_leader.set_value(folding);
        source.set_signal({constant(BLOCK, 0.7)});

        Sample const* const* const output = SignalProducer::produce<TestWavefolder>(
            &wavefolder, ++round, BLOCK
        );
        Integer count = 0;

        // Compares pointers, not samples: with so small a folding the source's own block must come
        // back, and an equal copy would fail.
        EXPECT_EQ(source.get_last_rendered_block(count), output);
    }
}


TEST_F(WavefolderTest, ConstantInputSettlesOnTheSlopeOfTheStepThatLedToIt)
{
    std::vector<double> input = constant(300, 1.0);
    input[0] = 0.0;
    std::vector<double> const output = process(input, 0.5);

    /* Input 0 after reset gives 0; the step to 1 gives F(1) - F(0). */
    double const step = TestWavefolder::antiderivative(1.0) - TestWavefolder::antiderivative(0.0);
    EXPECT_EQ(0.0, output[0]);
    EXPECT_NEAR(0.5085326389, step, 1e-6);

    for (std::size_t i = 1; i != output.size(); ++i) {
        ASSERT_EQ(step, output[i]) << i;
    }

    /* Not the fold of 1 itself. */
    EXPECT_GT(fold_curve(1.0) - step, 0.3);
}


TEST_F(WavefolderTest, ArgumentsThatMoveBelowTheThresholdRepeatThePreviousOutput)
{
    // The second and fourth arguments move by only 0.0000009 and repeat the output before them.
    // The last lies 0.000002 from 1.0, so it yields the slope of F there, close to the fold's peak
    // of about 0.872.
    std::vector<double> const input = {0.0, 0.0000009, 1.0, 1.0000009, 1.000002};
    std::vector<double> const output = process(input, 0.5);

    EXPECT_EQ(0.0, output[0]);
    EXPECT_EQ(0.0, output[1]);
    EXPECT_EQ(output[2], output[3]);
    /* Measured from 1.0, the last argument that moved far enough. */
    EXPECT_NE(output[3], output[4]);
    EXPECT_NEAR(fold_curve(1.0), output[4], 0.01);
}


TEST_F(WavefolderTest, SlowInputsFollowTheFoldAcrossTheWholeDriveRange)
{
    struct DriveCase
    {
            double folding;
            double gain;
            double dry;
    };

    // The rows fit one rule: below a folding of 0.5 the gain stays 1 and the dry share is 1 - 2 *
    // folding; from 0.5 on nothing dry is left and the gain is folding + 0.5, so 2.0 gives 2.5.
    DriveCase const cases[] = {
        {0.25, 1.0, 0.5},
        {0.5, 1.0, 0.0},
        {0.75, 1.25, 0.0},
        {2.0, 2.5, 0.0},
        {5.5, 6.0, 0.0},
    };

    std::vector<double> const input = ramp(20000, -1.5, 1.5);

    for (DriveCase const& c : cases) {
        SCOPED_TRACE(c.folding);
        wavefolder.reset();
        std::vector<double> const output = process(input, c.folding);

        ASSERT_TRUE(Spectrum::all_finite(output));

        for (std::size_t i = 1; i != output.size(); ++i) {
            // The mean of the fold over a short step is close to its value at the middle of the
            // step, so the folded part lags by half a sample while the dry part does not. Sample 0
            // is left out because its step starts from the reset state.
            double const midpoint = 0.5 * (input[i] + input[i - 1]);
            double const expected = (c.dry * input[i] + (1.0 - c.dry) * fold_curve(c.gain * midpoint));
            ASSERT_NEAR(expected, output[i], 2e-3) << i;
        }
    }
}


TEST_F(WavefolderTest, OutputStaysBoundedAndSmoothForAnyInput)
{
    /* A 500 Hz sine of peak 8 at the highest folding, and wild inputs. */
    std::vector<double> input = Spectrum::sine(4096, 500.0, 44100.0, 8.0);
    input[1000] = 1e9;
    input[1001] = -1e300;
    input[2000] = std::numeric_limits<double>::quiet_NaN();
    input[3000] = std::numeric_limits<double>::infinity();

    std::vector<double> const output = process(input, 5.5);

    ASSERT_TRUE(Spectrum::all_finite(output));
    /*
    Each output is the mean of the fold over the step of its argument, so
    it never exceeds the fold's peak, 8/pi^2 (1 + 1/18 + 1/50).
    */
    EXPECT_LE(Spectrum::peak(output), fold_curve(1.0) + 1e-6);

    /* Two samples after the last wild one, the output is the clean one. */
    FloatParam clean_folding("FLD", 0.0, 5.5, 5.5);
    Testing::SignalSource clean_source(1, {Spectrum::sine(4096, 500.0, 44100.0, 8.0)});
    TestWavefolder clean(clean_source, clean_folding);
    std::vector<double> const expected = Testing::render_rounds(clean, 32, BLOCK)[0];

    // An output depends on the current and the previous argument: at 3001 the previous one still
    // comes from the infinite sample, at 3002 both are ordinary again.
    for (std::size_t i = 3002; i != 4096; ++i) {
        ASSERT_EQ(expected[i], output[i]) << i;
    }
}


TEST_F(WavefolderTest, TheAntiderivativeFoldsWithLessAliasingThanTheFoldItself)
{
    /*
    1113 cycles in 16384 samples (3 kHz): the harmonics of the fold land on
    bins that are multiples of 1113, what folds back from above the Nyquist
    frequency lands between them.
    */
    constexpr std::size_t COUNT = 16384;
    // For example, harmonic 9 would be bin 10017, above 8192, and folds to 16384 - 10017 = 6367,
    // which is no multiple of 1113.
    constexpr std::size_t CYCLES = 1113;
    std::vector<double> const input = Spectrum::sine(
        COUNT, (double)CYCLES * 44100.0 / (double)COUNT, 44100.0, 0.9
    );
    std::vector<double> const output = process(input, 3.0);
    std::vector<double> naive(COUNT);

    for (std::size_t i = 0; i != COUNT; ++i) {
        naive[i] = fold_curve(3.5 * input[i]);
    }

    EXPECT_LT(
        Spectrum::alias_to_harmonic_db(output, CYCLES),
        Spectrum::alias_to_harmonic_db(naive, CYCLES) - 6.0
    );
}


TEST_F(WavefolderTest, FoldingThatRisesThroughTheMiddleHasNoJump)
{
    std::vector<double> const input = Spectrum::sine(4096, 50.0, 44100.0, 0.8);
    folding_leader.set_value(0.3);
    folding_leader.schedule_linear_ramp(4096.0 / 44100.0, 0.7);

    // Called without a folding, so that no set_value() follows the scheduled ramp. The ramp
    // crosses 0.5, where the dry share ends and the gain starts to rise.
    std::vector<double> const output = process(input);
    double largest_step = 0.0;

    for (std::size_t i = 1; i != output.size(); ++i) {
        largest_step = std::max(largest_step, std::fabs(output[i] - output[i - 1]));
    }

    EXPECT_LT(largest_step, 0.01);
}


TEST_F(WavefolderTest, APassedThroughBlockLeavesTheStateAsItWas)
{
    process(constant(BLOCK, 1.0), 0.5);
    process(constant(BLOCK, 5.0), 0.0);
    // The step has to start from 1.0, giving F(2) - F(1) over a distance of 1. Had the
    // passed-through 5.0 been remembered, the result would be (F(5) - F(2)) / 3.
    std::vector<double> const output = process(constant(BLOCK, 2.0), 0.5);

    EXPECT_DOUBLE_EQ(
        TestWavefolder::antiderivative(2.0) - TestWavefolder::antiderivative(1.0),
        output[0]
    );
}


TEST(Wavefolder, ChannelsAreFoldedIndependently)
{
    FloatParam folding("FLD", 0.0, 5.5, 2.0);
    std::vector<double> const left = Spectrum::sine(512, 300.0, 44100.0, 0.9);
    std::vector<double> const right = Spectrum::sine(512, 700.0, 44100.0, 0.4);

    Testing::SignalSource stereo(2, {left, right});
    Wavefolder<Testing::SignalSource> stereo_folder(stereo, folding);
    std::vector<std::vector<double>> const both = Testing::render_rounds(stereo_folder, 4, BLOCK);

    Testing::SignalSource mono(1, {right});
    Wavefolder<Testing::SignalSource> mono_folder(mono, folding);
    std::vector<std::vector<double>> const alone = Testing::render_rounds(mono_folder, 4, BLOCK);

    EXPECT_EQ(alone[0], both[1]);
    EXPECT_NE(both[0], both[1]);
}

}
