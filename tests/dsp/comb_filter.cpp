/*
 * Checks a comb filter by what it renders: the folding of one stereo channel into the other by
 * panning, the delay, the feedback, the high shelf damping, and rendering under changing block
 * sizes. The fixture holds the parameter leaders, whose start values (centred, gain 1, no delay, 0
 * dB) let the input through unchanged, so a test moves the ones it needs. A source computes
 * samples from channel and index, the comb pulls them when a round is produced, and the block is
 * compared with values worked out beforehand. Leaders are set and ramps scheduled before the first
 * round.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "dsp/dsp.hpp"
#include "tests/dsp/function_source.hpp"
#include "tests/support/alloc_counter.hpp"


using namespace QUIRN;


namespace
{

typedef QUIRN::Testing::FunctionSource Source;
typedef CombFilter<Source> Comb;

// The levels differ in size and sign, so a swapped, lost or doubled channel changes the output.
// Both and their sum, 0.5, are exact doubles, which lets fully panned results be compared without
// a tolerance.
constexpr Number LEFT_LEVEL = 0.75;
constexpr Number RIGHT_LEVEL = -0.25;

/* The table cosine of pi / 2 (sine table entry 1024, the double sine of pi). */
constexpr Number TABLE_ZERO = 1e-15;


Sample constant_pair(Integer const channel, Integer const index)
{
    (void)index;

    return channel == 0 ? LEFT_LEVEL : RIGHT_LEVEL;
}


class CombFilterTest : public ::testing::Test
{
    protected:
        FloatParam panning_leader{"P", -1.0, 1.0, 0.0};
        FloatParam delay_gain_leader{"G", 0.0, 1.0, 1.0};
        FloatParam delay_time_leader{"T", 0.0, 3.0, 0.0};
        FloatParam damping_frequency_leader{"DF", 1.0, 24000.0, 24000.0};
        FloatParam damping_gain_leader{"DG", -48.0, 24.0, 0.0};

        // The comb is built in the return statement, so under C++17 it is constructed directly in
        // the caller's variable. The source stays with the caller and must outlive the comb, which
        // pulls samples from it in each round.
        Comb make_comb(Source& source, Comb::StereoMode const mode = Comb::NORMAL)
        {
            return Comb(
                source,
                mode,
                panning_leader,
                delay_gain_leader,
                delay_time_leader,
                damping_frequency_leader,
                damping_gain_leader
            );
        }

        /// Left and right output of one round over a constant stereo pair.
        std::vector<std::vector<Sample>> render_pair(
            Comb::StereoMode const mode,
            Number const panning,
            Integer const rounds = 1
        )
        {
            // The leader outlives this call, so its value carries over to later renders. A ramp
            // scheduled by the caller must survive this line: VaryingPanningMatchesTheConstantOne
            // schedules one before calling.
            panning_leader.set_value(panning);
            Source source(constant_pair);
            Comb comb = make_comb(source, mode);
            std::vector<std::vector<Sample>> out(2);

            for (Integer round = 0; round != rounds; ++round) {
                Sample const* const* const block = SignalProducer::produce<Comb>(&comb, round);

                for (std::size_t c = 0; c != 2; ++c) {
                    // Copied before the next round is produced. The fixed 128 holds only while the
                    // comb keeps its default block size.
                    out[c].insert(out[c].end(), block[c], block[c] + 128);
                }
            }

            return out;
        }
};


// The expected levels hold for the constant_pair input with the other leaders at their start
// values.
struct PanningCase
{
        Comb::StereoMode mode;
        Number panning;
        Number expected_left;
        Number expected_right;
};


class CombFilterPanning
    : public CombFilterTest,
      public ::testing::WithParamInterface<PanningCase>
{
};

}


TEST_P(CombFilterPanning, FoldsOneChannelIntoTheOther)
{
    PanningCase const& panning_case = GetParam();
    auto const out = render_pair(panning_case.mode, panning_case.panning);

    SCOPED_TRACE(
        ::testing::Message() << "mode=" << (int)panning_case.mode
                             << " panning=" << panning_case.panning
    );

    for (std::size_t i = 0; i != 128; ++i) {
        ASSERT_NEAR(out[0][i], panning_case.expected_left, 1e-6);
        ASSERT_NEAR(out[1][i], panning_case.expected_right, 1e-6);
    }
}


INSTANTIATE_TEST_SUITE_P(
    Cases,
    CombFilterPanning,
    ::testing::Values(
        PanningCase{Comb::NORMAL, 0.0, LEFT_LEVEL, RIGHT_LEVEL},
        PanningCase{Comb::FLIPPED, 0.0, LEFT_LEVEL, RIGHT_LEVEL},
        PanningCase{Comb::NORMAL, -1.0, LEFT_LEVEL + RIGHT_LEVEL, 0.0},
        PanningCase{Comb::NORMAL, 1.0, 0.0, LEFT_LEVEL + RIGHT_LEVEL},
        PanningCase{Comb::FLIPPED, 1.0, LEFT_LEVEL + RIGHT_LEVEL, 0.0},
        PanningCase{Comb::FLIPPED, -1.0, 0.0, LEFT_LEVEL + RIGHT_LEVEL},
        PanningCase{
            Comb::NORMAL,
            0.5,
            std::sqrt(0.5) * LEFT_LEVEL,
            RIGHT_LEVEL + std::sqrt(0.5) * LEFT_LEVEL},
        PanningCase{
            Comb::NORMAL,
            -0.5,
            LEFT_LEVEL + std::sqrt(0.5) * RIGHT_LEVEL,
            std::sqrt(0.5) * RIGHT_LEVEL}
    )
);


