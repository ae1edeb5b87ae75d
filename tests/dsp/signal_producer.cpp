/*
 * Exercises how a signal producer splits a block into render calls at event times, keeps one block
 * per round and runs a clock while events wait; a queue and a filter base get shorter checks. Most
 * tests schedule level changes on a recording producer, call the static produce with the concrete
 * class as template argument, then read the samples or the recorded calls. Round numbers matter:
 * asking again for the same round yields the block already made, so tests raise the number to get
 * new samples. Event times are in seconds, so sample positions appear as n / 44100.0, 44100 being
 * the default rate.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "dsp/filter.hpp"
#include "dsp/signal_producer.hpp"


using namespace QUIRN;


namespace
{

// Must differ from SignalProducer::CANCEL_EVENT, because cancel events also reach handle_event and
// would otherwise overwrite the level.
constexpr SignalProducer::Event::Type SET_LEVEL_EVENT = 1;

// A half-open range: last is one past the final sample. An event on sample 11 of a 128-sample
// block gives 0 to 11, then 11 to 128.
struct RenderCall
{
        Integer first;
        Integer last;
};

struct HandledEvent
{
        SignalProducer::Event::Type type;
        Number level;
        // The producer's clock at the moment of handling, not the time the event was scheduled
        // for. An event at 10.3 samples is recorded here as 11 / 44100.
        Seconds clock;
};


/// Writes its current level into every sample; SET_LEVEL_EVENT changes the
/// level. Records every render call and handled event.
class LevelProducer : public SignalProducer
{
    public:
        explicit LevelProducer(Integer const channels = 1, Integer const children = 0)
            : SignalProducer(channels, children)
        {
        }

        Sample const* const* initialize_rendering(Integer const round, Integer const sample_count)
        {
            (void)round;
            initialized_sample_counts.push_back(sample_count);

            // Null lets rendering go ahead. A non-null pointer becomes the result of produce, and
            // neither render nor handle_event runs for that round.
            return pass_through;
        }

        void handle_event(Event const& event)
        {
            // Recorded before the type is checked, so that events which leave the level alone,
            // such as cancel events, are counted too.
            handled.push_back(HandledEvent{event.type, event.number_param_1, current_time});

            if (event.type == SET_LEVEL_EVENT) {
                level = event.number_param_1;
            }
        }

        void render(Integer const round, Integer const first, Integer const last, Sample** buffer)
        {
            (void)round;
            calls.push_back(RenderCall{first, last});

            // The level is constant during one call, since events are handled between calls. Only
            // first to last may be written, as earlier samples belong to segments already rendered
            // with an older level.
            for (Integer c = 0; c != channels; ++c) {
                for (Integer i = first; i != last; ++i) {
                    buffer[c][i] = level;
                }
            }
        }

        void set_block_size(Integer const new_block_size) override
        {
            // Counted in the override so that a test can tell whether a parent passed the change
            // on to its child. The base call still has to follow, or the size would not change.
            ++block_size_calls;
            SignalProducer::set_block_size(new_block_size);
        }

        Seconds get_current_time() const { return current_time; }
        Integer pending_events() const { return events.length(); }
        Integer queue_slots() const { return events.get_size(); }

        // Reads the times without popping, so the queue is unchanged. They are stored on the
        // producer's running clock: a reset after one block of 128 samples shows up as 128 /
        // 44100, not 0.
        std::vector<Seconds> pending_times() const
        {
            std::vector<Seconds> times;

            // at() takes a slot index, not a distance from the front, so the walk starts at the
            // next slot to pop.
            for (Integer i = events.get_next_pop(); i != events.get_next_pop() + events.length(); ++i) {
                times.push_back(events.at(i).time_offset);
            }

            return times;
        }

        void set_level(Seconds const time_offset, Number const new_level)
        {
            // The level goes into the parameter that handle_event reads back as number_param_1.
            schedule(SET_LEVEL_EVENT, time_offset, 0, new_level, 0.0);
        }

        Number level = 0.0;
        Sample const* const* pass_through = nullptr;
        int block_size_calls = 0;
        std::vector<RenderCall> calls;
        std::vector<HandledEvent> handled;
        std::vector<Integer> initialized_sample_counts;
};


/// Index of the first sample of the block that holds the given level, or -1.
Integer first_index_of(Sample const* const samples, Integer const count, Number const level)
{
    for (Integer i = 0; i != count; ++i) {
        // Exact comparison is fine here: render copies the level unchanged, and the levels
        // searched for, 1.0 and 2.0, are exact in floating point.
        if (samples[i] == level) {
            return i;
        }
    }

    return -1;
}

}


TEST(SignalProducer, ProducerWithoutChannelsProducesNothing)
{
    LevelProducer producer(0);
    // Starts at a non-zero value so that the 0 written by get_last_rendered_block can be told from
    // an untouched variable.
    Integer sample_count = 123;

    EXPECT_EQ(SignalProducer::produce<LevelProducer>(&producer, 1), nullptr);
    EXPECT_TRUE(producer.calls.empty());
    EXPECT_TRUE(producer.initialized_sample_counts.empty());
    EXPECT_EQ(producer.get_last_rendered_block(sample_count), nullptr);
    EXPECT_EQ(sample_count, 0);
}


TEST(SignalProducer, NegativeChannelCountBecomesZero)
{
    LevelProducer producer(-3);

    EXPECT_EQ(producer.get_channels(), 0);
    EXPECT_EQ(SignalProducer::produce<LevelProducer>(&producer, 0), nullptr);
}


TEST(SignalProducer, DefaultsAndZeroFilledBlock)
{
    SignalProducer producer(2);

    EXPECT_EQ(producer.get_block_size(), 128);
    EXPECT_EQ(producer.get_sample_rate(), 44100.0);
    EXPECT_EQ(producer.sample_count_to_time_offset(44100), 1.0);

    // The base class can be its own template argument; its block is expected to be silent in both
    // channels.
    Sample const* const* const block = SignalProducer::produce<SignalProducer>(&producer, 0);

    ASSERT_NE(block, nullptr);

    for (Integer c = 0; c != 2; ++c) {
        for (Integer i = 0; i != 128; ++i) {
            ASSERT_EQ(block[c][i], 0.0);
        }
    }
}


TEST(SignalProducer, RendersOncePerRoundWhateverTheSampleCount)
{
    LevelProducer producer(2);
    producer.level = 0.25;

    Sample const* const* const first = SignalProducer::produce<LevelProducer>(&producer, 5, 64);
    // The first request of a round fixes its length. This one asks for 128 samples but gets the
    // same 64-sample block, with no second render call.
    Sample const* const* const second = SignalProducer::produce<LevelProducer>(&producer, 5, 128);

    EXPECT_EQ(first, second);
    ASSERT_EQ(producer.calls.size(), 1u);
    EXPECT_EQ(producer.calls[0].first, 0);
    EXPECT_EQ(producer.calls[0].last, 64);

    Integer sample_count = 0;
    EXPECT_EQ(producer.get_last_rendered_block(sample_count), first);
    EXPECT_EQ(sample_count, 64);

    SignalProducer::produce<LevelProducer>(&producer, 6);
    EXPECT_EQ(producer.calls.size(), 2u);
}


TEST(SignalProducer, SampleCountMinusOneMeansBlockSize)
{
    LevelProducer producer;
    // A size other than the default of 128 shows that -1 follows the current setting.
    producer.set_block_size(37);

    SignalProducer::produce<LevelProducer>(&producer, 0, -1);

    ASSERT_EQ(producer.calls.size(), 1u);
    EXPECT_EQ(producer.calls[0].last, 37);
    EXPECT_EQ(producer.initialized_sample_counts.at(0), 37);
    EXPECT_NEAR(producer.get_current_time(), 0.0, 0.0);
}


TEST(SignalProducer, SampleCountBeyondTheBlockIsClampedToIt)
{
    LevelProducer producer;
    producer.set_block_size(16);

    // The request for 1000 samples must shrink to 16 before render sees it, because render writes
    // every index it is given.
    SignalProducer::produce<LevelProducer>(&producer, 0, 1000);

    ASSERT_EQ(producer.calls.size(), 1u);
    EXPECT_EQ(producer.calls[0].last, 16);
}


TEST(SignalProducer, EventBetweenSamplesLandsOnTheNextSample)
{
    LevelProducer producer;
    // 10.3 is rounded up, so the change never sounds before its time: samples 0 to 10 keep the old
    // level and sample 11 is the first with the new one.
    producer.set_level(10.3 / 44100.0, 1.0);

    Sample const* const* const block = SignalProducer::produce<LevelProducer>(&producer, 0);

    ASSERT_EQ(producer.calls.size(), 2u);
    EXPECT_EQ(producer.calls[0].first, 0);
    EXPECT_EQ(producer.calls[0].last, 11);
    EXPECT_EQ(producer.calls[1].first, 11);
    EXPECT_EQ(producer.calls[1].last, 128);
    EXPECT_EQ(block[0][10], 0.0);
    EXPECT_EQ(block[0][11], 1.0);

    ASSERT_EQ(producer.handled.size(), 1u);
    // The clock stands at the whole sample where the event took effect, not at 10.3.
    EXPECT_DOUBLE_EQ(producer.handled[0].clock, 11.0 / 44100.0);
}


TEST(SignalProducer, EventAtTheBlockEndIsHandledAtTheNextBlockStart)
{
    LevelProducer producer;
    // The block covers samples 0 to 127, so position 128 is already the first sample of the next
    // block.
    producer.set_level(producer.sample_count_to_time_offset(128), 1.0);

    Sample const* const* block = SignalProducer::produce<LevelProducer>(&producer, 0);

    EXPECT_EQ(first_index_of(block[0], 128, 1.0), -1);
    EXPECT_TRUE(producer.handled.empty());
    EXPECT_EQ(producer.pending_events(), 1);
    EXPECT_DOUBLE_EQ(producer.get_current_time(), 128.0 / 44100.0);

    block = SignalProducer::produce<LevelProducer>(&producer, 1);

    EXPECT_EQ(first_index_of(block[0], 128, 1.0), 0);
    EXPECT_EQ(producer.calls.back().first, 0);
    // The last event has been handled and the queue is empty, so the clock is back at 0 instead of
    // at 256 / 44100.
    EXPECT_EQ(producer.get_current_time(), 0.0);
}


TEST(SignalProducer, PastEventIsHandledBeforeTheFirstSample)
{
    LevelProducer producer;
    // Negative offsets are already due, so both events run in queue order before sample 0 and the
    // later one decides the level.
    producer.set_level(-1.0, 0.75);
    producer.set_level(-0.5, 0.25);

    Sample const* const* const block = SignalProducer::produce<LevelProducer>(&producer, 0);

    ASSERT_EQ(producer.handled.size(), 2u);
    EXPECT_EQ(producer.handled[0].level, 0.75);
    EXPECT_EQ(producer.handled[1].level, 0.25);
    // Events due at the block start must not produce an empty render call in front of the real
    // one.
    EXPECT_EQ(producer.calls.size(), 1u);
    EXPECT_EQ(block[0][0], 0.25);
    EXPECT_EQ(block[0][127], 0.25);
}


TEST(SignalProducer, EventsWithEqualTimesAreHandledInQueueOrder)
{
    LevelProducer producer;
    producer.set_level(5.0 / 44100.0, 0.1);
    producer.set_level(5.0 / 44100.0, 0.2);
    producer.set_level(5.0 / 44100.0, 0.3);

    Sample const* const* const block = SignalProducer::produce<LevelProducer>(&producer, 0);

    ASSERT_EQ(producer.handled.size(), 3u);
    EXPECT_EQ(producer.handled[0].level, 0.1);
    EXPECT_EQ(producer.handled[2].level, 0.3);
    EXPECT_EQ(block[0][4], 0.0);
    // All three events run before sample 5 is rendered, so the last one queued wins.
    EXPECT_EQ(block[0][5], 0.3);
}


TEST(SignalProducer, ClockReturnsToZeroOnlyWhenTheQueueEndsEmpty)
{
    LevelProducer producer;
    producer.set_level(50.0 / 44100.0, 1.0);
    // Lies beyond the first block, so it keeps the queue filled and the clock running after the
    // event at 50 is done.
    producer.set_level(200.0 / 44100.0, 2.0);

    SignalProducer::produce<LevelProducer>(&producer, 0);
    EXPECT_DOUBLE_EQ(producer.get_current_time(), 128.0 / 44100.0);
    EXPECT_EQ(producer.pending_events(), 1);

    Sample const* const* const block = SignalProducer::produce<LevelProducer>(&producer, 1);
    EXPECT_EQ(producer.get_current_time(), 0.0);
    // The second block starts at clock position 128, so the event at 200 lands on index 72.
    EXPECT_EQ(first_index_of(block[0], 128, 2.0), 200 - 128);

    /* An idle producer's clock stays at 0, so offsets count from the next block. */
    SignalProducer::produce<LevelProducer>(&producer, 2);
    EXPECT_EQ(producer.get_current_time(), 0.0);
}


