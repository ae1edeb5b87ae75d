/*
setState and getState on the main thread while another thread renders blocks, as a host does
when a project loads a patch during playback. Built with ThreadSanitizer: a data race between
the two fails the program. Notes played meanwhile must all end (no note-off may get lost).
*/
#include <atomic>
#include <cmath>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "plugin/plugin.hpp"
#include "public.sdk/source/common/memorystream.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"
#include "tools/host/host.hpp"


using namespace Steinberg;
using namespace Steinberg::Vst;
using QUIRN::Vst3Plugin;


namespace
{

std::string get_state(Vst3Plugin::Processor& processor)
{
    MemoryStream* const stream = new MemoryStream();
    processor.getState(stream);
    std::string const text(stream->getData(), (std::size_t)stream->getSize());
    stream->release();

    return text;
}


tresult set_state(Vst3Plugin::Processor& processor, std::string const& text)
{
    MemoryStream* const stream = new MemoryStream();
    int32 written = 0;
    int64 position = 0;
    stream->write((void*)text.data(), (int32)text.size(), &written);
    stream->seek(0, IBStream::kIBSeekSet, &position);
    tresult const result = processor.setState(stream);
    stream->release();

    return result;
}

}


constexpr int32 BLOCK_SIZE = 128;


/// One stereo block of 32-bit output, with the event list that goes with it.
class Block
{
    public:
        Block()
        {
            bus.numChannels = 2;
            bus.channelBuffers32 = channels;
            data.symbolicSampleSize = kSample32;
            data.numSamples = BLOCK_SIZE;
            data.numOutputs = 1;
            data.outputs = &bus;
            data.inputEvents = &events;
        }

        float left[BLOCK_SIZE];
        float right[BLOCK_SIZE];
        float* channels[2] = {left, right};
        AudioBusBuffers bus;
        ProcessData data;
        QUIRN::Host::EventList events;
};


/* Active, as hosts should be while they render; and inactive, as some render all the same. */
class StateWhileProcessing : public ::testing::TestWithParam<bool>
{
    protected:
        void SetUp() override
        {
            host = new HostApplication();
            processor = new Vst3Plugin::Processor();
            ASSERT_EQ(kResultOk, processor->initialize(host));

            ProcessSetup setup;
            setup.processMode = kRealtime;
            setup.symbolicSampleSize = kSample32;
            setup.sampleRate = 44100.0;
            setup.maxSamplesPerBlock = BLOCK_SIZE;
            ASSERT_EQ(kResultOk, processor->setupProcessing(setup));
        }

        void activate()
        {
            if (GetParam()) {
                ASSERT_EQ(kResultOk, processor->setActive(true));
            }
        }

        void TearDown() override
        {
            if (GetParam()) {
                processor->setActive(false);
            }

            processor->terminate();
            processor->release();
            delete host;
        }

        HostApplication* host = nullptr;
        Vst3Plugin::Processor* processor = nullptr;
};


TEST_P(StateWhileProcessing, IsAppliedWithoutRacingTheAudioThread)
{
    activate();

    std::atomic<bool> stop(false);
    std::atomic<long> blocks(0);

    std::thread audio([&] {
        Block block;
        ProcessData& data = block.data;
        QUIRN::Host::EventList& events = block.events;

        /* Stops only between notes, so every note-on sent has had its note-off. */
        for (long b = 0; b % 4 != 0 || !stop.load(); ++b) {
            events.clear();
            if (b % 4 == 0) {
                events.add_note_on(0, (int16)(48 + b % 24), 1.0f);
            } else if (b % 4 == 2) {
                events.add_note_off(64, (int16)(48 + (b - 2) % 24), 0.0f);
            }
            processor->process(data);
            ++blocks;
        }

        /* Let every released note fade out; the output must then be silent. */
        events.clear();
        float peak = 0.0f;
        for (int b = 0; b != 2000; ++b) {
            processor->process(data);
            if (b >= 1900) {
                for (float const sample : block.left) {
                    peak = std::max(peak, std::fabs(sample));
                }
            }
        }
        EXPECT_EQ(0.0f, peak);
    });

    for (int i = 0; i != 40; ++i) {
        char line[96];
        std::snprintf(line, sizeof(line), "MIX = 0.%02d\r\n", 10 + i);
        std::string text = "[quirn]\r\n";

        /* Now and then more lines than the synthesizer's queue holds. */
        if (i % 8 == 7) {
            for (int j = 0; j != 4500; ++j) {
                text += "PM = 0.3\r\n";
            }
        }

        text += line;
        ASSERT_EQ(kResultOk, set_state(*processor, text));

        std::string const state = get_state(*processor);
        char expected[64];
        std::snprintf(expected, sizeof(expected), "\r\nMIX = 0.%02d0000000000000\r\n", 10 + i);
        EXPECT_NE(std::string::npos, state.find(expected)) << "round " << i;
    }

    stop.store(true);
    audio.join();
    EXPECT_GT(blocks.load(), 0);
}


/*
Two silent patches, loaded in turn while a note is held: a block that applied the reset to the
defaults without the patch's lines, or only some of them, would be heard.
*/
TEST_P(StateWhileProcessing, NoBlockPlaysAPartlyAppliedPatch)
{
    std::string const silent = "[quirn]\r\nMIX = 0\r\nCVOL = 0\r\n";
    ASSERT_EQ(kResultOk, set_state(*processor, silent));
    activate();

    std::atomic<bool> stop(false);
    std::atomic<long> blocks(0);
    std::atomic<long> heard_blocks(0);

    std::thread audio([&] {
        Block block;
        QUIRN::Host::EventList& events = block.events;

        events.add_note_on(0, 60, 1.0f);

        while (!stop.load()) {
            processor->process(block.data);
            events.clear();
            ++blocks;

            for (float const sample : block.left) {
                if (std::fabs(sample) > 1e-6f) {
                    ++heard_blocks;
                    break;
                }
            }
        }
    });

    for (int i = 0; i != 2000; ++i) {
        std::string text = silent;

        /* Now and then more lines than the synthesizer's queue holds. */
        if (i % 10 == 9) {
            for (int j = 0; j != 4500; ++j) {
                text += "PM = 0.3\r\n";
            }
        }

        text += i % 2 == 0 ? "FM = 0.25\r\n" : "FM = 0.5\r\n";
        ASSERT_EQ(kResultOk, set_state(*processor, text));
    }

    stop.store(true);
    audio.join();
    EXPECT_GT(blocks.load(), 0);
    EXPECT_EQ(0, heard_blocks.load());
}


INSTANTIATE_TEST_SUITE_P(ActiveOrNot, StateWhileProcessing, ::testing::Bool());
