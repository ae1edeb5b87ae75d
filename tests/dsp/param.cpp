/*
 * Checks how parameters turn values, queued events, controllers and modulators into blocks of
 * samples. The central contract is that of produce_if_not_constant: a null result means the value
 * holds for the whole block and is read with get_value, otherwise every sample is given. Each
 * round number advances a parameter's clock once, however many readers ask, and event times are
 * measured against that clock. Discrete parameters come first, then plain float parameters with
 * ramps, controllers and leaders, then modulated ones, and finally the motion reports.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "dsp/dsp.hpp"
#include "tests/support/alloc_counter.hpp"
#include "tests/support/param_rendering.hpp"


using namespace QUIRN;
using QUIRN::Testing::render_param;
using QUIRN::Testing::render_param_blocks;


namespace
{

constexpr Integer BLOCK_SIZE = 128;
// Tests turn sample positions into event times by dividing by this rate, often without calling
// set_sample_rate, so it has to equal the rate a new parameter starts with.
constexpr double SAMPLE_RATE = 44100.0;
constexpr double TOLERANCE = 1e-9;


/// Exposes the event queue so that tests can see where events were queued.
class InspectableParam : public FloatParam
{
    public:
        using FloatParam::FloatParam;

        // Copies the queue without popping anything, so a test can look at it and still render
        // afterwards. Positions run from the next one to be popped over the current length; an
        // empty queue yields an empty vector.
        std::vector<Event> pending_events() const
        {
            std::vector<Event> pending;
            Integer const end = events.get_next_pop() + events.length();

            for (Integer i = events.get_next_pop(); i != end; ++i) {
                pending.push_back(events.at(i));
            }

            return pending;
        }

        // The clock in seconds. It shows whether a round was counted once, twice or not at all,
        // which the samples alone may not reveal.
        Seconds get_current_time() const noexcept
        {
            return current_time;
        }
};

}


TEST(DiscreteParam, RatioToValueRoundsHalfAwayFromZeroAndStaysInRange)
{
    struct Case
    {
            double ratio;
            Byte expected;
    };

    // With a range of 0 to 8, ratio 0.56 gives 4.48 and rounds to 4, while 0.57 gives 4.56 and
    // rounds to 5. Ratios outside 0 to 1 end at the bounds, and NaN becomes the minimum.
    Param<Byte> param("B", 0, 8, 0);

    for (Case const& c : {
             Case{0.0, 0},
             Case{0.5, 4},
             Case{0.56, 4},
             Case{0.57, 5},
             Case{1.0, 8},
             Case{1.7, 8},
             Case{-0.3, 0},
             Case{std::numeric_limits<double>::quiet_NaN(), 0},
         }) {
        SCOPED_TRACE(::testing::Message() << "ratio=" << c.ratio);
        EXPECT_EQ(c.expected, param.ratio_to_value(c.ratio));
    }

    Param<Byte> offset("O", 3, 13, 5);
    EXPECT_EQ(3, offset.ratio_to_value(0.0));
    EXPECT_EQ(13, offset.ratio_to_value(1.0));
    // The default ratio counts from the minimum: (5 - 3) / (13 - 3) = 0.2.
    EXPECT_DOUBLE_EQ(0.2, offset.get_default_ratio());
}


TEST(DiscreteParam, FollowsItsControllerAndFreezesItsValueWhenUnbound)
{
    Param<Byte> param("B", 0, 8, 0);
    MidiController controller;

    // The controller moves before it is bound, so the parameter must adopt its present position
    // and not only later changes.
    controller.change(0.25);
    param.set_midi_controller(&controller);
    EXPECT_EQ(2, param.get_value());
    EXPECT_DOUBLE_EQ(0.25, param.get_ratio());

    controller.change(0.76);
    EXPECT_EQ(6, param.get_value());

    Integer const index_before = param.get_change_index();
    param.set_midi_controller(nullptr);
    EXPECT_EQ(6, param.get_value());
    // While bound, the ratio is the controller's own. After unbinding it is derived from the
    // stored value: 0.76 * 8 = 6.08 was rounded to 6, and 6 / 8 is 0.75.
    EXPECT_DOUBLE_EQ(0.75, param.get_ratio());
    EXPECT_NE(index_before, param.get_change_index());

    param.set_ratio(0.125);
    EXPECT_EQ(1, param.get_value());
}


TEST(FloatParam, SetValueRoundsHalfAwayFromZeroAndClamps)
{
    struct Case
    {
            double value;
            double expected;
    };

    // The step is 100. The negative half is the telling case: rounding with floor(x + 0.5) would
    // turn -150 into -100, whereas rounding away from zero gives -200.
    FloatParam param("X", -4800.0, 4800.0, 0.0, 100.0);

    for (Case const& c : {
             Case{149.999, 100.0},
             Case{150.0, 200.0},
             Case{-150.0, -200.0},
             Case{-149.999, -100.0},
             Case{9000.0, 4800.0},
             Case{-9000.0, -4800.0},
         }) {
        SCOPED_TRACE(::testing::Message() << "value=" << c.value);
        param.set_value(c.value);
        EXPECT_DOUBLE_EQ(c.expected, param.get_value());
    }
}


TEST(FloatParam, EveryChangeStepsTheChangeIndexWhichWrapsWithin31Bits)
{
    FloatParam param("X", 0.0, 1.0, 0.5);

    EXPECT_EQ(0, param.get_change_index());
    // The value is clamped to 1, and the index still moves by one. Readers can detect a change by
    // comparing indices for inequality; they must not compare by size, because the index wraps to
    // 0.
    param.set_value(5.0);
    EXPECT_DOUBLE_EQ(1.0, param.get_value());
    EXPECT_EQ(1, param.get_change_index());
    param.set_ratio(0.25);
    EXPECT_DOUBLE_EQ(0.25, param.get_value());
    EXPECT_EQ(2, param.get_change_index());

    EXPECT_EQ(0, MidiController::next_change_index(0x7fffffff));
    EXPECT_EQ(0x7fffffff, MidiController::next_change_index(0x7ffffffe));
}


TEST(FloatParam, RatiosAndDefaults)
{
    FloatParam param("X", 20.0, 100.0, 40.0);

    // (40 - 20) / (100 - 20) = 0.25. In the other direction, ratio 0.5 gives 20 + 0.5 * 80 = 60.
    EXPECT_DOUBLE_EQ(0.25, param.get_default_ratio());
    EXPECT_DOUBLE_EQ(0.25, param.get_ratio());
    param.set_ratio(0.5);
    EXPECT_DOUBLE_EQ(60.0, param.get_value());
    param.set_ratio(2.0);
    EXPECT_DOUBLE_EQ(100.0, param.get_value());
    EXPECT_DOUBLE_EQ(1.0, param.get_ratio());
}


TEST(FloatParam, ZeroRangeGivesFiniteRatiosAndStaysAtItsValue)
{
    // With equal bounds, the usual (value - min) / (max - min) would be 0 / 0. The ratio is
    // expected to be 0 instead, so no NaN can spread from it.
    FloatParam param("Z", 0.0, 0.0, 0.0);
    Param<Byte> discrete("D", 3, 3, 3);

    EXPECT_EQ(0.0, param.get_default_ratio());
    param.set_ratio(0.7);
    EXPECT_EQ(0.0, param.get_value());
    EXPECT_EQ(0.0, param.get_ratio());

    EXPECT_EQ(0.0, discrete.get_default_ratio());
    EXPECT_EQ(0.0, discrete.get_ratio());
    discrete.set_ratio(1.0);
    EXPECT_EQ(3, discrete.get_value());
}


TEST(FloatParam, ValuesThatCannotBeComputedBecomeTheMinimum)
{
    // The default lies in the middle of the range, so a result of -1 proves that the minimum was
    // stored and the NaN was not merely ignored.
    FloatParam param("X", -1.0, 1.0, 0.0);

    param.set_value(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(-1.0, param.get_value());

    param.set_ratio(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(-1.0, param.get_value());
}


TEST(FloatParam, UnboundParamWithoutEventsIsConstantAndRendersNothing)
{
    FloatParam param("X", 0.0, 1.0, 0.3);

    EXPECT_EQ(nullptr, FloatParam::produce_if_not_constant(&param, 0, BLOCK_SIZE));
    EXPECT_TRUE(param.is_constant_until(BLOCK_SIZE));
    EXPECT_DOUBLE_EQ(0.3, param.get_value());
}


TEST(FloatParam, EventBeyondTheBlockKeepsItConstantAndLandsInTheNextBlock)
{
    InspectableParam param("X", 0.0, 1.0, 0.0);

    // Block 0 covers samples 0 to 127, so this event lies beyond it and falls on sample 200 - 128
    // = 72 of block 1.
    param.schedule_value(200.0 / SAMPLE_RATE, 1.0);

    EXPECT_EQ(nullptr, FloatParam::produce_if_not_constant(&param, 0, BLOCK_SIZE));
    // The clock has to advance even though nothing was rendered. If it stood still, the event
    // would come a whole block late.
    EXPECT_NEAR(128.0 / SAMPLE_RATE, param.get_current_time(), TOLERANCE);

    Sample const* const samples = FloatParam::produce_if_not_constant(&param, 1, BLOCK_SIZE);

    ASSERT_NE(nullptr, samples);
    EXPECT_EQ(0.0, samples[71]);
    EXPECT_EQ(1.0, samples[72]);
    EXPECT_EQ(1.0, samples[127]);
}


TEST(FloatParam, RenderingAfterASkipInTheSameRoundKeepsEventsAtTheirSamples)
{
    InspectableParam param("X", 0.0, 1.0, 0.0);

    param.schedule_value(200.0 / SAMPLE_RATE, 1.0);

    EXPECT_EQ(nullptr, FloatParam::produce_if_not_constant(&param, 0, BLOCK_SIZE));

    // This asks for a full block in a round that was already found constant. The clock must not
    // move a second time: at 256 samples the event due at 200 would be overdue and take effect at
    // the start of round 1 instead of at sample 72.
    Sample const* const* const block = FloatParam::produce(&param, 0, BLOCK_SIZE);

    EXPECT_EQ(0.0, block[0][127]);
    EXPECT_NEAR(128.0 / SAMPLE_RATE, param.get_current_time(), TOLERANCE);

    std::vector<double> const next = render_param(param, 1, BLOCK_SIZE, 1);

    EXPECT_EQ(0.0, next[71]);
    EXPECT_EQ(1.0, next[72]);
}


TEST(FloatParam, EventAtTheLastSampleMakesTheBlockNonConstant)
{
    FloatParam param("X", 0.0, 1.0, 0.0);

    // The last position within the block. An end check that is off by one would call the block
    // constant and lose the change at sample 127.
    param.schedule_value(127.0 / SAMPLE_RATE, 0.5);

    Sample const* const samples = FloatParam::produce_if_not_constant(&param, 0, BLOCK_SIZE);

    ASSERT_NE(nullptr, samples);
    EXPECT_EQ(0.0, samples[126]);
    EXPECT_EQ(0.5, samples[127]);
}


TEST(FloatParam, ConstantnessIsMemoisedPerRoundAndTheClockAdvancesOnce)
{
    InspectableParam param("X", 0.0, 1.0, 0.0);

    // An event a full second away keeps the queue occupied while the block itself stays constant.
    param.schedule_value(1.0, 1.0);

    for (int reader = 0; reader != 3; ++reader) {
        EXPECT_EQ(nullptr, FloatParam::produce_if_not_constant(&param, 0, BLOCK_SIZE));
    }

    EXPECT_NEAR(128.0 / SAMPLE_RATE, param.get_current_time(), TOLERANCE);

    // Skipping a round that has already been counted changes nothing; only the new round number
    // below adds another 128 samples.
    param.skip_round(0, BLOCK_SIZE);
    EXPECT_NEAR(128.0 / SAMPLE_RATE, param.get_current_time(), TOLERANCE);

    param.skip_round(1, BLOCK_SIZE);
    EXPECT_NEAR(256.0 / SAMPLE_RATE, param.get_current_time(), TOLERANCE);
}


TEST(FloatParam, LinearRampReachesItsTargetAtTheRightSample)
{
    FloatParam param("X", 0.0, 10.0, 2.0);

    // Sample i is 2 + 5 * i / 100, for example 4.5 at sample 50. From sample 100 on, the exact
    // target is required, with no remainder of the interpolation.
    param.schedule_linear_ramp(100.0 / SAMPLE_RATE, 7.0);

    std::vector<double> const samples = render_param(param, 2, BLOCK_SIZE);

    for (Integer i = 0; i != 100; ++i) {
        SCOPED_TRACE(::testing::Message() << "sample=" << i);
        EXPECT_NEAR(2.0 + 5.0 * (double)i / 100.0, samples[(std::size_t)i], TOLERANCE);
    }

    for (Integer i = 100; i != 256; ++i) {
        EXPECT_DOUBLE_EQ(7.0, samples[(std::size_t)i]);
    }

    EXPECT_DOUBLE_EQ(7.0, param.get_value());
}


TEST(FloatParam, RampTowardATargetBeyondABoundKeepsItsSlopeAndStopsAtTheBound)
{
    struct Case
    {
            double start;
            double target;
            double expected_end;
            double samples_to_bound;
    };

    for (Case const& c : {
             Case{0.0, 2.0, 1.0, 500.0},
             Case{1.0, -1.0, 0.0, 500.0},
         }) {
        SCOPED_TRACE(::testing::Message() << "start=" << c.start << " target=" << c.target);

        FloatParam param("X", 0.0, 1.0, c.start);

        param.set_sample_rate(1000.0);
        // The raw event carries the duration and then the target. From 0 to 2 in 1000 samples the
        // slope is 0.002, giving 0.5 at sample 250 and the bound of 1 at sample 500. Clamping the
        // target beforehand would halve the slope and give 0.25 at sample 250.
        param.schedule(FloatParam::LINEAR_RAMP_EVENT, 0.0, 0, 1.0, c.target);

        std::vector<double> const samples = render_param(param, 8, BLOCK_SIZE);
        double const slope = (c.expected_end - c.start) / c.samples_to_bound;

        EXPECT_NEAR(c.start + 250.0 * slope, samples[250], TOLERANCE);
        EXPECT_NEAR(c.expected_end, samples[500], TOLERANCE);
        EXPECT_DOUBLE_EQ(c.expected_end, samples[900]);
    }
}


TEST(FloatParam, ZeroDurationRampJumpsToItsTarget)
{
    FloatParam param("X", 0.0, 1.0, 0.0);

    // The progress of a ramp is elapsed time over duration, which cannot be computed for a
    // duration of 0; the target has to apply from the first sample.
    param.schedule(FloatParam::LINEAR_RAMP_EVENT, 0.0, 0, 0.0, 0.8);

    std::vector<double> const samples = render_param(param, 1, BLOCK_SIZE);

    EXPECT_DOUBLE_EQ(0.8, samples[0]);
    EXPECT_DOUBLE_EQ(0.8, samples[127]);
}


TEST(FloatParam, CancelFreezesARampAtTheValueItHasReached)
{
    struct Case
    {
            double cancel_time;
            double expected;
    };

    // The ramp rises by 1 per second, so the value reached equals the cancel time. The last case
    // cancels after the ramp is over and must leave its target in place. Sixteen blocks are 2048
    // samples and so extend past 1500.
    for (Case const& c : {Case{0.5, 0.5}, Case{0.25, 0.25}, Case{1.5, 1.0}}) {
        SCOPED_TRACE(::testing::Message() << "cancel at " << c.cancel_time);

        FloatParam param("X", 0.0, 1.0, 0.0);

        param.set_sample_rate(1000.0);
        param.schedule(FloatParam::LINEAR_RAMP_EVENT, 0.0, 0, 1.0, 1.0);
        param.cancel_events(c.cancel_time);

        std::vector<double> const samples = render_param(param, 16, BLOCK_SIZE);

        EXPECT_NEAR(c.expected, param.get_value(), 1e-6);
        EXPECT_NEAR(c.expected, samples.back(), 1e-6);
        // Rounds 0 to 15 have been rendered. A cancelled ramp must also stop counting as motion,
        // so round 16 is constant.
        EXPECT_EQ(nullptr, FloatParam::produce_if_not_constant(&param, 16, BLOCK_SIZE));
    }
}


TEST(FloatParam, RampHandledAfterItsWholeDurationDoesNotOvershoot)
{
    FloatParam param("X", 0.0, 10.0, 0.0);

    param.schedule(FloatParam::LINEAR_RAMP_EVENT, 0.0, 0, 10.0 / SAMPLE_RATE, 1.0);
    // Skipping moves the clock by 128 samples without handling the ramp, which lasts only 10.
    // Handled in round 1, its unbounded progress would be 12.8, and the wide range up to 10 leaves
    // room for such an overshoot to show.
    param.skip_round(0, BLOCK_SIZE);

    std::vector<double> const samples = render_param(param, 1, BLOCK_SIZE, 1);

    for (double const sample : samples) {
        EXPECT_DOUBLE_EQ(1.0, sample);
    }
}


TEST(FloatParam, ScheduledRampStartsAfterEverythingQueuedBeforeIt)
{
    InspectableParam param("X", 0.0, 1.0, 0.0);

    // One call queues two events: the ramp, and a set-value at its end that fixes the target and
    // ends the motion.
    param.schedule_linear_ramp(0.5, 1.0);

    std::vector<FloatParam::Event> events = param.pending_events();
    ASSERT_EQ(2u, events.size());
    EXPECT_EQ(FloatParam::LINEAR_RAMP_EVENT, events[0].type);
    EXPECT_DOUBLE_EQ(0.0, events[0].time_offset);
    EXPECT_DOUBLE_EQ(0.5, events[0].number_param_1);
    EXPECT_DOUBLE_EQ(1.0, events[0].number_param_2);
    EXPECT_EQ(FloatParam::SET_VALUE_EVENT, events[1].type);
    EXPECT_DOUBLE_EQ(0.5, events[1].time_offset);

    InspectableParam delayed("Y", 0.0, 1.0, 0.0);

    delayed.schedule_value(2.0, 0.3);
    delayed.schedule_linear_ramp(0.5, 1.0);
    events = delayed.pending_events();
    ASSERT_EQ(3u, events.size());
    // The ramp starts at the time of the last queued event, 2.0, and not at once. Its closing
    // event follows at 2.0 + 0.5.
    EXPECT_DOUBLE_EQ(2.0, events[1].time_offset);
    EXPECT_EQ(FloatParam::LINEAR_RAMP_EVENT, events[1].type);
    EXPECT_DOUBLE_EQ(2.5, events[2].time_offset);
    EXPECT_EQ(FloatParam::SET_VALUE_EVENT, events[2].type);
}


TEST(FloatParam, RampThatReachedItsTargetIsRenderedUntilItsClosingEvent)
{
    FloatParam param("X", 0.0, 1.0, 0.0);

    /* The ramp lasts 1.5 blocks, so its closing set-value lands in round 1. */
    param.schedule(FloatParam::LINEAR_RAMP_EVENT, 0.0, 0, 10.0 / SAMPLE_RATE, 1.0);
    param.schedule_value(192.0 / SAMPLE_RATE, 1.0);

    Testing::RenderedParam const rendered = render_param_blocks(param, 3, BLOCK_SIZE);

    EXPECT_FALSE(rendered.constant_blocks[0]);
    // The target is reached at sample 10, but the ramp stays active until the set-value at sample
    // 192, which is sample 64 of block 1. That block is rendered although all its samples are
    // equal, and only block 2 is constant.
    EXPECT_FALSE(rendered.constant_blocks[1]);
    EXPECT_TRUE(rendered.constant_blocks[2]);
    EXPECT_DOUBLE_EQ(1.0, rendered.samples[100]);
}