TEST(SignalProducer, ClockDuringEventHandlingIsTheSampleClock)
{
    LevelProducer producer;
    producer.set_level(20.0 / 44100.0, 1.0);
    // Rounds up to sample 41, and the clock must show that. The next event, at 400, is past the
    // 128-sample block and stays queued, which leaves two handled.
    producer.set_level(40.5 / 44100.0, 2.0);
    producer.set_level(400.0 / 44100.0, 3.0);

    SignalProducer::produce<LevelProducer>(&producer, 0);

    ASSERT_EQ(producer.handled.size(), 2u);
    EXPECT_DOUBLE_EQ(producer.handled[0].clock, 20.0 / 44100.0);
    EXPECT_DOUBLE_EQ(producer.handled[1].clock, 41.0 / 44100.0);
}


/*
Hosts give integer sample offsets; each must land exactly on its sample,
also on a producer whose clock has been running for a while, at every
common sample rate and at every position of the block.
*/
class IntegerSampleOffsets : public ::testing::TestWithParam<Frequency>
{
};


TEST_P(IntegerSampleOffsets, LandOnTheirOwnSample)
{
    Frequency const sample_rate = GetParam();

    // Tries 4 * 128 positions per rate, each on a fresh producer. With blocks_ahead 3 and offset 5
    // the event is at sample 389; the fourth block starts at 384, so it must appear at index 5.
    for (Integer blocks_ahead = 0; blocks_ahead != 4; ++blocks_ahead) {
        for (Integer offset = 0; offset != 128; ++offset) {
            LevelProducer producer;
            producer.set_sample_rate(sample_rate);

            /* As the host adapter does it: whole samples times the period. */
            producer.set_level(
                producer.sample_count_to_time_offset(blocks_ahead * 128 + offset), 1.0
            );

            /* A later event keeps the clock running across the blocks. */
            producer.set_level(1000.0, 9.0);

            Sample const* const* block = nullptr;

            // Runs every block up to the one that holds the event and keeps the last, which is the
            // one searched.
            for (Integer round = 0; round <= blocks_ahead; ++round) {
                block = SignalProducer::produce<LevelProducer>(&producer, round);
            }

            SCOPED_TRACE(
                ::testing::Message() << "rate=" << sample_rate << " offset=" << offset
                                     << " blocks_ahead=" << blocks_ahead
            );
            // Positions between samples round up, so a floating-point error that left a whole
            // position slightly too high would make the event one sample late. This check catches
            // that.
            ASSERT_EQ(first_index_of(block[0], 128, 1.0), offset);
        }
    }
}


