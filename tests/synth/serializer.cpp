/*
 * Checks the text form of a synthesizer's parameters: a "[quirn]" section with two lines per
 * parameter, its ratio and, under the suffix "ctl", its controller. Most tests queue messages on a
 * Synth, apply them with process_messages(), serialize, and import the text into the same or a
 * second Synth. Import only queues messages, so a value can be checked only after
 * process_messages() has run again. The rest feed handwritten text to the reader to fix which
 * lines count, how numbers are rounded and clamped, and what happens when the text is refused or
 * outgrows the queue.
 */
#include <atomic>
#include <clocale>
#include <cstdio>
#include <locale>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "synth/serializer.hpp"
#include "synth/synth.hpp"


using namespace QUIRN;


namespace
{

// Treats CR LF as a terminator, not a separator: "a\r\n\r\nb\r\n" gives "a", "" and "b", with no
// empty entry at the end. A last line without CR LF is kept, and empty text gives no lines.
std::vector<std::string> split_crlf_lines(std::string const& text)
{
    std::vector<std::string> lines;
    std::size_t position = 0;

    while (position < text.size()) {
        std::size_t const end = text.find("\r\n", position);

        if (end == std::string::npos) {
            lines.push_back(text.substr(position));
            break;
        }

        lines.push_back(text.substr(position, end - position));
        position = end + 2;
    }

    return lines;
}


// The format must take a string and then a double. The decimal mark follows the current C locale,
// so call this before a test changes it. Output beyond 127 characters would be cut.
std::string printf_line(char const* format, std::string const& name, double const number)
{
    char buffer[128];

    std::snprintf(buffer, sizeof(buffer), format, name.c_str(), number);

    return buffer;
}


/* What the writer must produce, built with printf in the "C" locale. */
std::string expected_patch_text(Synth const& synth)
{
    std::string text = "[quirn]\r\n";

    for (int i = 0; i != Synth::PARAM_ID_COUNT; ++i) {
        Synth::ParamId const id = (Synth::ParamId)i;
        std::string const name = Synth::get_param_name(id);

        // Fifteen decimals round the ratio, so 2.0 / 3.0 becomes 0.666666666666667 and a patch
        // read back holds that value, not the original double.
        text += printf_line("%s = %.15f\r\n", name, synth.get_param_ratio_atomic(id));
        // The identifier is written as a fraction of 256: the pitch wheel's 128 becomes 0.5.
        // Multiples of 1/256 need at most eight decimals, so identifiers lose nothing in the text.
        text += printf_line(
            "%sctl = %.15f\r\n", name, (double)synth.get_param_controller_id_atomic(id) / 256.0
        );
    }

    return text;
}


// Gives each test its own Synth with default parameters, so no binding or queued message carries
// over from one test to the next.
class PatchText : public ::testing::Test
{
    protected:
        PatchText()
            : synth(new Synth())
        {
        }

        // Import's result is dropped here; callers judge the import by the parameters it leaves
        // behind. Without process_messages() they would still see the old values.
        void import_and_apply(std::string const& text)
        {
            Serializer::import(synth.get(), text);
            synth->process_messages();
        }