TEST(FloatParam, MidiControllerChangesBecomeRampsThroughTheBlock)
{
    FloatParam param("X", 0.0, 1.0, 0.2);
    MidiController controller;

    controller.change(0.2);
    param.set_midi_controller(&controller);
    // Each change ends a ramp that starts at the previous one. At 44.1 samples per change, sample
    // 20 is 0.2 + 0.4 * 20 / 44.1, about 0.381, and sample 60 is 15.9 samples into the second
    // ramp, about 0.744. Sample 89 is the first one after the end at 88.2.
    controller.change(0.001, 0.6);
    controller.change(0.002, 1.0);

    std::vector<double> const samples = render_param(param, 1, BLOCK_SIZE);
    double const samples_per_change = 0.001 * SAMPLE_RATE;

    EXPECT_NEAR(0.2, samples[0], TOLERANCE);
    EXPECT_NEAR(0.2 + 0.4 * 20.0 / samples_per_change, samples[20], TOLERANCE);
    EXPECT_NEAR(0.6 + 0.4 * (60.0 - samples_per_change) / samples_per_change, samples[60], 1e-6);
    EXPECT_NEAR(1.0, samples[89], TOLERANCE);
    EXPECT_DOUBLE_EQ(1.0, samples[127]);

    // Clearing removes the changes of the finished block but keeps the controller's last value, so
    // the next round is constant at 1.
    controller.clear();
    EXPECT_EQ(nullptr, FloatParam::produce_if_not_constant(&param, 1, BLOCK_SIZE));
    EXPECT_DOUBLE_EQ(1.0, param.get_value());
}


