/*
What an instance costs a host: blocks of 128 samples at 44.1 kHz rendered through the audio
processor's process() (or straight through the synthesizer when this program is built without
the module's processor), for the default patch with 1, 8 and 16 notes, the heaviest patch (all
32 voices, every stage, every effect) and idle with nothing sounding. The "realtime" counter is
the real-time factor: seconds of sound rendered per second of work on one core.

The chords are those of the peer instruments' benchmark host (C3 upwards in a spread voicing,
velocity 100, held), so that the figures stand beside theirs; the cases that take a count of
blocks render 10 s of sound, as that host does.

"instance_memory" reports what one instance takes from the heap (peak, in bytes) while it is
built, set up and played with the heaviest patch: the first instance also builds the tables
that every instance of the module shares.
*/
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#if defined(__linux__)
#include <malloc.h>
#endif

#include <benchmark/benchmark.h>

#include "synth/synth.hpp"

#include "tests/support/stress.hpp"

#if __has_include("pluginterfaces/vst/ivstaudioprocessor.h")
#define QUIRN_BENCHMARK_THROUGH_PROCESSOR 1
#include "plugin/plugin.hpp"
#include "pluginterfaces/vst/vstspeaker.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"
#endif


/* Heap accounting for the memory figure: live bytes and their peak. */

namespace
{

std::atomic<long long> live_bytes(0);
std::atomic<long long> peak_bytes(0);


std::size_t usable_size(void* memory, std::size_t const requested) noexcept
{
#if defined(__linux__)
    (void)requested;

    return malloc_usable_size(memory);
#else
    (void)memory;

    return requested;
#endif
}


void* allocate(std::size_t const size)
{
    void* const memory = std::malloc(size == 0 ? 1 : size);

    if (memory == nullptr) {
        throw std::bad_alloc();
    }

    long long const live = live_bytes += (long long)usable_size(memory, size);
    long long peak = peak_bytes.load();

    while (live > peak && !peak_bytes.compare_exchange_weak(peak, live)) {
    }

    return memory;
}


void release(void* memory) noexcept
{
    if (memory != nullptr) {
        live_bytes -= (long long)usable_size(memory, 0);
        std::free(memory);
    }
}

}


void* operator new(std::size_t size)
{
    return allocate(size);
}
void* operator new[](std::size_t size)
{
    return allocate(size);
}
void* operator new(std::size_t size, std::nothrow_t const&) noexcept
{
    void* const memory = std::malloc(size == 0 ? 1 : size);

    if (memory != nullptr) {
        live_bytes += (long long)usable_size(memory, size);
    }

    return memory;
}
void* operator new[](std::size_t size, std::nothrow_t const& tag) noexcept
{
    return operator new(size, tag);
}
void operator delete(void* memory) noexcept
{
    release(memory);
}
void operator delete[](void* memory) noexcept
{
    release(memory);
}
void operator delete(void* memory, std::size_t) noexcept
{
    release(memory);
}
void operator delete[](void* memory, std::size_t) noexcept
{
    release(memory);
}
void operator delete(void* memory, std::nothrow_t const&) noexcept
{
    release(memory);
}
void operator delete[](void* memory, std::nothrow_t const&) noexcept
{
    release(memory);
}


using namespace QUIRN;
using namespace QUIRN::Stress;


namespace
{

constexpr double SAMPLE_RATE = 44100.0;
constexpr Integer BLOCK_SIZE = 128;

/// The chord's notes, lowest first: play(n) presses the first n.
constexpr int CHORD[] = {48, 55, 60, 64, 67, 71, 74, 76, 79, 81, 83, 86, 88, 91, 93, 96};
constexpr int CHORD_NOTES = (int)(sizeof(CHORD) / sizeof(CHORD[0]));
constexpr double VELOCITY = 100.0 / 127.0;


#ifdef QUIRN_BENCHMARK_THROUGH_PROCESSOR

using namespace Steinberg;
using namespace Steinberg::Vst;

/// One processor, set up and activated as a host does, rendering 32-bit blocks.
class Instance
{
    public:
        Instance()
            : processor(new Vst3Plugin::Processor())
        {
            processor->initialize(&host);

            SpeakerArrangement stereo = SpeakerArr::kStereo;
            processor->setBusArrangements(nullptr, 0, &stereo, 1);

            ProcessSetup setup;
            setup.processMode = kRealtime;
            setup.symbolicSampleSize = kSample32;
            setup.sampleRate = SAMPLE_RATE;
            setup.maxSamplesPerBlock = (int32)BLOCK_SIZE;
            processor->setupProcessing(setup);
            processor->setActive(true);
            processor->setProcessing(true);

            channels[0] = left;
            channels[1] = right;
            bus.numChannels = 2;
            bus.channelBuffers32 = channels;
            data.processMode = kRealtime;
            data.symbolicSampleSize = kSample32;
            data.numSamples = (int32)BLOCK_SIZE;
            data.numOutputs = 1;
            data.outputs = &bus;
        }

        ~Instance()
        {
            processor->setProcessing(false);
            processor->setActive(false);
            processor->terminate();
            processor->release();
        }