        std::unique_ptr<Synth> synth;
};


// One header and two lines for each of 272 parameters make 545. Parameter i has its ratio at index
// 1 + 2 * i, so MVOL at 27 is parameter 13 and the last one, 271, starts at 543.
TEST_F(PatchText, DefaultPatchIs545CrLfLinesWith15Decimals)
{
    std::string const text = Serializer::serialize(synth.get());
    std::vector<std::string> const lines = split_crlf_lines(text);

    // A fatal check, because the indexing below would run past the vector if there were fewer
    // lines.
    ASSERT_EQ(lines.size(), 545u);
    EXPECT_EQ(lines[0], "[quirn]");
    EXPECT_EQ(lines[1], "MIX = 1.000000000000000");
    EXPECT_EQ(lines[2], "MIXctl = 0.000000000000000");
    EXPECT_EQ(lines[3], "PM = 0.000000000000000");
    EXPECT_EQ(lines[27], "MVOL = 0.330000000000000");
    EXPECT_EQ(lines[543], "L8WAV = 0.000000000000000");
    EXPECT_EQ(lines[544], "L8WAVctl = 0.000000000000000");
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    EXPECT_EQ(text.find('\0'), std::string::npos);
    EXPECT_EQ(text, expected_patch_text(*synth));
}


// Replaces only the decimal mark; digit grouping stays at the base facet's default, which is none.
class DecimalComma : public std::numpunct<char>
{
    protected:
        char do_decimal_point() const override { return ','; }
};


TEST_F(PatchText, NumbersKeepTheirDecimalPointUnderALocaleWithADecimalComma)
{
    synth->push_message(Synth::SET_PARAM, Synth::MIX, 2.0 / 3.0, 0);
    synth->push_message(Synth::ASSIGN_CONTROLLER, Synth::PM, 0.0, Synth::PITCH_WHEEL_CONTROLLER);
    synth->process_messages();

    // Has to be built before the locale changes below, since snprintf would otherwise put commas
    // into the expected text too.
    std::string const expected = expected_patch_text(*synth);

    /* The process's C locale, where one with a decimal comma is installed, and the C++ one. */
    char const* const locales[] = {"de_DE.UTF-8", "de_DE", "German_Germany.1252", "fr_FR.UTF-8"};

    // setlocale() returns null for a locale that is not installed. If none of them is, the C
    // locale stays as it was and only the C++ half of the test has a decimal comma.
    for (char const* const locale : locales) {
        if (std::setlocale(LC_ALL, locale) != nullptr) {
            break;
        }
    }

    // The new locale owns the facet and deletes it. Having a custom facet makes the locale
    // unnamed, so installing it leaves the C locale chosen above in place.
    std::locale const previous_locale = std::locale::global(
        std::locale(std::locale::classic(), new DecimalComma())
    );

    std::string const text = Serializer::serialize(synth.get());
    std::unique_ptr<Synth> copy(new Synth());

    Serializer::import(copy.get(), text);
    copy->process_messages();

    std::string const copied_text = Serializer::serialize(copy.get());

    // Both locales are global to the process, so they are put back before the checks, and the
    // tests that follow do not inherit the comma.
    std::locale::global(previous_locale);
    std::setlocale(LC_ALL, "C");

    EXPECT_EQ(text, expected);
    EXPECT_NE(text.find("MIX = 0.666666666666667\r\n"), std::string::npos);
    EXPECT_NE(text.find("PMctl = 0.500000000000000\r\n"), std::string::npos);
    EXPECT_EQ(copied_text, text);
    // Compared exactly: the reader must arrive at the very double that the compiler makes of the
    // same fifteen digits.
    EXPECT_EQ(copy->get_param_ratio_atomic(Synth::MIX), 0.666666666666667);
}


TEST_F(PatchText, ARandomPatchReadBackGivesTheSameText)
{
    // The fixed seed makes a failure repeatable.
    std::mt19937 random(20270101);
    std::uniform_real_distribution<double> ratio(0.0, 1.0);
    // 154 is the identifier of ENVELOPE_6, so the draw covers MIDI controllers, the pitch wheel at
    // 128 and the internal sources, as well as 0 for none.
    std::uniform_int_distribution<int> controller(0, 154);

    for (int i = 0; i != Synth::PARAM_ID_COUNT; ++i) {
        synth->push_message(Synth::SET_PARAM, (Synth::ParamId)i, ratio(random), 0);

        if (i % 3 == 0) {
            synth->push_message(
                Synth::ASSIGN_CONTROLLER, (Synth::ParamId)i, 0.0, (Byte)controller(random)
            );
        }
    }

    synth->process_messages();

    std::string const text = Serializer::serialize(synth.get());
    std::unique_ptr<Synth> copy(new Synth());

    EXPECT_TRUE(Serializer::import(copy.get(), text));
    copy->process_messages();

    // Texts are compared instead of ratios, because the copy holds ratios rounded to fifteen
    // decimals while the first synthesizer holds the unrounded ones.
    EXPECT_EQ(Serializer::serialize(copy.get()), text);

    for (int i = 0; i != Synth::PARAM_ID_COUNT; ++i) {
        Synth::ParamId const id = (Synth::ParamId)i;

        EXPECT_EQ(copy->get_param_controller_id_atomic(id), synth->get_param_controller_id_atomic(id));
    }
}


/// Every MIDI controller and the pitch wheel at random levels.
void move_every_controller(Synth& synth, std::mt19937& random)
{
    // The generator is taken by reference and moves on with each draw, so a second synthesizer
    // gets different levels from the same seed.
    std::uniform_real_distribution<double> level(0.0, 1.0);

    for (int cc = 0; cc != 128; ++cc) {
        synth.control_change(0.0, 0, (Midi::Controller)cc, level(random));
    }

    synth.pitch_wheel_change(0.0, 0, level(random));
}


TEST(PatchTextRoundTrip, PatchesWithEveryKindOfControllerWriteReadAndWriteTheSameText)
{
    /*
    The reader's synthesizer has its controllers elsewhere than the writer's, and reading back
    into the writer itself first releases every controller that the patch bound.
    */
    for (unsigned seed = 1; seed != 9; ++seed) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);

