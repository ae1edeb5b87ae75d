#ifndef QUIRN__GUI__LAYOUT_HPP
#define QUIRN__GUI__LAYOUT_HPP

#include <array>
#include <cstring>

#include "gui/gui.hpp"

/*
 * Where every parameter editor stands on its tab and how it shows its value: the one
 * description from which the editor builds its tabs and the bitmap generator draws the labels
 * and panels behind them. Plain constant data and arithmetic; no widget is made here.
 *
 * Places are the top-left corners of the 58 x 100 editor boxes, in pixels from the top-left
 * corner of the tab body, which itself lies at (0, 30) in the editor window.
 */

namespace QUIRN
{

namespace Layout
{

struct EditorPlace
{
    int param_id;
    int left;
    int top;
};

constexpr int EDITOR_WIDTH = 58;
constexpr int EDITOR_HEIGHT = 100;

constexpr int BODY_LEFT = 0;
constexpr int BODY_TOP = 30;
constexpr int BODY_WIDTH = 980;
constexpr int BODY_HEIGHT = 570;

constexpr int PARAM_COUNT = GUI::PARAMS_COUNT;
constexpr int FIRST_DISCRETE_PARAM = 255;

constexpr int SYNTH_EDITORS = 63;
constexpr int EFFECTS_EDITORS = 25;
constexpr int CONTROLLERS_EDITORS = 60;
constexpr int ENVELOPES_EDITORS = 60;
constexpr int LFOS_EDITORS = 64;

/// The Synth tab's patch buttons, in body coordinates.
constexpr int IMPORT_BUTTON_LEFT = 7;
constexpr int EXPORT_BUTTON_LEFT = 45;
constexpr int PATCH_BUTTON_TOP = 2;
constexpr int PATCH_BUTTON_SIZE = 32;

/// The tab headers, in editor window coordinates.
constexpr int TAB_COUNT = 6;
constexpr int TAB_SELECTOR_TOP = 2;
constexpr int TAB_SELECTOR_WIDTH = 114;
constexpr int TAB_SELECTOR_HEIGHT = 28;

constexpr int tab_selector_left(int const tab_index) noexcept
{
    return 3 + TAB_SELECTOR_WIDTH * tab_index;
}


namespace Detail
{

template<std::size_t N>
class PlaceList
{
    public:
        constexpr PlaceList() noexcept : places(), count(0) {}

        constexpr void add(int const param_id, int const left, int const top) noexcept
        {
            places[count] = EditorPlace{param_id, left, top};
            ++count;
        }

