/*
The processor's state through the module: the patch text that getState writes, and what
setState reads of a stream.
*/
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "synth/serializer.hpp"
#include "synth/synth.hpp"

#include "tests/support/plugin.hpp"


using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace QUIRN;
using namespace QUIRN::PluginTesting;


namespace
{

/// The text of a fresh synthesizer: what every parameter at its default gives.
std::string const& default_patch()
{
    // Built on the first call and shared by all later ones, so the returned reference stays valid.
    static std::string const text = [] {
        Synth synth;
        return Serializer::serialize(&synth);
    }();

    return text;
}


/// The value that a patch line of the state gives, as text ("" when there is no such line).
std::string line_value(std::string const& state, std::string const& name)
{
    // The line break in front keeps a name from matching the end of a longer one, and " = " keeps
    // "MIX" from matching "MIXctl". The section header comes first, so every parameter line has a
    // line break before it.
    std::string const key = "\r\n" + name + " = ";
    std::size_t const position = state.find(key);

    if (position == std::string::npos) {
        return "";
    }

    std::size_t const start = position + key.size();

    // If no line break follows, find returns npos and the count becomes huge; substr then stops at
    // the end of the text.
    return state.substr(start, state.find("\r\n", start) - start);
}


/// A patch of random ratios and random controllers for every parameter.
std::string random_patch(unsigned const seed)
{
    default_patch(); /* The names are registered by the first synthesizer of the process. */

    // A fixed seed repeats the same patch on every run, so a failing seed can be replayed.
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> ratio(0.0, 1.0);
    std::uniform_int_distribution<int> controller(0, 154);
    std::string text = "[quirn]\r\n";

    for (int i = 0; i != Synth::PARAM_ID_COUNT; ++i) {
        std::string const name = Synth::get_param_name((Synth::ParamId)i);
        char line[128];

        std::snprintf(line, sizeof(line), "%s = %.15f\r\n", name.c_str(), ratio(random));
        text += line;
        // The controller number over 256, as in 154 / 256 = 0.6015625. Such fractions need at most
        // 8 decimals, so 15 write them exactly.
        std::snprintf(line, sizeof(line), "%sctl = %.15f\r\n", name.c_str(), controller(random) / 256.0);
        text += line;
    }

    return text;
}


// GoogleTest builds a new fixture for every test, so each begins with its own instance. It is
// created but not started; tests that need processing call start themselves.
class State : public ::testing::Test
{
    protected:
        void SetUp() override
        {
            // A fatal failure in SetUp keeps the test body from running on an instrument that does
            // not exist.
            ASSERT_TRUE(module().is_loaded()) << module().error();
            ASSERT_TRUE(instrument.create(module())) << instrument.error();
        }

        std::string state()
        {
            std::string text;
            // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used
            // in a function that returns text.
            EXPECT_TRUE(instrument.get_state(text));
            return text;
        }

        Host::Instrument instrument;
};

}


TEST_F(State, OfAFreshInstanceIsTheDefaultPatch)
{
    std::string const text = state();

    EXPECT_EQ(default_patch(), text);
    EXPECT_EQ(0u, text.find("[quirn]\r\n"));
    EXPECT_EQ("1.000000000000000", line_value(text, "MIX"));
    EXPECT_EQ("0.000000000000000", line_value(text, "MIXctl"));
}


TEST_F(State, RoundTripsAnyPatchByteForByte)
{
    for (unsigned seed = 1; seed != 6; ++seed) {
        SCOPED_TRACE(::testing::Message() << "seed=" << seed);
        ASSERT_EQ(kResultOk, instrument.set_state(random_patch(seed)));

        std::string const first = state();
        // Guards against a setState that ignores its input: the state would then be the default
        // both times and still compare equal.
        EXPECT_NE(default_patch(), first);
        // The module's own text is the reference here, not the random patch, which need not be
        // laid out as getState writes it.
        ASSERT_EQ(kResultOk, instrument.set_state(first));
        EXPECT_EQ(first, state());
    }
}


TEST_F(State, AppliesThePatchBeforeReturning)
{
    ASSERT_EQ(kResultOk, instrument.set_state("[quirn]\r\nMIX = 0.25\r\nPMctl = 0.5\r\n"));

    // No block is processed in between, so the patch must already be in effect when setState
    // returns.
    std::string const text = state();
    EXPECT_EQ("0.250000000000000", line_value(text, "MIX"));
    EXPECT_EQ("0.500000000000000", line_value(text, "PMctl"));
}


TEST_F(State, EmptyTextGivesTheDefaults)
{
    // Moves the parameters away from their defaults first, so that doing nothing with the empty
    // text would be noticed.
    ASSERT_EQ(kResultOk, instrument.set_state(random_patch(7)));
    ASSERT_EQ(kResultOk, instrument.set_state(""));
    EXPECT_EQ(default_patch(), state());
}


TEST_F(State, ABoundParameterReturnsToItsDefault)
{
    ASSERT_EQ(kResultOk, instrument.set_state("[quirn]\r\nMIX = 0.25\r\nMIXctl = 0.00390625\r\n"));
    // A patch with only its header must undo both the value and the binding to controller 1.
    ASSERT_EQ(kResultOk, instrument.set_state("[quirn]\r\n"));
    EXPECT_EQ(default_patch(), state());
}


