/*
 * Compares the synthesizer's parameters with a hand-written table of all 272 of them, which serves
 * as the expected result throughout. The rows are checked against the static parameter table, the
 * static name functions and a built synthesizer, and the name lookup is also tested on its own
 * hash table. Tests of the ParamRegistry fixture share one synthesizer and only read from it,
 * because they expect default values; a test that changes parameters builds its own. The last
 * tests settle which MIDI controller numbers are supported.
 */
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "synth/param_table.hpp"
#include "synth/synth.hpp"


using namespace QUIRN;


namespace
{

// One expected parameter. Limits and default are in display units, not ratios; for the discrete
// ones, from MODE on, they are whole numbers. In every row the maximum is above the minimum, so
// the tests may divide by the range.
struct ParamRow
{
        int id;
        char const* name;
        double min;
        double max;
        double default_value;
};


// clang-format off: a table, aligned by hand
/* Every parameter as specified: identifier, name, minimum, maximum and default. */
ParamRow const PARAMS[] = {
    {0, "MIX", 0.0, 1.0, 1.0},
    {1, "PM", 0.0, 5.0, 0.0},
    {2, "FM", 0.0, 4800.0, 0.0},
    {3, "AM", 0.0, 3.0, 0.0},
    {4, "MAMP", 0.0, 1.0, 0.75},
    {5, "MVS", 0.0, 2.0, 1.0},
    {6, "MFLD", 0.0, 5.5, 0.0},
    {7, "MPRT", 0.0, 3.0, 0.0},
    {8, "MPRD", -2400.0, 2400.0, 0.0},
    {9, "MDTN", -4800.0, 4800.0, 0.0},
    {10, "MFIN", -1200.0, 1200.0, 0.0},
    {11, "MWID", -1.0, 1.0, 0.0},
    {12, "MPAN", -1.0, 1.0, 0.0},
    {13, "MVOL", 0.0, 1.0, 0.33},
    {14, "MC1", -1.0, 1.0, 0.0},
    {15, "MC2", -1.0, 1.0, 0.0},
    {16, "MC3", -1.0, 1.0, 0.0},
    {17, "MC4", -1.0, 1.0, 0.0},
    {18, "MC5", -1.0, 1.0, 0.0},
    {19, "MC6", -1.0, 1.0, 0.0},
    {20, "MC7", -1.0, 1.0, 0.0},
    {21, "MC8", -1.0, 1.0, 0.0},
    {22, "MC9", -1.0, 1.0, 0.0},
    {23, "MC10", -1.0, 1.0, 0.0},
    {24, "MF1FRQ", 1.0, 24000.0, 24000.0},
    {25, "MF1Q", 0.0, 30.0, 1.0},
    {26, "MF1G", -48.0, 24.0, 0.0},
    {27, "MF2FRQ", 1.0, 24000.0, 24000.0},
    {28, "MF2Q", 0.0, 30.0, 1.0},
    {29, "MF2G", -48.0, 24.0, 0.0},
    {30, "CAMP", 0.0, 1.0, 0.75},
    {31, "CVS", 0.0, 2.0, 1.0},
    {32, "CFLD", 0.0, 5.5, 0.0},
    {33, "CPRT", 0.0, 3.0, 0.0},
    {34, "CPRD", -2400.0, 2400.0, 0.0},
    {35, "CDTN", -4800.0, 4800.0, 0.0},
    {36, "CFIN", -1200.0, 1200.0, 0.0},
    {37, "CWID", -1.0, 1.0, 0.0},
    {38, "CPAN", -1.0, 1.0, 0.0},
    {39, "CVOL", 0.0, 1.0, 0.33},
    {40, "CC1", -1.0, 1.0, 0.0},
    {41, "CC2", -1.0, 1.0, 0.0},
    {42, "CC3", -1.0, 1.0, 0.0},
    {43, "CC4", -1.0, 1.0, 0.0},
    {44, "CC5", -1.0, 1.0, 0.0},
    {45, "CC6", -1.0, 1.0, 0.0},
    {46, "CC7", -1.0, 1.0, 0.0},
    {47, "CC8", -1.0, 1.0, 0.0},
    {48, "CC9", -1.0, 1.0, 0.0},
    {49, "CC10", -1.0, 1.0, 0.0},
    {50, "CF1FRQ", 1.0, 24000.0, 24000.0},
    {51, "CF1Q", 0.0, 30.0, 1.0},
    {52, "CF1G", -48.0, 24.0, 0.0},
    {53, "CF2FRQ", 1.0, 24000.0, 24000.0},
    {54, "CF2Q", 0.0, 30.0, 1.0},
    {55, "CF2G", -48.0, 24.0, 0.0},
    {56, "EOG", 0.0, 1.0, 0.0},
    {57, "EDG", 0.0, 1.0, 0.0},
    {58, "EF1FRQ", 1.0, 24000.0, 24000.0},
    {59, "EF1Q", 0.0, 30.0, 1.0},
    {60, "EF1G", -48.0, 24.0, 0.0},
    {61, "EF2FRQ", 1.0, 24000.0, 24000.0},
    {62, "EF2Q", 0.0, 30.0, 1.0},
    {63, "EF2G", -48.0, 24.0, 0.0},
    {64, "EEDEL", 0.0, 3.0, 0.5},
    {65, "EEFB", 0.0, 0.999, 0.75},
    {66, "EEDF", 1.0, 24000.0, 24000.0},
    {67, "EEDG", -36.0, -0.01, -6.0},
    {68, "EEWID", -1.0, 1.0, 0.0},
    {69, "EEHPF", 1.0, 24000.0, 20.0},
    {70, "EEWET", 0.0, 1.0, 0.0},
    {71, "EEDRY", 0.0, 1.0, 1.0},
    {72, "ERRS", 0.0, 0.999, 0.75},
    {73, "ERDF", 1.0, 24000.0, 24000.0},
    {74, "ERDG", -36.0, -0.01, -6.0},
    {75, "ERWID", -1.0, 1.0, 0.0},
    {76, "ERHPF", 1.0, 24000.0, 20.0},
    {77, "ERWET", 0.0, 1.0, 0.0},
    {78, "ERDRY", 0.0, 1.0, 1.0},
    {79, "F1IN", 0.0, 1.0, 0.5},
    {80, "F1MIN", 0.0, 1.0, 0.0},
    {81, "F1MAX", 0.0, 1.0, 1.0},
    {82, "F1AMT", 0.0, 1.0, 1.0},
    {83, "F1DST", 0.0, 1.0, 0.0},
    {84, "F1RND", 0.0, 1.0, 0.0},
    {85, "F2IN", 0.0, 1.0, 0.5},
    {86, "F2MIN", 0.0, 1.0, 0.0},
    {87, "F2MAX", 0.0, 1.0, 1.0},
    {88, "F2AMT", 0.0, 1.0, 1.0},
    {89, "F2DST", 0.0, 1.0, 0.0},
    {90, "F2RND", 0.0, 1.0, 0.0},
    {91, "F3IN", 0.0, 1.0, 0.5},
    {92, "F3MIN", 0.0, 1.0, 0.0},
    {93, "F3MAX", 0.0, 1.0, 1.0},
    {94, "F3AMT", 0.0, 1.0, 1.0},
    {95, "F3DST", 0.0, 1.0, 0.0},
    {96, "F3RND", 0.0, 1.0, 0.0},
    {97, "F4IN", 0.0, 1.0, 0.5},
    {98, "F4MIN", 0.0, 1.0, 0.0},
    {99, "F4MAX", 0.0, 1.0, 1.0},
    {100, "F4AMT", 0.0, 1.0, 1.0},
    {101, "F4DST", 0.0, 1.0, 0.0},
    {102, "F4RND", 0.0, 1.0, 0.0},
    {103, "F5IN", 0.0, 1.0, 0.5},
    {104, "F5MIN", 0.0, 1.0, 0.0},
    {105, "F5MAX", 0.0, 1.0, 1.0},
    {106, "F5AMT", 0.0, 1.0, 1.0},
    {107, "F5DST", 0.0, 1.0, 0.0},
    {108, "F5RND", 0.0, 1.0, 0.0},
    {109, "F6IN", 0.0, 1.0, 0.5},
    {110, "F6MIN", 0.0, 1.0, 0.0},
    {111, "F6MAX", 0.0, 1.0, 1.0},
    {112, "F6AMT", 0.0, 1.0, 1.0},
    {113, "F6DST", 0.0, 1.0, 0.0},
    {114, "F6RND", 0.0, 1.0, 0.0},
    {115, "F7IN", 0.0, 1.0, 0.5},
    {116, "F7MIN", 0.0, 1.0, 0.0},
    {117, "F7MAX", 0.0, 1.0, 1.0},
    {118, "F7AMT", 0.0, 1.0, 1.0},
    {119, "F7DST", 0.0, 1.0, 0.0},
    {120, "F7RND", 0.0, 1.0, 0.0},
    {121, "F8IN", 0.0, 1.0, 0.5},
    {122, "F8MIN", 0.0, 1.0, 0.0},
    {123, "F8MAX", 0.0, 1.0, 1.0},
    {124, "F8AMT", 0.0, 1.0, 1.0},
    {125, "F8DST", 0.0, 1.0, 0.0},
    {126, "F8RND", 0.0, 1.0, 0.0},
    {127, "F9IN", 0.0, 1.0, 0.5},
    {128, "F9MIN", 0.0, 1.0, 0.0},
    {129, "F9MAX", 0.0, 1.0, 1.0},
    {130, "F9AMT", 0.0, 1.0, 1.0},
    {131, "F9DST", 0.0, 1.0, 0.0},
    {132, "F9RND", 0.0, 1.0, 0.0},
    {133, "F10IN", 0.0, 1.0, 0.5},
    {134, "F10MIN", 0.0, 1.0, 0.0},
    {135, "F10MAX", 0.0, 1.0, 1.0},
    {136, "F10AMT", 0.0, 1.0, 1.0},
    {137, "F10DST", 0.0, 1.0, 0.0},
    {138, "F10RND", 0.0, 1.0, 0.0},
    {139, "N1AMT", 0.0, 1.0, 1.0},
    {140, "N1INI", 0.0, 1.0, 0.0},
    {141, "N1DEL", 0.0, 6.0, 0.0},
    {142, "N1ATK", 0.0, 6.0, 0.02},
    {143, "N1PK", 0.0, 1.0, 1.0},
    {144, "N1HLD", 0.0, 12.0, 0.3},
    {145, "N1DEC", 0.001, 15.0, 0.6},
    {146, "N1SUS", 0.0, 1.0, 0.7},
    {147, "N1REL", 0.0, 6.0, 0.1},
    {148, "N1FIN", 0.0, 1.0, 0.0},
    {149, "N2AMT", 0.0, 1.0, 1.0},
    {150, "N2INI", 0.0, 1.0, 0.0},
    {151, "N2DEL", 0.0, 6.0, 0.0},
    {152, "N2ATK", 0.0, 6.0, 0.02},
    {153, "N2PK", 0.0, 1.0, 1.0},
    {154, "N2HLD", 0.0, 12.0, 0.3},
    {155, "N2DEC", 0.001, 15.0, 0.6},
    {156, "N2SUS", 0.0, 1.0, 0.7},
    {157, "N2REL", 0.0, 6.0, 0.1},
    {158, "N2FIN", 0.0, 1.0, 0.0},
    {159, "N3AMT", 0.0, 1.0, 1.0},
    {160, "N3INI", 0.0, 1.0, 0.0},
    {161, "N3DEL", 0.0, 6.0, 0.0},
    {162, "N3ATK", 0.0, 6.0, 0.02},
    {163, "N3PK", 0.0, 1.0, 1.0},
    {164, "N3HLD", 0.0, 12.0, 0.3},
    {165, "N3DEC", 0.001, 15.0, 0.6},
    {166, "N3SUS", 0.0, 1.0, 0.7},
    {167, "N3REL", 0.0, 6.0, 0.1},
    {168, "N3FIN", 0.0, 1.0, 0.0},
    {169, "N4AMT", 0.0, 1.0, 1.0},
    {170, "N4INI", 0.0, 1.0, 0.0},
    {171, "N4DEL", 0.0, 6.0, 0.0},
    {172, "N4ATK", 0.0, 6.0, 0.02},
    {173, "N4PK", 0.0, 1.0, 1.0},
    {174, "N4HLD", 0.0, 12.0, 0.3},
    {175, "N4DEC", 0.001, 15.0, 0.6},
    {176, "N4SUS", 0.0, 1.0, 0.7},
    {177, "N4REL", 0.0, 6.0, 0.1},
    {178, "N4FIN", 0.0, 1.0, 0.0},
    {179, "N5AMT", 0.0, 1.0, 1.0},
    {180, "N5INI", 0.0, 1.0, 0.0},
    {181, "N5DEL", 0.0, 6.0, 0.0},
    {182, "N5ATK", 0.0, 6.0, 0.02},
    {183, "N5PK", 0.0, 1.0, 1.0},
    {184, "N5HLD", 0.0, 12.0, 0.3},
    {185, "N5DEC", 0.001, 15.0, 0.6},
    {186, "N5SUS", 0.0, 1.0, 0.7},
    {187, "N5REL", 0.0, 6.0, 0.1},
    {188, "N5FIN", 0.0, 1.0, 0.0},
    {189, "N6AMT", 0.0, 1.0, 1.0},
    {190, "N6INI", 0.0, 1.0, 0.0},
    {191, "N6DEL", 0.0, 6.0, 0.0},
    {192, "N6ATK", 0.0, 6.0, 0.02},
    {193, "N6PK", 0.0, 1.0, 1.0},
    {194, "N6HLD", 0.0, 12.0, 0.3},
    {195, "N6DEC", 0.001, 15.0, 0.6},
    {196, "N6SUS", 0.0, 1.0, 0.7},
    {197, "N6REL", 0.0, 6.0, 0.1},
    {198, "N6FIN", 0.0, 1.0, 0.0},
    {199, "L1FRQ", 0.01, 30.0, 1.0},
    {200, "L1PHS", 0.0, 1.0, 0.0},
    {201, "L1MIN", 0.0, 1.0, 0.0},
    {202, "L1MAX", 0.0, 1.0, 1.0},
    {203, "L1AMT", 0.0, 0.5, 0.5},
    {204, "L1DST", 0.0, 1.0, 0.0},
    {205, "L1RND", 0.0, 1.0, 0.0},
    {206, "L2FRQ", 0.01, 30.0, 1.0},
    {207, "L2PHS", 0.0, 1.0, 0.0},
    {208, "L2MIN", 0.0, 1.0, 0.0},
    {209, "L2MAX", 0.0, 1.0, 1.0},
    {210, "L2AMT", 0.0, 0.5, 0.5},
    {211, "L2DST", 0.0, 1.0, 0.0},
    {212, "L2RND", 0.0, 1.0, 0.0},
    {213, "L3FRQ", 0.01, 30.0, 1.0},
    {214, "L3PHS", 0.0, 1.0, 0.0},
    {215, "L3MIN", 0.0, 1.0, 0.0},
    {216, "L3MAX", 0.0, 1.0, 1.0},
    {217, "L3AMT", 0.0, 0.5, 0.5},
    {218, "L3DST", 0.0, 1.0, 0.0},
    {219, "L3RND", 0.0, 1.0, 0.0},
    {220, "L4FRQ", 0.01, 30.0, 1.0},
    {221, "L4PHS", 0.0, 1.0, 0.0},
    {222, "L4MIN", 0.0, 1.0, 0.0},
    {223, "L4MAX", 0.0, 1.0, 1.0},
    {224, "L4AMT", 0.0, 0.5, 0.5},
    {225, "L4DST", 0.0, 1.0, 0.0},
    {226, "L4RND", 0.0, 1.0, 0.0},
    {227, "L5FRQ", 0.01, 30.0, 1.0},
    {228, "L5PHS", 0.0, 1.0, 0.0},
    {229, "L5MIN", 0.0, 1.0, 0.0},
    {230, "L5MAX", 0.0, 1.0, 1.0},
    {231, "L5AMT", 0.0, 0.5, 0.5},
    {232, "L5DST", 0.0, 1.0, 0.0},
    {233, "L5RND", 0.0, 1.0, 0.0},
    {234, "L6FRQ", 0.01, 30.0, 1.0},
    {235, "L6PHS", 0.0, 1.0, 0.0},
    {236, "L6MIN", 0.0, 1.0, 0.0},
    {237, "L6MAX", 0.0, 1.0, 1.0},
    {238, "L6AMT", 0.0, 0.5, 0.5},
    {239, "L6DST", 0.0, 1.0, 0.0},
    {240, "L6RND", 0.0, 1.0, 0.0},
    {241, "L7FRQ", 0.01, 30.0, 1.0},
    {242, "L7PHS", 0.0, 1.0, 0.0},
    {243, "L7MIN", 0.0, 1.0, 0.0},
    {244, "L7MAX", 0.0, 1.0, 1.0},
    {245, "L7AMT", 0.0, 0.5, 0.5},
    {246, "L7DST", 0.0, 1.0, 0.0},
    {247, "L7RND", 0.0, 1.0, 0.0},
    {248, "L8FRQ", 0.01, 30.0, 1.0},
    {249, "L8PHS", 0.0, 1.0, 0.0},
    {250, "L8MIN", 0.0, 1.0, 0.0},
    {251, "L8MAX", 0.0, 1.0, 1.0},
    {252, "L8AMT", 0.0, 0.5, 0.5},
    {253, "L8DST", 0.0, 1.0, 0.0},
    {254, "L8RND", 0.0, 1.0, 0.0},
    {255, "MODE", 0.0, 13.0, 0.0},
    {256, "MWAV", 0.0, 9.0, 0.0},
    {257, "CWAV", 0.0, 9.0, 0.0},
    {258, "MF1TYP", 0.0, 6.0, 0.0},
    {259, "MF2TYP", 0.0, 6.0, 0.0},
    {260, "CF1TYP", 0.0, 6.0, 0.0},
    {261, "CF2TYP", 0.0, 6.0, 0.0},
    {262, "EF1TYP", 0.0, 6.0, 0.0},
    {263, "EF2TYP", 0.0, 6.0, 0.0},
    {264, "L1WAV", 0.0, 8.0, 0.0},
    {265, "L2WAV", 0.0, 8.0, 0.0},
    {266, "L3WAV", 0.0, 8.0, 0.0},
    {267, "L4WAV", 0.0, 8.0, 0.0},
    {268, "L5WAV", 0.0, 8.0, 0.0},
    {269, "L6WAV", 0.0, 8.0, 0.0},
    {270, "L7WAV", 0.0, 8.0, 0.0},
    {271, "L8WAV", 0.0, 8.0, 0.0},
};
// clang-format on


/* The only parameters that round their values, and their step. */
constexpr double DETUNE_STEP = 100.0;

// Selects the expected rounding for a row: the two detunes use the step above, any other
// continuous parameter none.
bool is_detune(int const id)
{
    return id == Synth::MDTN || id == Synth::CDTN;
}


TEST(ParamTable, EveryRowHoldsWhatItsParameterIsSpecifiedAs)
{
    // Comes first and ends the test on a mismatch: the loop walks the expected rows only, so it
    // would never notice a surplus row in the table under test.
    ASSERT_EQ(sizeof(PARAMS) / sizeof(PARAMS[0]), ParamTable::SIZE);

    for (ParamRow const& row : PARAMS) {
        SCOPED_TRACE(::testing::Message() << "id=" << row.id << " name=" << row.name);

        ParamDescription const& description = ParamTable::row(row.id);

        // Rows are fetched by position, so this proves that each one sits at the index equal to
        // its identifier. Anything indexed by identifier depends on that.
        EXPECT_EQ((int)description.id, row.id);
        EXPECT_STREQ(description.name, row.name);
        // Exact comparison is fine for these values: they are constants that go through no
        // arithmetic on the way.
        EXPECT_EQ(description.min_value, row.min);
        EXPECT_EQ(description.max_value, row.max);
        EXPECT_EQ(description.default_value, row.default_value);
        // A step of 0.0 stands for no rounding.
        EXPECT_EQ(description.round_to, is_detune(row.id) ? DETUNE_STEP : 0.0);
    }
}


/* Run alone (as ctest runs every case), no synthesizer exists in the process yet. */
TEST(ParamNames, AreKnownBeforeAnySynthesizerIsBuilt)
{
    // Uses static functions only and builds no synthesizer, so the names cannot depend on a
    // constructor having run first.
    for (ParamRow const& row : PARAMS) {
        EXPECT_EQ((int)Synth::get_param_id(row.name), row.id) << row.name;
        EXPECT_EQ(Synth::get_param_name((Synth::ParamId)row.id), row.name);
    }
}


// Shares one synthesizer among all tests of the suite. They must leave it as they found it, or the
// default values expected by one test would depend on which tests ran before.
class ParamRegistry : public ::testing::Test
{
    protected:
        // GoogleTest calls this once before the first test of the suite, and its counterpart once
        // after the last, instead of around each test.
        static void SetUpTestSuite()
        {
            synth = new Synth();
        }

