/*
 * Checks a delay line by feeding it sources whose samples are known functions of channel and
 * index, and comparing the output with positions and levels worked out beforehand. render_rounds
 * drives a producer round by round and joins its blocks, while Scaler serves as the feedback path.
 * Some tests render the delay first and then Scaler under the same round number, so the feedback
 * enters the delay a round later; others render Scaler alone and let it pull the delay. The
 * remaining tests cover wrap-around, resets, new rates and block sizes, non-finite input,
 * subnormals and allocation.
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


/// Multiplies its input by a constant: the feedback path of the tests.
template<class Input>
class Scaler : public Filter<Input>
{
        // SignalProducer::produce has to reach the protected rendering methods below.
        friend class QUIRN::SignalProducer;

    public:
        Scaler(Input& input, Number const factor)
            : Filter<Input>(input),
              factor(factor)
        {
        }

    protected:
        // Pulls the input for the same round and sample count, then returns nullptr instead of a
        // finished block, which leaves the output to render(). When the input is a delay that was
        // already produced for this round, the shared round number keeps it from advancing twice.
        Sample const* const* initialize_rendering(Integer const round, Integer const sample_count)
        {
            this->input_buffer = SignalProducer::produce<Input>(&this->input, round, sample_count);

            return nullptr;
        }

        // Writes only the samples from first up to but not including last, and reads the block
        // that initialize_rendering() stored, so that method must have run for the round.
        void render(Integer const round, Integer const first, Integer const last, Sample** buffer)
        {
            (void)round;

            for (Integer c = 0; c != this->channels; ++c) {
                for (Integer i = first; i != last; ++i) {
                    buffer[c][i] = factor * this->input_buffer[c][i];
                }
            }
        }

    private:
        Number const factor;
};


// The opposite signs tell the channels apart, and a single non-zero sample makes each echo visible
// by its position and level.
Sample impulse_at_zero(Integer const channel, Integer const index)
{
    return index == 0 ? (channel == 0 ? 1.0 : -1.0) : 0.0;
}


// Starts at 1 rather than 0, so a lost first sample is noticed. Being linear, it makes linear
// interpolation exact: a read at index 62.75 gives 63.75 in the left channel.
Sample ramp_signal(Integer const channel, Integer const index)
{
    return (Sample)(index + 1) * (channel == 0 ? 1.0 : -0.5);
}


typedef Delay<Source> SourceDelay;


/// Renders rounds of the given sample counts and returns every channel's
/// samples one after the other.
template<class Producer>
std::vector<std::vector<Sample>> render_rounds(
    Producer& producer,
    std::vector<Integer> const& sample_counts,
    std::function<void(Integer round, Integer sample_count)> after_round = nullptr
)
{
    std::vector<std::vector<Sample>> channels((std::size_t)producer.get_channels());
    Integer round = 0;

    // Round numbers start at 0 in each call, so a test that goes on with the same producer by hand
    // continues with the next number.
    for (Integer const sample_count : sample_counts) {
        Sample const* const* const block = SignalProducer::produce<Producer>(
            &producer, round, sample_count
        );

        for (Integer c = 0; c != producer.get_channels(); ++c) {
            channels[(std::size_t)c].insert(
                channels[(std::size_t)c].end(), block[c], block[c] + sample_count
            );
        }

        // Runs once the block has been copied and before the next round. Feedback tests render
        // their feedback producer here, so the delay finds that block in the following round. A
        // default nullptr makes an empty function, which is skipped.
        if (after_round) {
            after_round(round, sample_count);
        }

        ++round;
    }

    return channels;
}


std::vector<Integer> blocks(Integer const count, Integer const size = 128)
{
    return std::vector<Integer>((std::size_t)count, size);
}


class DelayTest : public ::testing::Test
{
    protected:
        // With these start values the delay passes its input through: gain 1 and no delay. The
        // time is in seconds, and its upper end of 3 is also the longest delay the tests ask for.
        FloatParam gain_leader{"G", 0.0, 1.0, 1.0};
        FloatParam time_leader{"T", 0.0, 3.0, 0.0};
};

}


// The first output is silence from the empty ring, and each later one is the input before it.
// Sample 128 opens the second round but needs the last input of the first, so the ring must carry
// over.
TEST_F(DelayTest, OneSampleDelayCrossesRoundBoundaries)
{
    Source source(ramp_signal);
    SourceDelay delay(source, gain_leader, 1.0 / 44100.0);

    auto const out = render_rounds(delay, blocks(3));

    EXPECT_EQ(out[0][0], 0.0);
    EXPECT_EQ(out[1][0], 0.0);

    for (std::size_t i = 1; i != out[0].size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "i=" << i);
        ASSERT_NEAR(out[0][i], ramp_signal(0, (Integer)i - 1), 1e-9);
        ASSERT_NEAR(out[1][i], ramp_signal(1, (Integer)i - 1), 1e-9);
    }
}


// Half a sample falls midway between two inputs, so output 1 is (2 + 1) / 2 = 1.5 in the left
// channel.
TEST_F(DelayTest, HalfASampleGivesTheMeanOfTwoNeighbours)
{
    Source source(ramp_signal);
    SourceDelay delay(source, gain_leader, 0.5 / 44100.0);

    auto const out = render_rounds(delay, blocks(2));

    for (std::size_t i = 1; i != out[0].size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "i=" << i);
        ASSERT_NEAR(
            out[0][i], (ramp_signal(0, (Integer)i) + ramp_signal(0, (Integer)i - 1)) / 2.0, 1e-9
        );
    }
}


TEST_F(DelayTest, ZeroDelayWithHalfGainHalvesTheInput)
{
    gain_leader.set_value(0.5);
    Source source(ramp_signal);
    SourceDelay delay(source, gain_leader, time_leader);

    // The short middle round must neither skip nor repeat input: the source's index runs on over
    // all 316 samples. Multiplying by 0.5 is exact in binary, so the results are compared without
    // a tolerance.
    auto const out = render_rounds(delay, {128, 60, 128});

    for (std::size_t i = 0; i != out[0].size(); ++i) {
        ASSERT_EQ(out[0][i], 0.5 * ramp_signal(0, (Integer)i));
        ASSERT_EQ(out[1][i], 0.5 * ramp_signal(1, (Integer)i));
    }
}


TEST_F(DelayTest, DelayTimeFollowsItsLeader)
{
    time_leader.set_value(10.0 / 44100.0);
    Source source(impulse_at_zero);
    SourceDelay delay(source, gain_leader, time_leader);

    auto const out = render_rounds(delay, blocks(1));

    EXPECT_NEAR(out[0][10], 1.0, 1e-9);
    EXPECT_NEAR(out[1][10], -1.0, 1e-9);
    // The neighbours must stay silent, since a delay of whole samples may not spread the impulse
    // by interpolation.
    EXPECT_NEAR(out[0][9], 0.0, 1e-9);
    EXPECT_NEAR(out[0][11], 0.0, 1e-9);
}


TEST_F(DelayTest, VaryingDelayTimeMatchesTheConstantOne)
{
    /* A ramp to the value it already has makes the time vary per sample. */
    time_leader.set_value(37.25 / 44100.0);
    time_leader.schedule_linear_ramp(0.001, 37.25 / 44100.0);
    gain_leader.schedule_linear_ramp(0.002, 1.0);

    Source source(ramp_signal);
    // The first render_rounds call takes its source through both rounds before the second call
    // starts, so each delay needs a source of its own.
    Source reference_source(ramp_signal);
    SourceDelay varying(source, gain_leader, time_leader);
    // A fixed time takes the place of the leader here. The quarter sample in 37.25 makes both
    // delays interpolate, so output 100 is 63.75 in either.
    SourceDelay constant(reference_source, gain_leader, 37.25 / 44100.0);

    auto const a = render_rounds(varying, blocks(2));
    auto const b = render_rounds(constant, blocks(2));

    for (std::size_t i = 0; i != a[0].size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "i=" << i);
        ASSERT_NEAR(a[0][i], b[0][i], 1e-9);
    }
}


