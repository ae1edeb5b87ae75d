/*
The host adapter under both of a host's threads at once, built with ThreadSanitizer: an audio
thread renders blocks of notes, pitch-wheel and controller changes, while the main thread does
what an editor and a host do meanwhile: it pushes parameter changes, assigns controllers, reads
the published values, saves and loads states, and works the editor itself. Any data race fails
the program (TSan halts on its first report); the values that come back must also be the ones
that were sent.
*/
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "gui/gui.hpp"
#include "gui/headless.hpp"
#include "gui/layout.hpp"
#include "plugin/plugin.hpp"
#include "public.sdk/source/common/memorystream.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"
#include "synth/synth.hpp"
#include "tools/host/host.hpp"


using namespace Steinberg;
using namespace Steinberg::Vst;
using QUIRN::Byte;
using QUIRN::Number;
using QUIRN::Synth;
using QUIRN::Vst3Plugin;


namespace
{

/* The output limit, and the error of converting it to single precision. */
constexpr double OUTPUT_LIMIT = 2.8 + 1e-6;

constexpr ParamID PITCH_WHEEL = Vst3Plugin::Controller::PITCH_WHEEL_PARAM_ID;

/* MIDI controllers that the audio thread sweeps; the main thread assigns them to parameters. */
constexpr Byte SWEPT_CONTROLLERS[] = {1, 7, 74, 110};


struct Scenario
{
        char const* name;
        int32 block_size;
        int32 sample_size;
        bool is_active;

        /*
    Every this many blocks (0: never) the audio thread stops for a while, as a host that stops
    rendering without deactivating: setState then applies the state itself, and the audio
    thread comes back in the middle of it.
    */
        long stall_every;
};


constexpr auto STALL = std::chrono::milliseconds(300);


std::ostream& operator<<(std::ostream& stream, Scenario const& scenario)
{
    return stream << scenario.name;
}


std::string get_state(IComponent& component)
{
    MemoryStream* const stream = new MemoryStream();
    tresult const result = component.getState(stream);
    std::string text;

    if (result == kResultOk) {
        text.assign(stream->getData(), (std::size_t)stream->getSize());
    }

    stream->release();

    return text;
}


tresult set_state(IComponent& component, std::string const& text)
{
    MemoryStream* const stream = new MemoryStream();
    int32 written = 0;
    int64 position = 0;

    stream->write((void*)text.data(), (int32)text.size(), &written);
    stream->seek(0, IBStream::kIBSeekSet, &position);

    tresult const result = component.setState(stream);

    stream->release();

    return result;
}


std::string format_ratio_line(char const* name, double const ratio)
{
    char line[64];

    std::snprintf(line, sizeof(line), "\r\n%s = %.15f\r\n", name, ratio);

    return line;
}


/* What the audio thread saw; checked by the main thread after it has joined. */
struct AudioThreadReport
{
        std::atomic<long> blocks{0};
        std::atomic<long> bad_samples{0};
        std::atomic<long> bad_results{0};
};


/*
Plays chords, bends and controller sweeps in blocks until asked to stop; stops only after the
last chord's note-offs have been sent.
*/
class AudioThread
{
    public:
        AudioThread(IAudioProcessor& processor, Scenario const& scenario, AudioThreadReport& report)
            : processor(processor),
              scenario(scenario),
              report(report),
              output(scenario.block_size)
        {
        }

        void run(std::atomic<bool> const& stop)
        {
            ProcessData data;
            AudioBusBuffers bus;

            output.bind(bus, scenario.sample_size);
            data.processMode = kRealtime;
            data.symbolicSampleSize = scenario.sample_size;
            data.numSamples = scenario.block_size;
            data.numOutputs = 1;
            data.outputs = &bus;
            data.inputEvents = &events;
            data.inputParameterChanges = &changes;

            for (long b = 0; b % CYCLE != 0 || !stop.load(); ++b) {
                schedule(b);

                if (processor.process(data) != kResultOk) {
                    ++report.bad_results;
                }

                check_output();
                ++report.blocks;

                if (scenario.stall_every > 0 && b % scenario.stall_every == scenario.stall_every - 1) {
                    std::this_thread::sleep_for(STALL);
                }
            }
        }

    private:
        /* Blocks of one chord: notes on in the first, off in the fifth. */
        static constexpr long CYCLE = 8;

