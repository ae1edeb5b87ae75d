/*
 * Compares the static tables behind the GUI with expectations written out by hand: parameter
 * labels, option names and controller rows. A label's position is its parameter's number and a
 * controller row's position is its index, so an inserted, lost or swapped row shifts what follows
 * and has to show up here. Controllers have two numberings, the row index and the identifier, and
 * get_controller() leads from an identifier to its row.
 */
#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gui/gui.hpp"

namespace QUIRN
{

namespace
{

/// The 69 MIDI control changes that the synthesizer supports, in ascending order.
std::vector<int> supported_control_changes()
{
    std::vector<int> numbers;

    auto add = [&](int const first, int const last) {
        for (int n = first; n <= last; ++n) {
            numbers.push_back(n);
        }
    };

    // Both ends count: 5 + 25 + 10 + 4 + 7 + 18 = 69 numbers, with gaps such as 6 and 32 to 69 in
    // between.
    add(1, 5);
    add(7, 31);
    add(70, 79);
    add(84, 87);
    add(89, 95);
    add(102, 119);

    return numbers;
}

}


TEST(ParamLabels, EveryParameterHasOneDistinctNonEmptyLabel)
{
    std::set<std::string> seen;

    for (int id = 0; id != GUI::PARAMS_COUNT; ++id) {
        SCOPED_TRACE(id);
        // A null label ends the test here, because strlen() and std::string below must not be
        // given a null pointer.
        ASSERT_NE(GUI::PARAMS[id], nullptr);
        EXPECT_GT(std::strlen(GUI::PARAMS[id]), 0u);
        EXPECT_TRUE(seen.insert(GUI::PARAMS[id]).second) << GUI::PARAMS[id];
    }
}


TEST(ParamLabels, GroupsStartAndEndWhereTheParameterNumberingDoes)
{
    struct Case
    {
            int id;
            char const* label;
    };

    // Many of the chosen numbers are the edges of a block, for example 79 and 138 for the flexible
    // controllers (10 * 6 entries) and 199 and 254 for the LFOs (8 * 7 entries). A block that is
    // one entry too long or short moves the edges after it.
    Case const cases[] = {
        {0, "Modulator Additive Volume (%)"},
        {3, "Amplitude Modulation (%)"},
        {4, "Modulator Amplitude (%)"},
        {14, "Modulator Custom Waveform 1st Harmonic (%)"},
        {16, "Modulator Custom Waveform 3rd Harmonic (%)"},
        {23, "Modulator Custom Waveform 10th Harmonic (%)"},
        {29, "Modulator Filter 2 Gain (dB)"},
        {30, "Carrier Amplitude (%)"},
        {55, "Carrier Filter 2 Gain (dB)"},
        {56, "Overdrive Gain (%)"},
        {57, "Distortaion Gain (%)"},
        {58, "Filter 1 Frequency (Hz)"},
        {78, "Reverb Dry Volume (%)"},
        {79, "Flexible Controller 1 Input (%)"},
        {138, "Flexible Controller 10 Randomness (%)"},
        {139, "Envelope 1 Amount (%)"},
        {198, "Envelope 6 Final Level (%)"},
        {199, "LFO 1 Frequency (Hz)"},
        {200, "LFO 1 Phase (degree)"},
        {254, "LFO 8 Randomness (%)"},
        {255, "Operating Mode"},
        {263, "Effects Filter 2 Type"},
        {264, "LFO 1 Waveform"},
        {271, "LFO 8 Waveform"},
    };

    for (Case const& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_STREQ(GUI::PARAMS[c.id], c.label);
    }
}


TEST(ParamLabels, ModulatorAndCarrierShareTheirSuffixes)
{
    std::string const modulator = "Modulator ";
    std::string const carrier = "Carrier ";

    // The modulator takes 4 to 29 and the carrier 30 to 55, so entries k = 0 to 25 of the two
    // blocks correspond.
    for (int k = 0; k != 26; ++k) {
        SCOPED_TRACE(k);
        std::string const m = GUI::PARAMS[4 + k];
        std::string const c = GUI::PARAMS[30 + k];

        // The prefix is asserted before it is cut off, since substr() throws when the label is
        // shorter than the prefix.
        ASSERT_EQ(m.compare(0, modulator.size(), modulator), 0) << m;
        ASSERT_EQ(c.compare(0, carrier.size(), carrier), 0) << c;
        EXPECT_EQ(m.substr(modulator.size()), c.substr(carrier.size()));
    }
}


TEST(ParamLabels, RepeatedGroupsCarryTheirNumberAndTheSameSuffixes)
{
    struct Group
    {
            int first_id;
            int count;
            int size;
            char const* prefix;
    };

    Group const groups[] = {
        {79, 10, 6, "Flexible Controller "},
        {139, 6, 10, "Envelope "},
        {199, 8, 7, "LFO "},
    };

    for (Group const& group : groups) {
        for (int n = 1; n <= group.count; ++n) {
            // The space after the number keeps "Flexible Controller 1" from matching a label of
            // controller 10.
            std::string const prefix = group.prefix + std::to_string(n) + " ";

            for (int j = 0; j != group.size; ++j) {
                // For the third LFO and j = 2 this is 199 + 7 * 2 + 2 = 215, compared with entry
                // 201 of the first LFO.
                int const id = group.first_id + group.size * (n - 1) + j;
                std::string const label = GUI::PARAMS[id];
                std::string const first = GUI::PARAMS[group.first_id + j];
                std::string const first_prefix = std::string(group.prefix) + "1 ";

                SCOPED_TRACE(id);
                ASSERT_EQ(label.compare(0, prefix.size(), prefix), 0) << label;
                EXPECT_EQ(label.substr(prefix.size()), first.substr(first_prefix.size()));
            }
        }
    }
}


TEST(OptionNames, CountsAndNamesMatchTheDiscreteValues)
{
    EXPECT_EQ(GUI::MODES_COUNT, 14);
    EXPECT_STREQ(GUI::MODES[0], "Mix&Mod");
    EXPECT_STREQ(GUI::MODES[1], "Split C3");
    EXPECT_STREQ(GUI::MODES[13], "Split C4");

    EXPECT_EQ(GUI::WAVEFORMS_COUNT, 10);
    EXPECT_STREQ(GUI::WAVEFORMS[0], "Sine");
    EXPECT_STREQ(GUI::WAVEFORMS[4], "Soft I S");
    EXPECT_STREQ(GUI::WAVEFORMS[9], "Custom");

    EXPECT_EQ(GUI::BIQUAD_FILTER_TYPES_COUNT, 7);
    EXPECT_STREQ(GUI::BIQUAD_FILTER_TYPES[0], "LP");
    EXPECT_STREQ(GUI::BIQUAD_FILTER_TYPES[4], "Bell");
    EXPECT_STREQ(GUI::BIQUAD_FILTER_TYPES[6], "HS");

    for (int i = 0; i != GUI::MODES_COUNT; ++i) {
        EXPECT_LE(std::strlen(GUI::MODES[i]), 15u) << "a value box holds 15 characters";
    }
}


TEST(ControllerTable, EveryRowKnowsItsPlaceAndHasAShortNameOfAtMostSixCharacters)
{
    for (int i = 0; i != GUI::CONTROLLERS_COUNT; ++i) {
        GUI::Controller const& row = GUI::CONTROLLERS[i];

        SCOPED_TRACE(i);
        EXPECT_EQ(row.index, i);
        EXPECT_GT(std::strlen(row.long_name), 0u);
        EXPECT_GT(std::strlen(row.short_name), 0u);
        EXPECT_LE(std::strlen(row.short_name), 6u) << row.short_name;
        EXPECT_LT(int(row.id), GUI::CONTROLLER_IDS_COUNT);
    }
}


TEST(ControllerTable, RowsComeInTheSelectorsGroups)
{
    struct Case
    {
            int index;
            int id;
            char const* long_name;
            char const* short_name;
    };

    // Rows follow the groups, not the identifiers: Pitch Wheel (128) comes after Velocity (130),
    // and control change 84 in row 34 stands before 70 in row 35. MIDI control changes run from
    // row 4 to 72, followed by flexible controllers (73 to 82), LFOs (83 to 90) and envelopes (91
    // to 96).
    Case const cases[] = {
        {0, 0, "(none)", "(none)"},
        {1, 129, "Note", "Note"},
        {2, 130, "Velocity", "Vel"},
        {3, 128, "Pitch Wheel", "PtchWh"},
        {4, 1, "MIDI CC 1 (Modulation Wheel)", "ModWh"},
        {6, 3, "MIDI CC 3", "CC 3"},
        {13, 11, "MIDI CC 11 (Expr. Pedal)", "Expr"},
        {14, 12, "MIDI CC 12 (Effect Control 1)", "Fx C 1"},
        {18, 16, "MIDI CC 16 (General 1)", "Gen 1"},
        {34, 84, "MIDI CC 84 (Portamento)", "Prtmnt"},
        {35, 70, "MIDI CC 70 (Sound 1)", "Snd 1"},
        {44, 79, "MIDI CC 79 (Sound 10)", "Snd 10"},
        {45, 85, "MIDI CC 85", "CC 85"},
        {50, 91, "MIDI CC 91 (Effect 1)", "Fx 1"},
        {72, 119, "MIDI CC 119", "CC 119"},
        {73, 131, "Flexible Controller 1", "FC 1"},
        {82, 140, "Flexible Controller 10", "FC 10"},
        {83, 141, "LFO 1", "LFO 1"},
        {90, 148, "LFO 8", "LFO 8"},
        {91, 149, "Envelope 1", "ENV 1"},
        {96, 154, "Envelope 6", "ENV 6"},
    };

    for (Case const& c : cases) {
        GUI::Controller const& row = GUI::CONTROLLERS[c.index];

        SCOPED_TRACE(c.index);
        EXPECT_EQ(int(row.id), c.id);
        EXPECT_STREQ(row.long_name, c.long_name);
        EXPECT_STREQ(row.short_name, c.short_name);
    }
}


TEST(ControllerTable, ControlChangeRowsAreExactlyTheSupportedOnesWithPortamentoBeforeSound1)
{
    std::vector<int> ids;

    for (int i = 4; i != GUI::CONTROLLER_CHOICES_MIDI; ++i) {
        ids.push_back(GUI::CONTROLLERS[i].id);

        std::string const expected_prefix = "MIDI CC " + std::to_string(GUI::CONTROLLERS[i].id);
        std::string const long_name = GUI::CONTROLLERS[i].long_name;

        EXPECT_EQ(long_name.compare(0, expected_prefix.size(), expected_prefix), 0) << long_name;
        // The prefix test alone would accept "MIDI CC 11" for control change 1, so the name must
        // end there or go on with a bracket.
        EXPECT_TRUE(
            long_name.size() == expected_prefix.size() || long_name.compare(expected_prefix.size(), 2, " (") == 0
        ) << long_name;
    }

    // Asserted first because positions 30 and 31 must exist. The 30 numbers 1 to 5 and 7 to 31
    // fill positions 0 to 29.
    ASSERT_EQ(ids.size(), 69u);
    EXPECT_EQ(ids[30], 84);
    EXPECT_EQ(ids[31], 70);

    // Sorting a copy keeps the table order in ids; comparing complete lists then finds missing,
    // surplus and repeated numbers alike.
    std::vector<int> sorted = ids;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, supported_control_changes());
}