TEST_F(DelayTest, LongestDelayRepeatsAfterItsFullTime)
{
    // At 100 Hz the 3 seconds are 300 samples, so the sizes are far below, below and above the
    // delay. The round counts give 416, 512 and 1000 samples, all past the echo, and the last run
    // also shows that nothing returns at 600.
    for (Integer const block_size : {16, 128, 1000}) {
        SCOPED_TRACE(::testing::Message() << "block_size=" << block_size);

        Source source(impulse_at_zero);
        SourceDelay delay(source, gain_leader, 3.0);
        delay.set_sample_rate(100.0);
        delay.set_block_size(block_size);
        source.set_block_size(block_size);

        auto const out = render_rounds(delay, blocks(1 + 400 / block_size, block_size));

        for (std::size_t i = 0; i != out[0].size(); ++i) {
            ASSERT_NEAR(out[0][i], i == 300 ? 1.0 : 0.0, 1e-12) << "i=" << i;
        }
    }
}


// The 1024 rendered samples pass the delay length more than three times, so reads cross the ring's
// end repeatedly. Output 299 is half of input 0, output 300 is half of input 0 plus half of the
// silent input 1, and output 301 is 0.
TEST_F(DelayTest, ReadsWrapAroundTheRingInBothDirections)
{
    /* 299.5 samples at 100 Hz: positions fall between the last ring sample and 0. */
    Source source([](Integer c, Integer i) { (void)c; return i % 3 == 0 ? 1.0 : 0.0; });
    SourceDelay delay(source, gain_leader, 2.995);
    delay.set_sample_rate(100.0);

    auto const out = render_rounds(delay, blocks(8));

    // The test for i >= 0 is needed because -3 % 3 is 0 as well, which would invent impulses
    // before the start.
    auto const input = [](Integer i) { return i >= 0 && i % 3 == 0 ? 1.0 : 0.0; };

    for (Integer i = 0; i != (Integer)out[0].size(); ++i) {
        Number const expected = 0.5 * input(i - 300) + 0.5 * input(i - 299);
        ASSERT_NEAR(out[0][(std::size_t)i], expected, 1e-9) << "i=" << i;
    }
}