        std::mt19937 random(seed);
        std::uniform_real_distribution<double> ratio(0.0, 1.0);
        // Draws from the full byte range, so identifiers above ENVELOPE_6's 154 are assigned as
        // well and must survive the round trip or settle to the same text.
        std::uniform_int_distribution<int> controller(0, 255);
        std::unique_ptr<Synth> writer(new Synth());

        move_every_controller(*writer, random);

        for (int i = 0; i != Synth::PARAM_ID_COUNT; ++i) {
            writer->push_message(Synth::SET_PARAM, (Synth::ParamId)i, ratio(random), 0);
            writer->push_message(Synth::ASSIGN_CONTROLLER, (Synth::ParamId)i, 0.0, (Byte)controller(random));
        }

        writer->process_messages();

        std::string const text = Serializer::serialize(writer.get());
        std::unique_ptr<Synth> reader(new Synth());

        move_every_controller(*reader, random);

        // The other synthesizer reads first, then the writer reads its own text. The text was
        // taken before the loop, so both are held to the same one.
        for (Synth* const target : {reader.get(), writer.get()}) {
            SCOPED_TRACE(target == writer.get() ? "read back by the writer" : "read by another synthesizer");

            ASSERT_TRUE(Serializer::import(target, text));
            target->process_messages();

            EXPECT_EQ(Serializer::serialize(target), text);
        }
    }
}


// -0.0 compares equal to 0.0, so a numeric check could not tell them apart, but printf-style
// output would show "-0.000000000000000". Hence the checks look at the text.
TEST(PatchTextRoundTrip, NegativeZeroFromTheHostIsWrittenWithoutASignAndReadBack)
{
    struct Entry
    {
            char const* label;
            Byte controller_id;
            // A plain function pointer is enough because the lambdas below capture nothing.
            void (*send)(Synth&);
    };

    Entry const entries[] = {
        {"parameter ratio", Synth::NO_CONTROLLER, [](Synth& synth) {
             synth.push_message(Synth::SET_PARAM, Synth::CVOL, -0.0, 0);
         }},
        {"MIDI controller", 7, [](Synth& synth) { synth.control_change(0.0, 0, 7, -0.0); }},
        {"pitch wheel", Synth::PITCH_WHEEL_CONTROLLER, [](Synth& synth) {
             synth.pitch_wheel_change(0.0, 0, -0.0);
         }},
    };

    for (Entry const& entry : entries) {
        SCOPED_TRACE(entry.label);

        std::unique_ptr<Synth> synth(new Synth());
        synth->push_message(Synth::ASSIGN_CONTROLLER, Synth::CVOL, 0.0, entry.controller_id);
        entry.send(*synth);
        // Queued after the binding and the level, so that CVOL takes up the controller's level
        // before the text is written.
        synth->push_message(Synth::REFRESH_PARAM, Synth::CVOL, 0.0, 0);
        synth->process_messages();

        std::string const text = Serializer::serialize(synth.get());
        std::unique_ptr<Synth> copy(new Synth());

        EXPECT_EQ(text.find('-'), std::string::npos);
        // The leading CR LF ties the match to the start of a line, so a longer name that ends in
        // CVOL could not satisfy it.
        EXPECT_NE(text.find("\r\nCVOL = 0.000000000000000\r\n"), std::string::npos);

        ASSERT_TRUE(Serializer::import(copy.get(), text));
        copy->process_messages();
        EXPECT_EQ(Serializer::serialize(copy.get()), text);
    }
}