TEST(FloatParam, MidiControllerValueIsMappedThroughTheRangeAndRounding)
{
    FloatParam param("X", -4800.0, 4800.0, 0.0, 100.0);
    MidiController controller;

    param.set_midi_controller(&controller);
    // The ratio maps to 149, which the step of 100 rounds down to 100. The ratio reported is still
    // the controller's unrounded one, and the change index is the controller's as well.
    controller.change(0.5 + 149.0 / 9600.0);
    EXPECT_DOUBLE_EQ(100.0, param.get_value());
    EXPECT_DOUBLE_EQ(0.5 + 149.0 / 9600.0, param.get_ratio());
    EXPECT_EQ(controller.get_change_index(), param.get_change_index());
}


TEST(FloatParam, UnbindingAMidiControllerLeavesTheMappedValue)
{
    FloatParam param("X", 0.0, 8.0, 0.0);
    MidiController controller;

    controller.change(0.25);
    param.set_midi_controller(&controller);
    param.set_midi_controller(nullptr);

    EXPECT_DOUBLE_EQ(2.0, param.get_value());
    EXPECT_EQ(nullptr, param.get_midi_controller());
}


TEST(FloatParam, FollowerReportsItsLeadersValueUntilTheLeaderHasAnEnvelope)
{
    FloatParam leader("L", 0.0, 10.0, 1.0);
    // Constructing from another parameter does not copy it but makes a follower, which reads its
    // value through the leader.
    FloatParam follower(leader);
    MidiController controller;
    FlexibleController flexible_controller("F1");
    Envelope envelope("N1");

    EXPECT_EQ("L", follower.get_name());
    leader.set_value(4.0);
    EXPECT_DOUBLE_EQ(4.0, follower.get_value());
    EXPECT_TRUE(follower.is_following_leader());

    controller.change(0.3);
    leader.set_midi_controller(&controller);
    EXPECT_DOUBLE_EQ(3.0, follower.get_value());
    // Each source is unbound before the next one is bound, so that every expected value can come
    // from one source only.
    leader.set_midi_controller(nullptr);

    flexible_controller.input.set_value(0.6);
    leader.set_flexible_controller(&flexible_controller);
    EXPECT_DOUBLE_EQ(6.0, follower.get_value());
    leader.set_flexible_controller(nullptr);

    leader.set_envelope(&envelope);
    EXPECT_FALSE(follower.is_following_leader());
    EXPECT_EQ(&envelope, follower.get_envelope());
    // With an envelope on the leader, the follower goes its own way: it still finds the envelope
    // through the leader, but its value is its own, which is the leader's default of 1 and not the
    // 4 that was set.
    EXPECT_DOUBLE_EQ(1.0, follower.get_value());
}