TEST_F(DelayTest, FeedbackLoopIsOneBlockLongerThanTheDelay)
{
    Source source(impulse_at_zero);
    SourceDelay delay(source, gain_leader, 10.0 / 44100.0);
    Scaler<SourceDelay> feedback(delay, 0.5);
    delay.feedback_signal_producer = &feedback;

    auto const out = render_rounds(
        delay, blocks(4), [&](Integer round, Integer n) {
            // Rendered after the delay's block, so its samples enter the delay one round of 128
            // later. That makes the loop 138 samples long, with peaks of 1, 0.5, 0.25 and 0.125 at
            // 10, 148, 286 and 424.
            SignalProducer::produce<Scaler<SourceDelay>>(&feedback, round, n);
        }
    );

    /* Echoes at 10, 10 + (10 + 128), ...; each half as loud. */
    Number expected_level = 1.0;

    for (std::size_t peak = 10; peak < out[0].size(); peak += 138) {
        SCOPED_TRACE(::testing::Message() << "peak=" << peak);
        ASSERT_NEAR(out[0][peak], expected_level, 1e-9);
        ASSERT_NEAR(out[1][peak], -expected_level, 1e-9);
        ASSERT_NEAR(out[0][peak + 1], 0.0, 1e-9);
        expected_level *= 0.5;
    }
}


TEST_F(DelayTest, FeedbackWithoutARenderedBlockAddsNothing)
{
    Source source(ramp_signal);
    Source reference_source(ramp_signal);
    SourceDelay delay(source, gain_leader, time_leader);
    SourceDelay reference(reference_source, gain_leader, time_leader);
    // This producer is never asked for a block. Its level of 100 would stand out at once if the
    // delay rendered its feedback itself or read something from it.
    Source never_rendered([](Integer, Integer) { return 100.0; });
    delay.feedback_signal_producer = &never_rendered;

    EXPECT_EQ(render_rounds(delay, blocks(2)), render_rounds(reference, blocks(2)));
}


