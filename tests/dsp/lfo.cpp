/*
 * Renders LFOs block by block and compares the samples with known points of the wave, with
 * formulas or with a second LFO that serves as reference. Most tests set parameters, start the
 * LFO, and then produce rounds with consecutive numbers, joining the blocks so that a vector index
 * stands for time. The tests cover the wave's shape and mapping, starting, stopping and skipped
 * rounds, and parameters that follow an LFO. The last ones let LFOs modulate themselves or each
 * other, and check that rendering does not allocate.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "dsp/dsp.hpp"
#include "tests/support/alloc_counter.hpp"
#include "tests/support/param_rendering.hpp"


using namespace QUIRN;


namespace
{

constexpr Integer BLOCK_SIZE = 128;
constexpr double SAMPLE_RATE = 44100.0;
// Rounded up so that index 44100 exists: 345 blocks hold 44160 samples, while 344 would hold only
// 44032.
constexpr Integer BLOCKS_PER_SECOND = 345; /* 1.0014 s */

/*
At LFO rates the wavetable reads one table sample (1/2048 of a cycle) ahead,
so a sine that starts at phase 0 starts 0.5 x sin(2 pi / 2048) above the middle.
*/
constexpr double ONE_TABLE_SAMPLE = 0.0016;


// Copies channel 0 of each block, so that index i lies i / SAMPLE_RATE seconds after the first
// rendered sample. To continue an LFO that has already been rendered, pass the next round number
// as first_round.
std::vector<double> render_lfo(LFO& lfo, Integer const blocks, Integer const first_round = 0)
{
    std::vector<double> samples;

    for (Integer round = first_round; round != first_round + blocks; ++round) {
        Sample const* const* const block = SignalProducer::produce<LFO>(&lfo, round, BLOCK_SIZE);

        samples.insert(samples.end(), block[0], block[0] + BLOCK_SIZE);
    }

    return samples;
}


/// Upward crossings of the middle between the extremes: one per cycle.
int count_cycles(std::vector<double> const& samples, std::size_t const length)
{
    // The middle is measured rather than assumed to be 0.5, so the count also works for a mapped
    // or narrowed swing.
    auto const [low, high] = std::minmax_element(samples.begin(), samples.begin() + (long)length);
    double const middle = (*low + *high) / 2.0;
    int cycles = 0;

    for (std::size_t i = 1; i != length; ++i) {
        // A start just above the middle is no crossing. The default sine therefore counts its
        // cycles where they end, one table sample early: near 1 s and just before 2 s, which gives
        // 2 within two seconds.
        cycles += samples[i - 1] < middle && samples[i] >= middle ? 1 : 0;
    }

    return cycles;
}


std::size_t at_seconds(double const seconds)
{
    // Rounds instead of truncating, so that a product that falls just below a whole number does
    // not select the sample before.
    return (std::size_t)std::lround(seconds * SAMPLE_RATE);
}


// Gives each test its own LFO that has not been started, so parameters can be set before the wave
// begins.
class LFOTest : public ::testing::Test
{
    protected:
        LFOTest()
            : lfo("L1")
        {
        }

        // Renders from round 0, so it suits an LFO that has not been rendered yet; other tests
        // call render_lfo with their own round numbers.
        std::vector<double> start_and_render(Integer const blocks)
        {
            lfo.start(0.0);

            return render_lfo(lfo, blocks);
        }

        LFO lfo;
};

}


TEST_F(LFOTest, DefaultSineStartsInTheMiddleAndSwingsFullRangeOncePerSecond)
{
    std::vector<double> const samples = start_and_render(2 * BLOCKS_PER_SECOND);

    // The wide tolerance is for the middle, where the sine is steepest and one table sample ahead
    // makes a visible difference. At the peaks the curve is flat and the same offset moves the
    // value by only about 0.0000024, so 1e-4 is enough there.
    EXPECT_NEAR(0.5, samples[0], ONE_TABLE_SAMPLE);
    EXPECT_NEAR(1.0, samples[at_seconds(0.25)], 1e-4);
    EXPECT_NEAR(0.5, samples[at_seconds(0.5)], ONE_TABLE_SAMPLE);
    EXPECT_NEAR(0.0, samples[at_seconds(0.75)], 1e-4);
    EXPECT_EQ(2, count_cycles(samples, at_seconds(2.0)));

    auto const [low, high] = std::minmax_element(samples.begin(), samples.end());
    EXPECT_NEAR(0.0, *low, 1e-4);
    EXPECT_NEAR(1.0, *high, 1e-4);
}


