/*
The audio processor's process() must not touch the heap once it is set up: sessions of chords,
pitch bends, controller sweeps as host parameter changes, patch changes through the queue and
every operating mode, at the block sizes that hosts use and in both sample sizes.
*/
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plugin/plugin.hpp"
#include "public.sdk/source/common/memorystream.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"
#include "pluginterfaces/vst/vstspeaker.h"

#include "tests/support/alloc_counter.hpp"
#include "tests/support/stress_host.hpp"


using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace QUIRN;
using namespace QUIRN::Stress;


namespace
{

// Runs the audio processor, linked into this program, through scripted sessions while counting
// heap calls made inside process(). The fixture prepares a processor with a heavy patch and a
// HostDriver, whose callbacks lead back to the fixture: one renders a block, the other pushes a
// patch onto the synth's queue. Tests first play uncounted to let storage grow, then set
// is_counting and play again, and the totals gathered in counts must be zero.
constexpr double SAMPLE_RATE = 44100.0;
// 11025 / 44100 = a quarter of a second.
constexpr Integer SESSION_LENGTH = 11025;


struct Setting
{
        int32 block_size;
        int32 sample_size;
};


class ProcessRealtimeSafety : public ::testing::TestWithParam<Setting>
{
    protected:
        void SetUp() override
        {
            // The processor is reference counted: this first reference belongs to the fixture, and
            // TearDown() gives it back with release(), not delete.
            processor = new Vst3Plugin::Processor();
            ASSERT_EQ(kResultOk, processor->initialize(&host));

            SpeakerArrangement stereo = SpeakerArr::kStereo;
            ASSERT_EQ(kResultTrue, processor->setBusArrangements(nullptr, 0, &stereo, 1));

            ProcessSetup setup;
            setup.processMode = kRealtime;
            setup.symbolicSampleSize = GetParam().sample_size;
            setup.sampleRate = SAMPLE_RATE;
            setup.maxSamplesPerBlock = GetParam().block_size;
            // The order is that of the VST 3 life cycle: the set-up comes while the processor is
            // inactive, then activation, then processing. The patch is loaded before activation
            // too, so none of this work falls inside a counted call.
            ASSERT_EQ(kResultOk, processor->setupProcessing(setup));
            ASSERT_EQ(kResultOk, processor->setState(heaviest_patch_stream()));
            ASSERT_EQ(kResultOk, processor->setActive(true));
            ASSERT_EQ(kResultOk, processor->setProcessing(true));

            left32.assign((std::size_t)GetParam().block_size, 0.0f);
            right32.assign((std::size_t)GetParam().block_size, 0.0f);
            left64.assign((std::size_t)GetParam().block_size, 0.0);
            right64.assign((std::size_t)GetParam().block_size, 0.0);
            // Taken after assign(), which may move a vector's storage. The buffers keep their size
            // from here on, so the pointers stay valid for the whole test.
            channels32[0] = left32.data();
            channels32[1] = right32.data();
            channels64[0] = left64.data();
            channels64[1] = right64.data();

            driver.reset(new HostDriver(
                [this](int32 count, Host::EventList& events, Host::ParameterChanges& changes, Integer first, OutputCheck& output) {
                    process(count, events, changes, first, output);
                },
                [this](Patch const& patch) {
                    /* The editor's knobs and selectors push onto the same queue. */
                    dropped_messages += push(synth(), patch) ? 0 : 1;
                }
            ));
        }

        void TearDown() override
        {
            // The driver goes first because its callbacks use the processor. The rest undoes
            // SetUp() in reverse.
            driver.reset();
            processor->setProcessing(false);
            processor->setActive(false);
            processor->terminate();
            processor->release();
        }

        // Patches are pushed into the synth, but get_synth() gives a const reference.
        Synth& synth() { return const_cast<Synth&>(processor->get_synth()); }

        IBStream* heaviest_patch_stream()
        {
            std::string const text = patch_text(heaviest_patch(processor->get_synth()));

            // The stream stays in a member because the caller gets a plain pointer and no
            // reference of its own.
            state.reset(new MemoryStream());
            int32 written = 0;
            state->write((void*)text.data(), (int32)text.size(), &written);
            // Writing leaves the position at the end, where a reader would find nothing.
            state->seek(0, IBStream::kIBSeekSet, nullptr);

            return state.get();
        }