TEST_F(DelayTest, ShorterFeedbackBlockFillsTheRoundsFirstPositions)
{
    Source source([](Integer, Integer) { return 0.0; });
    SourceDelay delay(source, gain_leader, time_leader);
    Source feedback([](Integer, Integer) { return 1.0; });
    delay.feedback_signal_producer = &feedback;

    // Only 50 samples exist when the delay takes its feedback. With no delay and a silent source
    // they come out at 0 to 49, and the positions after them must add nothing.
    SignalProducer::produce<Source>(&feedback, 0, 50);

    auto const out = render_rounds(delay, blocks(1));

    for (std::size_t i = 0; i != 128; ++i) {
        ASSERT_EQ(out[0][i], i < 50 ? 1.0 : 0.0) << "i=" << i;
    }
}


TEST_F(DelayTest, FeedbackSurvivesChangingHostBlockSizes)
{
    /*
    A loop with unit delay gain and feedback 0.5: every echo of the impulse
    must come out once, whatever sample counts the host gives, so the
    output sums to 1 + 0.5 + 0.25 + ... = 2 in both cases.
    */
    std::vector<Integer> const irregular = {128, 20, 128, 1, 77, 128, 3, 128, 64, 128, 128, 5, 128, 128, 100, 128, 128, 128, 128, 128};
    std::vector<Integer> const regular(irregular.size(), 128);

    // The regular run checks the expectation itself, and the irregular one shows that the host's
    // sample counts do not change it.
    for (auto const* counts : {&regular, &irregular}) {
        Source source(impulse_at_zero);
        SourceDelay delay(source, gain_leader, 7.0 / 44100.0);
        Scaler<SourceDelay> feedback(delay, 0.5);
        delay.feedback_signal_producer = &feedback;

        auto const out = render_rounds(
            delay, *counts, [&](Integer round, Integer n) {
                SignalProducer::produce<Scaler<SourceDelay>>(&feedback, round, n);
            }
        );

        Number sum = 0.0;
        int peaks = 0;

        for (Sample const sample : out[0]) {
            sum += sample;
            peaks += sample > 1e-9 ? 1 : 0;
        }

        SCOPED_TRACE(::testing::Message() << "irregular=" << (counts == &irregular));
        // A lost echo would end the loop, because each echo comes from the one before; this lower
        // bound on the peaks catches that.
        EXPECT_GE(peaks, 10);
        // After n peaks the echoes still to come add up to 2 * 0.5^n, so the tolerance shrinks as
        // more are heard: with 10 peaks it is about 0.002. An echo played twice would push the sum
        // beyond it.
        EXPECT_NEAR(sum, 2.0, 2.0 * std::pow(0.5, peaks) + 1e-9);
    }
}