// A phase of 0.25 starts the sine at its peak. At 5 Hz a cycle takes 0.2 s, so the trough follows
// after 0.1 s.
TEST_F(LFOTest, FrequencyAndPhase)
{
    lfo.frequency.set_value(5.0);
    lfo.phase.set_value(0.25);

    std::vector<double> const samples = start_and_render(BLOCKS_PER_SECOND);

    EXPECT_NEAR(1.0, samples[0], 1e-4);
    EXPECT_NEAR(0.0, samples[at_seconds(0.1)], 1e-4);
    EXPECT_EQ(5, count_cycles(samples, at_seconds(1.0)));
}


TEST_F(LFOTest, MinAndMaxMapTheOscillatorsOutput)
{
    struct Case
    {
            double min;
            double max;
            double at_start;
            double at_peak;
    };

    // The mapping is min + x (max - min). The start, x = 0.5, gives 0.4 in both cases; the peak, x
    // = 1, gives max, even when max is the smaller one.
    for (Case const& c : {Case{0.2, 0.6, 0.4, 0.6}, Case{0.6, 0.2, 0.4, 0.2}}) {
        SCOPED_TRACE(::testing::Message() << "min=" << c.min << " max=" << c.max);

        LFO mapped("L2");
        mapped.min.set_value(c.min);
        mapped.max.set_value(c.max);
        mapped.start(0.0);

        // Half a second, 172 blocks or 22016 samples, is enough to reach the peak at sample 11025.
        std::vector<double> const samples = render_lfo(mapped, BLOCKS_PER_SECOND / 2);

        EXPECT_NEAR(c.at_start, samples[0], ONE_TABLE_SAMPLE);
        EXPECT_NEAR(c.at_peak, samples[at_seconds(0.25)], 1e-4);
    }
}


// The amount goes up to 0.5, so 0.25 halves the swing. It stays anchored at the minimum and covers
// 0 to 0.5, not 0.25 to 0.75.
TEST_F(LFOTest, AmountNarrowsTheSwingTowardTheMinimum)
{
    lfo.amount.set_value(0.25);

    std::vector<double> const samples = start_and_render(BLOCKS_PER_SECOND);
    auto const [low, high] = std::minmax_element(samples.begin(), samples.end());

    EXPECT_NEAR(0.0, *low, 1e-4);
    EXPECT_NEAR(0.5, *high, 1e-4);
}


TEST_F(LFOTest, DistortionAndRandomnessBendTheMappedValue)
{
    struct Case
    {
            double distortion;
            double randomness;
    };

    // Both LFOs start at time 0 with the same wave, so sample i of this one is the unbent input
    // for sample i of each bent one.
    std::vector<double> const plain = start_and_render(20);

    for (Case const& c : {
             // In the first two cases the level is just below the 0.0001 threshold, so the output
             // must equal the plain wave.
             Case{0.0000999, 0.0},
             Case{0.0, 0.0000999},
             Case{0.5, 0.0},
             Case{1.0, 0.0},
             Case{0.0, 1.0},
             Case{0.3, 0.7},
         }) {
        SCOPED_TRACE(::testing::Message() << "distortion=" << c.distortion << " randomness=" << c.randomness);

        LFO bent("L2");
        bent.distortion.set_value(c.distortion);
        bent.randomness.set_value(c.randomness);
        bent.start(0.0);

        std::vector<double> const samples = render_lfo(bent, 20);

        // 97 shares no factor with the block size, so the checked samples fall on changing
        // positions within the blocks.
        for (std::size_t i = 0; i < samples.size(); i += 97) {
            double const expected = Math::randomize(
                c.randomness, Math::distort(c.distortion, plain[i])
            );
            ASSERT_DOUBLE_EQ(expected, samples[i]) << "sample " << i;
        }
    }
}