TEST(FloatParam, FollowerHandsOutItsLeadersBlockRenderedOncePerRound)
{
    FloatParam leader("L", 0.0, 1.0, 0.0);
    FloatParam follower_1(leader);
    FloatParam follower_2(leader);
    Envelope envelope("N1");

    /* The ramp ends within the block: a late reader must still get the block. */
    leader.schedule_linear_ramp(0.001, 1.0);

    // The followers ask before the leader does. All three must get the very same pointer, so
    // whoever comes first triggers the one rendering of the round.
    Sample const* const from_1 = FloatParam::produce_if_not_constant(&follower_1, 0, BLOCK_SIZE);
    Sample const* const from_2 = FloatParam::produce_if_not_constant(&follower_2, 0, BLOCK_SIZE);
    Sample const* const from_leader = FloatParam::produce_if_not_constant(&leader, 0, BLOCK_SIZE);

    ASSERT_NE(nullptr, from_leader);
    EXPECT_EQ(from_leader, from_1);
    EXPECT_EQ(from_leader, from_2);
    EXPECT_DOUBLE_EQ(0.0, from_leader[0]);
    EXPECT_DOUBLE_EQ(1.0, from_leader[127]);

    leader.set_envelope(&envelope);
    // Once it no longer follows, the follower obeys its own events and renders into its own block,
    // hence the different pointer.
    follower_1.schedule_value(0.0, 0.25);

    Sample const* const own = FloatParam::produce_if_not_constant(&follower_1, 1, BLOCK_SIZE);
    ASSERT_NE(nullptr, own);
    EXPECT_NE(from_leader, own);
    EXPECT_DOUBLE_EQ(0.25, own[0]);
}


