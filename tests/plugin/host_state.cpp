/*
The host's parameters across a save and a restore, played as hosts play it: the host moves its
70 parameters (on the controller, and to the processor as parameter changes), takes the
processor's state, moves them all again, then gives the state back in the orders that hosts
use. Every parameter must read back what it had, and the sound must follow.
*/
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "public.sdk/source/common/memorystream.h"
#include "synth/serializer.hpp"
#include "synth/synth.hpp"

#include "tests/support/plugin.hpp"
#include "tests/support/spectrum.hpp"


using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace QUIRN;
using namespace QUIRN::PluginTesting;


namespace
{

constexpr std::size_t CHORD_LENGTH = 8192;


/// A patch whose carriers' volume follows the pitch wheel and modulators' volume CC 7.
std::string const PATCH = ("[quirn]\r\n"
                           "CVOLctl = 0.500000000000000\r\n"
                           "MVOLctl = 0.027343750000000\r\n"
);


/// A chord from the first sample, released in the block that starts at the given sample.
Schedule chord_released_at(std::size_t const release)
{
    return [release](int32 first, Host::EventList& events, Host::ParameterChanges&) {
        for (int16 const key : {60, 64, 67}) {
            if (first == 0) {
                events.add_note_on(0, key, 1.0f);
            } else if (first == (int32)release) {
                events.add_note_off(0, key, 0.0f);
            }
        }
    };
}


enum RestoreOrder {
    PROCESSOR_THEN_CONTROLLER,
    CONTROLLER_THEN_PROCESSOR,
    PROCESSOR_THEN_CONTROLLER_AND_ITS_OWN_STATE,
    CONTROLLER_AND_ITS_OWN_STATE_THEN_PROCESSOR,
};


typedef std::vector<std::pair<ParamID, double>> Levels;


class HostState : public ::testing::TestWithParam<RestoreOrder>
{
    protected:
        void SetUp() override
        {
            instrument = start_instrument(kSample32, PATCH);
            ASSERT_EQ(70, instrument->controller()->getParameterCount());
        }

        /// Every host parameter at a random level, on the controller and in one block.
        Levels random_levels(unsigned const seed) const
        {
            std::mt19937 random(seed);
            std::uniform_real_distribution<double> level(0.0, 1.0);
            Levels levels;

            for (int32 i = 0; i != instrument->controller()->getParameterCount(); ++i) {
                ParameterInfo info;
                instrument->controller()->getParameterInfo(i, info);
                levels.emplace_back(info.id, level(random));
            }

            return levels;
        }

        void move(Levels const& levels)
        {
            Host::ParameterChanges changes;

            for (auto const& [id, level] : levels) {
                instrument->controller()->setParamNormalized(id, level);
                changes.add(id, 0, level);
            }

            ASSERT_EQ(kResultOk, instrument->process(BLOCK_SIZE, nullptr, &changes));
        }

        void restore(std::string const& state, RestoreOrder const order)
        {
            MemoryStream* const stream = new MemoryStream();
            int32 written = 0;
            stream->write((void*)state.data(), (int32)state.size(), &written);

            auto const to_processor = [&] {
                stream->seek(0, IBStream::kIBSeekSet, nullptr);
                EXPECT_EQ(kResultOk, instrument->component()->setState(stream));
            };
            auto const to_controller = [&] {
                stream->seek(0, IBStream::kIBSeekSet, nullptr);
                EXPECT_EQ(kResultOk, instrument->controller()->setComponentState(stream));
            };
            auto const to_controllers_own_state = [&] {
                /* The controller's own state is empty: whatever the host kept of it. */
                MemoryStream* const empty = new MemoryStream();
                instrument->controller()->setState(empty);
                empty->release();
            };

            switch (order) {
                case PROCESSOR_THEN_CONTROLLER:
                    to_processor();
                    to_controller();
                    break;

                case CONTROLLER_THEN_PROCESSOR:
                    to_controller();
                    to_processor();
                    break;

                case PROCESSOR_THEN_CONTROLLER_AND_ITS_OWN_STATE:
                    to_processor();
                    to_controller();
                    to_controllers_own_state();
                    break;

                case CONTROLLER_AND_ITS_OWN_STATE_THEN_PROCESSOR:
                    to_controller();
                    to_controllers_own_state();
                    to_processor();
                    break;
            }

            stream->release();
        }

        std::string state()
        {
            std::string text;
            EXPECT_TRUE(instrument->get_state(text));
            return text;
        }