TEST_F(LFOTest, VaryingMinAndLevelsAreFollowedSampleBySample)
{
    LFO reference("L2");

    // Both ramps last exactly one block, so sample i has covered i / 128 of the way. At i = 64 the
    // minimum is 0.25 and the distortion level 0.5.
    lfo.min.schedule_linear_ramp(BLOCK_SIZE / SAMPLE_RATE, 0.5);
    lfo.distortion.schedule_linear_ramp(BLOCK_SIZE / SAMPLE_RATE, 1.0);
    lfo.start(0.0);
    reference.start(0.0);

    std::vector<double> const samples = render_lfo(lfo, 1);
    std::vector<double> const plain = render_lfo(reference, 1);

    for (Integer i : {0, 31, 64, 127}) {
        double const min = 0.5 * (double)i / (double)BLOCK_SIZE;
        double const level = (double)i / (double)BLOCK_SIZE;
        // The reference swings from 0 to 1, so it can be mapped here with the minimum that holds
        // at this very sample; the distortion comes after the mapping.
        double const mapped = min + (1.0 - min) * plain[(std::size_t)i];

        EXPECT_NEAR(Math::distort(level, mapped), samples[(std::size_t)i], 1e-12) << "sample " << i;
    }
}


TEST_F(LFOTest, StoppedOrNeverStartedLFOOutputsItsBentMinimum)
{
    lfo.min.set_value(0.3);
    lfo.distortion.set_value(1.0);

    // Nothing has called start() yet. The minimum still passes through the distortion, so the
    // output is the bent 0.3 rather than 0.3 itself.
    std::vector<double> const idle = render_lfo(lfo, 2);

    EXPECT_DOUBLE_EQ(Math::distort(1.0, 0.3), idle[0]);
    EXPECT_DOUBLE_EQ(Math::distort(1.0, 0.3), idle.back());

    lfo.start(0.0);
    // Rounds 0 and 1 are used up, so the running wave takes rounds 2 to 11 and the stopped one
    // continues at 12. The stop must show from the first sample of round 12.
    render_lfo(lfo, 10, 2);
    lfo.stop(0.0);

    std::vector<double> const stopped = render_lfo(lfo, 2, 12);

    EXPECT_DOUBLE_EQ(Math::distort(1.0, 0.3), stopped[0]);
    EXPECT_DOUBLE_EQ(Math::distort(1.0, 0.3), stopped.back());
}


TEST_F(LFOTest, StopDropsThePendingEventsOfItsParameters)
{
    // Due at 0.5 s, after the stop at 0.1 s. The rendering runs past one second, so the event
    // would have taken effect if the stop had kept it.
    lfo.min.schedule_value(0.5, 0.9);
    lfo.start(0.0);
    lfo.stop(0.1);

    render_lfo(lfo, BLOCKS_PER_SECOND);

    EXPECT_DOUBLE_EQ(0.0, lfo.min.get_value());
}


TEST_F(LFOTest, EveryWaveformIsPeriodicAndStaysNearItsRange)
{
    // Relies on the waveforms being numbered without gaps from SINE to SOFT_SQUARE. The check
    // after the loop ties that end to the parameter's maximum, so a waveform added behind it makes
    // the test fail.
    for (Byte waveform = LFO::LFOOscillator::SINE; waveform <= LFO::LFOOscillator::SOFT_SQUARE; ++waveform) {
        SCOPED_TRACE(::testing::Message() << "waveform=" << (int)waveform);

        LFO shaped("L2");
        shaped.waveform.set_value(waveform);
        shaped.frequency.set_value(2.0);
        shaped.start(0.0);

        std::vector<double> const samples = render_lfo(shaped, BLOCKS_PER_SECOND);
        std::size_t const period = at_seconds(0.5);
        double largest_difference = 0.0;

        for (std::size_t i = 0; i != period; ++i) {
            // At 2 Hz the period is 22050 samples, so this compares the first cycle with the
            // second; the highest index read, 44099, is still inside the 44160 rendered samples.
            largest_difference = std::max(largest_difference, std::fabs(samples[i] - samples[i + period]));
        }

        auto const [low, high] = std::minmax_element(samples.begin(), samples.end());

        EXPECT_LT(largest_difference, 0.01);
        EXPECT_GT(*high - *low, 0.8); /* the soft square swings least */
        // The limits leave room for waveforms that overshoot 0 or 1 a little.
        EXPECT_GT(*low, -0.1);
        EXPECT_LT(*high, 1.1);
    }

    EXPECT_EQ(LFO::LFOOscillator::SOFT_SQUARE, lfo.waveform.get_max_value());
}