// Holds a whole patch text, not just one line, and the ratio MIX must have after importing it.
struct LineCase
{
        char const* text;
        double expected_mix;
};


// Takes the parameter interface separately, because PatchText already derives from ::testing::Test
// and TestWithParam would bring in a second copy of that base.
class PatchLines : public PatchText, public ::testing::WithParamInterface<LineCase>
{
};


TEST_P(PatchLines, SetMixOrLeaveItAtItsDefault)
{
    LineCase const& test_case = GetParam();

    // Moves MIX off its default of 1.0 first, so that an expected 1.0 proves the import reset it
    // and not merely that nothing happened.
    synth->push_message(Synth::SET_PARAM, Synth::MIX, 0.5, 0);
    synth->process_messages();

    import_and_apply(test_case.text);

    EXPECT_DOUBLE_EQ(synth->get_param_ratio_atomic(Synth::MIX), test_case.expected_mix);
}


// CR LF, LF or CR alone ends a line, and the last line needs no ending. Blanks around names and
// values, a comment after ";" and a leading UTF-8 byte order mark are skipped. Ratios above 1 are
// clamped, so 2 gives 1.0, and a lone "." reads as 0. Of repeated lines the last wins, and lines
// before the section do not count.
INSTANTIATE_TEST_SUITE_P(
    Accepted,
    PatchLines,
    ::testing::Values(
        LineCase{"[quirn]\r\nMIX=0.25\r\n", 0.25},
        LineCase{"[quirn]\nMIX = 0.25\n", 0.25},
        LineCase{"[quirn]\rMIX = 0.25", 0.25},
        LineCase{"[quirn]\r\n  \t MIX\t=\t0.25 \t; a comment\r\n", 0.25},
        LineCase{"[ quirn ]\r\nMIX = 0.25\r\n", 0.25},
        LineCase{"[quirn] ; the section\r\nMIX = 0.25\r\n", 0.25},
        LineCase{"\xef\xbb\xbf[quirn]\r\nMIX = 0.25\r\n", 0.25},
        LineCase{"[quirn]\r\nMIX = 2\r\n", 1.0},
        LineCase{"[quirn]\r\nMIX = .\r\n", 0.0},
        LineCase{"[quirn]\r\nMIX = .5\r\n", 0.5},
        LineCase{"[quirn]\r\nMIX = 0.\r\n", 0.0},
        LineCase{"[quirn]\r\nMIX = 0.1\r\nMIX = 0.3\r\n", 0.3},
        LineCase{"[other]\r\nMIX = 0.1\r\n[quirn]\r\nMIX = 0.3\r\n", 0.3},
        LineCase{"MIX = 0.1\r\n[quirn]\r\n", 1.0}
    )
);


