/*
Hostile project data: the bytes are the stream that setState reads, on a processor set up as a
host has it, between blocks that play notes. Afterwards the processor must still render within
the output limits and save a state that loads again as the same state.

Building a processor costs far more than a run, so one is kept for the whole program: each
input loads its state into the inactive processor, which then renders and is deactivated again
(which silences it and clears its controllers).
*/
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "plugin/plugin.hpp"
#include "public.sdk/source/common/memorystream.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"
#include "tests/fuzz/changed_lines.hpp"
#include "tools/host/host.hpp"


namespace
{

using namespace Steinberg;
using namespace Steinberg::Vst;
using QUIRN::Vst3Plugin;

constexpr int32 BLOCK_SIZE = 64;

/* Longer inputs are not tried (tools/fuzz.sh makes none): they cost more to read and mutate. */
constexpr std::size_t MAX_INPUT_SIZE = 8192;
constexpr double OUTPUT_LIMIT = 2.8 + 1e-6;


[[noreturn]] void fail(char const* what)
{
    std::fprintf(stderr, "set_state: %s\n", what);
    std::abort();
}


MemoryStream* make_stream(void const* data, std::size_t const size)
{
    MemoryStream* const stream = new MemoryStream();
    int32 written = 0;
    int64 position = 0;

    if (size > 0) {
        stream->write(const_cast<void*>(data), (int32)size, &written);
    }

    stream->seek(0, IBStream::kIBSeekSet, &position);

    return stream;
}


tresult set_state(IComponent& component, void const* data, std::size_t const size)
{
    MemoryStream* const stream = make_stream(data, size);
    tresult const result = component.setState(stream);

    stream->release();

    return result;
}


std::string get_state(IComponent& component)
{
    MemoryStream* const stream = new MemoryStream();
    std::string text;

    if (component.getState(stream) != kResultOk) {
        fail("getState failed");
    }

    text.assign(stream->getData(), (std::size_t)stream->getSize());
    stream->release();

    return text;
}


class Block
{
    public:
        Block()
            : output(BLOCK_SIZE)
        {
            output.bind(bus, kSample32);
            data.processMode = kRealtime;
            data.symbolicSampleSize = kSample32;
            data.numSamples = BLOCK_SIZE;
            data.numOutputs = 1;
            data.outputs = &bus;
            data.inputEvents = &events;
        }

        void process(IAudioProcessor& processor, int16 const note_on)
        {
            events.clear();

            if (note_on >= 0) {
                events.add_note_on(3, note_on, 1.0f);
            }

            processor.process(data);

            for (int32 i = 0; i != BLOCK_SIZE; ++i) {
                if (
                    !(std::fabs(output.left32[(std::size_t)i]) <= OUTPUT_LIMIT) || !(std::fabs(output.right32[(std::size_t)i]) <= OUTPUT_LIMIT)
                ) {
                    fail("output sample is not finite or beyond the limit");
                }
            }
        }

    private:
        QUIRN::Host::OutputBuffers output;
        QUIRN::Host::EventList events;
        AudioBusBuffers bus;
        ProcessData data;
};

}


extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    static Vst3Plugin::Processor* const processor = [] {
        ProcessSetup setup;
        Vst3Plugin::Processor* const processor = new Vst3Plugin::Processor();

        setup.processMode = kRealtime;
        setup.symbolicSampleSize = kSample32;
        setup.sampleRate = 48000.0;
        setup.maxSamplesPerBlock = BLOCK_SIZE;

        if (
            processor->initialize(new HostApplication()) != kResultOk || processor->setupProcessing(setup) != kResultOk
        ) {
            fail("the processor did not start");
        }

        return processor;
    }();

    static Block block;
    static std::string const default_state = [] {
        std::string const state = get_state(*processor);

        if (set_state(*processor, state.data(), state.size()) != kResultOk || get_state(*processor) != state) {
            fail("the default state does not load again as itself");
        }

        return state;
    }();

    if (size > MAX_INPUT_SIZE) {
        return -1;
    }

    /*
    Hosts load a project's state with the processor inactive, and then no block renders; while
    active, setState would wait for blocks that this single thread cannot render meanwhile. A
    refused input leaves the patch of the last input, so the default one is loaded instead.
    */
    if (set_state(*processor, data, size) != kResultOk) {
        set_state(*processor, "", 0);
    }

    processor->setActive(true);
    block.process(*processor, 60);
    block.process(*processor, 67);
    block.process(*processor, -1);

    /*
    Whatever was loaded, what is saved now loads again as the same state. Loading starts from
    the default patch, so only the lines that differ from it are read back (the default state
    is checked once to read back whole).
    */
    std::string const saved = get_state(*processor);
    std::string const changed = QUIRN::changed_lines(saved, default_state);

    processor->setActive(false);

    if (set_state(*processor, changed.data(), changed.size()) != kResultOk) {
        fail("the processor refused its own state");
    }

    if (get_state(*processor) != saved) {
        fail("loading a saved state changed it");
    }

    return 0;
}