TEST_F(CombFilterTest, ExtremePanningsUseExactTableValues)
{
    auto const full_left = render_pair(Comb::NORMAL, -1.0);
    auto const centre = render_pair(Comb::NORMAL, 0.0);
    auto const half_right = render_pair(Comb::NORMAL, 0.5);
    auto const full_right = render_pair(Comb::NORMAL, 1.0);

    // The input is constant, so one sample, here number 5, stands for the block. Only the two
    // levels that may contain a cosine of pi / 2 get the TABLE_ZERO tolerance; the others must
    // match to the last bit.
    EXPECT_EQ(full_left[0][5], LEFT_LEVEL + RIGHT_LEVEL);
    EXPECT_EQ(full_left[1][5], 0.0);
    EXPECT_EQ(full_right[1][5], RIGHT_LEVEL + LEFT_LEVEL);
    EXPECT_NEAR(full_right[0][5], 0.0, TABLE_ZERO);
    EXPECT_NEAR(centre[0][5], LEFT_LEVEL, TABLE_ZERO);
    EXPECT_EQ(centre[1][5], RIGHT_LEVEL);
    // Exact equality needs the library's own Math::cos and Math::sin here, since another
    // implementation may round differently.
    EXPECT_EQ(half_right[0][5], Math::cos(Math::PI_HALF / 2.0) * LEFT_LEVEL);
    EXPECT_EQ(half_right[1][5], RIGHT_LEVEL + Math::sin(Math::PI_HALF / 2.0) * LEFT_LEVEL);
}


TEST_F(CombFilterTest, VaryingPanningMatchesTheConstantOne)
{
    for (Comb::StereoMode const mode : {Comb::NORMAL, Comb::FLIPPED}) {
        for (Number const panning : {-0.7, 0.0, 0.3}) {
            auto const constant = render_pair(mode, panning);

            /* A ramp to the value it already has makes the panning vary. */
            panning_leader.set_value(panning);
            panning_leader.schedule_linear_ramp(0.01, panning);
            auto const varying = render_pair(mode, panning);
            // Without this the ramp would still be pending when the next pass renders its constant
            // reference.
            panning_leader.cancel_events(0.0);

            SCOPED_TRACE(::testing::Message() << "mode=" << (int)mode << " panning=" << panning);

            for (std::size_t i = 0; i != 128; ++i) {
                ASSERT_NEAR(varying[0][i], constant[0][i], 1e-12);
                ASSERT_NEAR(varying[1][i], constant[1][i], 1e-12);
            }
        }
    }
}


// The panning moves by 0.5 / 128 = 0.0039 per sample. With a sine weight on the 0.75 level that
// changes the output by at most about 0.0046, so the limit of 0.01 passes a smooth sweep but
// catches a jump where the folding changes direction at 0.
TEST_F(CombFilterTest, PanningSweepThroughTheCentreIsContinuous)
{
    for (Comb::StereoMode const mode : {Comb::NORMAL, Comb::FLIPPED}) {
        panning_leader.set_value(-0.25);
        panning_leader.schedule_linear_ramp(128.0 / 44100.0, 0.25);

        Source source(constant_pair);
        Comb comb = make_comb(source, mode);
        Sample const* const* const block = SignalProducer::produce<Comb>(&comb, 0);

        SCOPED_TRACE(::testing::Message() << "mode=" << (int)mode);

        for (Integer i = 1; i != 128; ++i) {
            ASSERT_LT(std::fabs(block[0][i] - block[0][i - 1]), 0.01) << "i=" << i;
            ASSERT_LT(std::fabs(block[1][i] - block[1][i - 1]), 0.01) << "i=" << i;
        }

        panning_leader.cancel_events(0.0);
        // Takes the leader itself one round further once its events are gone, before the second
        // mode sets it back to -0.25.
        SignalProducer::produce<FloatParam>(&panning_leader, 1);
    }
}


TEST_F(CombFilterTest, DelaysByTheLeadersTime)
{
    // This is 50 samples at 44100 Hz. The impulse has a different level in each channel, so a
    // mixed-up channel would show as well as a wrong position.
    delay_time_leader.set_value(50.0 / 44100.0);
    Source source([](Integer c, Integer i) { return i == 0 ? (c == 0 ? 1.0 : 0.5) : 0.0; });
    Comb comb = make_comb(source);

    Sample const* const* const block = SignalProducer::produce<Comb>(&comb, 0);

    for (Integer i = 0; i != 128; ++i) {
        ASSERT_NEAR(block[0][i], i == 50 ? 1.0 : 0.0, 1e-9) << "i=" << i;
        ASSERT_NEAR(block[1][i], i == 50 ? 0.5 : 0.0, 1e-9) << "i=" << i;
    }
}