INSTANTIATE_TEST_SUITE_P(
    CommonRates,
    IntegerSampleOffsets,
    ::testing::Values(22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0)
);


TEST(SignalProducer, EventWithNanTimeIsHandledAtOnce)
{
    LevelProducer producer;
    // Every ordering comparison with NaN is false, so such a time has no place on the clock. It is
    // expected to act at sample 0 rather than block the queue.
    producer.set_level(std::numeric_limits<double>::quiet_NaN(), 1.0);
    // Infinity, unlike NaN, is simply later than the block, so this event stays pending.
    producer.set_level(std::numeric_limits<double>::infinity(), 2.0);

    Sample const* const* const block = SignalProducer::produce<LevelProducer>(&producer, 0);

    EXPECT_EQ(block[0][0], 1.0);
    EXPECT_EQ(block[0][127], 1.0);
    EXPECT_EQ(producer.pending_events(), 1);
}


TEST(SignalProducer, SegmentsRenderTheSameAsOneCall)
{
    LevelProducer split;
    LevelProducer whole;
    // Both events set the level it already has, so they change nothing but the segments: 0 to 37,
    // 37 to 90 and 90 to 128.
    split.set_level(37.0 / 44100.0, 0.0);
    split.set_level(90.0 / 44100.0, 0.0);

    Sample const* const* const a = SignalProducer::produce<LevelProducer>(&split, 0);
    Sample const* const* const b = SignalProducer::produce<LevelProducer>(&whole, 0);

    EXPECT_EQ(split.calls.size(), 3u);
    EXPECT_EQ(whole.calls.size(), 1u);
    EXPECT_EQ(std::vector<Sample>(a[0], a[0] + 128), std::vector<Sample>(b[0], b[0] + 128));
}