// Names and sections match case and full length, and a number may have no sign, exponent or second
// point. A well-formed header with another name ends the section, so the later 0.75 is skipped and
// 0.25 stays. A malformed header such as "[quirn] x" or "[quirn" is itself ignored, the section
// goes on and 0.75 wins.
INSTANTIATE_TEST_SUITE_P(
    Ignored,
    PatchLines,
    ::testing::Values(
        LineCase{"[quirn]\r\nmix = 0.25\r\n", 1.0},
        LineCase{"[quirn]\r\nMIX = -0.25\r\n", 1.0},
        LineCase{"[quirn]\r\nMIX = 0.25x\r\n", 1.0},
        LineCase{"[quirn]\r\nMIX = 1.2.3\r\n", 1.0},
        LineCase{"[quirn]\r\nMIX =\r\n", 1.0},
        LineCase{"[quirn]\r\nMIX = ; c\r\n", 1.0},
        LineCase{"[quirn]\r\nMIX\r\n", 1.0},
        LineCase{"[quirn]\r\nMIX 0.25\r\n", 1.0},
        LineCase{"[quirn]\r\nMIX = 1e-1\r\n", 1.0},
        LineCase{"[quirn]\r\nMIXabc = 0.25\r\n", 1.0},
        LineCase{"[quirn]\r\nMIXctls = 0.25\r\n", 1.0},
        LineCase{"[quirn]\r\nMIXXXXX = 0.25\r\n", 1.0},
        LineCase{"[quirn]\r\nUNKNWN = 0.25\r\n", 1.0},
        LineCase{"[quirn]\r\n; MIX = 0.25\r\n", 1.0},
        LineCase{"[quirn]\r\nMIX = 0.25\r\n[QUIRN]\r\nMIX = 0.75\r\n", 0.25},
        LineCase{"[quirn]\r\nMIX = 0.25\r\n[quirn2]\r\nMIX = 0.75\r\n", 0.25},
        LineCase{"[quirn]\r\nMIX = 0.25\r\n[quirnx]\r\nMIX = 0.75\r\n", 0.25},
        LineCase{"[quirn]\r\nMIX = 0.25\r\n[quirn] x\r\nMIX = 0.75\r\n", 0.75},
        LineCase{"[quirn]\r\nMIX = 0.25\r\n[quirn\r\nMIX = 0.75\r\n", 0.75},
        LineCase{"", 1.0},
        LineCase{"\r\n\r\n  \r\n", 1.0}
    )
);


TEST_F(PatchText, ABlankBeforeTheSuffixMakesTheLineInvalid)
{
    // With a binding in place beforehand, the final NO_CONTROLLER shows that the import released
    // it; reading the line as "MIXctl" would have bound the pitch wheel instead.
    synth->push_message(Synth::ASSIGN_CONTROLLER, Synth::MIX, 0.0, Synth::LFO_1);
    synth->process_messages();

    import_and_apply("[quirn]\r\nMIX ctl = 0.5\r\n");

    EXPECT_EQ(synth->get_param_controller_id_atomic(Synth::MIX), Synth::NO_CONTROLLER);
}


// The value times 256 is rounded to the nearest identifier, halves upwards: 0.99 gives 253.44 and
// so 253, 0.001953125 gives exactly 0.5 and so 1, while 0.0019531 falls just short and gives 0. A
// value of 1 would be 256, which does not fit a Byte, and means no controller.
TEST_F(PatchText, ControllerValuesAreIdentifiersDividedBy256)
{
    struct ControllerCase
    {
            char const* value;
            Byte expected_id;
    };

    ControllerCase const cases[] = {
        {"0.5", Synth::PITCH_WHEEL_CONTROLLER},
        {"1", Synth::NO_CONTROLLER},
        {"0.00390625", 1},
        {"0.001", 0},
        {"0.0019531", 0},
        {"0.001953125", 1},
        {"0.6015625", Synth::ENVELOPE_6},
        {"0.99", 253},
    };

    for (ControllerCase const& test_case : cases) {
        SCOPED_TRACE(test_case.value);

        import_and_apply(std::string("[quirn]\r\nPMctl = ") + test_case.value + "\r\n");

        EXPECT_EQ(synth->get_param_controller_id_atomic(Synth::PM), test_case.expected_id);
    }
}


TEST_F(PatchText, EmptyTextQueuesOnlyTheResetToDefaults)
{
    synth->push_message(Synth::SET_PARAM, Synth::MVOL, 1.0, 0);
    synth->push_message(Synth::ASSIGN_CONTROLLER, Synth::CVOL, 0.0, 7);
    synth->process_messages();

    EXPECT_TRUE(Serializer::import(synth.get(), ""));
    // Two messages for each of the 272 parameters. The count must be read before
    // process_messages() empties the queue.
    EXPECT_EQ(synth->get_message_queue_size(), 544u);

    synth->process_messages();

    std::unique_ptr<Synth> fresh(new Synth());

    EXPECT_EQ(Serializer::serialize(synth.get()), Serializer::serialize(fresh.get()));
}


