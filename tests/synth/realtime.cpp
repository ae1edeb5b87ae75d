/*
Rendering must not touch the heap once the synthesizer is set up: a whole session of chords,
pitch bends, controller sweeps, patch changes through the queue and every operating mode is
counted with the global allocation hooks, at the block sizes that hosts use.
*/
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "synth/synth.hpp"

#include "tests/support/alloc_counter.hpp"
#include "tests/support/stress.hpp"


using namespace QUIRN;
using namespace QUIRN::Stress;


namespace
{

constexpr double SAMPLE_RATE = 44100.0;
constexpr Integer SESSION_LENGTH = 11025;

/// Rendering sample by sample costs many times more per second of sound: a shorter session.
Integer session_length(Integer const block_size)
{
    return block_size == 1 ? SESSION_LENGTH / 4 : SESSION_LENGTH;
}


class RealtimeSafety : public ::testing::TestWithParam<Integer>
{
    protected:
        void SetUp() override
        {
            synth.reset(new Synth());
            synth->set_block_size(GetParam());
            synth->set_sample_rate(SAMPLE_RATE);
            synth->resume();
            ASSERT_TRUE(push(*synth, heaviest_patch(*synth)));
            synth->process_messages();
        }

        std::unique_ptr<Synth> synth;
};


/// What the calling thread allocated and freed while running `work` (the assertions come after).
template<class Work>
Testing::AllocationCounts count_allocations(Work const& work)
{
    Testing::CountAllocations counter;
    work();

    return counter.counts();
}

}


/* The counts below mean something only if the hooks see this program's heap at all. */
TEST(AllocationCounter, SeesAnAllocationAndItsFree)
{
    Testing::AllocationCounts const counts = count_allocations([] {
        std::vector<int>* volatile numbers = new std::vector<int>(100);
        delete numbers;
    });

    EXPECT_EQ(2, counts.allocations);
    EXPECT_EQ(2, counts.frees);
}


/*
Event queues are the one thing that may grow on the audio thread: they keep the room that they
once needed. So the sessions are played once to let them grow, and then again, counted.
*/
TEST_P(RealtimeSafety, ASessionInEveryModeAllocatesAndFreesNothing)
{
    Integer const block_size = GetParam();
    SynthDriver driver(*synth, SAMPLE_RATE);
    std::vector<Performance> sessions;

    for (int mode = Synth::MIX_AND_MOD; mode <= Synth::SPLIT_AT_C4; ++mode) {
        sessions.push_back(realtime_session(*synth, mode, session_length(block_size)));
    }

    for (Performance const& session : sessions) {
        play(session, block_size, driver);
    }

    for (int mode = Synth::MIX_AND_MOD; mode <= Synth::SPLIT_AT_C4; ++mode) {
        Testing::AllocationCounts const counts = count_allocations([&] {
            play(sessions[(std::size_t)mode], block_size, driver);
        });

        EXPECT_EQ(0, counts.allocations) << "mode " << mode << ", block size " << block_size;
        EXPECT_EQ(0, counts.frees) << "mode " << mode << ", block size " << block_size;
    }

    EXPECT_EQ(0, driver.dropped_messages);
    EXPECT_TRUE(driver.output.is_clean()) << driver.output.describe();
    EXPECT_EQ(0, driver.voices.not_finite) << driver.voices.describe();
    EXPECT_GT(driver.output.peak, 0.01) << "the session should be heard";
}


TEST_P(RealtimeSafety, SuspendingAndResumingBetweenSessionsKeepsRenderingOffTheHeap)
{
    SynthDriver driver(*synth, SAMPLE_RATE);
    Performance const session = realtime_session(*synth, Synth::SPLIT_AT_G3, session_length(GetParam()) / 2);

    auto const suspend_resume_and_play = [&] {
        synth->suspend();
        synth->resume();
        play(session, GetParam(), driver);
    };

    play(session, GetParam(), driver);
    suspend_resume_and_play();

    Testing::AllocationCounts const counts = count_allocations(suspend_resume_and_play);

    EXPECT_EQ(0, counts.allocations);
    EXPECT_EQ(0, counts.frees);
    EXPECT_TRUE(driver.output.is_clean()) << driver.output.describe();
}


/* A host's calls of 0 samples come as empty rounds, each after controller changes. */
TEST_P(RealtimeSafety, EmptyRoundsAfterControllerChangesAllocateNothing)
{
    Integer round = 0;

    auto const changes_and_empty_rounds = [&](int const count) {
        for (int r = 0; r != count; ++r) {
            for (int controller = 0; controller != 128; ++controller) {
                synth->control_change(0.0, 0, (Midi::Controller)controller, (r % 5) * 0.25);
            }

            synth->pitch_wheel_change(0.0, 0, (r % 3) * 0.5);
            synth->generate_samples(++round, 0);
        }

        synth->generate_samples(++round, GetParam());
    };

    changes_and_empty_rounds(10);

    Testing::AllocationCounts const counts = count_allocations([&] { changes_and_empty_rounds(2000); });

    EXPECT_EQ(0, counts.allocations);
    EXPECT_EQ(0, counts.frees);
}


INSTANTIATE_TEST_SUITE_P(
    HostBlockSizes,
    RealtimeSafety,
    ::testing::Values((Integer)1, (Integer)32, (Integer)128, (Integer)4096),
    [](::testing::TestParamInfo<Integer> const& info) {
        return "block_" + std::to_string(info.param);
    }
);


/*
A producer that nothing renders (an idle voice's parameters, an unused LFO's) keeps its events
waiting while its clock runs on; activating again and again must not pile up more of them.
*/
TEST_P(RealtimeSafety, ActivatingAgainAndAgainNeedsNoMoreStorage)
{
    Integer round = 0;

    auto const activations = [&](int const count) {
        for (int a = 0; a != count; ++a) {
            synth->suspend();
            synth->resume();
            synth->generate_samples(++round, std::min(GetParam(), (Integer)128));
        }
    };

    activations(3);

    Testing::AllocationCounts const counts = count_allocations([&] { activations(300); });

    EXPECT_EQ(0, counts.allocations);
    EXPECT_EQ(0, counts.frees);
}