        /// Only the processor's own work is counted, not the host's filling of its lists.
        void process(int32 const count, Host::EventList& events, Host::ParameterChanges& changes, Integer const first, OutputCheck& output)
        {
            AudioBusBuffers bus;
            ProcessData data;

            bus.numChannels = 2;

            // The two buffer pointers share one union in the SDK's structure, so only the one that
            // matches the sample size may be set.
            if (GetParam().sample_size == kSample64) {
                bus.channelBuffers64 = channels64;
            } else {
                bus.channelBuffers32 = channels32;
            }

            data.processMode = kRealtime;
            data.symbolicSampleSize = GetParam().sample_size;
            data.numSamples = count;
            data.numOutputs = 1;
            data.outputs = &bus;
            data.inputEvents = &events;
            data.inputParameterChanges = &changes;

            if (is_counting) {
                // The counter lives just around the call. Its counts are added up over all blocks,
                // so a test that counts more than once has to reset them in between.
                Testing::CountAllocations counter;
                processor->process(data);
                counts.allocations += counter.counts().allocations;
                counts.frees += counter.counts().frees;
            } else {
                processor->process(data);
            }

            // Checked after the counter is gone, so the check's own work is not counted.
            if (GetParam().sample_size == kSample64) {
                output.check(channels64, first, count);
            } else {
                output.check(channels32, first, count);
            }
        }

        Integer session_length() const
        {
            // With blocks of one sample each sample costs a whole call, so the session is cut to
            // 11025 / 4 = 2756 samples. That is still far more calls than at 32 samples, where the
            // full session takes about 345.
            return GetParam().block_size == 1 ? SESSION_LENGTH / 4 : SESSION_LENGTH;
        }

        /* Its release() never deletes it: the host owns it by value. */
        HostApplication host;
        Vst3Plugin::Processor* processor = nullptr;
        // The deleter calls release() because the stream is reference counted.
        std::unique_ptr<MemoryStream, void (*)(MemoryStream*)> state{nullptr, [](MemoryStream* s) { s->release(); }};
        std::unique_ptr<HostDriver> driver;
        std::vector<float> left32;
        std::vector<float> right32;
        std::vector<double> left64;
        std::vector<double> right64;
        float* channels32[2];
        double* channels64[2];
        bool is_counting = false;
        Testing::AllocationCounts counts;
        // Goes up by one for each patch that push() does not report as queued; such a patch would
        // leave part of the session untested.
        int dropped_messages = 0;
};

}


/* The counts below mean something only if the hooks see this program's heap at all. */
TEST(AllocationCounter, SeesAnAllocationAndItsFree)
{
    Testing::AllocationCounts counts;

    {
        Testing::CountAllocations counter;
        // Two allocations, the vector object and its 100 numbers, and two frees. The pointer is
        // volatile so that the compiler cannot drop the unused pair altogether.
        std::vector<int>* volatile numbers = new std::vector<int>(100);
        delete numbers;
        counts = counter.counts();
    }

    EXPECT_EQ(2, counts.allocations);
    EXPECT_EQ(2, counts.frees);
}


/*
Event queues are the one thing that may grow on the audio thread, and they keep the room that
they once needed: the sessions are played once to let them grow, then again, counted.
*/
TEST_P(ProcessRealtimeSafety, ASessionInEveryModeAllocatesAndFreesNothing)
{
    // Built before anything is counted, and later indexed by mode, which needs MIX_AND_MOD to be 0
    // and the modes to follow without gaps.
    std::vector<Performance> sessions;

    for (int mode = Synth::MIX_AND_MOD; mode <= Synth::SPLIT_AT_C4; ++mode) {
        sessions.push_back(realtime_session(processor->get_synth(), mode, session_length()));
    }

    // Plays all the modes before the first is counted, so each counted session meets storage that
    // has already seen the whole set.
    for (Performance const& session : sessions) {
        play(session, GetParam().block_size, *driver);
    }

    for (int mode = Synth::MIX_AND_MOD; mode <= Synth::SPLIT_AT_C4; ++mode) {
        // Reset for each mode, so that a failure names the mode that caused it.
        counts = Testing::AllocationCounts();
        is_counting = true;
        play(sessions[(std::size_t)mode], GetParam().block_size, *driver);
        is_counting = false;

        EXPECT_EQ(0, counts.allocations) << "mode " << mode;
        EXPECT_EQ(0, counts.frees) << "mode " << mode;
    }

    EXPECT_EQ(0, dropped_messages);
    EXPECT_TRUE(driver->output.is_clean()) << driver->output.describe();
    // A silent processor could pass the zero counts without doing any work.
    EXPECT_GT(driver->output.peak, 0.01) << "the session should be heard";
}