TEST_F(CombFilterTest, FixedDelayTimeAndFeedbackThroughTheDampingFilter)
{
    /* As the reverb wires it: the comb's own damping filter feeds back. */
    delay_gain_leader.set_value(0.5);
    Source source([](Integer c, Integer i) { (void)c; return i == 0 ? 1.0 : 0.0; });
    Comb comb(
        source,
        Comb::NORMAL,
        panning_leader,
        delay_gain_leader,
        20.0 / 44100.0,
        damping_frequency_leader,
        damping_gain_leader
    );
    // The pointer leads into the same comb object, so it can be set only once the comb is in its
    // final place, and the comb must not be moved afterwards.
    comb.delay.feedback_signal_producer = &comb.high_shelf_filter;

    std::vector<Sample> left;

    for (Integer round = 0; round != 6; ++round) {
        Sample const* const* const block = SignalProducer::produce<Comb>(&comb, round);
        left.insert(left.end(), block[0], block[0] + 128);
    }

    /* Echoes at 20, 20 + (20 + 128), ...: each pass through the gain halves it. */
    Number expected = 0.5;

    // Six rounds give 768 samples and so six peaks, from 0.5 at 20 and 0.25 at 168 down to
    // 0.015625 at 760. The sample before each must be silent, which rules out an echo smeared by
    // interpolation.
    for (std::size_t peak = 20; peak < left.size(); peak += 148) {
        ASSERT_NEAR(left[peak], expected, 1e-9) << "peak=" << peak;
        ASSERT_NEAR(left[peak - 1], 0.0, 1e-9) << "peak=" << peak;
        expected *= 0.5;
    }
}


TEST_F(CombFilterTest, HighShelfDampsHighFrequenciesOnly)
{
    damping_frequency_leader.set_value(2000.0);
    damping_gain_leader.set_value(-12.0);

    auto const level_db = [&](Frequency const frequency) {
        Source source([frequency](Integer c, Integer i) {
            (void)c;
            return std::sin(2.0 * Math::PI * frequency * (Number)i / 44100.0);
        });
        Comb comb = make_comb(source);
        Number sum_of_squares = 0.0;
        Integer count = 0;

        for (Integer round = 0; round != 64; ++round) {
            Sample const* const* const block = SignalProducer::produce<Comb>(&comb, round);

            // The first 32 rounds let the filter settle and are left out of the measurement.
            if (round >= 32) {
                for (Integer i = 0; i != 128; ++i) {
                    sum_of_squares += block[0][i] * block[0][i];
                    ++count;
                }
            }
        }

        // The factor sqrt(2) puts a full-scale sine at 0 dB, as its root mean square is 0.7071.
        // The tolerances leave room for a window that does not hold whole periods: 4096 samples
        // are about 4.6 periods at 50 Hz.
        return 20.0 * std::log10(std::sqrt(sum_of_squares / (Number)count) * std::sqrt(2.0));
    };

    EXPECT_NEAR(level_db(50.0), 0.0, 0.2);
    EXPECT_NEAR(level_db(18000.0), -12.0, 0.6);
}


TEST_F(CombFilterTest, BlockSizeChangesKeepRenderingSound)
{
    panning_leader.set_value(-0.25);
    panning_leader.schedule_linear_ramp(0.01, 0.25);
    Source source(constant_pair);
    Comb comb = make_comb(source);

    comb.set_block_size(128);
    comb.set_block_size(64);
    // The source must change along with the comb, because it delivers the blocks the comb reads.
    source.set_block_size(64);

    Sample const* const* const block = SignalProducer::produce<Comb>(&comb, 0);

    ASSERT_EQ(comb.get_block_size(), 64);

    for (Integer i = 0; i != 64; ++i) {
        ASSERT_TRUE(std::isfinite(block[0][i]));
        // The sum is not exactly 0.5 while the panning is off centre, since the two folding
        // weights add up to more than 1. At -0.25 it is about 0.75 - 0.25 * 1.307 = 0.423, well
        // inside the tolerance.
        ASSERT_NEAR(block[0][i] + block[1][i], LEFT_LEVEL + RIGHT_LEVEL, 0.3);
    }
}


TEST_F(CombFilterTest, RenderingAllocatesNothing)
{
    panning_leader.set_value(0.2);
    delay_time_leader.set_value(0.01);
    damping_gain_leader.set_value(-6.0);
    Source source(constant_pair);
    Comb comb = make_comb(source);
    comb.delay.feedback_signal_producer = &comb.high_shelf_filter;

    // One round is rendered before counting begins, so work done only in a first round is not
    // counted.
    SignalProducer::produce<Comb>(&comb, 0);

    QUIRN::Testing::CountAllocations counter;

    for (Integer round = 1; round != 20; ++round) {
        // Odd rounds ask for 33 samples and even ones for 128, so switching between short and full
        // blocks is covered too.
        SignalProducer::produce<Comb>(&comb, round, round % 2 == 0 ? 128 : 33);
    }

    EXPECT_EQ(counter.counts().allocations, 0);
}