        void schedule(long const b)
        {
            int32 const last = scenario.block_size - 1;

            events.clear();
            changes.clear();

            if (b % CYCLE == 0) {
                for (int16 n = 0; n != 16; ++n) {
                    events.add_note_on(std::min((int32)n, last), chord_note(b, n), 0.8f);
                }
            } else if (b % CYCLE == 4) {
                for (int16 n = 0; n != 16; ++n) {
                    events.add_note_off(last / 2, chord_note(b - 4, n), 0.5f);
                }
            } else if (b % CYCLE == 2) {
                events.add_poly_pressure(0, chord_note(b - 2, 3), 0.7f);
            }

            double const phase = (double)(b % 64) / 63.0;

            changes.add(PITCH_WHEEL, 0, phase);
            changes.add(PITCH_WHEEL, last, 1.0 - phase);

            for (Byte const controller : SWEPT_CONTROLLERS) {
                changes.add(controller, last / 3, phase);
                changes.add(controller, last, 0.5 * phase);
            }
        }

        static int16 chord_note(long const b, int16 const n)
        {
            return (int16)(36 + (b / CYCLE) % 12 + 3 * n);
        }

        void check_output()
        {
            for (int32 i = 0; i != scenario.block_size; ++i) {
                double left, right;

                if (scenario.sample_size == kSample64) {
                    left = output.left64[(std::size_t)i];
                    right = output.right64[(std::size_t)i];
                } else {
                    left = output.left32[(std::size_t)i];
                    right = output.right32[(std::size_t)i];
                }

                if (!(std::fabs(left) <= OUTPUT_LIMIT) || !(std::fabs(right) <= OUTPUT_LIMIT)) {
                    ++report.bad_samples;
                }
            }
        }

        IAudioProcessor& processor;
        Scenario const scenario;
        AudioThreadReport& report;
        QUIRN::Host::OutputBuffers output;
        QUIRN::Host::EventList events;
        QUIRN::Host::ParameterChanges changes;
};


/* A processor and its controller, created, initialised and connected as a host does it. */
class Instance
{
    public:
        Instance()
            : host(new HostApplication()),
              processor(new Vst3Plugin::Processor()),
              controller(new Vst3Plugin::Controller())
        {
        }

        ~Instance()
        {
            if (is_connected) {
                processor->disconnect(controller_connection());
                controller->disconnect(processor_connection());
            }

            controller->terminate();
            processor->terminate();
            controller->release();
            processor->release();
            host->release();
        }

        ::testing::AssertionResult start(Scenario const& scenario)
        {
            if (processor->initialize(host) != kResultOk) {
                return ::testing::AssertionFailure() << "processor initialize";
            }

            if (controller->initialize(host) != kResultOk) {
                return ::testing::AssertionFailure() << "controller initialize";
            }

            processor->connect(controller_connection());
            controller->connect(processor_connection());
            is_connected = true;

            if (controller->get_synth() == nullptr) {
                return ::testing::AssertionFailure() << "the controller got no synthesizer";
            }

            ProcessSetup setup;
            setup.processMode = kRealtime;
            setup.symbolicSampleSize = scenario.sample_size;
            setup.sampleRate = 44100.0;
            setup.maxSamplesPerBlock = scenario.block_size;

            if (processor->setupProcessing(setup) != kResultOk) {
                return ::testing::AssertionFailure() << "setupProcessing";
            }

            if (scenario.is_active && processor->setActive(true) != kResultOk) {
                return ::testing::AssertionFailure() << "setActive";
            }

            processor->setProcessing(true);

            return ::testing::AssertionSuccess();
        }

        void stop(Scenario const& scenario)
        {
            processor->setProcessing(false);

            if (scenario.is_active) {
                processor->setActive(false);
            }
        }

        IConnectionPoint* processor_connection() const
        {
            return static_cast<IConnectionPoint*>(processor);
        }

        IConnectionPoint* controller_connection() const
        {
            return static_cast<IConnectionPoint*>(controller);
        }

        HostApplication* const host;
        Vst3Plugin::Processor* const processor;
        Vst3Plugin::Controller* const controller;
        bool is_connected = false;
};


/* The main thread's side: what an editor and a host do while the audio thread renders. */
class MainThread
{
    public:
        MainThread(Instance& instance, unsigned int const seed)
            : instance(instance),
              synth(*instance.controller->get_synth()),
              random(seed)
        {
        }

