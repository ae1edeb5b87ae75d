/*
Hostile host input to process(): the bytes choose the set-up (sample size, sample rate, maximum
block size, active or not) and a few patch settings (parameter values and controllers, so that
the host's controller changes, the pitch wheel, notes and velocities drive parameters), then
block after block the number of samples, the note events (any type, pitch, value and sample
offset, NaN included) and the parameter changes (any id, offset and value). The output must
stay finite and within its limits whatever comes in.

Building a processor costs far more than a run, so one is kept for the whole program for each
sample rate tried: each input sets its processor up anew while it is inactive, and deactivating
it afterwards silences it.
*/
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "plugin/plugin.hpp"
#include "public.sdk/source/common/memorystream.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"
#include "synth/synth.hpp"
#include "tools/host/host.hpp"


namespace
{

using namespace Steinberg;
using namespace Steinberg::Vst;
using QUIRN::Vst3Plugin;

constexpr double OUTPUT_LIMIT = 2.8 + 1e-6;
constexpr int32 MAX_BLOCK_SIZE = 16384;

/* Bounds one input's cost, so that the fuzzer tries many. */
constexpr long MAX_SAMPLES_PER_INPUT = 4096;
constexpr int MAX_BLOCKS_PER_INPUT = 16;
constexpr std::size_t MAX_INPUT_SIZE = 8192;

/*
The sample rates tried, each with a processor of its own: a processor set up at another rate
than its last reallocates its delay lines, which costs more than many runs.
*/
constexpr double SAMPLE_RATES[] = {22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0};
constexpr std::size_t SAMPLE_RATE_COUNT = sizeof(SAMPLE_RATES) / sizeof(SAMPLE_RATES[0]);

constexpr ParamID INTERESTING_PARAM_IDS[] = {
    Vst3Plugin::Controller::PITCH_WHEEL_PARAM_ID,
    1,
    7,
    10,
    64,
    74,
    119,
    120,
    128,
    263,
};

constexpr uint16 EVENT_TYPES[] = {
    Event::kNoteOnEvent,
    Event::kNoteOffEvent,
    Event::kPolyPressureEvent,
    Event::kDataEvent,
    Event::kNoteExpressionValueEvent,
    Event::kLegacyMIDICCOutEvent,
};


[[noreturn]] void fail(char const* what)
{
    std::fprintf(stderr, "process_input: %s\n", what);
    std::abort();
}


/* Mostly ordinary values, sometimes anything a 32 or 64-bit pattern can be (NaN, infinity). */
double consume_value(FuzzedDataProvider& input)
{
    switch (input.ConsumeIntegralInRange<int>(0, 3)) {
        case 0: {
            std::uint64_t const bits = input.ConsumeIntegral<std::uint64_t>();
            double value;

            std::memcpy(&value, &bits, sizeof(value));

            return value;
        }

        case 1:
            return input.ConsumeFloatingPointInRange<double>(-2.0, 2.0);

        default:
            return input.ConsumeProbability<double>();
    }
}


int32 consume_offset(FuzzedDataProvider& input, int32 const number_of_samples)
{
    if (input.ConsumeIntegralInRange<int>(0, 7) == 0) {
        return input.ConsumeIntegral<int32>();
    }

    return input.ConsumeIntegralInRange<int32>(0, std::max(number_of_samples - 1, (int32)0));
}


void add_events(FuzzedDataProvider& input, QUIRN::Host::EventList& events, int32 const number_of_samples)
{
    int const count = input.ConsumeIntegralInRange<int>(0, 24);

    for (int i = 0; i != count; ++i) {
        Event event;

        std::memset(&event, 0, sizeof(event));
        event.type = input.PickValueInArray(EVENT_TYPES);
        event.sampleOffset = consume_offset(input, number_of_samples);
        event.busIndex = input.ConsumeIntegralInRange<int32>(0, 1);

        int16 const pitch = input.ConsumeBool()
            ? input.ConsumeIntegralInRange<int16>(0, 127)
            : input.ConsumeIntegral<int16>();
        float const value = (float)consume_value(input);

        switch (event.type) {
            case Event::kNoteOnEvent:
                event.noteOn.pitch = pitch;
                event.noteOn.velocity = value;
                event.noteOn.noteId = -1;
                break;

            case Event::kNoteOffEvent:
                event.noteOff.pitch = pitch;
                event.noteOff.velocity = value;
                event.noteOff.noteId = -1;
                break;

            case Event::kPolyPressureEvent:
                event.polyPressure.pitch = pitch;
                event.polyPressure.pressure = value;
                event.polyPressure.noteId = -1;
                break;

            default:
                break;
        }

        events.addEvent(event);
    }
}


void add_parameter_changes(
    FuzzedDataProvider& input,
    QUIRN::Host::ParameterChanges& changes,
    int32 const number_of_samples
)
{
    int const queues = input.ConsumeIntegralInRange<int>(0, 6);

    for (int q = 0; q != queues; ++q) {
        ParamID const id = input.ConsumeBool()
            ? input.PickValueInArray(INTERESTING_PARAM_IDS)
            : input.ConsumeIntegral<ParamID>();
        int const points = input.ConsumeIntegralInRange<int>(0, 6);

        for (int p = 0; p != points; ++p) {
            changes.add(id, consume_offset(input, number_of_samples), consume_value(input));
        }
    }
}


/* A patch of a few settings; every parameter that it does not name gets its default. */
std::string consume_patch(FuzzedDataProvider& input)
{
    using QUIRN::Synth;

    std::string patch = "[quirn]\r\n";
    int const settings = input.ConsumeIntegralInRange<int>(0, 12);

    for (int i = 0; i != settings; ++i) {
        Synth::ParamId const id = (Synth::ParamId)input.ConsumeIntegralInRange<int>(
            0, Synth::PARAM_ID_COUNT - 1
        );
        std::string const name = Synth::get_param_name(id);
        char line[64];

        if (input.ConsumeBool()) {
            std::snprintf(line, sizeof(line), "%s = %.15f\r\n", name.c_str(), input.ConsumeProbability<double>());
        } else {
            int const controller = input.ConsumeIntegralInRange<int>(Synth::NO_CONTROLLER, Synth::ENVELOPE_6);
            std::snprintf(line, sizeof(line), "%sctl = %.15f\r\n", name.c_str(), (double)controller / 256.0);
        }

        patch += line;
    }

    return patch;
}


void load_patch(Vst3Plugin::Processor& processor, std::string const& patch)
{
    MemoryStream* const stream = new MemoryStream();
    int32 written = 0;
    int64 position = 0;

    stream->write((void*)patch.data(), (int32)patch.size(), &written);
    stream->seek(0, IBStream::kIBSeekSet, &position);

    if (processor.setState(stream) != kResultOk) {
        fail("the processor refused a valid patch");
    }

    stream->release();
}


class Session
{
    public:
        Session(FuzzedDataProvider& input, Vst3Plugin::Processor& processor, double const sample_rate)
            : input(input),
              processor(&processor)
        {
            setup.processMode = kRealtime;
            setup.symbolicSampleSize = input.ConsumeBool() ? kSample64 : kSample32;
            setup.sampleRate = sample_rate;
            setup.maxSamplesPerBlock = input.ConsumeBool()
                ? input.ConsumeIntegralInRange<int32>(1, 512)
                : input.ConsumeIntegralInRange<int32>(1, MAX_BLOCK_SIZE);
            is_active = input.ConsumeBool();
            patch = consume_patch(input);
        }