TEST(SignalProducer, PassThroughLeavesEventsAndClockAlone)
{
    SignalProducer source(1);
    LevelProducer producer;
    // The pointer refers to the source's block, so the source has to outlive its use here.
    producer.pass_through = SignalProducer::produce<SignalProducer>(&source, 0);
    producer.set_level(10.0 / 44100.0, 1.0);

    // The event at sample 10 would fall in this block, but a passed-through block skips event
    // handling and leaves the clock at 0.
    EXPECT_EQ(SignalProducer::produce<LevelProducer>(&producer, 0), producer.pass_through);
    EXPECT_TRUE(producer.calls.empty());
    EXPECT_TRUE(producer.handled.empty());
    EXPECT_EQ(producer.pending_events(), 1);
    EXPECT_EQ(producer.get_current_time(), 0.0);

    Integer sample_count = 0;
    EXPECT_EQ(producer.get_last_rendered_block(sample_count), producer.pass_through);
    // The length is remembered for a passed-through block as well, although nothing was rendered.
    EXPECT_EQ(sample_count, 128);
}


TEST(SignalProducer, ZeroSampleBlockWithDueEventHandlesNothing)
{
    LevelProducer producer;
    producer.set_level(0.0, 1.0);

    // The event is due at time 0, yet with no samples to render it must wait for a later block.
    SignalProducer::produce<LevelProducer>(&producer, 0, 0);

    EXPECT_TRUE(producer.handled.empty());
    EXPECT_EQ(producer.pending_events(), 1);
}