TEST_F(DelayTest, FeedbackFromTheDelaysOwnConsumerSurvivesChangingBlockSizes)
{
    /*
    As in a comb filter, the feedback producer renders the delay as its
    input, so it is still rendering when the delay takes its feedback. Each
    echo of the impulse must come out once, half as loud as the one before
    and no later than one delay time and two blocks after it, whatever
    sample counts the host gives: the first echo lies beyond the 64 samples
    of the rounds that follow it.
    */
    Integer const delay_samples = 70;
    std::vector<Integer> counts = {128};

    // The impulse comes out at 70, in a round of 128, while the next 20 rounds have only 64
    // samples. Feedback from positions 64 to 127 must therefore be kept for later instead of being
    // dropped with the round.
    counts.insert(counts.end(), 20, 64);

    for (int i = 0; i != 10; ++i) {
        counts.insert(counts.end(), {128, 64, 128, 37, 128, 1, 128, 64, 64, 100});
    }

    Source source(impulse_at_zero);
    SourceDelay delay(source, gain_leader, (double)delay_samples / 44100.0);
    Scaler<SourceDelay> feedback(delay, 0.5);
    delay.feedback_signal_producer = &feedback;

    // Only the feedback producer is rendered here. It pulls the delay, and the delay reads its
    // feedback from the producer that is just asking for input.
    auto const out = render_rounds(feedback, counts);

    for (std::size_t c = 0; c != 2; ++c) {
        SCOPED_TRACE(::testing::Message() << "channel " << c);
        Number expected = c == 0 ? 0.5 : -0.5;
        std::size_t previous = 0;
        int echoes = 0;

        for (std::size_t i = 0; i != out[c].size(); ++i) {
            // Anything up to 1e-12 counts as silence, so very late echoes are passed over. Each
            // louder sample must be the next echo in the series, which makes a repeated or
            // misplaced one fail.
            if (std::fabs(out[c][i]) > 1e-12) {
                ASSERT_NEAR(out[c][i], expected, 1e-9) << "sample " << i;
                // The limit is 70 + 256 = 326 samples. The first echo is measured from 0, where
                // the impulse went in.
                ASSERT_LE(i - previous, (std::size_t)(delay_samples + 2 * 128)) << "sample " << i;
                expected *= 0.5;
                previous = i;
                ++echoes;
            }
        }

        EXPECT_GE(echoes, 20);
    }
}


TEST_F(DelayTest, SettingTheSameRateOrSizeKeepsTheRing)
{
    Source source(impulse_at_zero);
    SourceDelay delay(source, gain_leader, 200.0 / 44100.0);

    render_rounds(delay, blocks(1));
    // These are the values already in use, so neither call may clear the impulse waiting in the
    // ring. It went in at 0 and is due at 200, which is sample 72 of round 1.
    delay.set_sample_rate(44100.0);
    delay.set_block_size(128);

    Sample const* const* const block = SignalProducer::produce<SourceDelay>(&delay, 1);
    EXPECT_NEAR(block[0][200 - 128], 1.0, 1e-9);
}


TEST_F(DelayTest, NewSampleRateClearsTheRing)
{
    Source source(impulse_at_zero);
    SourceDelay delay(source, gain_leader, 200.0 / 44100.0);

    render_rounds(delay, blocks(1));
    // At the new rate the delay would be about 217.7 samples, so a ring that was kept would play
    // the impulse near samples 89 and 90 of the next round.
    delay.set_sample_rate(48000.0);

    Sample const* const* const block = SignalProducer::produce<SourceDelay>(&delay, 1);

    for (Integer i = 0; i != 128; ++i) {
        ASSERT_EQ(block[0][i], 0.0);
    }
}


TEST_F(DelayTest, ResetSilencesTheRing)
{
    // The source is silent from index 128 on, so sound in round 1 could come only from the ring.
    // Without the reset its first 100 samples would be 1.
    Source source([](Integer, Integer i) { return i < 128 ? 1.0 : 0.0; });
    SourceDelay delay(source, gain_leader, 100.0 / 44100.0);

    render_rounds(delay, blocks(1));
    delay.reset();

    Sample const* const* const block = SignalProducer::produce<SourceDelay>(&delay, 1);

    for (Integer i = 0; i != 128; ++i) {
        ASSERT_EQ(block[0][i], 0.0);
    }
}