TEST(FloatParam, FlexibleControllerBoundParamGlidesToItsValueByTheLastSample)
{
    FloatParam param("X", 0.0, 10.0, 0.0);
    FlexibleController controller("F1");

    param.set_flexible_controller(&controller);
    controller.input.set_value(0.8);

    Testing::RenderedParam rendered = render_param_blocks(param, 1, BLOCK_SIZE);

    EXPECT_FALSE(rendered.constant_blocks[0]);
    EXPECT_DOUBLE_EQ(0.0, rendered.samples[0]);
    // The glide covers 127 steps from sample 0 to sample 127, so sample i is 8 * i / 127. The old
    // value is still heard at the first sample and the new one is reached exactly at the last,
    // which lets the next block join on without a jump.
    EXPECT_NEAR(8.0 * 64.0 / 127.0, rendered.samples[64], TOLERANCE);
    EXPECT_DOUBLE_EQ(8.0, rendered.samples[127]);

    controller.input.set_value(0.2);
    rendered = render_param_blocks(param, 1, BLOCK_SIZE, 1);
    EXPECT_DOUBLE_EQ(8.0, rendered.samples[0]);
    EXPECT_DOUBLE_EQ(2.0, rendered.samples[127]);

    param.set_flexible_controller(nullptr);
    // Unbinding keeps the value that the controller last gave, 0.2 * 10, and no glide remains.
    EXPECT_DOUBLE_EQ(2.0, param.get_value());
    EXPECT_EQ(nullptr, FloatParam::produce_if_not_constant(&param, 2, BLOCK_SIZE));
}