        ~Session()
        {
            if (is_active) {
                processor->setActive(false);
            }
        }

        void run()
        {
            if (processor->setupProcessing(setup) != kResultOk) {
                fail("the processor refused a valid set-up");
            }

            /* Loaded while inactive, as hosts do; setState then applies it at once. */
            load_patch(*processor, patch);

            if (is_active) {
                processor->setActive(true);
            }

            QUIRN::Host::OutputBuffers output(setup.maxSamplesPerBlock);
            long samples = 0;

            for (int b = 0; b != MAX_BLOCKS_PER_INPUT && samples < MAX_SAMPLES_PER_INPUT; ++b) {
                if (input.remaining_bytes() == 0) {
                    break;
                }

                samples += process_block(output);
            }
        }

    private:
        int32 process_block(QUIRN::Host::OutputBuffers& output)
        {
            QUIRN::Host::EventList events;
            QUIRN::Host::ParameterChanges changes;
            AudioBusBuffers bus;
            ProcessData data;

            output.bind(bus, setup.symbolicSampleSize);
            bus.numChannels = input.ConsumeIntegralInRange<int32>(1, 2);
            data.processMode = kRealtime;
            data.symbolicSampleSize = setup.symbolicSampleSize;
            data.numSamples = input.ConsumeIntegralInRange<int32>(-1, setup.maxSamplesPerBlock);
            data.numOutputs = input.ConsumeIntegralInRange<int>(0, 15) == 0 ? 0 : 1;
            data.outputs = data.numOutputs == 0 ? nullptr : &bus;

            add_events(input, events, data.numSamples);
            add_parameter_changes(input, changes, data.numSamples);
            data.inputEvents = input.ConsumeIntegralInRange<int>(0, 15) == 0 ? nullptr : &events;
            data.inputParameterChanges = &changes;

            if (processor->process(data) != kResultOk) {
                fail("process did not answer kResultOk");
            }

            if (data.numOutputs == 1 && data.numSamples > 0) {
                check(output, bus.numChannels, data.numSamples);
            }

            return std::max(data.numSamples, (int32)0);
        }

        void check(QUIRN::Host::OutputBuffers const& output, int32 const channels, int32 const count) const
        {
            for (int32 i = 0; i != count; ++i) {
                double const left = setup.symbolicSampleSize == kSample64
                    ? output.left64[(std::size_t)i]
                    : (double)output.left32[(std::size_t)i];
                double const right = setup.symbolicSampleSize == kSample64
                    ? output.right64[(std::size_t)i]
                    : (double)output.right32[(std::size_t)i];

                if (!(std::fabs(left) <= OUTPUT_LIMIT) || (channels == 2 && !(std::fabs(right) <= OUTPUT_LIMIT))) {
                    fail("output sample is not finite or beyond the limit");
                }
            }
        }

        FuzzedDataProvider& input;
        Vst3Plugin::Processor* const processor;
        ProcessSetup setup;
        std::string patch;
        bool is_active;
};


Vst3Plugin::Processor& processor_for(std::size_t const sample_rate_index)
{
    static Vst3Plugin::Processor* processors[SAMPLE_RATE_COUNT] = {};
    Vst3Plugin::Processor*& processor = processors[sample_rate_index];

    if (processor == nullptr) {
        processor = new Vst3Plugin::Processor();

        if (processor->initialize(new HostApplication()) != kResultOk) {
            fail("the processor did not initialize");
        }
    }

    return *processor;
}

}


extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    if (size > MAX_INPUT_SIZE) {
        return -1;
    }

    FuzzedDataProvider input(data, size);
    std::size_t const sample_rate_index = input.ConsumeIntegralInRange<std::size_t>(0, SAMPLE_RATE_COUNT - 1);
    Session session(input, processor_for(sample_rate_index), SAMPLE_RATES[sample_rate_index]);

    session.run();

    return 0;
}