TEST_P(ProcessRealtimeSafety, DeactivatingAndActivatingBetweenSessionsKeepsProcessOffTheHeap)
{
    Performance const session = realtime_session(
        processor->get_synth(), Synth::SPLIT_AT_E3, session_length() / 2
    );

    // Activation itself may use the heap: the counter sits inside process(), so only the blocks
    // played afterwards are counted.
    auto const reactivate_and_play = [&] {
        processor->setProcessing(false);
        processor->setActive(false);
        processor->setActive(true);
        processor->setProcessing(true);
        play(session, GetParam().block_size, *driver);
    };

    play(session, GetParam().block_size, *driver);
    // One uncounted cycle lets storage grow again in case deactivating gave it up; the second
    // cycle is the counted one.
    reactivate_and_play();

    is_counting = true;
    reactivate_and_play();
    is_counting = false;

    EXPECT_EQ(0, counts.allocations);
    EXPECT_EQ(0, counts.frees);
    EXPECT_TRUE(driver->output.is_clean()) << driver->output.describe();
}


/*
Hosts send parameter changes in calls of 0 samples too (while stopped, or to flush them), as
many as they like before the next block: nothing may pile up on the heap meanwhile.
*/
TEST_P(ProcessRealtimeSafety, CallsOfNoSamplesWithParameterChangesAllocateNothing)
{
    Performance const session = realtime_session(
        processor->get_synth(), Synth::MIX_AND_MOD, session_length() / 4
    );
    Host::ParameterChanges changes;
    Host::EventList events;
    // Kept apart from the driver's own check, since these calls all claim to start at sample 0.
    OutputCheck output;

    play(session, GetParam().block_size, *driver);

    // Five parameters with four points each, at offsets 0, 3, 6 and 9 and values 0, 0.25, 0.5 and
    // 0.75. In a call of no samples all of these offsets lie past the end.
    for (int const id : {1, 7, 64, 119, 129}) {
        for (int32 point = 0; point != 4; ++point) {
            changes.add((ParamID)id, point * 3, 0.25 * point);
        }
    }

    events.add_note_on(0, 60, 1.0f);
    events.add_note_off(1, 60, 0.0f);

    auto const calls_of_no_samples = [&](int const count) {
        for (int call = 0; call != count; ++call) {
            process(0, events, changes, 0, output);
        }

        // A real block ends each run, so that whatever the empty calls left waiting is met by
        // actual rendering.
        process(GetParam().block_size, events, changes, 0, output);
    };

    calls_of_no_samples(100);

    counts = Testing::AllocationCounts();
    is_counting = true;
    // Fifty times as many calls as in the warm-up: storage that grew with the number of calls
    // would have to allocate here.
    calls_of_no_samples(5000);
    calls_of_no_samples(1);
    is_counting = false;

    EXPECT_EQ(0, counts.allocations);
    EXPECT_EQ(0, counts.frees);
}


INSTANTIATE_TEST_SUITE_P(
    HostSettings,
    ProcessRealtimeSafety,
    ::testing::Values(
        Setting{1, kSample32},
        Setting{32, kSample32},
        Setting{128, kSample32},
        Setting{4096, kSample32},
        Setting{128, kSample64},
        Setting{4096, kSample64}
    ),
    [](::testing::TestParamInfo<Setting> const& info) {
        // GoogleTest allows only letters, digits and underscores in these names, and they must
        // differ: 128 samples at 64 bits gives "block_128_64_bit".
        return "block_" + std::to_string(info.param.block_size) + (info.param.sample_size == kSample64 ? "_64_bit" : "_32_bit");
    }
);