TEST(SignalProducer, CancelEventsDropsFromTheCancelTimeOn)
{
    LevelProducer producer;
    producer.set_level(0.2, 1.0);
    producer.set_level(0.5, 2.0);
    producer.set_level(0.8, 3.0);

    producer.cancel_events(0.5);

    // The second entry is the cancel event itself. It takes the place of the level event at 0.5,
    // which is dropped along with the one at 0.8.
    EXPECT_EQ(producer.pending_times(), (std::vector<Seconds>{0.2, 0.5}));
    EXPECT_TRUE(producer.has_events_after(0.4));
    // The comparison is strict: an event at exactly 0.5 is not after 0.5.
    EXPECT_FALSE(producer.has_events_after(0.5));
    EXPECT_DOUBLE_EQ(producer.get_last_event_time_offset(), 0.5);

    LevelProducer idle;
    // A cancel is queued even when there is nothing to drop. At 0.25 s it is due at sample 11025,
    // so the 128-sample block below leaves it pending.
    idle.cancel_events(0.25);
    EXPECT_EQ(idle.pending_times(), (std::vector<Seconds>{0.25}));

    SignalProducer::produce<LevelProducer>(&idle, 0, 128);
    EXPECT_EQ(idle.pending_events(), 1);
    EXPECT_TRUE(idle.handled.empty());
}


TEST(SignalProducer, CancelEventHandledLikeAnyOther)
{
    LevelProducer producer;
    producer.set_level(3.0 / 44100.0, 1.0);
    producer.set_level(6.0 / 44100.0, 2.0);
    // Removes the change to 2.0 at the same time and queues a cancel event there. handle_event
    // records it but keeps the level, so 1.0 lasts to the end of the block.
    producer.cancel_events(6.0 / 44100.0);

    Sample const* const* const block = SignalProducer::produce<LevelProducer>(&producer, 0);

    ASSERT_EQ(producer.handled.size(), 2u);
    EXPECT_EQ(producer.handled[1].type, SignalProducer::CANCEL_EVENT);
    EXPECT_EQ(block[0][127], 1.0);
}