TEST(FloatParam, RenderingTwoSegmentsGivesTheSameRampAsOne)
{
    FloatParam whole("W", 0.0, 1.0, 0.0);
    FloatParam split("S", 0.0, 1.0, 0.0);

    whole.schedule_linear_ramp(300.0 / SAMPLE_RATE, 1.0);
    split.schedule_linear_ramp(300.0 / SAMPLE_RATE, 1.0);
    split.schedule(FloatParam::Event::Type(99), 37.0 / SAMPLE_RATE); /* ignored, but splits */

    // The vectors must match exactly. A ramp that added up its steps segment by segment would
    // gather different rounding errors on the two sides of the split.
    EXPECT_EQ(render_param(whole, 3, BLOCK_SIZE), render_param(split, 3, BLOCK_SIZE));
}


TEST(FloatParam, RenderingWithEventsAndRampsAllocatesNothing)
{
    FloatParam param("X", 0.0, 1.0, 0.0);
    MidiController controller;
    // Allocated before counting starts, so that storing the samples does not count as an
    // allocation.
    std::vector<double> output((std::size_t)BLOCK_SIZE);

    param.set_midi_controller(&controller);

    // Two changes per round make ramps within the block. Their values repeat every 7 and 3 rounds,
    // so the same pair returns only after 21. The controller is cleared at the end, since its
    // changes belong to the round just rendered.
    auto render_round = [&](Integer const round) {
        controller.change(0.0005, (double)(round % 7) / 7.0);
        controller.change(0.002, (double)(round % 3) / 3.0);

        Sample const* const samples = FloatParam::produce_if_not_constant(&param, round, BLOCK_SIZE);

        for (Integer i = 0; samples != nullptr && i != BLOCK_SIZE; ++i) {
            output[(std::size_t)i] = samples[i];
        }

        controller.clear();
    };

    for (Integer round = 0; round != 4; ++round) {
        render_round(round);
    }

    // The first four rounds are a warm-up; the counter covers the 96 that follow.
    Testing::CountAllocations counter;

    for (Integer round = 4; round != 100; ++round) {
        render_round(round);
    }

    EXPECT_EQ(0, counter.counts().allocations);
}


