/*
How long the processor's setState() keeps a host's main thread, for a whole saved state (the
545 patch lines and the host parameters' levels), in the three states that a host calls it in:
while its audio thread processes 128-sample blocks at the pace of 44.1 kHz, while the
processor is active but nothing calls process() (a stopped transport, a project loading), and
while it is inactive. Each case reports the median and the worst call in milliseconds.
*/
#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#if __has_include("pluginterfaces/vst/ivstaudioprocessor.h")

#include "plugin/plugin.hpp"
#include "public.sdk/source/common/memorystream.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"
#include "pluginterfaces/vst/vstspeaker.h"

#include "tools/host/host.hpp"


namespace
{

using namespace Steinberg;
using namespace Steinberg::Vst;
using QUIRN::Vst3Plugin;

constexpr int32 BLOCK_SIZE = 128;
constexpr double SAMPLE_RATE = 44100.0;


// The values double as the benchmark's arguments: set_state() casts its range back to this type.
enum HostState {
    PROCESSING = 0,
    ACTIVE_IDLE = 1,
    INACTIVE = 2,
};


/// Two different saved states, each with a level for every host parameter.
std::string saved_state(int const variant)
{
    char line[64];
    std::string text = "[quirn]\r\n";

    // Two lines per parameter, its value and its ctl entry. For i = 10 the value is 0.070 in
    // variant 0 and 0.101 in variant 1; the shift of 31 modulo 1000 makes the variants differ in
    // every parameter.
    for (int i = 0; i != QUIRN::Synth::PARAM_ID_COUNT; ++i) {
        std::string const name = QUIRN::Synth::get_param_name((QUIRN::Synth::ParamId)i);
        std::snprintf(line, sizeof(line), "%s = 0.%03d000000000000\r\n", name.c_str(), (i * 7 + variant * 31) % 1000);
        text += line;
        text += name + "ctl = 0.000000000000000\r\n";
    }

    text += "[levels]\r\n";

    for (int c = 0; c != 128; ++c) {
        // Controllers that the synthesizer doesn't support get no line. CC numbers that do appear
        // follow the same scheme: c = 7 would give 0.091 and 0.108.
        if (QUIRN::Synth::is_supported_midi_controller((QUIRN::Byte)c)) {
            std::snprintf(line, sizeof(line), "CC%d = 0.%03d000000000000\r\n", c, (c * 13 + variant * 17) % 1000);
            text += line;
        }
    }

    return text + (variant == 0 ? "PW = 0.250000000000000\r\n" : "PW = 0.750000000000000\r\n");
}


// Plays the host for one processor, taken as far through the set-up as the chosen state requires.
// The constructor and destructor mirror each other, and only the PROCESSING state has a second
// thread.
class Instance
{
    public:
        explicit Instance(HostState const host_state)
            : host_state(host_state)
        {
            processor = new Vst3Plugin::Processor();
            processor->initialize(&host);

            SpeakerArrangement stereo = SpeakerArr::kStereo;
            processor->setBusArrangements(nullptr, 0, &stereo, 1);

            ProcessSetup setup;
            setup.processMode = kRealtime;
            setup.symbolicSampleSize = kSample32;
            setup.sampleRate = SAMPLE_RATE;
            setup.maxSamplesPerBlock = BLOCK_SIZE;
            processor->setupProcessing(setup);

            // An inactive processor stops after setupProcessing(); the destructor tests the same
            // condition, so that activation is undone only where it was done.
            if (host_state != INACTIVE) {
                processor->setActive(true);
                processor->setProcessing(true);
            }

            // Started last, because play() calls process() at once and needs an active processor.
            // The thread holds this object's address until it is joined.
            if (host_state == PROCESSING) {
                audio_thread = std::thread([this] { play(); });
            }
        }