TEST_F(PatchText, AParameterBoundToAControllerReturnsToItsDefault)
{
    synth->pitch_wheel_change(0.0, 0, 0.25);
    synth->push_message(Synth::ASSIGN_CONTROLLER, Synth::MVOL, 0.0, Synth::PITCH_WHEEL_CONTROLLER);
    synth->push_message(Synth::REFRESH_PARAM, Synth::MVOL, 0.0, 0);
    synth->process_messages();

    // Confirms that MVOL really follows the wheel; otherwise the return to the default below would
    // prove nothing.
    EXPECT_DOUBLE_EQ(synth->get_param_ratio_atomic(Synth::MVOL), 0.25);

    import_and_apply("[quirn]\r\n");

    // The wheel still stands at 0.25, so 0.33 shows that the parameter no longer follows it.
    EXPECT_NEAR(synth->get_param_ratio_atomic(Synth::MVOL), 0.33, 1e-12);
    EXPECT_EQ(synth->get_param_controller_id_atomic(Synth::MVOL), Synth::NO_CONTROLLER);
}


TEST_F(PatchText, ADiscreteValueBoundToAControllerLevelBetweenStepsReadsBackAsTheSameText)
{
    /* The value comes after its controller, the other way round from how the writer puts it. */
    import_and_apply("[quirn]\r\nMWAVctl = 0.500000000000000\r\nMWAV = 0.000000000000000\r\n");

    std::string const written = Serializer::serialize(synth.get());

    import_and_apply(written);

    // Comparing inside EXPECT_TRUE keeps a failure to one short message instead of printing two
    // texts of 545 lines.
    EXPECT_TRUE(Serializer::serialize(synth.get()) == written) << "the text changed on reading";
    // 0.555555555555556 is 5/9, the step next to the controller's 0.5, which lies halfway between
    // 4/9 and 5/9. The zero in the imported text is overridden by the binding.
    EXPECT_NE(written.find("\r\nMWAV = 0.555555555555556\r\n"), std::string::npos);
}


// Text with content but no valid "[quirn]" header is refused, including one with the wrong case or
// stray bytes before the bracket. Empty or blank text and a bare header do count as patches.
TEST_F(PatchText, TextWithoutThePatchSectionIsRefused)
{
    char const* const texts[] = {
        "MIX = 0.25\r\n",
        "[QUIRN]\r\nMIX = 0.25\r\n",
        "x[quirn]\r\nMIX = 0.25\r\n",
        "\xef\xbb[quirn]\r\nMIX = 0.25\r\n",
        "hello",
    };

    for (char const* const text : texts) {
        SCOPED_TRACE(text);

        EXPECT_FALSE(Serializer::is_patch(text));
        EXPECT_FALSE(Serializer::import(synth.get(), text));
        // A refusal must not queue even the reset to defaults, so the current patch survives a
        // wrong file.
        EXPECT_EQ(synth->get_message_queue_size(), 0u);
    }

    EXPECT_TRUE(Serializer::is_patch(""));
    EXPECT_TRUE(Serializer::is_patch("\r\n"));
    EXPECT_TRUE(Serializer::is_patch("[quirn]"));
}


TEST_F(PatchText, AnOverlongLineIsCutAndTheNextLineStillCounts)
{
    std::string text = "[quirn]\r\nMIX = 0.25";

    // "MIX = 0.25" has 10 characters, so the "x" lands at offset 300000 of its line. Read in full,
    // the line would be invalid like "MIX = 0.25x"; the expected 0.25 shows that it was cut before
    // the "x" and the remainder skipped up to the line end.
    text += std::string(300000 - 10, ' ');
    text += "x\r\nPM = 0.5\r\n";

    import_and_apply(text);

    EXPECT_DOUBLE_EQ(synth->get_param_ratio_atomic(Synth::MIX), 0.25);
    EXPECT_DOUBLE_EQ(synth->get_param_ratio_atomic(Synth::PM), 0.5);
}


TEST_F(PatchText, APatchLongerThanTheQueueIsAppliedWholeWhenTheCallerDrains)
{
    std::string text = "[quirn]\r\n";

    for (int i = 0; i != 4000; ++i) {
        text += "MIX = 0.5\r\n";
    }

    text += "MIX = 0.125\r\n";

    Serializer::import(synth.get(), text);
    synth->process_messages();

    // Without a callback the queue fills up with the 0.5 lines, and the closing 0.125 never gets
    // in.
    EXPECT_DOUBLE_EQ(synth->get_param_ratio_atomic(Synth::MIX), 0.5) << "the queue dropped the tail";

    int drains = 0;

    // The callback lets import make room whenever the caller must drain. The process_messages()
    // call after it is still needed for what was queued since the last drain.
    Serializer::import(synth.get(), text, [&]() { ++drains; synth->process_messages(); });
    synth->process_messages();

    EXPECT_GT(drains, 0);
    EXPECT_DOUBLE_EQ(synth->get_param_ratio_atomic(Synth::MIX), 0.125);
}