/*
A smaller ring keeps the storage of a larger one, and a reset clears only what was written since
the last one: neither may leave a sample of what the delay played before, in its ring or in the
last block of its feedback path.
*/
TEST_F(DelayTest, SetUpAgainAndResetItRendersExactlyAsANewOne)
{
    struct Earlier
    {
            Integer block_size;
            Frequency sample_rate;
    };

    Integer const earlier_samples = 300000;

    for (Earlier const earlier : {Earlier{4096, 96000.0}, Earlier{8192, 22050.0}, Earlier{1024, 192000.0}}) {
        SCOPED_TRACE(::testing::Message() << earlier.block_size << " samples at " << earlier.sample_rate << " Hz");

        Integer origin = 0;
        // Captures origin by reference, so moving it later shifts the signal for both sources. A
        // remainder of 0 gives -1 and one of 2002 gives 1, and the constant added for the right
        // channel makes the two differ.
        auto const signal = [&origin](Integer const channel, Integer const index) {
            Integer const i = index - origin;

            return (Sample)((i * 7919 + channel * 104729) % 2003) / 1001.0 - 1.0;
        };

        Source used_source(signal);
        SourceDelay used(used_source, gain_leader, 0.5);
        Scaler<SourceDelay> used_feedback(used, 0.5);
        used.feedback_signal_producer = &used_feedback;

        Source new_source(signal);
        SourceDelay fresh(new_source, gain_leader, 0.5);
        Scaler<SourceDelay> new_feedback(fresh, 0.5);
        fresh.feedback_signal_producer = &new_feedback;

        std::vector<SignalProducer*> const used_chain = {&used_source, &used, &used_feedback};
        // One block is added to the rounded-down quotient so that at least 300000 samples are
        // played: 74 blocks of 4096 make 303104.
        Integer const earlier_blocks = earlier_samples / earlier.block_size + 1;

        for (SignalProducer* producer : used_chain) {
            producer->set_block_size(earlier.block_size);
            producer->set_sample_rate(earlier.sample_rate);
        }

        render_rounds(used_feedback, blocks(earlier_blocks, earlier.block_size));

        // The whole chain goes back to the set-up of the new one, and the reset comes last so that
        // it acts on the final sizes. The feedback producer is included because its last block
        // would otherwise still be read by the delay.
        for (SignalProducer* producer : used_chain) {
            producer->set_block_size(128);
            producer->set_sample_rate(44100.0);
            producer->reset();
        }

        std::vector<Integer> counts;

        // Forty times 842 samples make 33680, more than the 22050 of the half-second delay at
        // 44100 Hz. With fewer, both outputs would be silent throughout and prove nothing.
        for (int i = 0; i != 40; ++i) {
            counts.insert(counts.end(), {128, 64, 128, 37, 128, 1, 128, 64, 64, 100});
        }

        // Has to be rendered while origin is still 0, because the new source starts counting at
        // index 0.
        auto const expected = render_rounds(new_feedback, counts);

        // The used source goes on counting after the earlier blocks, so its next index, 303104 in
        // the first case, must map to 0 again to give both chains the same input.
        origin = earlier_blocks * earlier.block_size;

        auto const rendered = render_rounds(used_feedback, counts);

        ASSERT_GT(std::fabs(expected[0].back()), 0.0);
        // Compared without a tolerance, so a single leftover sample fails the test.
        EXPECT_TRUE(rendered == expected);
    }
}


TEST_F(DelayTest, RenderingAllocatesNothing)
{
    Source source(ramp_signal);
    SourceDelay delay(source, gain_leader, time_leader);
    Scaler<SourceDelay> feedback(delay, 0.5);
    delay.feedback_signal_producer = &feedback;
    time_leader.set_value(0.01);

    // Counting starts before the first round, so here even that one may not allocate. Set-up is
    // finished by then, including the delay of 441 samples.
    QUIRN::Testing::CountAllocations counter;

    for (Integer round = 0; round != 20; ++round) {
        Integer const n = round % 3 == 0 ? 128 : 40;
        SignalProducer::produce<SourceDelay>(&delay, round, n);
        SignalProducer::produce<Scaler<SourceDelay>>(&feedback, round, n);
    }

    EXPECT_EQ(counter.counts().allocations, 0);
}


TEST_F(DelayTest, OutputStaysFiniteForAnyDelayTime)
{
    Source source(ramp_signal);
    SourceDelay delay(source, gain_leader, time_leader);

    // Covers both ends of the range and values close to them. At 44100 Hz, 2.9999999 seconds is
    // about 132299.996 samples, just short of the full 132300.
    for (Number const t : {0.0, 1e-12, 2.9999999, 3.0}) {
        time_leader.set_value(t);
        Sample const* const* const block = SignalProducer::produce<SourceDelay>(&delay, (Integer)(t * 1e6) + 1);

        for (Integer i = 0; i != 128; ++i) {
            ASSERT_TRUE(std::isfinite(block[0][i]));
        }
    }
}