        std::array<EditorPlace, N> places;
        std::size_t count;
};


/// One voice's rows on the Synth tab: the carrier uses the modulator's places.
template<std::size_t N>
constexpr void add_voice_rows(
        PlaceList<N>& list,
        int const first_row_top,
        int const second_row_top,
        int const waveform_id,
        int const first_float_id,
        int const filter_1_type_id,
        int const filter_2_type_id
) noexcept {
    int const b = first_float_id; // the voice's "Amplitude" id; the others follow it

    list.add(waveform_id, 87, first_row_top);
    list.add(b + 3, 145, first_row_top);   // portamento length
    list.add(b + 4, 203, first_row_top);   // portamento depth
    list.add(b + 5, 261, first_row_top);   // detune
    list.add(b + 6, 319, first_row_top);   // fine detune
    list.add(b + 0, 377, first_row_top);   // amplitude
    list.add(b + 2, 435, first_row_top);   // folding
    list.add(b + 1, 493, first_row_top);   // velocity sensitivity
    list.add(b + 9, 551, first_row_top);   // volume
    list.add(b + 7, 609, first_row_top);   // width
    list.add(b + 8, 667, first_row_top);   // pan
    list.add(filter_1_type_id, 735, first_row_top);
    list.add(b + 20, 793, first_row_top);
    list.add(b + 21, 851, first_row_top);
    list.add(b + 22, 909, first_row_top);

    for (int k = 0; k != 10; ++k) {
        list.add(b + 10 + k, 116 + 58 * k, second_row_top); // custom waveform harmonics
    }

    list.add(filter_2_type_id, 735, second_row_top);
    list.add(b + 23, 793, second_row_top);
    list.add(b + 24, 851, second_row_top);
    list.add(b + 25, 909, second_row_top);
}


constexpr std::array<EditorPlace, SYNTH_EDITORS> make_synth() noexcept
{
    PlaceList<SYNTH_EDITORS> list;

    list.add(255, 14, 34);

    for (int i = 0; i != 4; ++i) {
        list.add(i, 14, 140 + 106 * i);
    }

    add_voice_rows(list, 36, 168, 256, 4, 258, 259);
    add_voice_rows(list, 316, 448, 257, 30, 260, 261);

    return list.places;
}


constexpr std::array<EditorPlace, EFFECTS_EDITORS> make_effects() noexcept
{
    PlaceList<EFFECTS_EDITORS> list;

    list.add(56, 74, 57);
    list.add(57, 237, 57);
    list.add(262, 385, 57);
    list.add(58, 443, 57);
    list.add(59, 501, 57);
    list.add(60, 559, 57);
    list.add(263, 690, 57);
    list.add(61, 748, 57);
    list.add(62, 806, 57);
    list.add(63, 864, 57);

    for (int k = 0; k != 8; ++k) {
        list.add(64 + k, 258 + 58 * k, 242);
    }

    for (int k = 0; k != 7; ++k) {
        list.add(72 + k, 287 + 58 * k, 428);
    }

    return list.places;
}


constexpr std::array<EditorPlace, CONTROLLERS_EDITORS> make_controllers() noexcept
{
    PlaceList<CONTROLLERS_EDITORS> list;

    for (int n = 1; n <= 10; ++n) {
        int const x = 21 + 190 * ((n - 1) % 5);
        int const y = 44 + 280 * ((n - 1) / 5);
        int const b = 79 + 6 * (n - 1);

        for (int j = 0; j != 3; ++j) {
            list.add(b + j, x + 58 * j, y);
        }

        for (int j = 0; j != 3; ++j) {
            list.add(b + 3 + j, x + 58 * j, y + 120);
        }
    }

    return list.places;
}


constexpr std::array<EditorPlace, ENVELOPES_EDITORS> make_envelopes() noexcept
{
    PlaceList<ENVELOPES_EDITORS> list;

    // Levels in the first row, times in the second, both in the order the envelope runs.
    constexpr int levels[5] = {0, 1, 4, 7, 9};
    constexpr int times[5] = {2, 3, 5, 6, 8};

    for (int n = 1; n <= 6; ++n) {
        int const x = 37 + 306 * ((n - 1) % 3);
        int const y = 44 + 280 * ((n - 1) / 3);
        int const b = 139 + 10 * (n - 1);

        for (int j = 0; j != 5; ++j) {
            list.add(b + levels[j], x + 58 * j, y);
        }

        for (int j = 0; j != 5; ++j) {
            list.add(b + times[j], x + 58 * j, y + 120);
        }
    }

    return list.places;
}


constexpr std::array<EditorPlace, LFOS_EDITORS> make_lfos() noexcept
{
    PlaceList<LFOS_EDITORS> list;

    for (int n = 1; n <= 8; ++n) {
        int const x = 16 + 480 * ((n - 1) % 2);
        int const y = 32 + 140 * ((n - 1) / 2);

        list.add(263 + n, x, y);

        for (int j = 0; j != 7; ++j) {
            list.add(199 + 7 * (n - 1) + j, x + 58 * (j + 1), y);
        }
    }

    return list.places;
}

}

inline constexpr std::array<EditorPlace, SYNTH_EDITORS> SYNTH = Detail::make_synth();
inline constexpr std::array<EditorPlace, EFFECTS_EDITORS> EFFECTS = Detail::make_effects();
inline constexpr std::array<EditorPlace, CONTROLLERS_EDITORS> CONTROLLERS = (
    Detail::make_controllers()
);
inline constexpr std::array<EditorPlace, ENVELOPES_EDITORS> ENVELOPES = Detail::make_envelopes();
inline constexpr std::array<EditorPlace, LFOS_EDITORS> LFOS = Detail::make_lfos();


/// A tab of parameter editors: its name (the body's label) and its editors in creation order.
struct TabEditors
{
    char const* name;
    EditorPlace const* places;
    int count;
};

/// The five tabs of parameter editors, in the order of the tab headers.
inline constexpr TabEditors TABS[5] = {
    {"Synth", SYNTH.data(), SYNTH_EDITORS},
    {"Effects", EFFECTS.data(), EFFECTS_EDITORS},
    {"Controllers", CONTROLLERS.data(), CONTROLLERS_EDITORS},
    {"Envelopes", ENVELOPES.data(), ENVELOPES_EDITORS},
    {"LFOs", LFOS.data(), LFOS_EDITORS},
};


constexpr bool is_discrete(int const param_id) noexcept
{
    return param_id >= FIRST_DISCRETE_PARAM && param_id < PARAM_COUNT;
}


/// How many leading rows of GUI::CONTROLLERS the editor of a parameter offers.
constexpr int controller_choices(int const param_id) noexcept
{
    if (is_discrete(param_id)) {
        return GUI::CONTROLLER_CHOICES_MIDI;
    }

    if (param_id == 0 || (param_id >= 56 && param_id <= 78) || param_id >= 199) {
        return GUI::CONTROLLER_CHOICES_LFO;     // additive volume, effects, LFOs
    }

    if (param_id >= 79) {
        return GUI::CONTROLLER_CHOICES_FLEXIBLE; // flexible controllers, envelopes
    }

    if (param_id <= 3) {
        return GUI::CONTROLLER_CHOICES_ALL;     // phase, frequency, amplitude modulation
    }

    // The modulator's and the carrier's parameters: both voices alike.
    int const k = (param_id - 4) % 26;
    bool const is_flexible_only = (
        k == 1 || k == 3 || k == 4 || k == 5 || k == 7 || (k >= 10 && k <= 19)
    );

    return is_flexible_only ? GUI::CONTROLLER_CHOICES_FLEXIBLE : GUI::CONTROLLER_CHOICES_ALL;
}


/// The option names of a discrete parameter, null for a continuous one.
constexpr char const* const* options(int const param_id) noexcept
{
    if (param_id == 255) {
        return GUI::MODES;
    }

    if (param_id == 256 || param_id == 257 || (param_id >= 264 && param_id < PARAM_COUNT)) {
        return GUI::WAVEFORMS;
    }

    if (param_id >= 258 && param_id <= 263) {
        return GUI::BIQUAD_FILTER_TYPES;
    }

    return nullptr;
}


constexpr int number_of_options(int const param_id) noexcept
{
    if (param_id == 255) {
        return GUI::MODES_COUNT;
    }

    if (param_id >= 258 && param_id <= 263) {
        return GUI::BIQUAD_FILTER_TYPES_COUNT;
    }

    // An LFO's waveform stops before "Custom", but its editor lists all ten names like the
    // voices' waveforms do.
    return options(param_id) == GUI::WAVEFORMS ? GUI::WAVEFORMS_COUNT : 0;
}


inline bool label_ends_with(int const param_id, char const* const unit) noexcept
{
    char const* const label = GUI::PARAMS[param_id];
    std::size_t const label_length = std::strlen(label);
    std::size_t const unit_length = std::strlen(unit);

    return (
        label_length >= unit_length
        && std::strcmp(label + label_length - unit_length, unit) == 0
    );
}


constexpr bool is_lfo_param(int const param_id, int const offset) noexcept
{
    return param_id >= 199 && param_id <= 254 && (param_id - 199) % 7 == offset;
}


/// The printf format of a continuous parameter's value text (null for a discrete one), chosen
/// by the unit at the end of its label.
inline char const* format(int const param_id) noexcept
{
    if (param_id < 0 || param_id >= FIRST_DISCRETE_PARAM) {
        return nullptr;
    }

    if (label_ends_with(param_id, "(Hz)")) {
        return is_lfo_param(param_id, 0) ? "%.2f" : "%.1f";
    }

    if (label_ends_with(param_id, "(s)")) {
        return "%.3f";
    }

    if (label_ends_with(param_id, "(semitones)")) {
        return "%.f";
    }

    if (label_ends_with(param_id, "(degree)")) {
        return "%.1f";
    }

    return "%.2f"; // "(%)", "(dB)", "(cents)" and the Q factors
}


/// The factor applied to a continuous parameter's display value before formatting.
inline double scale(int const param_id) noexcept
{
    if (param_id < 0 || param_id >= FIRST_DISCRETE_PARAM) {
        return 1.0;
    }

    switch (param_id) {
        case 1: return 20.0;                // phase modulation
        case 2: return 1.0 / 48.0;          // frequency modulation
        case 3: return 100.0 / 3.0;         // amplitude modulation
        case 6: case 32: return 100.0 / 5.5; // folding
        default: break;
    }

    if (is_lfo_param(param_id, 4)) {
        return 200.0;                       // LFO amounts
    }

    if (label_ends_with(param_id, "(%)")) {
        return 100.0;
    }

    if (label_ends_with(param_id, "(semitones)")) {
        return 0.01;
    }

    if (label_ends_with(param_id, "(degree)")) {
        return 360.0;
    }

    return 1.0;
}

}

}

#endif