TEST(PatchTextNumbers, ConversionIsLocaleFreeAndNearest)
{
    EXPECT_DOUBLE_EQ(Serializer::to_number("0.25"), 0.25);
    EXPECT_DOUBLE_EQ(Serializer::to_number(".5"), 0.5);
    EXPECT_DOUBLE_EQ(Serializer::to_number("5."), 5.0);
    EXPECT_DOUBLE_EQ(Serializer::to_number("."), 0.0);
    // EXPECT_EQ demands the exact nearest double here, where EXPECT_DOUBLE_EQ would let a few
    // units in the last place pass.
    EXPECT_EQ(Serializer::to_number("0.1"), 0.1);
    EXPECT_EQ(Serializer::to_number("0.666666666666667"), 0.666666666666667);
    EXPECT_EQ(Serializer::float_to_controller_id(0.5), Synth::PITCH_WHEEL_CONTROLLER);
    EXPECT_EQ(Serializer::float_to_controller_id(1.0), Synth::NO_CONTROLLER);
    EXPECT_DOUBLE_EQ(Serializer::controller_id_to_float(Synth::PITCH_WHEEL_CONTROLLER), 0.5);
}


// Tiny values read as 0 or as a subnormal: 309 zeros after the point and then a 1 make 1e-310. A
// number too large for a double reads as 1.0 already in to_number(), although "5." reads as 5.0.
// Leading zeros must not count towards the size.
TEST(PatchTextNumbers, NumbersBeyondTheRangeOfADoubleAreReadAsTheNearestDoubleThenClamped)
{
    struct Case
    {
            char const* label;
            std::string text;
            double expected_number;
            double expected_ratio;
    };

    Case const cases[] = {
        {"below the smallest double", "0." + std::string(330, '0') + "1", 0.0, 0.0},
        {"below it, without a whole part", "." + std::string(400, '0') + "9", 0.0, 0.0},
        {"below it, with leading zeros", std::string(20, '0') + "." + std::string(330, '0') + "1", 0.0, 0.0},
        {"a subnormal double", "0." + std::string(309, '0') + "1", 1e-310, 1e-310},
        {"above the largest double", "1" + std::string(400, '0'), 1.0, 1.0},
        {"above it, after leading zeros", std::string(20, '0') + "9" + std::string(400, '0') + ".5", 1.0, 1.0},
    };

    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);

        EXPECT_EQ(Serializer::to_number(c.text), c.expected_number);

        std::unique_ptr<Synth> synth(new Synth());
        // The first MIX line sets 0.5, a ratio that no case expects, so a case line that was
        // ignored would be noticed.
        Serializer::import(synth.get(), "[quirn]\r\nMIX = 0.5\r\nMIX = " + c.text + "\r\n");
        synth->process_messages();

        EXPECT_EQ(synth->get_param_ratio_atomic(Synth::MIX), c.expected_ratio);
    }
}


// Serializes one synthesizer over and over while another thread constructs and destroys four more;
// the text, names included, must not change meanwhile.
TEST(PatchTextAcrossInstances, NamesStayWhileAnotherSynthesizerIsBuilt)
{
    std::unique_ptr<Synth> first(new Synth());
    std::string const expected = Serializer::serialize(first.get());
    std::atomic<bool> is_done(false);

    std::thread builder([&]() {
        for (int i = 0; i != 4; ++i) {
            std::unique_ptr<Synth> other(new Synth());
        }

        is_done.store(true);
    });

    int serializations = 0;

    // The second condition guarantees at least one comparison even if the builder thread finishes
    // before the loop starts.
    while (!is_done.load() || serializations == 0) {
        ASSERT_EQ(Serializer::serialize(first.get()), expected);
        ++serializations;
    }

    builder.join();
}

}