        ~Instance()
        {
            // The flag must be set before the join, since play() loops until it sees it. The join
            // in turn comes before deactivation, so that no process() call overlaps the teardown.
            stop.store(true);

            if (audio_thread.joinable()) {
                audio_thread.join();
            }

            if (host_state != INACTIVE) {
                processor->setProcessing(false);
                processor->setActive(false);
            }

            processor->terminate();
            // Gives up the reference that came with new. This happens in the destructor's body,
            // while the host member that was passed to initialize() still exists.
            processor->release();
        }

        void set_state(std::string const& text)
        {
            MemoryStream* const stream = new MemoryStream();
            int32 written = 0;
            stream->write((void*)text.data(), (int32)text.size(), &written);
            // Writing leaves the position at the end of the stream, so without the rewind
            // setState() would find nothing to read.
            stream->seek(0, IBStream::kIBSeekSet, nullptr);
            processor->setState(stream);
            // Drops only this function's reference; the stream is reference-counted.
            stream->release();
        }

    private:
        /* A host's audio thread: a block every 128 samples' time, a chord held meanwhile. */
        void play()
        {
            float left[BLOCK_SIZE];
            float right[BLOCK_SIZE];
            float* channels[2] = {left, right};
            AudioBusBuffers bus;
            ProcessData data;
            QUIRN::Host::EventList events;
            auto const period = std::chrono::duration<double>(BLOCK_SIZE / SAMPLE_RATE);
            auto next = std::chrono::steady_clock::now();

            bus.numChannels = 2;
            bus.channelBuffers32 = channels;
            data.processMode = kRealtime;
            data.symbolicSampleSize = kSample32;
            data.numSamples = BLOCK_SIZE;
            data.numOutputs = 1;
            data.outputs = &bus;
            data.inputEvents = &events;
            // The chord is sent with the first block only, as the list is cleared after it. No
            // note-off follows, so the notes stay held.
            events.add_note_on(0, 60, 1.0f);
            events.add_note_on(0, 64, 1.0f);
            events.add_note_on(0, 67, 1.0f);

            while (!stop.load()) {
                processor->process(data);
                events.clear();
                // Deadlines advance by 128 / 44100 s, about 2.9 ms, from the previous deadline
                // rather than from the current time. A late wake-up therefore doesn't slow the
                // average pace: the next sleeps are shorter, or return at once, until the thread
                // has caught up.
                next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(period);
                std::this_thread::sleep_until(next);
            }
        }

        HostState const host_state;
        HostApplication host;
        Vst3Plugin::Processor* processor = nullptr;
        // Written by the destructor's thread and read by the audio thread, hence atomic.
        std::atomic<bool> stop{false};
        std::thread audio_thread;
};


void set_state(benchmark::State& state)
{
    HostState const host_state = (HostState)state.range(0);
    // Both texts are built before the timing starts. The loop alternates between them, so each
    // call brings values that differ from those loaded just before.
    std::string const states[2] = {saved_state(0), saved_state(1)};
    Instance instance(host_state);
    std::vector<double> milliseconds;
    std::size_t call = 0;

    for (auto _ : state) {
        auto const start = std::chrono::steady_clock::now();
        instance.set_state(states[call++ % 2]);
        // Covers the whole of Instance::set_state(), including filling the memory stream, not the
        // processor's setState() alone.
        std::chrono::duration<double, std::milli> const took = std::chrono::steady_clock::now() - start;
        milliseconds.push_back(took.count());
    }

    std::sort(milliseconds.begin(), milliseconds.end());
    // With 500 sorted samples this is index 250, the upper of the two middle values. At least one
    // iteration must have run, or this index and back() would be out of range.
    state.counters["median_ms"] = milliseconds[milliseconds.size() / 2];
    state.counters["worst_ms"] = milliseconds.back();
    state.counters["calls"] = (double)milliseconds.size();
}

}


// The fixed count gives every state the same 500 samples for its median and worst call. Wall-clock
// time is reported because CPU time would leave out any time the calling thread spends blocked.
BENCHMARK(set_state)
    ->ArgName("processing0_idle1_inactive2")
    ->Arg(PROCESSING)
    ->Arg(ACTIVE_IDLE)
    ->Arg(INACTIVE)
    ->Iterations(500)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

#endif