TEST(SignalProducer, TimeQueriesUseTheRunningClock)
{
    LevelProducer producer;

    EXPECT_FALSE(producer.has_upcoming_events(128));
    EXPECT_EQ(producer.get_last_event_time_offset(), 0.0);

    producer.set_level(200.0 / 44100.0, 1.0);
    EXPECT_FALSE(producer.has_upcoming_events(128));
    // The limit is inclusive: an event exactly 200 samples away counts as upcoming within 200.
    EXPECT_TRUE(producer.has_upcoming_events(200));

    SignalProducer::produce<LevelProducer>(&producer, 0);

    /* 72 samples are left until the event, counted from the running clock. */
    EXPECT_TRUE(producer.has_upcoming_events(72));
    EXPECT_FALSE(producer.has_upcoming_events(71));
    // The result is counted from the clock, which is at 128 / 44100, so it comes from a
    // subtraction and needs a small tolerance.
    EXPECT_NEAR(producer.get_last_event_time_offset(), 72.0 / 44100.0, 1e-15);
    // Takes a time on the producer's clock, not a distance from now: 200 is 72 samples past the
    // current 128, and the limit is inclusive again.
    EXPECT_TRUE(producer.is_time_offset_before_sample_count(200.0 / 44100.0, 72));
    EXPECT_FALSE(producer.is_time_offset_before_sample_count(200.0 / 44100.0, 71));
    EXPECT_EQ(producer.sample_count_or_block_size(-1), 128);
    EXPECT_EQ(producer.sample_count_or_block_size(5), 5);
}


TEST(SignalProducer, ResetCancelsSilencesAndReachesChildren)
{
    LevelProducer child;
    LevelProducer parent(1, 1);
    parent.register_child(child);
    parent.level = 1.0;
    // 0.01 s is 441 samples, past the first block, so both events are still queued when the reset
    // comes.
    child.set_level(0.01, 1.0);
    parent.set_level(0.01, 2.0);

    Sample const* const* const block = SignalProducer::produce<LevelProducer>(&parent, 0);
    parent.reset();

    // The pointer was taken before the reset, so this shows that the samples already handed out
    // are cleared too.
    EXPECT_EQ(block[0][0], 0.0);
    ASSERT_EQ(parent.pending_events(), 1);
    // One entry is left, at the parent's current clock. The child was never asked for a block, so
    // its clock is 0 and its entry below is at 0.0.
    EXPECT_DOUBLE_EQ(parent.pending_times()[0], 128.0 / 44100.0);
    EXPECT_EQ(child.pending_times(), (std::vector<Seconds>{0.0}));
}


TEST(SignalProducer, SettersReachChildrenInOrder)
{
    LevelProducer child_1;
    LevelProducer child_2;
    LevelProducer parent(1, 2);
    parent.register_child(child_1);
    parent.register_child(child_2);

    parent.set_sample_rate(48000.0);
    EXPECT_EQ(child_2.get_sample_rate(), 48000.0);
    EXPECT_DOUBLE_EQ(child_1.sample_count_to_time_offset(48000), 1.0);

    // 128 is already the size, so the call has no effect and must not reach the children.
    parent.set_block_size(128);
    EXPECT_EQ(child_1.block_size_calls, 0);

    parent.set_block_size(64);
    // The count comes from the child's own override, so the parent must call it through virtual
    // dispatch.
    EXPECT_EQ(child_1.block_size_calls, 1);
    EXPECT_EQ(child_2.get_block_size(), 64);
}