        /// A chord after the levels are in place, as it sounds in the left channel.
        std::vector<double> chord()
        {
            Schedule const chord = chord_released_at(CHORD_LENGTH - BLOCK_SIZE);

            return render(*instrument, CHORD_LENGTH, BLOCK_SIZE, chord)[0];
        }

        /*
        The chord after one more block sounds as that of a fresh instance after the history
        (as many blocks as this one has played, the restore aside).
        */
        void expect_chord_as_after(std::function<void()> const& history)
        {
            auto reference = start_instrument(kSample32, PATCH);
            std::swap(instrument, reference);
            history();
            std::vector<double> const expected = chord();
            std::swap(instrument, reference);

            silence(1);
            std::vector<double> const restored = chord();
            EXPECT_GT(Spectrum::rms(expected), 0.01);
            EXPECT_EQ(0.0, max_difference(expected, restored));
        }

        void silence(int const blocks)
        {
            for (int b = 0; b != blocks; ++b) {
                ASSERT_EQ(kResultOk, instrument->process(BLOCK_SIZE));
            }
        }

        static std::string levels_section(std::string const& state)
        {
            std::size_t const position = state.find("[levels]");
            return position == std::string::npos ? "" : state.substr(position);
        }

        static double max_difference(std::vector<double> const& a, std::vector<double> const& b)
        {
            double difference = a.size() == b.size() ? 0.0 : 1.0;

            for (std::size_t i = 0; i != std::min(a.size(), b.size()); ++i) {
                difference = std::max(difference, std::fabs(a[i] - b[i]));
            }

            return difference;
        }

        std::unique_ptr<Host::Instrument> instrument;
};

}


TEST_P(HostState, EveryParameterAndTheSoundComeBack)
{
    Levels const saved_levels = random_levels(1);
    Levels const moved_levels = random_levels(2);

    move(saved_levels);
    std::string const saved = state();
    move(moved_levels);
    restore(saved, GetParam());

    for (auto const& [id, level] : saved_levels) {
        EXPECT_EQ(level, instrument->controller()->getParamNormalized(id)) << "parameter " << id;
    }

    EXPECT_EQ(levels_section(saved), levels_section(state()));

    /* The same blocks, with the saved levels set by the host instead of restored. */
    expect_chord_as_after([&] {
        move(saved_levels);
        move(moved_levels);
        move(saved_levels);
    });
}


TEST_P(HostState, AStateWithoutLevelsPutsEveryParameterAtItsDefault)
{
    /* The states of a fresh instance and of earlier versions: the plain patch text. */
    std::string const fresh = state();

    move(random_levels(3));
    restore(fresh, GetParam());

    for (int32 i = 0; i != instrument->controller()->getParameterCount(); ++i) {
        ParameterInfo info;
        instrument->controller()->getParameterInfo(i, info);
        EXPECT_EQ(info.defaultNormalizedValue, instrument->controller()->getParamNormalized(info.id))
            << "parameter " << info.id;
    }

    EXPECT_EQ("", levels_section(state()));

    expect_chord_as_after([&] { silence(2); });
}


INSTANTIATE_TEST_SUITE_P(
    InTheOrdersThatHostsUse,
    HostState,
    ::testing::Values(
        PROCESSOR_THEN_CONTROLLER,
        CONTROLLER_THEN_PROCESSOR,
        PROCESSOR_THEN_CONTROLLER_AND_ITS_OWN_STATE,
        CONTROLLER_AND_ITS_OWN_STATE_THEN_PROCESSOR
    )
);


/* What the levels add to the state must not disturb any reader of the patch text. */
TEST(HostStateText, IsThePatchTextFollowedByTheLevels)
{
    auto instrument = start_instrument(kSample32, PATCH);
    std::string fresh;
    ASSERT_TRUE(instrument->get_state(fresh));
    EXPECT_EQ(std::string::npos, fresh.find("[levels]")) << "a fresh instance's state is the plain patch";

    Host::ParameterChanges changes;
    changes.add(7, 0, 0.5);
    changes.add(129, 0, 0.25); /* the pitch wheel */
    ASSERT_EQ(kResultOk, instrument->process(BLOCK_SIZE, nullptr, &changes));

    std::string state;
    ASSERT_TRUE(instrument->get_state(state));
    EXPECT_EQ(0u, state.find(fresh)) << "the patch text comes first, unchanged";
    EXPECT_EQ(
        "[levels]\r\nCC7 = 0.500000000000000\r\nPW = 0.250000000000000\r\n",
        state.substr(fresh.size())
    );

    Synth reader;
    ASSERT_TRUE(Serializer::import(&reader, state));
    reader.process_messages();
    EXPECT_EQ(fresh, Serializer::serialize(&reader));
}