TEST_F(DelayTest, NonFiniteInputDoesNotCircleThroughTheFeedbackLoop)
{
    // The non-finite samples come first, followed by a normal impulse at 10. The loop is 129
    // samples long, so a NaN let into the ring would return in round after round.
    Source source(
        [](Integer, Integer i) {
            return i == 0 ? NAN : (i == 1 ? INFINITY : (i == 10 ? 1.0 : 0.0));
        }
    );
    SourceDelay delay(source, gain_leader, 1.0 / 44100.0);
    Scaler<SourceDelay> feedback(delay, 0.5);
    delay.feedback_signal_producer = &feedback;

    for (Integer round = 0; round != 20; ++round) {
        SCOPED_TRACE(::testing::Message() << "round=" << round);
        Sample const* const* const block = SignalProducer::produce<SourceDelay>(&delay, round);
        SignalProducer::produce<Scaler<SourceDelay>>(&feedback, round);

        for (Integer c = 0; c != 2; ++c) {
            for (Integer i = 0; i != 128; ++i) {
                ASSERT_TRUE(std::isfinite(block[c][i]));
            }
        }

        if (round == 0) {
            // The impulse must still arrive one sample later at its exact level, which shows that
            // the bad input before it cost nothing else.
            EXPECT_EQ(block[0][11], 1.0);
        }
    }
}


TEST_F(DelayTest, DecayingFeedbackTailEndsInZerosNotSubnormals)
{
    Source source(impulse_at_zero);
    SourceDelay delay(source, gain_leader, 1.0 / 44100.0);
    Scaler<SourceDelay> feedback(delay, 0.5);
    delay.feedback_signal_producer = &feedback;

    int subnormals = 0;
    // Starts at 1 so that an output of nothing but zeros fails the last check instead of passing
    // it.
    Sample last_nonzero = 1.0;

    /* Each loop of 129 samples halves the level: 0.5^1100 is far below 1e-308. */
    for (Integer round = 0; round != 1100; ++round) {
        Sample const* const* const block = SignalProducer::produce<SourceDelay>(&delay, round);
        SignalProducer::produce<Scaler<SourceDelay>>(&feedback, round);

        for (Integer c = 0; c != 2; ++c) {
            for (Integer i = 0; i != 128; ++i) {
                subnormals += std::fpclassify(block[c][i]) == FP_SUBNORMAL ? 1 : 0;
                last_nonzero = block[c][i] != 0.0 ? block[c][i] : last_nonzero;
            }
        }
    }

    EXPECT_EQ(subnormals, 0);
    // The tail may be cut, but not while it still matters: the last sound must have been halved at
    // least 67 times, as 0.5^67 is about 6.8e-21.
    EXPECT_LT(std::fabs(last_nonzero), 1e-20);
}


TEST_F(DelayTest, GainFollowsItsLeadersRampSampleBySample)
{
    gain_leader.set_value(1.0);
    // Holds the gain at 1 up to sample 64 and gives the ramp its starting point, so its 128
    // samples end at 192.
    gain_leader.schedule_value(64.0 / 44100.0, 1.0);
    gain_leader.schedule_linear_ramp(128.0 / 44100.0, 0.0);
    Source source([](Integer, Integer) { return 1.0; });
    SourceDelay delay(source, gain_leader, time_leader);

    auto const out = render_rounds(delay, blocks(3));

    EXPECT_EQ(out[0][0], 1.0);
    EXPECT_EQ(out[0][64], 1.0);
    // Sample 128 is halfway down the ramp, and at 160 three quarters are done, which leaves 0.25.
    // The ramp crosses a round boundary, so the gain must go on from where the first block left
    // it.
    EXPECT_NEAR(out[0][128], 0.5, 1e-6);
    EXPECT_NEAR(out[1][160], 0.25, 1e-6);
    EXPECT_NEAR(out[0][192], 0.0, 1e-9);
    EXPECT_NEAR(out[0][300], 0.0, 1e-9);
}