TEST(SignalProducer, BlockSizeChangeForgetsTheRoundAndZeroFills)
{
    LevelProducer producer(2);
    producer.level = 0.5;
    SignalProducer::produce<LevelProducer>(&producer, 3);

    // Setting the same size again keeps the remembered round, so the request for round 3 below
    // renders nothing.
    producer.set_block_size(128);
    SignalProducer::produce<LevelProducer>(&producer, 3);
    EXPECT_EQ(producer.calls.size(), 1u);

    // A real change drops the remembered block, so the same round 3 can be rendered again.
    producer.set_block_size(256);
    Integer sample_count = 7;
    EXPECT_EQ(producer.get_last_rendered_block(sample_count), nullptr);
    EXPECT_EQ(sample_count, 0);

    producer.pass_through = nullptr;
    producer.level = 0.0;
    // Asks for 0 samples, so render is called with an empty range and writes nothing. The 256
    // zeros checked below must come from the resized buffers, with no trace of the earlier 0.5.
    Sample const* const* const block = SignalProducer::produce<LevelProducer>(&producer, 3, 0);

    EXPECT_EQ(producer.calls.size(), 2u);

    for (Integer c = 0; c != 2; ++c) {
        for (Integer i = 0; i != 256; ++i) {
            ASSERT_EQ(block[c][i], 0.0);
        }
    }
}


namespace
{

/// Asks for its own block while it prepares its round, as an LFO that
/// modulates one of its own parameters does.
class SelfReadingProducer : public SignalProducer
{
    public:
        SelfReadingProducer()
            : SignalProducer(1)
        {
        }

        Sample const* const* initialize_rendering(Integer const round, Integer const sample_count)
        {
            // Calls produce for the round already being prepared. It must return the existing
            // block without calling this method again, or the recursion would not end.
            inner_block = SignalProducer::produce<SelfReadingProducer>(this, round, sample_count);
            // Copied now, before render writes the new samples, so that each block is built from
            // the previous one.
            inner_value = inner_block[0][0];

            return nullptr;
        }

        void render(Integer const round, Integer const first, Integer const last, Sample** buffer)
        {
            (void)round;

            for (Integer i = first; i != last; ++i) {
                buffer[0][i] = inner_value + 1.0;
            }
        }

        Sample const* const* inner_block = nullptr;
        // A value the test does not expect from any block, so a preparation that did not run would
        // show.
        Sample inner_value = -1.0;
};

}


TEST(SignalProducer, ReentrantProduceGetsThePreviousBlock)
{
    SelfReadingProducer producer;

    Sample const* const* block = SignalProducer::produce<SelfReadingProducer>(&producer, 0);
    EXPECT_EQ(producer.inner_value, 0.0);
    EXPECT_EQ(block[0][0], 1.0);

    // Each block is the previous one plus 1: silence gives 1.0, and 1.0 gives 2.0.
    block = SignalProducer::produce<SelfReadingProducer>(&producer, 1);
    EXPECT_EQ(producer.inner_value, 1.0);
    EXPECT_EQ(block[0][0], 2.0);
}


namespace
{

/// Reads its partner while it prepares its round, as two LFOs that
/// modulate each other do.
class CrossReadingProducer : public SignalProducer
{
    public:
        explicit CrossReadingProducer(Sample const own)
            : SignalProducer(1),
              own(own)
        {
        }

        Sample const* const* initialize_rendering(Integer const round, Integer const sample_count)
        {
            // The partner must be set before the first produce, as it is used without a null
            // check. Passing the same round on is what lets produce notice the cycle when the
            // partner asks back.
            partner_value = SignalProducer::produce<CrossReadingProducer>(
                partner, round, sample_count
            )[0][0];

            return nullptr;
        }

        void render(Integer const round, Integer const first, Integer const last, Sample** buffer)
        {
            (void)round;

            for (Integer i = first; i != last; ++i) {
                buffer[0][i] = own + partner_value;
            }
        }

        CrossReadingProducer* partner = nullptr;
        Sample const own;
        Sample partner_value = -1.0;
};

}


TEST(SignalProducer, CycleOfProducersRendersEachOnceWithThePreviousBlock)
{
    CrossReadingProducer a(1.0);
    CrossReadingProducer b(10.0);
    a.partner = &b;
    b.partner = &a;

    Sample const* const* block_a = SignalProducer::produce<CrossReadingProducer>(&a, 0);
    // Already rendered while a was being prepared, so this just fetches the block of round 0.
    Sample const* const* block_b = SignalProducer::produce<CrossReadingProducer>(&b, 0);

    /* b rendered inside a's preparation and saw a's (still silent) block. */
    EXPECT_EQ(block_b[0][0], 10.0);
    // a is rendered after b and sees its new value: 1.0 + 10.0.
    EXPECT_EQ(block_a[0][0], 11.0);

    block_a = SignalProducer::produce<CrossReadingProducer>(&a, 1);
    block_b = SignalProducer::produce<CrossReadingProducer>(&b, 1);

    // b reads a's block of round 0, which holds 11.0, and gets 21.0; a then adds 1.0 to that and
    // gets 22.0. The order of the requests decides who sees the older block.
    EXPECT_EQ(block_b[0][0], 10.0 + 11.0);
    EXPECT_EQ(block_a[0][0], 1.0 + 21.0);
}