        /* Knob turns, controller assignments and refreshes, as the editor pushes them. */
        void push_editor_messages()
        {
            std::uniform_int_distribution<int> param(0, Synth::PARAM_ID_COUNT - 1);
            std::uniform_int_distribution<int> controller(0, Synth::ENVELOPE_6);
            std::uniform_real_distribution<double> ratio(0.0, 1.0);

            for (int i = 0; i != 8; ++i) {
                Synth::ParamId const id = (Synth::ParamId)param(random);

                synth.push_message(Synth::SET_PARAM, id, ratio(random), 0);
                synth.push_message(Synth::REFRESH_PARAM, id, 0.0, 0);
            }

            Synth::ParamId const assigned = (Synth::ParamId)param(random);
            Byte const swept = SWEPT_CONTROLLERS[(std::size_t)param(random) % 4];

            synth.push_message(Synth::ASSIGN_CONTROLLER, assigned, 0.0, (Byte)controller(random));
            synth.push_message(Synth::ASSIGN_CONTROLLER, (Synth::ParamId)param(random), 0.0, swept);
        }

        /* The editor's refresh reads every published value; each must be a ratio. */
        long count_bad_published_values() const
        {
            long bad = 0;

            for (int i = 0; i != Synth::PARAM_ID_COUNT; ++i) {
                Number const ratio = synth.get_param_ratio_atomic((Synth::ParamId)i);
                Byte const controller = synth.get_param_controller_id_atomic((Synth::ParamId)i);

                bad += (ratio >= 0.0 && ratio <= 1.0) ? 0 : 1;
                bad += controller <= Synth::ENVELOPE_6 ? 0 : 1;
            }

            return bad;
        }

        /* The host's automation of its own parameters goes to the controller alone. */
        void automate_host_parameters()
        {
            std::uniform_real_distribution<double> value(0.0, 1.0);

            instance.controller->setParamNormalized(PITCH_WHEEL, value(random));
            instance.controller->setParamNormalized(7, value(random));
        }

        /*
        Loads a patch that sets MIX to a value of this round and checks that it is in force when
        setState returns: the saved state shows it.
        */
        ::testing::AssertionResult load_and_save(int const round)
        {
            double const mix = (double)(round % 90 + 5) / 100.0;
            char patch[96];

            std::snprintf(patch, sizeof(patch), "[quirn]\r\nMIX = %.2f\r\nMIXctl = 0\r\n", mix);

            if (set_state(*instance.processor, patch) != kResultOk) {
                return ::testing::AssertionFailure() << "setState refused " << patch;
            }

            std::string const state = get_state(*instance.processor);

            if (state.compare(0, 7, "[quirn]") != 0) {
                return ::testing::AssertionFailure() << "getState gave no patch";
            }

            if (state.find(format_ratio_line("MIX", mix)) == std::string::npos) {
                return ::testing::AssertionFailure() << "MIX is not " << mix << " after setState";
            }

            /* The saved text loads again (back to what the audio thread last published). */
            if (set_state(*instance.processor, state) != kResultOk) {
                return ::testing::AssertionFailure() << "setState refused a saved state";
            }

            return ::testing::AssertionSuccess();
        }

    private:
        Instance& instance;
        Synth& synth;
        std::mt19937 random;
};

}


class HostThreads : public ::testing::TestWithParam<Scenario>
{
};


TEST_P(HostThreads, MainThreadWorkRacesNothingOnTheAudioThread)
{
    Scenario const scenario = GetParam();
    Instance instance;

    ASSERT_TRUE(instance.start(scenario));

    AudioThreadReport report;
    std::atomic<bool> stop(false);
    AudioThread audio_thread(*instance.processor, scenario, report);
    std::thread audio([&] { audio_thread.run(stop); });

    MainThread main_thread(instance, 20270101u + (unsigned int)scenario.block_size);
    long bad_published_values = 0;

    for (int i = 0; i != 400; ++i) {
        main_thread.push_editor_messages();
        main_thread.automate_host_parameters();
        bad_published_values += main_thread.count_bad_published_values();

        if (i % 40 == 39) {
            EXPECT_TRUE(main_thread.load_and_save(i)) << "iteration " << i;
        }

        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }

    stop.store(true);
    audio.join();
    instance.stop(scenario);

    EXPECT_EQ(0, bad_published_values);
    EXPECT_GT(report.blocks.load(), 0);
    EXPECT_EQ(0, report.bad_samples.load());
    EXPECT_EQ(0, report.bad_results.load());
}