TEST(ControllerLookup, FindsEveryRowByItsIdentifier)
{
    for (GUI::Controller const& row : GUI::CONTROLLERS) {
        SCOPED_TRACE(row.index);
        // Compares addresses: the lookup has to return the table's own row, not an equal one.
        EXPECT_EQ(GUI::get_controller(row.id), &row);
    }

    EXPECT_TRUE(GUI::controllers_by_id_initialized);
}


TEST(ControllerLookup, IdentifiersWithoutARowGiveTheNoneRow)
{
    // Most of these sit next to a supported range, such as 6, 32 and 69; 155 follows the last
    // envelope (154), and 256 and -1 do not fit into an unsigned byte. The result is the first row
    // rather than null, so callers can read it without a check.
    int const ids_without_row[] = {6, 32, 69, 80, 83, 88, 96, 101, 120, 127, 155, 200, 255, 256, -1};

    for (int const id : ids_without_row) {
        SCOPED_TRACE(id);
        GUI::Controller const* const row = GUI::get_controller(id);

        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row, &GUI::CONTROLLERS[0]);
        EXPECT_STREQ(row->long_name, "(none)");
    }
}


TEST(ControllerLookup, PitchWheelAndPortamentoLandOnTheirRows)
{
    EXPECT_EQ(GUI::get_controller(128)->index, 3);
    EXPECT_STREQ(GUI::get_controller(128)->long_name, "Pitch Wheel");
    EXPECT_STREQ(GUI::get_controller(128)->short_name, "PtchWh");

    EXPECT_EQ(GUI::get_controller(84)->index, 34);
    EXPECT_STREQ(GUI::get_controller(84)->long_name, "MIDI CC 84 (Portamento)");
}

}
