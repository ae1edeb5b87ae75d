/*
 * Holds the labels and controller rows that the editor displays, and finds a controller row by its
 * identifier. Labels are reached by position, so the order of each list carries meaning.
 * Controller rows have both a position and an identifier: get_controller() turns the second into a
 * row through a pointer index that is filled on the first call and only read afterwards. An
 * identifier without a row leads to "(none)", so callers do not have to handle a null result.
 */
#ifndef QUIRN__GUI__GUI_TABLES_HPP
#define QUIRN__GUI__GUI_TABLES_HPP

/*
 * The editor's constant tables. Included by gui/gui.hpp only; everything here is constant data
 * (constant-initialised, so no other static object can see it half built) except the index of
 * controller rows by identifier, which the first lookup builds.
 */

#include "gui/gui.hpp"
#include "synth/param_table.hpp"

namespace QUIRN
{

// Code that checks a parameter number against PARAMS_COUNT goes on to index PARAMS with it, so the
// two sizes must not drift apart.
static_assert(GUI::PARAMS_COUNT == ParamTable::SIZE, "one editor label per parameter");

// The labels are the long_name column of the parameter table, in the table's order. A parameter's
// number is therefore the index of its label, and a renamed parameter needs no second edit here.
inline std::array<char const*, GUI::PARAMS_COUNT> const GUI::PARAMS = (ParamTable::column(&ParamDescription::long_name)
);

// The first number is the row's own position and the second its identifier. The position must
// match the place in the list, because the controller selector stores its row objects by place and
// finds the current one through the row's index. Identifiers follow no such order: row 34 has
// identifier 84 while row 35 has 70. Inserting a row means renumbering those after it and adapting
// ControllerSelector::ROWS and the row numbers 3, 72, 82 and 90 that lay out its columns.
inline GUI::Controller const GUI::CONTROLLERS[GUI::CONTROLLERS_COUNT] = {
    Controller(0, 0, "(none)", "(none)"),
    Controller(1, 129, "Note", "Note"),
    Controller(2, 130, "Velocity", "Vel"),
    Controller(3, 128, "Pitch Wheel", "PtchWh"),
    Controller(4, 1, "MIDI CC 1 (Modulation Wheel)", "ModWh"),
    Controller(5, 2, "MIDI CC 2 (Breath)", "Breath"),
    Controller(6, 3, "MIDI CC 3", "CC 3"),
    Controller(7, 4, "MIDI CC 4 (Foot Pedal)", "Foot"),
    Controller(8, 5, "MIDI CC 5 (Portamento Time)", "PortT"),
    Controller(9, 7, "MIDI CC 7 (Volume)", "Vol"),
    Controller(10, 8, "MIDI CC 8 (Balance)", "Blnc"),
    Controller(11, 9, "MIDI CC 9", "CC 9"),
    Controller(12, 10, "MIDI CC 10 (Pan)", "Pan"),
    Controller(13, 11, "MIDI CC 11 (Expr. Pedal)", "Expr"),
    Controller(14, 12, "MIDI CC 12 (Effect Control 1)", "Fx C 1"),
    Controller(15, 13, "MIDI CC 13 (Effect Control 2)", "Fx C 2"),
    Controller(16, 14, "MIDI CC 14", "CC 14"),
    Controller(17, 15, "MIDI CC 15", "CC 15"),
    Controller(18, 16, "MIDI CC 16 (General 1)", "Gen 1"),
    Controller(19, 17, "MIDI CC 17 (General 2)", "Gen 2"),
    Controller(20, 18, "MIDI CC 18 (General 3)", "Gen 3"),
    Controller(21, 19, "MIDI CC 19 (General 4)", "Gen 4"),
    Controller(22, 20, "MIDI CC 20", "CC 20"),
    Controller(23, 21, "MIDI CC 21", "CC 21"),
    Controller(24, 22, "MIDI CC 22", "CC 22"),
    Controller(25, 23, "MIDI CC 23", "CC 23"),
    Controller(26, 24, "MIDI CC 24", "CC 24"),
    Controller(27, 25, "MIDI CC 25", "CC 25"),
    Controller(28, 26, "MIDI CC 26", "CC 26"),
    Controller(29, 27, "MIDI CC 27", "CC 27"),
    Controller(30, 28, "MIDI CC 28", "CC 28"),
    Controller(31, 29, "MIDI CC 29", "CC 29"),
    Controller(32, 30, "MIDI CC 30", "CC 30"),
    Controller(33, 31, "MIDI CC 31", "CC 31"),
    Controller(34, 84, "MIDI CC 84 (Portamento)", "Prtmnt"),
    Controller(35, 70, "MIDI CC 70 (Sound 1)", "Snd 1"),
    Controller(36, 71, "MIDI CC 71 (Sound 2)", "Snd 2"),
    Controller(37, 72, "MIDI CC 72 (Sound 3)", "Snd 3"),
    Controller(38, 73, "MIDI CC 73 (Sound 4)", "Snd 4"),
    Controller(39, 74, "MIDI CC 74 (Sound 5)", "Snd 5"),
    Controller(40, 75, "MIDI CC 75 (Sound 6)", "Snd 6"),
    Controller(41, 76, "MIDI CC 76 (Sound 7)", "Snd 7"),
    Controller(42, 77, "MIDI CC 77 (Sound 8)", "Snd 8"),
    Controller(43, 78, "MIDI CC 78 (Sound 9)", "Snd 9"),
    Controller(44, 79, "MIDI CC 79 (Sound 10)", "Snd 10"),
    Controller(45, 85, "MIDI CC 85", "CC 85"),
    Controller(46, 86, "MIDI CC 86", "CC 86"),
    Controller(47, 87, "MIDI CC 87", "CC 87"),
    Controller(48, 89, "MIDI CC 89", "CC 89"),
    Controller(49, 90, "MIDI CC 90", "CC 90"),
    Controller(50, 91, "MIDI CC 91 (Effect 1)", "Fx 1"),
    Controller(51, 92, "MIDI CC 92 (Effect 2)", "Fx 2"),
    Controller(52, 93, "MIDI CC 93 (Effect 3)", "Fx 3"),
    Controller(53, 94, "MIDI CC 94 (Effect 4)", "Fx 4"),
    Controller(54, 95, "MIDI CC 95 (Effect 5)", "Fx 5"),
    Controller(55, 102, "MIDI CC 102", "CC 102"),
    Controller(56, 103, "MIDI CC 103", "CC 103"),
    Controller(57, 104, "MIDI CC 104", "CC 104"),
    Controller(58, 105, "MIDI CC 105", "CC 105"),
    Controller(59, 106, "MIDI CC 106", "CC 106"),
    Controller(60, 107, "MIDI CC 107", "CC 107"),
    Controller(61, 108, "MIDI CC 108", "CC 108"),
    Controller(62, 109, "MIDI CC 109", "CC 109"),
    Controller(63, 110, "MIDI CC 110", "CC 110"),
    Controller(64, 111, "MIDI CC 111", "CC 111"),
    Controller(65, 112, "MIDI CC 112", "CC 112"),
    Controller(66, 113, "MIDI CC 113", "CC 113"),
    Controller(67, 114, "MIDI CC 114", "CC 114"),
    Controller(68, 115, "MIDI CC 115", "CC 115"),
    Controller(69, 116, "MIDI CC 116", "CC 116"),
    Controller(70, 117, "MIDI CC 117", "CC 117"),
    Controller(71, 118, "MIDI CC 118", "CC 118"),
    Controller(72, 119, "MIDI CC 119", "CC 119"),
    Controller(73, 131, "Flexible Controller 1", "FC 1"),
    Controller(74, 132, "Flexible Controller 2", "FC 2"),
    Controller(75, 133, "Flexible Controller 3", "FC 3"),
    Controller(76, 134, "Flexible Controller 4", "FC 4"),
    Controller(77, 135, "Flexible Controller 5", "FC 5"),
    Controller(78, 136, "Flexible Controller 6", "FC 6"),
    Controller(79, 137, "Flexible Controller 7", "FC 7"),
    Controller(80, 138, "Flexible Controller 8", "FC 8"),
    Controller(81, 139, "Flexible Controller 9", "FC 9"),
    Controller(82, 140, "Flexible Controller 10", "FC 10"),
    Controller(83, 141, "LFO 1", "LFO 1"),
    Controller(84, 142, "LFO 2", "LFO 2"),
    Controller(85, 143, "LFO 3", "LFO 3"),
    Controller(86, 144, "LFO 4", "LFO 4"),
    Controller(87, 145, "LFO 5", "LFO 5"),
    Controller(88, 146, "LFO 6", "LFO 6"),
    Controller(89, 147, "LFO 7", "LFO 7"),
    Controller(90, 148, "LFO 8", "LFO 8"),
    Controller(91, 149, "Envelope 1", "ENV 1"),
    Controller(92, 150, "Envelope 2", "ENV 2"),
    Controller(93, 151, "Envelope 3", "ENV 3"),
    Controller(94, 152, "Envelope 4", "ENV 4"),
    Controller(95, 153, "Envelope 5", "ENV 5"),
    Controller(96, 154, "Envelope 6", "ENV 6"),
};

// Entry 0 has no split point; entries 1 to 13 rise by a semitone each from C3 to C4. Entry k thus
// names the note k - 1 semitones above C3: entry 4 is Eb3, three semitones up. Reordering the list
// would break this relation.
inline char const* const GUI::MODES[GUI::MODES_COUNT] = {
    "Mix&Mod",
    "Split C3",
    "Split Db3",
    "Split D3",
    "Split Eb3",
    "Split E3",
    "Split F3",
    "Split Gb3",
    "Split G3",
    "Split Ab3",
    "Split A3",
    "Split Bb3",
    "Split B3",
    "Split C4",
};

// If the declared count were larger than the list, the remaining entries would be null pointers
// without any compile error; a list longer than the count does not compile. The same goes for the
// other label lists of fixed size.
inline char const* const GUI::WAVEFORMS[GUI::WAVEFORMS_COUNT] = {
    "Sine",
    "Saw",
    "Soft Sw",
    "Inv Saw",
    "Soft I S",
    "Triangle",
    "Soft Tri",
    "Square",
    "Soft Sqr",
    "Custom",
};

// The short forms are display text only; what identifies an entry is its position, so a label can
// be reworded without moving it.
inline char const* const GUI::BIQUAD_FILTER_TYPES[GUI::BIQUAD_FILTER_TYPES_COUNT] = {
    "LP",
    "HP",
    "BP",
    "Notch",
    "Bell",
    "LS",
    "HS",
};

// Points into CONTROLLERS and owns nothing. An entry that stays null marks an identifier without a
// row.
inline GUI::Controller const* GUI::controllers_by_id[GUI::CONTROLLER_IDS_COUNT] = {};
inline bool GUI::controllers_by_id_initialized = false;


// Fills the index in one pass over the table, so that later lookups need no search. Call it
// through get_controller(): the flag alone does not protect against two threads entering at the
// same time.
inline void GUI::initialize_controllers_by_id() noexcept
{
    if (controllers_by_id_initialized) {
        return;
    }

    for (int id = 0; id != CONTROLLER_IDS_COUNT; ++id) {
        controllers_by_id[id] = nullptr;
    }

    for (Controller const& controller : CONTROLLERS) {
        // Skips an identifier that would land behind the end of the index. If two rows shared an
        // identifier, the later one would replace the earlier.
        if (controller.id < CONTROLLER_IDS_COUNT) {
            controllers_by_id[controller.id] = &controller;
        }
    }

    // Set last, so the flag is true only once all rows have been entered.
    controllers_by_id_initialized = true;
}


// Returns the row of an identifier, or the "(none)" row if there is none. The pointer refers to
// static data, so the caller may keep it and must not delete it.
inline GUI::Controller const* GUI::get_controller(int const controller_id) noexcept
{
    // A host may set up several instances on different threads at once: the local static's
    // guard builds the table exactly once, and every caller waits until it is complete.
    static bool const is_table_built = (initialize_controllers_by_id(), controllers_by_id_initialized);
    (void)is_table_built;

    // The range test has to come before the array access, since identifiers from outside the index
    // are accepted: -1 gives row 0.
    if (controller_id < 0 || controller_id >= CONTROLLER_IDS_COUNT) {
        return &CONTROLLERS[0];
    }

    Controller const* const controller = controllers_by_id[controller_id];

    // Gaps inside the range end up here. Identifier 6 has no row, so it gives row 0, whereas
    // identifier 7 gives row 9.
    return controller == nullptr ? &CONTROLLERS[0] : controller;
}

}

#endif