TEST_P(HostThreads, MessagesPushedWhileRenderingArePublishedByTheAudioThread)
{
    Scenario const scenario = GetParam();

    Instance instance;

    ASSERT_TRUE(instance.start(scenario));

    AudioThreadReport report;
    std::atomic<bool> stop(false);
    AudioThread audio_thread(*instance.processor, scenario, report);
    std::thread audio([&] { audio_thread.run(stop); });

    Synth& synth = *instance.controller->get_synth();
    double const ratios[] = {0.125, 0.375, 0.625, 0.875};
    int failures = 0;

    for (double const ratio : ratios) {
        synth.push_message(Synth::ASSIGN_CONTROLLER, Synth::MIX, 0.0, Synth::NO_CONTROLLER);
        synth.push_message(Synth::SET_PARAM, Synth::MIX, ratio, 0);

        long const start = report.blocks.load();

        /* Two blocks after the push, the message has been applied and its ratio published. */
        while (report.blocks.load() < start + 3) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }

        failures += synth.get_param_ratio_atomic(Synth::MIX) == ratio ? 0 : 1;
        failures += synth.get_param_controller_id_atomic(Synth::MIX) == Synth::NO_CONTROLLER ? 0 : 1;
    }

    stop.store(true);
    audio.join();
    instance.stop(scenario);

    EXPECT_EQ(0, failures);
}


/*
The editor on the main thread, as the user has it open during playback: its 56 ms refresh reads
the published values and asks for them again, and knob drags and wheel turns push changes,
while tabs are switched so that every tab's parameters are refreshed.
*/
TEST_P(HostThreads, EditorOnTheMainThreadRacesNothingOnTheAudioThread)
{
    Scenario const scenario = GetParam();
    Instance instance;

    ASSERT_TRUE(instance.start(scenario));

    QUIRN::HeadlessDisplay display(980, 600);
    QUIRN::HeadlessImageLibrary images; /* no bitmaps: nothing here looks at pixels */
    QUIRN::GUI* const gui = new QUIRN::GUI(
        &images, display.get_host_window(), instance.controller->get_synth(), true
    );

    gui->show();

    std::string const state_before = get_state(*instance.processor);
    AudioThreadReport report;
    std::atomic<bool> stop(false);
    AudioThread audio_thread(*instance.processor, scenario, report);
    std::thread audio([&] { audio_thread.run(stop); });

    constexpr int TICK_MS = 56;
    std::mt19937 random(7u + (unsigned int)scenario.block_size);

    for (int i = 0; i != 120; ++i) {
        int const tab = (i / 20) % 5;
        auto const& places = QUIRN::Layout::TABS[tab];

        if (i % 20 == 0) {
            display.click_at(
                QUIRN::Layout::tab_selector_left(tab) + QUIRN::Layout::TAB_SELECTOR_WIDTH / 2,
                QUIRN::Layout::TAB_SELECTOR_TOP + QUIRN::Layout::TAB_SELECTOR_HEIGHT / 2
            );
        }

        if (places.count > 0) {
            QUIRN::Layout::EditorPlace const& place = places.places[random() % places.count];
            int const x = QUIRN::Layout::BODY_LEFT + place.left + QUIRN::Layout::EDITOR_WIDTH / 2;
            int const y = QUIRN::Layout::BODY_TOP + place.top + QUIRN::Layout::EDITOR_HEIGHT / 2;

            display.drag(x, y, x, y - (int)(random() % 40) + 20);
            display.wheel_notches(i % 2 == 0 ? 1.0 : -1.0);
        }

        display.advance_time(TICK_MS);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    stop.store(true);
    audio.join();

    delete gui;
    QUIRN::GUI::delete_released_editors();
    instance.stop(scenario);

    /* The knobs did turn: the audio thread applied and published what they pushed. */
    EXPECT_NE(state_before, get_state(*instance.processor));
    EXPECT_GT(report.blocks.load(), 0);
    EXPECT_EQ(0, report.bad_samples.load());
}


INSTANTIATE_TEST_SUITE_P(
    HostSettings,
    HostThreads,
    ::testing::Values(
        Scenario{"Blocks16Float", 16, kSample32, true, 0},
        Scenario{"Blocks128Float", 128, kSample32, true, 0},
        Scenario{"Blocks1024Double", 1024, kSample64, true, 0},
        Scenario{"Blocks128FloatInactive", 128, kSample32, false, 0},
        Scenario{"Blocks128FloatStalling", 128, kSample32, true, 40}
    ),
    [](::testing::TestParamInfo<Scenario> const& info) { return std::string(info.param.name); }
);