        Synth& synth() { return const_cast<Synth&>(processor->get_synth()); }

        void play(int const notes)
        {
            for (int i = 0; i != notes; ++i) {
                events.add_note_on(0, (int16)CHORD[i % CHORD_NOTES], (float)VELOCITY);
            }

            data.inputEvents = &events;
            render_block();
            events.clear();
            data.inputEvents = nullptr;
        }

        void render_block()
        {
            processor->process(data);
            benchmark::DoNotOptimize(left[0]);
        }

        static char const* path() { return "process()"; }

    private:
        /* The host's side of a note-on: enough of an event list for the set-up. */
        class Notes : public IEventList
        {
            public:
                Notes() { FUNKNOWN_CTOR }
                virtual ~Notes(){FUNKNOWN_DTOR}

                int32 PLUGIN_API getEventCount() SMTG_OVERRIDE
                {
                    return (int32)events.size();
                }

                tresult PLUGIN_API getEvent(int32 index, Event& event) SMTG_OVERRIDE
                {
                    if (index < 0 || index >= (int32)events.size()) {
                        return kResultFalse;
                    }

                    event = events[(std::size_t)index];

                    return kResultOk;
                }

                tresult PLUGIN_API addEvent(Event& event) SMTG_OVERRIDE
                {
                    events.push_back(event);

                    return kResultOk;
                }

                void add_note_on(int32 const offset, int16 const pitch, float const velocity)
                {
                    Event event = {};
                    event.type = Event::kNoteOnEvent;
                    event.sampleOffset = offset;
                    event.noteOn.pitch = pitch;
                    event.noteOn.velocity = velocity;
                    event.noteOn.noteId = -1;
                    events.push_back(event);
                }

                void clear() { events.clear(); }

                DECLARE_FUNKNOWN_METHODS

            private:
                std::vector<Event> events;
        };

        /* Its release() never deletes it: the host owns it by value. */
        HostApplication host;
        Vst3Plugin::Processor* processor;
        Notes events;
        float left[BLOCK_SIZE];
        float right[BLOCK_SIZE];
        float* channels[2];
        AudioBusBuffers bus;
        ProcessData data;
};

IMPLEMENT_FUNKNOWN_METHODS(Instance::Notes, IEventList, IEventList::iid)

#else

/// The synthesizer as the processor drives it: set up, resumed, one round per block.
class Instance
{
    public:
        Instance()
            : engine(new Synth()),
              round(-1)
        {
            engine->set_block_size(BLOCK_SIZE);
            engine->set_sample_rate(SAMPLE_RATE);
            engine->resume();
        }

        Synth& synth() { return *engine; }

        void play(int const notes)
        {
            for (int i = 0; i != notes; ++i) {
                engine->note_on(0.0, 0, (Midi::Note)CHORD[i % CHORD_NOTES], VELOCITY);
            }

            render_block();
        }

        void render_block()
        {
            round = (round + 1) & 0x7FFF;
            benchmark::DoNotOptimize(engine->generate_samples(round, BLOCK_SIZE));
        }

        static char const* path() { return "Synth::generate_samples()"; }

    private:
        std::unique_ptr<Synth> engine;
        Integer round;
};

#endif


void report_realtime(benchmark::State& state)
{
    state.counters["realtime"] = benchmark::Counter(
        (double)state.iterations() * (double)BLOCK_SIZE / SAMPLE_RATE,
        benchmark::Counter::kIsRate
    );
    state.SetLabel(Instance::path());
}


void render(benchmark::State& state, Instance& instance)
{
    for (auto _ : state) {
        instance.render_block();
    }

    report_realtime(state);
}


void idle(benchmark::State& state)
{
    Instance instance;

    instance.play(0);
    render(state, instance);
}


void default_patch(benchmark::State& state)
{
    Instance instance;

    instance.play((int)state.range(0));
    render(state, instance);
}


void heaviest(benchmark::State& state)
{
    Instance instance;

    push(instance.synth(), Stress::heaviest_patch(instance.synth()));
    instance.play(16);
    render(state, instance);
}


/// Builds, sets up and plays one instance with the heaviest patch for a second of sound.
void play_instance_for_a_second()
{
    Instance instance;

    push(instance.synth(), Stress::heaviest_patch(instance.synth()));
    instance.play(16);

    for (Integer rendered = 0; rendered < (Integer)SAMPLE_RATE; rendered += BLOCK_SIZE) {
        instance.render_block();
    }
}


void instance_memory(benchmark::State& state)
{
    static long long first_instance = -1;

    for (auto _ : state) {
        long long const before = live_bytes.load();

        peak_bytes.store(before);
        play_instance_for_a_second();

        long long const peak = peak_bytes.load() - before;

        if (first_instance < 0) {
            first_instance = peak;
        }

        state.counters["peak_bytes"] = (double)peak;
    }

    state.counters["first_instance_peak_bytes"] = (double)first_instance;
    state.SetLabel(Instance::path());
}

}


/* Memory first: the first instance of the program builds the shared tables. */
BENCHMARK(instance_memory)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(idle);
BENCHMARK(default_patch)->Arg(1)->Arg(8)->Arg(16);
BENCHMARK(heaviest);