TEST(LFO, OutputDoesNotDependOnTheBlockSize)
{
    Integer const sample_count = 8000;
    std::vector<double> reference;

    // The first size provides the reference for the other two. 37 does not divide the sample
    // count, and 1000 is far longer than the others, so events fall at quite different places
    // within the blocks.
    for (Integer const block_size : {128, 37, 1000}) {
        SCOPED_TRACE(::testing::Message() << "block size " << block_size);

        LFO lfo("L1");

        lfo.set_block_size(block_size);
        lfo.waveform.set_value(LFO::LFOOscillator::SOFT_TRIANGLE);
        lfo.frequency.set_value(7.0);
        lfo.max.schedule_linear_ramp(0.1, 0.4);
        // 0.002 s is about 88 samples: within the first block for sizes 128 and 1000, but in the
        // third block for size 37.
        lfo.start(0.002);

        std::vector<double> samples;

        for (Integer round = 0; (Integer)samples.size() < sample_count; ++round) {
            Sample const* const* const block = SignalProducer::produce<LFO>(&lfo, round, block_size);
            samples.insert(samples.end(), block[0], block[0] + block_size);
        }

        // Whole blocks can overshoot the target, for example 63 x 128 = 8064, so the surplus is
        // cut to make the vectors comparable.
        samples.resize((std::size_t)sample_count);

        if (reference.empty()) {
            reference = samples;
            continue;
        }

        for (std::size_t i = 0; i != samples.size(); ++i) {
            ASSERT_NEAR(reference[i], samples[i], 1e-9) << "sample " << i;
        }
    }
}


TEST_F(LFOTest, WaveStandsStillInRoundsInWhichNothingReadsIt)
{
    LFO never_skipped("L2");

    lfo.start(0.0);
    never_skipped.start(0.0);

    render_lfo(lfo, 50);
    render_lfo(never_skipped, 50);

    // Announces 100 rounds in which the LFO was not produced. Its wave must not move on meanwhile.
    for (Integer round = 50; round != 150; ++round) {
        lfo.skip_round(round, BLOCK_SIZE);
    }

    // The round numbers differ, 50 against 150, but both waves have run for exactly 50 rendered
    // blocks and must go on with identical samples.
    EXPECT_EQ(render_lfo(never_skipped, 20, 50), render_lfo(lfo, 20, 150));
}


TEST_F(LFOTest, SkippingARoundInWhichItWasProducedChangesNothing)
{
    LFO reference("L2");

    lfo.start(0.0);
    reference.start(0.0);

    for (Integer round = 0; round != 40; ++round) {
        render_lfo(lfo, 1, round);
        // The round has already been rendered, so skipping it must neither hold the wave back nor
        // advance it a second time.
        lfo.skip_round(round, BLOCK_SIZE);
    }

    render_lfo(reference, 40);

    EXPECT_EQ(render_lfo(reference, 5, 40), render_lfo(lfo, 5, 40));
}


TEST_F(LFOTest, ParamOfUnitRangeHandsOutTheLFOsOwnBlock)
{
    FloatParam param("P", 0.0, 1.0, 0.0);

    param.set_lfo(&lfo);
    lfo.start(0.0);

    for (Integer round = 0; round != 10; ++round) {
        Sample const* const samples = FloatParam::produce_if_not_constant(&param, round, BLOCK_SIZE);
        Sample const* const* const lfo_block = SignalProducer::produce<LFO>(&lfo, round, BLOCK_SIZE);

        // Compares addresses, not values: when the ranges agree, the parameter passes on the LFO's
        // block without copying it.
        ASSERT_EQ(lfo_block[0], samples);
        // After a round the parameter's own value is the last sample of the block.
        EXPECT_EQ(samples[BLOCK_SIZE - 1], param.get_value());
    }

    // Without its LFO the parameter is constant again, which the null result reports.
    param.set_lfo(nullptr);
    EXPECT_EQ(nullptr, FloatParam::produce_if_not_constant(&param, 10, BLOCK_SIZE));
}