TEST(HostStateText, LevelsThatAreNotNumbersFrom0To1AreIgnored)
{
    auto instrument = start_instrument();
    std::string const patch = "[quirn]\r\n[levels]\r\n";
    std::string const lines[] = {
        "CC7 = 1.5",
        "CC7 = -0.25",
        "CC7 = nan",
        "CC7 = 0.5x",
        "CC7 =",
        "CC0 = 0.5",
        "CC6 = 0.5",
        "CC128 = 0.5",
        "PW 0.5",
        "cc7 = 0.5",
        "[quirn]\r\nCC7 = 0.5",
    };

    for (std::string const& line : lines) {
        SCOPED_TRACE(line);
        ASSERT_EQ(kResultOk, instrument->set_state(patch + line + "\r\n"));

        std::string state;
        ASSERT_TRUE(instrument->get_state(state));
        EXPECT_EQ(std::string::npos, state.find("[levels]"));
        EXPECT_EQ(0.0, instrument->controller()->getParamNormalized(7));
    }

    ASSERT_EQ(kResultOk, instrument->set_state(patch + "  CC7\t=  0.5  \r\n"));
    EXPECT_EQ(0.5, instrument->controller()->getParamNormalized(7));
}


/*
A level comes back as the very number that the host set, whatever its digits: MIDI's 7-bit
values as a host hands them on (in a float) need more than 15 decimals, and so do the tiniest.
One that 15 decimals hold is written as the patch's numbers are.
*/
TEST(HostStateText, LevelsComeBackAsTheSameNumbers)
{
    struct Case
    {
            double level;
            char const* text; /* nullptr: not checked */
    };

    Case const cases[] = {
        {0.0, "0.000000000000000"},
        {1.0, "1.000000000000000"},
        {0.5, "0.500000000000000"},
        {0.0625, "0.062500000000000"},
        {(double)(64.0f / 127.0f), "0.5039370059967041"},
        {1.0 / 3.0, "0.3333333333333333"},
        {std::nextafter(1.0, 0.0), "0.9999999999999999"},
        {1e-20, "0.00000000000000000001"},
        {std::numeric_limits<double>::min(), nullptr},
        {std::numeric_limits<double>::denorm_min(), nullptr},
    };

    for (Case const& test_case : cases) {
        SCOPED_TRACE(test_case.level);
        auto instrument = start_instrument();
        Host::ParameterChanges changes;
        changes.add(7, 0, test_case.level);
        ASSERT_EQ(kResultOk, instrument->process(BLOCK_SIZE, nullptr, &changes));

        std::string state;
        ASSERT_TRUE(instrument->get_state(state));

        if (test_case.text != nullptr) {
            EXPECT_NE(std::string::npos, state.find(std::string("\r\nCC7 = ") + test_case.text + "\r\n"));
        }

        auto restored = start_instrument();
        ASSERT_EQ(kResultOk, restored->set_state(state));
        EXPECT_EQ(test_case.level, restored->controller()->getParamNormalized(7));

        std::string restored_state;
        ASSERT_TRUE(restored->get_state(restored_state));
        EXPECT_EQ(state, restored_state);
    }
}


/*
The patch part holds ratios to 15 decimals, which do not give back most defaults; parameters
that the patch leaves at their defaults (here the echo's delay and feedback, and the high-pass
filters of the echo and the reverb) must come back at exactly those, or the restored instance
plays a trace apart from the one that saved its state. Its state is saved and restored as that
of a host that reopens a project in a new instance, at the 64-bit sample size so that no
difference hides in the rounding to floats.
*/
TEST(HostStateSound, AStateRestoredIntoANewInstancePlaysAsTheSavedOne)
{
    std::string const patch = PATCH + "EEWET = 0.500000000000000\r\nERWET = 0.500000000000000\r\n";
    auto const play = [](Host::Instrument& instrument) {
        return render(instrument, 44100, BLOCK_SIZE, chord_released_at(8192));
    };

    auto saved = start_instrument(kSample64, patch);
    std::string state;
    ASSERT_TRUE(saved->get_state(state));

    auto restored = start_instrument(kSample64);
    ASSERT_EQ(kResultOk, restored->set_state(state));

    std::vector<std::vector<double>> const expected = play(*saved);
    std::vector<std::vector<double>> const actual = play(*restored);

    EXPECT_GT(Spectrum::rms(expected[0]), 0.01);
    EXPECT_TRUE(expected == actual);

    std::string restored_state;
    ASSERT_TRUE(restored->get_state(restored_state));
    EXPECT_EQ(state, restored_state);
}