TEST(Queue, ReusesSlotsOnceEmptyAndNeverShrinks)
{
    Queue<int> queue;

    for (int i = 0; i != 40; ++i) {
        queue.push(i);
    }

    EXPECT_EQ(queue.length(), 40);
    EXPECT_EQ(queue.front(), 0);
    EXPECT_EQ(queue.back(), 39);

    for (int i = 0; i != 40; ++i) {
        queue.pop();
    }

    EXPECT_TRUE(queue.is_empty());
    // Popping the last entry moves the start back to slot 0, so later pushes reuse the slots
    // instead of growing the storage.
    EXPECT_EQ(queue.get_next_pop(), 0);

    queue.push(100);
    EXPECT_EQ(queue.get_next_pop(), 0);
    EXPECT_EQ(queue.at(0), 100);
    // Capacity stays at 40 although one entry is queued.
    EXPECT_EQ(queue.get_size(), 40);

    queue.push(101);
    queue.push(102);
    // The queue holds 100, 101 and 102 from slot 0 on; drop(1) removes the last two and keeps the
    // front.
    queue.drop(1);
    EXPECT_EQ(queue.length(), 1);
    EXPECT_EQ(queue.back(), 100);

    queue.drop(0);
    EXPECT_TRUE(queue.is_empty());
    EXPECT_EQ(queue.get_next_pop(), 0);

    queue.push(1);
    // Clearing removes the entries but keeps the 40 slots.
    queue.clear();
    EXPECT_TRUE(queue.is_empty());
    EXPECT_EQ(queue.get_size(), 40);
}


TEST(Queue, PopOnEmptyQueueKeepsItEmpty)
{
    Queue<int> queue;
    // Popping with nothing queued must not push the length below zero.
    queue.pop();

    EXPECT_TRUE(queue.is_empty());
    EXPECT_EQ(queue.length(), 0);
}


namespace
{

class Doubler : public Filter<LevelProducer>
{
    public:
        explicit Doubler(LevelProducer& input)
            : Filter<LevelProducer>(input)
        {
        }

        Sample const* const* initialize_rendering(Integer const round, Integer const sample_count)
        {
            // Fetched once, before any segment is rendered, and kept for the render calls that
            // follow. Handing on the same round lets several filters share one input without
            // rendering it twice.
            input_buffer = SignalProducer::produce<LevelProducer>(&input, round, sample_count);

            return nullptr;
        }

        void render(Integer const round, Integer const first, Integer const last, Sample** buffer)
        {
            (void)round;

            for (Integer c = 0; c != channels; ++c) {
                for (Integer i = first; i != last; ++i) {
                    // Input and output use the same index within the block, so this stays right
                    // when events split the block into segments.
                    buffer[c][i] = 2.0 * input_buffer[c][i];
                }
            }
        }
};

}


TEST(Filter, TakesTheInputsChannelsAndRendersItOncePerRound)
{
    LevelProducer source(3);
    source.level = 0.25;
    Doubler first(source);
    Doubler second(source);

    EXPECT_EQ(first.get_channels(), 3);

    Sample const* const* const a = SignalProducer::produce<Doubler>(&first, 0);
    // The second filter asks the source for round 0 again and gets the block made for the first,
    // so the source records a single render call.
    Sample const* const* const b = SignalProducer::produce<Doubler>(&second, 0);

    // Checks the last sample of the last channel, to show that all three channels are filled to
    // the end: 2 * 0.25.
    EXPECT_EQ(a[2][127], 0.5);
    EXPECT_EQ(b[0][0], 0.5);
    EXPECT_EQ(source.calls.size(), 1u);
}