TEST_F(LFOTest, ParamOfOtherRangeMapsTheLFOThroughItAndClamps)
{
    FloatParam wide("W", 0.0, 10.0, 0.0);
    FloatParam narrow("N", 0.0, 0.5, 0.0);

    wide.set_lfo(&lfo);
    narrow.set_lfo(&lfo);
    lfo.start(0.0);

    for (Integer round = 0; round != BLOCKS_PER_SECOND; ++round) {
        Sample const* const wide_samples = FloatParam::produce_if_not_constant(&wide, round, BLOCK_SIZE);
        Sample const* const narrow_samples = FloatParam::produce_if_not_constant(&narrow, round, BLOCK_SIZE);
        Sample const* const lfo_samples = SignalProducer::produce<LFO>(&lfo, round, BLOCK_SIZE)[0];

        ASSERT_NE(nullptr, wide_samples);
        ASSERT_NE(nullptr, narrow_samples);

        for (Integer i = 0; i < BLOCK_SIZE; i += 31) {
            ASSERT_DOUBLE_EQ(10.0 * lfo_samples[i], wide_samples[i]);
            // The LFO's 0 to 1 is stretched over the parameter's range, so 0.8 gives 0.4 here, and
            // results above the upper limit are held at 0.5.
            ASSERT_DOUBLE_EQ(std::min(0.5, 0.5 * lfo_samples[i]), narrow_samples[i]);
        }
    }
}


TEST_F(LFOTest, ModulatableParamPassesTheLFOThroughOnlyWithoutModulation)
{
    FloatParam level("LVL", 0.0, 1.0, 0.0);
    Testing::ConstantModulator modulator(0.25);
    ModulatableFloatParam<SignalProducer> plain(nullptr, level, "A", 0.0, 1.0, 0.0);
    ModulatableFloatParam<Testing::ConstantModulator> modulated(&modulator, level, "B", 0.0, 1.0, 0.0);

    plain.set_lfo(&lfo);
    modulated.set_lfo(&lfo);
    lfo.start(0.0);

    Sample const* const lfo_samples = SignalProducer::produce<LFO>(&lfo, 0, BLOCK_SIZE)[0];

    EXPECT_EQ(lfo_samples, FloatParam::produce_if_not_constant(&plain, 0, BLOCK_SIZE));
    // A modulator is attached, but its level is 0, so the LFO's block can still be handed on as it
    // is.
    EXPECT_EQ(lfo_samples, FloatParam::produce_if_not_constant(&modulated, 0, BLOCK_SIZE));

    level.set_value(0.5);

    Sample const* const next_lfo_samples = SignalProducer::produce<LFO>(&lfo, 1, BLOCK_SIZE)[0];
    Sample const* const samples = FloatParam::produce_if_not_constant(&modulated, 1, BLOCK_SIZE);

    ASSERT_NE(nullptr, samples);
    ASSERT_NE(next_lfo_samples, samples);

    for (Integer i = 0; i != BLOCK_SIZE; ++i) {
        // Modulation adds level x modulator, 0.5 x 0.25 = 0.125, to each sample. That needs a
        // buffer separate from the LFO's, since other followers read the LFO's block unchanged.
        ASSERT_DOUBLE_EQ(next_lfo_samples[i] + 0.5 * 0.25, samples[i]);
    }
}


// The LFO must advance once per round, however many parameters read it. If the second reader moved
// it on, the samples would leave the reference from the first round.
TEST_F(LFOTest, SeveralFollowersShareOneRenderingPerRound)
{
    LFO reference("L2");
    FloatParam first("A", 0.0, 1.0, 0.0);
    FloatParam second("B", 0.0, 2.0, 0.0);

    first.set_lfo(&lfo);
    second.set_lfo(&lfo);
    lfo.start(0.0);
    reference.start(0.0);

    std::vector<double> const expected = render_lfo(reference, 30);

    for (Integer round = 0; round != 30; ++round) {
        Sample const* const a = FloatParam::produce_if_not_constant(&first, round, BLOCK_SIZE);
        Sample const* const b = FloatParam::produce_if_not_constant(&second, round, BLOCK_SIZE);

        for (Integer i = 0; i != BLOCK_SIZE; ++i) {
            std::size_t const index = (std::size_t)(round * BLOCK_SIZE + i);
            ASSERT_DOUBLE_EQ(expected[index], a[i]);
            ASSERT_DOUBLE_EQ(2.0 * expected[index], b[i]);
        }
    }
}