        static void TearDownTestSuite()
        {
            delete synth;
            synth = nullptr;
        }

        // Static because the two suite functions are static and because every test gets a fixture
        // object of its own. Owned by the suite: created in the first function, deleted in the
        // second.
        static Synth* synth;
};


Synth* ParamRegistry::synth = nullptr;


TEST_F(ParamRegistry, EveryParameterHasItsIdNameRangeAndDefault)
{
    ASSERT_EQ(sizeof(PARAMS) / sizeof(PARAMS[0]), (std::size_t)Synth::PARAM_ID_COUNT);

    for (ParamRow const& row : PARAMS) {
        SCOPED_TRACE(::testing::Message() << "id=" << row.id << " name=" << row.name);

        Synth::ParamId const id = (Synth::ParamId)row.id;
        double const range = row.max - row.min;
        // Turns the default into a position between 0 and 1. For MF1G, from -48 to 24 with default
        // 0, that is 48 / 72, about 0.667; for a detune from -4800 to 4800 it is 0.5.
        double const default_ratio = (row.default_value - row.min) / range;

        EXPECT_EQ(Synth::get_param_id(row.name), id);
        EXPECT_EQ(Synth::get_param_name(id), row.name);
        EXPECT_EQ(synth->get_registered_param_name(id), row.name);
        EXPECT_DOUBLE_EQ(synth->get_param_max_value(id), row.max);
        EXPECT_NEAR(synth->get_param_default_ratio(id), default_ratio, 1e-12);
        // The published ratio equals the default only as long as nothing has set the parameter,
        // which is why this suite must not send messages to the shared synthesizer.
        EXPECT_NEAR(synth->get_param_ratio_atomic(id), default_ratio, 1e-12);
        EXPECT_EQ(synth->get_param_controller_id_atomic(id), Synth::NO_CONTROLLER);

        // The ends of the ratio range must land on the ends of the value range. Asking for the
        // conversion of the other kind gives 0 and not a converted value, even at a ratio that
        // would otherwise give more.
        if (row.id < Synth::FLOAT_PARAMS) {
            EXPECT_DOUBLE_EQ(synth->float_param_ratio_to_display_value(id, 0.0), row.min);
            EXPECT_DOUBLE_EQ(synth->float_param_ratio_to_display_value(id, 1.0), row.max);
            EXPECT_EQ(synth->int_param_ratio_to_display_value(id, 1.0), 0);
        } else {
            // The cast loses nothing: discrete parameters start at 0 and none goes beyond 13.
            EXPECT_EQ(synth->int_param_ratio_to_display_value(id, 0.0), (Byte)row.min);
            EXPECT_EQ(synth->int_param_ratio_to_display_value(id, 1.0), (Byte)row.max);
            EXPECT_DOUBLE_EQ(synth->float_param_ratio_to_display_value(id, 0.5), 0.0);
        }
    }
}


// Nudges each continuous parameter slightly off its default and looks at whether the nudge
// survives. It needs its own synthesizer, as the parameters stay changed afterwards.
TEST(ParamRounding, OnlyTheDetunesRoundAndByTheirStep)
{
    std::unique_ptr<Synth> synth(new Synth());

    for (ParamRow const& row : PARAMS) {
        // Discrete parameters hold whole numbers only, so rounding by a step says nothing about
        // them.
        if (row.id >= Synth::FLOAT_PARAMS) {
            continue;
        }

        SCOPED_TRACE(row.name);

        /* 0.3 of a detune step from the default, inwards: a rounding parameter stays put. */
        double const range = row.max - row.min;
        double const default_ratio = (row.default_value - row.min) / range;
        // The divisor is the width of the detune range: 0.3 * 100 / 9600 = 0.003125. A detune
        // moves by 30 from 0 and must fall back to 0, while for the other parameters the same
        // ratio is a change that must be kept.
        double const offset = 0.3 * DETUNE_STEP / (2.0 * 4800.0);
        // Steps towards the middle, so that the ratio never leaves 0 to 1. A default of 1.0
        // becomes 0.996875; stepping up instead, it would be clamped to 1.0 and look as if it had
        // been rounded.
        double const ratio = default_ratio + (default_ratio > 0.5 ? -offset : offset);
        Synth::Message const message(Synth::SET_PARAM, (Synth::ParamId)row.id, ratio, 0);

        // Applied directly and not through the queue, so there is nothing to process before
        // reading the result.
        synth->apply_message(message);

        // A detune is expected back at exactly its default ratio, any other parameter at the
        // shifted one.
        double const expected = is_detune(row.id) ? default_ratio : ratio;

        EXPECT_NEAR(synth->get_param_ratio_atomic((Synth::ParamId)row.id), expected, 1e-12);
    }
}


TEST_F(ParamRegistry, NamesAreShortUpperCaseAndUnique)
{
    for (ParamRow const& row : PARAMS) {
        std::string const name = row.name;

        SCOPED_TRACE(name);
        EXPECT_GE(name.size(), 2u);
        // Six characters is the longest name in use, as in MF1FRQ. The lookup test below relies on
        // this when it tries longer strings.
        EXPECT_LE(name.size(), 6u);

        for (char const c : name) {
            EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'));
        }

        for (ParamRow const& other : PARAMS) {
            if (other.id != row.id) {
                // One side is a std::string, so this compares characters and not the addresses of
                // the literals.
                EXPECT_NE(name, other.name);
            }
        }
    }
}


TEST_F(ParamRegistry, LookupFindsOnlyExactNames)
{
    struct Lookup
    {
            char const* name;
            // The value 272 is PARAM_ID_COUNT, which the lookup returns for a name it does not
            // know.
            int expected_id;
    };

    // After the real names come near misses: wrong case, added spaces, a prefix, an extra letter.
    // Digits are not taken as an identifier, so "7" does not mean MPRT. The last two begin with a
    // complete six-letter name, so a comparison that stops after the longest name length would
    // wrongly accept them.
    Lookup const lookups[] = {
        {"MIX", 0},
        {"MODE", 255},
        {"L8WAV", 271},
        {"F10RND", 138},
        {"CDTN", 35},
        {"ERDG", 74},
        {"N3REL", 167},
        {"mix", 272},
        {"", 272},
        {"MIX ", 272},
        {" MIX", 272},
        {"MI", 272},
        {"MIXX", 272},
        {"7", 272},
        {"0", 272},
        {"MF1TYPX", 272},
        {"F10RNDXY", 272},
    };

    for (Lookup const& lookup : lookups) {
        SCOPED_TRACE(lookup.name);
        EXPECT_EQ((int)Synth::get_param_id(lookup.name), lookup.expected_id);
    }
}


// Fixes the results of the hash function itself. A changed hash can still find every name, so the
// lookup tests alone would not reveal it, but the distribution checked further down would shift.
TEST(ParamIdHashTable, BucketsOfKnownNames)
{
    struct Bucket
    {
            char const* name;
            Integer bucket;
    };

    // The empty string, "7" and "0" all fall into bucket 0. The next test uses the last two to
    // force a shared bucket.
    Bucket const buckets[] = {
        {"MIX", 3},
        {"PM", 53},
        {"FM", 39},
        {"AM", 96},
        {"MODE", 65},
        {"L1WAV", 45},
        {"", 0},
        {"7", 0},
        {"0", 0},
    };

    for (Bucket const& bucket : buckets) {
        SCOPED_TRACE(bucket.name);
        EXPECT_EQ(Synth::ParamIdHashTable::hash(bucket.name), bucket.bucket);
    }
}


TEST(ParamIdHashTable, SharedBucketsKeepRegistrationOrderAndFirstRegistrationWins)
{
    Synth::ParamIdHashTable table;

    /* Both hash to bucket 0: the chain must tell them apart by their characters. */
    table.add("0", Synth::MIX);
    table.add("7", Synth::PM);
    // Registers a name again with another identifier. The first one must stay in force, and the
    // chain must not grow.
    table.add("0", Synth::FM);

    EXPECT_EQ(table.lookup("0"), Synth::MIX);
    EXPECT_EQ(table.lookup("7"), Synth::PM);
    // A name that was never added gives PARAM_ID_COUNT, even though the table is not empty.
    EXPECT_EQ(table.lookup("1"), Synth::PARAM_ID_COUNT);

    Integer max_collisions;
    Number avg_collisions;
    Number avg_bucket_size;

    table.get_statistics(max_collisions, avg_collisions, avg_bucket_size);

    // The statistic counts the entries of the fullest bucket, so two names sharing one give 2. It
    // would be 3 if the repeated "0" had been stored as another entry.
    EXPECT_EQ(max_collisions, 2);
    EXPECT_DOUBLE_EQ(avg_collisions, 2.0);
    // Two entries in a single used bucket average 2.0, so empty buckets are left out of the
    // averages.
    EXPECT_DOUBLE_EQ(avg_bucket_size, 2.0);
}


TEST_F(ParamRegistry, AllNamesSpreadOver123BucketsWithAtMostFivePerBucket)
{
    Integer max_collisions;
    Number avg_collisions;
    Number avg_bucket_size;

    Synth::get_param_id_hash_table_statistics(max_collisions, avg_collisions, avg_bucket_size);

    // Depends on the exact set of names and on the hash function, so adding or renaming a
    // parameter can change it, and the bucket count below too.
    EXPECT_EQ(max_collisions, 5);
    // Multiplying the average by the number of used buckets gives back the number of names: 272 /
    // 123 is about 2.21 per bucket.
    EXPECT_NEAR(avg_bucket_size * 123.0, 272.0, 1e-9);
}


// Name lookup is shared by all synthesizers of the process. Building more of them must neither add
// the names again nor disturb the existing entries.
TEST_F(ParamRegistry, MoreSynthesizersLeaveTheSharedTablesIntact)
{
    Integer max_collisions_before;
    Number avg_collisions_before;
    Number avg_bucket_size_before;

    // Taken before the other synthesizers exist. If they registered the names a second time,
    // longer chains would show up as a difference from these figures.
    Synth::get_param_id_hash_table_statistics(
        max_collisions_before, avg_collisions_before, avg_bucket_size_before
    );

    /* Built on two threads at once, as hosts may do with several instances. */
    std::vector<std::thread> threads;

    for (int i = 0; i != 2; ++i) {
        // Each thread builds a synthesizer and destroys it at once, so the checks below also cover
        // what destruction might do to the shared tables.
        threads.emplace_back([]() { std::unique_ptr<Synth> other(new Synth()); });
    }

    for (std::thread& thread : threads) {
        // Both threads have to finish before the tables are read, so that the comparison sees a
        // settled state.
        thread.join();
    }

    Integer max_collisions;
    Number avg_collisions;
    Number avg_bucket_size;

    Synth::get_param_id_hash_table_statistics(max_collisions, avg_collisions, avg_bucket_size);

    EXPECT_EQ(max_collisions, max_collisions_before);
    EXPECT_DOUBLE_EQ(avg_collisions, avg_collisions_before);
    EXPECT_DOUBLE_EQ(avg_bucket_size, avg_bucket_size_before);

    // Equal statistics could hide swapped entries, so every name is also looked up again in both
    // directions.
    for (ParamRow const& row : PARAMS) {
        EXPECT_EQ(Synth::get_param_name((Synth::ParamId)row.id), row.name);
        EXPECT_EQ((int)Synth::get_param_id(row.name), row.id);
    }
}


TEST_F(ParamRegistry, ConversionsOfTheSynthesizersOwnParameters)
{
    EXPECT_DOUBLE_EQ(synth->get_param_default_ratio(Synth::MIX), 1.0);
    EXPECT_DOUBLE_EQ(synth->get_param_default_ratio(Synth::PM), 0.0);
    EXPECT_DOUBLE_EQ(synth->get_param_default_ratio(Synth::MODE), 0.0);
    // PARAM_ID_COUNT names no parameter. Asking for its default ratio or its maximum gives 0.0 and
    // must not read beyond the tables.
    EXPECT_DOUBLE_EQ(synth->get_param_default_ratio(Synth::PARAM_ID_COUNT), 0.0);
    EXPECT_DOUBLE_EQ(synth->get_param_max_value(Synth::FM), 4800.0);
    EXPECT_DOUBLE_EQ(synth->get_param_max_value(Synth::MODE), 13.0);
    EXPECT_DOUBLE_EQ(synth->get_param_max_value(Synth::PARAM_ID_COUNT), 0.0);

    EXPECT_DOUBLE_EQ(synth->float_param_ratio_to_display_value(Synth::FM, 0.5), 2400.0);
    // Ratios outside 0 to 1 are clamped before the conversion: 1.5 gives the maximum of FM and not
    // 7200.
    EXPECT_DOUBLE_EQ(synth->float_param_ratio_to_display_value(Synth::FM, 1.5), 4800.0);
    EXPECT_DOUBLE_EQ(synth->float_param_ratio_to_display_value(Synth::FM, -1.0), 0.0);
    EXPECT_DOUBLE_EQ(synth->float_param_ratio_to_display_value(Synth::MODE, 0.5), 0.0);

    EXPECT_EQ(synth->int_param_ratio_to_display_value(Synth::MIX, 0.5), 0);
    // Halves round up: 0.5 of 13 is 6.5 and shows as 7, whereas 0.5 of 6 is exactly 3.
    EXPECT_EQ(synth->int_param_ratio_to_display_value(Synth::MODE, 0.5), 7);
    EXPECT_EQ(synth->int_param_ratio_to_display_value(Synth::MF1TYP, 0.5), 3);
    EXPECT_EQ(synth->int_param_ratio_to_display_value(Synth::L1WAV, 1.0), 8);
}


// The supported numbers are 1 to 5, 7 to 31, 70 to 79, 84 to 87, 89 to 95 and 102 to 119, which
// makes 5 + 25 + 10 + 4 + 7 + 18 = 69.
TEST(SupportedMidiControllers, SixtyNineNumbersInSixRanges)
{
    // Mostly direct neighbours of the ranges, where an error by one would show, along with the
    // first value beyond the MIDI numbers and the largest Byte.
    int const unsupported[] = {0, 6, 32, 69, 80, 88, 120, 127, 128, 255};
    // The first and last number of each of the six ranges.
    int const supported[] = {1, 5, 7, 31, 70, 79, 84, 87, 89, 95, 102, 119};

    for (int const number : unsupported) {
        EXPECT_FALSE(Synth::is_supported_midi_controller((Byte)number)) << number;
    }

    for (int const number : supported) {
        EXPECT_TRUE(Synth::is_supported_midi_controller((Byte)number)) << number;
    }

    int count = 0;

    // Goes through every value of a Byte, not just the 128 MIDI numbers. The total catches a
    // single hole or stray number that the samples above miss.
    for (int number = 0; number != 256; ++number) {
        count += Synth::is_supported_midi_controller((Byte)number) ? 1 : 0;
    }

    EXPECT_EQ(count, 69);
}


TEST(SupportedMidiControllers, OnlySupportedNumbersHaveAController)
{
    std::unique_ptr<Synth> synth(new Synth());

    for (int number = 0; number != 128; ++number) {
        // An unsupported number yields a null pointer, so a caller has to check the number or the
        // result before using the controller. Both functions must agree on each of the 128 MIDI
        // numbers.
        EXPECT_EQ(
            synth->get_midi_controller((Byte)number) != nullptr,
            Synth::is_supported_midi_controller((Byte)number)
        ) << number;
    }
}

}