TEST_F(State, ANulByteEndsTheText)
{
    std::string text = "[quirn]\r\nMIX = 0.25\r\n";
    // Added as a character: inside a string literal, the zero would end the text before the PM
    // line was included.
    text += '\0';
    text += "PM = 0.5\r\n";

    ASSERT_EQ(kResultOk, instrument.set_state(text));
    std::string const result = state();
    EXPECT_EQ("0.250000000000000", line_value(result, "MIX"));
    EXPECT_EQ("0.000000000000000", line_value(result, "PM"));
}


TEST_F(State, ReadsAtMost262143Characters)
{
    /* "AM = 0.12|34" with the limit at the bar; a later line is beyond the limit. */
    std::string text = "[quirn]\r\nMIX = 0.25\r\n";
    std::string const cut_line = "AM = 0.12";

    // The last pass starts from at most 262131 characters and adds 3, so the text never exceeds
    // 262134 = 262143 - 9. Without the "- 2" it could, and the unsigned subtraction below would
    // wrap round.
    while (text.size() < 262143 - cut_line.size() - 2) {
        text += ";\r\n";
    }

    // Fills the 0 to 2 characters still missing. With the present lines the filler ends exactly on
    // 262134 and nothing is added.
    text.append(262143 - cut_line.size() - text.size(), ' ');
    text += cut_line;
    ASSERT_EQ(262143u, text.size());
    // Reading one character more would give AM = 0.123, and one fewer 0.1. PM must keep its
    // default.
    text += "34\r\nPM = 0.5\r\n";

    while (text.size() < 300000) {
        text += ";\r\n";
    }

    ASSERT_EQ(kResultOk, instrument.set_state(text));
    std::string const result = state();
    EXPECT_EQ("0.250000000000000", line_value(result, "MIX"));
    EXPECT_EQ("0.120000000000000", line_value(result, "AM"));
    EXPECT_EQ("0.000000000000000", line_value(result, "PM"));
}


TEST_F(State, RefusesTextThatIsNoPatch)
{
    ASSERT_EQ(kResultOk, instrument.set_state("[quirn]\r\nMIX = 0.25\r\n"));
    std::string const before = state();

    // No section at all, a parameter line without its header, and a foreign section. Each must be
    // refused before anything is reset, or the MIX of 0.25 would be lost.
    for (char const* text : {"hello", "MIX = 0.5\r\n", "[other]\r\nMIX = 0.5\r\n"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(kResultFalse, instrument.set_state(text));
        EXPECT_EQ(before, state());
    }
}


TEST_F(State, SkipsAByteOrderMark)
{
    // The UTF-8 mark stands before the header, which would not be recognised if the three bytes
    // were kept. The "[" is no hex digit, so it ends the \xBF escape.
    ASSERT_EQ(kResultOk, instrument.set_state("\xEF\xBB\xBF[quirn]\r\nMIX = 0.25\r\n"));
    EXPECT_EQ("0.250000000000000", line_value(state(), "MIX"));
}


TEST_F(State, NullStreamsAreRefused)
{
    // Called on the component directly, to hand over a null stream.
    EXPECT_EQ(kResultFalse, instrument.component()->setState(nullptr));
    EXPECT_EQ(kResultFalse, instrument.component()->getState(nullptr));
}


TEST_F(State, IsAppliedWhileActiveAndProcessing)
{
    ASSERT_TRUE(instrument.start(SAMPLE_RATE, BLOCK_SIZE, kSample32)) << instrument.error();
    instrument.process(BLOCK_SIZE);

    /* Nobody renders during the call here, so the processor must apply the patch itself. */
    ASSERT_EQ(kResultOk, instrument.set_state("[quirn]\r\nMIX = 0.25\r\n"));
    EXPECT_EQ("0.250000000000000", line_value(state(), "MIX"));
}


TEST_F(State, APatchLongerThanTheQueueIsAppliedWhole)
{
    /* 5000 lines and the reset before them do not fit into the 4095 free slots at once. */
    std::string text = "[quirn]\r\n";

    for (int i = 0; i != 5000; ++i) {
        // 2500 lines for each parameter; the last PM line (i = 4999) leaves 0.2.
        text += i % 2 == 0 ? "MIX = 0.1\r\n" : "PM = 0.2\r\n";
    }

    // These lines come after far more than one queue's worth. MIX must end at 0.75, not 0.1, and
    // AM is set nowhere else, so a patch cut short would show in both.
    text += "MIX = 0.75\r\nAM = 0.5\r\n";

    // The same instance is used first inactive, then started, so both ways of applying a patch
    // have to empty the queue as it fills.
    for (bool const active : {false, true}) {
        SCOPED_TRACE(active ? "active" : "inactive");

        if (active) {
            ASSERT_TRUE(instrument.start(SAMPLE_RATE, BLOCK_SIZE, kSample32)) << instrument.error();
        }

        ASSERT_EQ(kResultOk, instrument.set_state(text));
        std::string const result = state();
        EXPECT_EQ("0.750000000000000", line_value(result, "MIX"));
        EXPECT_EQ("0.200000000000000", line_value(result, "PM"));
        EXPECT_EQ("0.500000000000000", line_value(result, "AM"));
    }
}