TEST(LFOCycles, LFOModulatingItsOwnParametersRendersFiniteValues)
{
    LFO lfo("L1");

    // Producing the LFO now needs the LFO's own output. Reaching the assertions at all shows that
    // this does not recurse without end.
    lfo.min.set_lfo(&lfo);
    lfo.frequency.set_lfo(&lfo);
    lfo.amount.set_lfo(&lfo);
    lfo.start(0.0);

    std::vector<double> const samples = render_lfo(lfo, 100);

    for (double const sample : samples) {
        ASSERT_TRUE(std::isfinite(sample));
        ASSERT_GE(sample, -0.1);
        ASSERT_LE(sample, 1.1);
    }
}


TEST(LFOCycles, TwoLFOsModulatingEachOtherRenderFiniteValues)
{
    LFO first("L1");
    LFO second("L2");
    FloatParam param("P", 0.0, 1.0, 0.0);

    first.max.set_lfo(&second);
    second.max.set_lfo(&first);
    second.frequency.set_lfo(&first);
    param.set_lfo(&first);
    first.start(0.0);
    second.start(0.0);

    for (Integer round = 0; round != 100; ++round) {
        // One request enters the cycle: the parameter asks the first LFO, whose maximum follows
        // the second, whose maximum and frequency follow the first.
        Sample const* const samples = FloatParam::produce_if_not_constant(&param, round, BLOCK_SIZE);

        ASSERT_NE(nullptr, samples);

        for (Integer i = 0; i != BLOCK_SIZE; ++i) {
            ASSERT_TRUE(std::isfinite(samples[i]));
        }

        // Comes after the rendering, since a skip leaves alone an LFO that was already produced in
        // that round.
        first.skip_round(round, BLOCK_SIZE);
        second.skip_round(round, BLOCK_SIZE);
    }
}


TEST_F(LFOTest, ParametersAreNamedWithThePrefix)
{
    EXPECT_EQ("L1WAV", lfo.waveform.get_name());
    EXPECT_EQ("L1FRQ", lfo.frequency.get_name());
    EXPECT_EQ("L1PHS", lfo.phase.get_name());
    EXPECT_EQ("L1MIN", lfo.min.get_name());
    EXPECT_EQ("L1MAX", lfo.max.get_name());
    EXPECT_EQ("L1AMT", lfo.amount.get_name());
    EXPECT_EQ("L1DST", lfo.distortion.get_name());
    EXPECT_EQ("L1RND", lfo.randomness.get_name());
    EXPECT_DOUBLE_EQ(0.01, lfo.frequency.get_min_value());
    EXPECT_DOUBLE_EQ(0.5, lfo.amount.get_max_value());
}


TEST_F(LFOTest, RenderingAllocatesNothing)
{
    FloatParam param("P", 0.0, 5.0, 0.0);

    param.set_lfo(&lfo);
    // Includes a self-modulating parameter, so the handling of cycles is covered by the count too.
    lfo.min.set_lfo(&lfo);
    lfo.start(0.0);

    // Renders one round before counting begins, so that any one-time setup is left out; only
    // rounds 1 to 99 are measured.
    FloatParam::produce_if_not_constant(&param, 0, BLOCK_SIZE);

    Testing::CountAllocations counter;

    for (Integer round = 1; round != 100; ++round) {
        // The target alternates between 1 and 0, so each round brings a new event and a real ramp
        // instead of a constant maximum.
        lfo.max.schedule_linear_ramp(0.001, (double)(round % 2));
        FloatParam::produce_if_not_constant(&param, round, BLOCK_SIZE);
        lfo.skip_round(round, BLOCK_SIZE);
    }

    EXPECT_EQ(0, counter.counts().allocations);
}