class ModulatableFloatParamTest : public ::testing::Test
{
    protected:
        // The modulator gives -0.5 at every sample, which makes the expected result plain
        // arithmetic. The level belongs to a separate leader, so tests can alter the modulation
        // without touching the frequency.
        ModulatableFloatParamTest()
            : modulator(-0.5),
              level_leader("LVL", 0.0, 1000.0, 100.0),
              frequency(&modulator, level_leader, "F", 0.0, 24000.0, 440.0)
        {
        }

        Testing::ConstantModulator modulator;
        FloatParam level_leader;
        ModulatableFloatParam<Testing::ConstantModulator> frequency;
};


TEST_F(ModulatableFloatParamTest, AddsTheModulatorScaledByTheLevel)
{
    Sample const* const samples = FloatParam::produce_if_not_constant(&frequency, 0, BLOCK_SIZE);

    ASSERT_NE(nullptr, samples);
    // 440 + (-0.5) * 100 = 390. Value and level are both constant here, yet a block is rendered,
    // because an active modulator is enough to make the parameter vary.
    EXPECT_DOUBLE_EQ(390.0, samples[0]);
    EXPECT_DOUBLE_EQ(390.0, samples[127]);
}


TEST_F(ModulatableFloatParamTest, LevelAtTheThresholdCountsAsOff)
{
    struct Case
    {
            double level;
            bool is_modulated;
    };

    // Every case needs its own round number, because the answer for a round is remembered and a
    // repeated number would return the previous one.
    Integer round = 0;

    for (Case const& c : {Case{0.000001, false}, Case{0.0000011, true}, Case{0.0, false}}) {
        SCOPED_TRACE(::testing::Message() << "level=" << c.level);
        level_leader.set_value(c.level);

        Sample const* const samples = FloatParam::produce_if_not_constant(
            &frequency, round++, BLOCK_SIZE
        );

        EXPECT_EQ(c.is_modulated, samples != nullptr);

        if (samples != nullptr) {
            EXPECT_DOUBLE_EQ(440.0 - 0.5 * c.level, samples[5]);
        }
    }
}


TEST_F(ModulatableFloatParamTest, VaryingLevelIsAppliedSampleBySample)
{
    level_leader.set_value(0.0);
    // The level rises by 1 per sample, so at sample i it equals i. The result is 440 - 0.5 * i,
    // for example 408 at sample 64; one level for the whole block would not fit.
    level_leader.schedule_linear_ramp(128.0 / SAMPLE_RATE, 128.0);

    Sample const* const samples = FloatParam::produce_if_not_constant(&frequency, 0, BLOCK_SIZE);

    ASSERT_NE(nullptr, samples);

    for (Integer i : {0, 1, 64, 127}) {
        EXPECT_NEAR(440.0 - 0.5 * (double)i, samples[i], TOLERANCE);
    }
}


TEST(ModulatableFloatParam, SumIsNotClamped)
{
    Testing::ConstantModulator modulator(0.5);
    FloatParam level("LVL", 0.0, 1.0, 1.0);
    ModulatableFloatParam<Testing::ConstantModulator> amplitude(&modulator, level, "A", 0.0, 1.0, 1.0);

    Sample const* const samples = FloatParam::produce_if_not_constant(&amplitude, 0, BLOCK_SIZE);

    ASSERT_NE(nullptr, samples);
    // 1 + 0.5 * 1 exceeds the maximum of 1 and is kept. The bounds apply to the parameter's own
    // value, not to the sum with the modulator.
    EXPECT_DOUBLE_EQ(1.5, samples[0]);
}


TEST(ModulatableFloatParam, WithoutModulatorItRendersLikeAPlainParam)
{
    FloatParam plain("P", 0.0, 5.0, 1.0);
    FloatParam level("LVL", 0.0, 1.0, 1.0);
    // A level of 1 would be well above the threshold, so it is the null modulator alone that turns
    // modulation off.
    ModulatableFloatParam<SignalProducer> modulatable(nullptr, level, "M", 0.0, 5.0, 1.0);

    EXPECT_EQ(nullptr, FloatParam::produce_if_not_constant(&modulatable, 0, BLOCK_SIZE));

    plain.schedule_linear_ramp(0.002, 4.0);
    // This parameter's clock is one block ahead because of the check above. Equal output therefore
    // also shows that ramps are scheduled from each parameter's current time.
    modulatable.schedule_linear_ramp(0.002, 4.0);

    EXPECT_EQ(render_param(plain, 2, BLOCK_SIZE, 1), render_param(modulatable, 2, BLOCK_SIZE, 1));
}


TEST(ModulatableFloatParam, NonConstantFollowerHandsOutItsLeadersUnmodulatedBlock)
{
    FloatParam leader("L", 0.0, 30.0, 1.0);
    ModulatableFloatParam<SignalProducer> follower(leader);

    EXPECT_EQ(nullptr, FloatParam::produce_if_not_constant(&follower, 0, BLOCK_SIZE));

    leader.schedule_linear_ramp(0.001, 2.0);

    Sample const* const from_leader = FloatParam::produce_if_not_constant(&leader, 1, BLOCK_SIZE);
    Sample const* const from_follower = FloatParam::produce_if_not_constant(&follower, 1, BLOCK_SIZE);

    ASSERT_NE(nullptr, from_leader);
    // The same pointer proves that the leader's block is handed on as it is, neither copied nor
    // rendered again.
    EXPECT_EQ(from_leader, from_follower);
}


/*
The synthesizer keeps in step after each block only the parameters that report motion: one that
got a controller, an event or a ramp without reporting it would keep a stale clock.
*/
TEST(FloatParam, ReportsMotionForEveryBindingAndEventAndRestsOnlyWhenNothingCanMoveIt)
{
    struct MotionCase
    {
            char const* name;
            // Every case receives all the sources and uses what it needs. The lambdas capture
            // nothing, so they convert to plain function pointers.
            void (*move)(FloatParam& param, MidiController& midi, FlexibleController& flexible);
    };

    MotionCase const cases[] = {
        {"set value event", [](FloatParam& p, MidiController&, FlexibleController&) {
             p.schedule_value(0.001, 0.5);
         }},
        {"linear ramp", [](FloatParam& p, MidiController&, FlexibleController&) {
             p.schedule_linear_ramp(0.01, 0.5);
         }},
        {"MIDI controller", [](FloatParam& p, MidiController& midi, FlexibleController&) {
             p.set_midi_controller(&midi);
         }},
        {"flexible controller", [](FloatParam& p, MidiController&, FlexibleController& flexible) {
             p.set_flexible_controller(&flexible);
         }},
    };

    for (MotionCase const& motion : cases) {
        SCOPED_TRACE(motion.name);

        FloatParam param("X", 0.0, 1.0, 0.0);
        MidiController midi;
        FlexibleController flexible("F");
        std::uint64_t word = 0;

        param.set_block_size(BLOCK_SIZE);
        param.set_sample_rate(SAMPLE_RATE);
        // The parameter is given a word and its bit number, and sets that bit at once when
        // registered, so that it is looked at in any case.
        param.report_motion_to(&word, 5);
        EXPECT_EQ((std::uint64_t)1 << 5, word);
        EXPECT_TRUE(param.is_at_rest_in_round(0));

        // The bit is cleared so that finding it set again can only be due to the motion under
        // test.
        word = 0;
        motion.move(param, midi, flexible);
        EXPECT_EQ((std::uint64_t)1 << 5, word);
        EXPECT_FALSE(param.is_at_rest_in_round(1));
    }

    /* A reader of the round that found the parameter varying has the last word. */
    InspectableParam param("X", 0.0, 1.0, 0.0);

    param.set_block_size(BLOCK_SIZE);
    param.set_sample_rate(SAMPLE_RATE);
    param.schedule_value(0.0, 0.5);
    ASSERT_NE(nullptr, FloatParam::produce_if_not_constant(&param, 0, BLOCK_SIZE));
    // The event has been handled and nothing is pending, but the round was rendered as varying, so
    // the parameter counts as moving until the next one.
    EXPECT_FALSE(param.is_at_rest_in_round(0));
    EXPECT_TRUE(param.is_at_rest_in_round(1));
    EXPECT_EQ(nullptr, FloatParam::produce_if_not_constant(&param, 1, BLOCK_SIZE));
}
