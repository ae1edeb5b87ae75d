#ifndef QUIRN__GUI__LAYOUT_HPP
#define QUIRN__GUI__LAYOUT_HPP

#include <array>

#include "gui/gui.hpp"
#include "synth/param_table.hpp"

/*
 * Where every parameter editor stands on its tab and how it shows its value (the format and
 * scale of its row in the parameter table): the one description from which the editor builds
 * its tabs and the bitmap generator draws the labels and panels behind them. Plain constant
 * data and arithmetic; no widget is made here.
 *
 * Places are the top-left corners of the 58 x 100 editor boxes, in pixels from the top-left
 * corner of the tab body, which itself lies at (0, 30) in the editor window.
 */

namespace QUIRN
{

namespace Layout
{

/// The parameters by name: ParamId::MIX and the others.
using ParamId = SynthIdentifiers::ParamId;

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
constexpr int FIRST_DISCRETE_PARAM = SynthIdentifiers::FLOAT_PARAMS;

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
        constexpr PlaceList() noexcept
            : places(),
              count(0)
        {
        }

        constexpr void add(int const param_id, int const left, int const top) noexcept
        {
            places[count] = EditorPlace{param_id, left, top};
            ++count;
        }

        std::array<EditorPlace, N> places;
        std::size_t count;
};


/**
 * One voice's rows on the Synth tab: the carrier uses the modulator's places. The continuous
 * parameters are named by the modulator's identifiers; the carrier's lie float_offset later.
 */
template<std::size_t N>
constexpr void add_voice_rows(
    PlaceList<N>& list,
    int const first_row_top,
    int const second_row_top,
    int const waveform_id,
    int const float_offset,
    int const filter_1_type_id,
    int const filter_2_type_id
) noexcept
{
    int const o = float_offset;

    list.add(waveform_id, 87, first_row_top);
    list.add(ParamId::MPRT + o, 145, first_row_top);
    list.add(ParamId::MPRD + o, 203, first_row_top);
    list.add(ParamId::MDTN + o, 261, first_row_top);
    list.add(ParamId::MFIN + o, 319, first_row_top);
    list.add(ParamId::MAMP + o, 377, first_row_top);
    list.add(ParamId::MFLD + o, 435, first_row_top);
    list.add(ParamId::MVS + o, 493, first_row_top);
    list.add(ParamId::MVOL + o, 551, first_row_top);
    list.add(ParamId::MWID + o, 609, first_row_top);
    list.add(ParamId::MPAN + o, 667, first_row_top);
    list.add(filter_1_type_id, 735, first_row_top);
    list.add(ParamId::MF1FRQ + o, 793, first_row_top);
    list.add(ParamId::MF1Q + o, 851, first_row_top);
    list.add(ParamId::MF1G + o, 909, first_row_top);

    for (int k = 0; k != 10; ++k) {
        list.add(ParamId::MC1 + k + o, 116 + 58 * k, second_row_top); // custom waveform harmonics
    }

    list.add(filter_2_type_id, 735, second_row_top);
    list.add(ParamId::MF2FRQ + o, 793, second_row_top);
    list.add(ParamId::MF2Q + o, 851, second_row_top);
    list.add(ParamId::MF2G + o, 909, second_row_top);
}


constexpr std::array<EditorPlace, SYNTH_EDITORS> make_synth() noexcept
{
    PlaceList<SYNTH_EDITORS> list;

    list.add(ParamId::MODE, 14, 34);

    for (int i = 0; i != 4; ++i) {
        list.add(ParamId::MIX + i, 14, 140 + 106 * i); // MIX, PM, FM and AM
    }

    constexpr int carrier_offset = ParamId::CAMP - ParamId::MAMP;

    add_voice_rows(list, 36, 168, ParamId::MWAV, 0, ParamId::MF1TYP, ParamId::MF2TYP);
    add_voice_rows(list, 316, 448, ParamId::CWAV, carrier_offset, ParamId::CF1TYP, ParamId::CF2TYP);

    return list.places;
}


constexpr std::array<EditorPlace, EFFECTS_EDITORS> make_effects() noexcept
{
    PlaceList<EFFECTS_EDITORS> list;

    list.add(ParamId::EOG, 74, 57);
    list.add(ParamId::EDG, 237, 57);
    list.add(ParamId::EF1TYP, 385, 57);
    list.add(ParamId::EF1FRQ, 443, 57);
    list.add(ParamId::EF1Q, 501, 57);
    list.add(ParamId::EF1G, 559, 57);
    list.add(ParamId::EF2TYP, 690, 57);
    list.add(ParamId::EF2FRQ, 748, 57);
    list.add(ParamId::EF2Q, 806, 57);
    list.add(ParamId::EF2G, 864, 57);

    for (int k = 0; k != 8; ++k) {
        list.add(ParamId::EEDEL + k, 258 + 58 * k, 242); // EEDEL to EEDRY
    }

    for (int k = 0; k != 7; ++k) {
        list.add(ParamId::ERRS + k, 287 + 58 * k, 428); // ERRS to ERDRY
    }

    return list.places;
}


constexpr std::array<EditorPlace, CONTROLLERS_EDITORS> make_controllers() noexcept
{
    PlaceList<CONTROLLERS_EDITORS> list;

    for (int n = 1; n <= 10; ++n) {
        int const x = 21 + 190 * ((n - 1) % 5);
        int const y = 44 + 280 * ((n - 1) / 5);
        int const b = ParamId::F1IN + 6 * (n - 1);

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
        int const b = ParamId::N1AMT + 10 * (n - 1);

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

        list.add(ParamId::L1WAV + n - 1, x, y);

        for (int j = 0; j != 7; ++j) {
            list.add(ParamId::L1FRQ + 7 * (n - 1) + j, x + 58 * (j + 1), y);
        }
    }

    return list.places;
}

}

inline constexpr std::array<EditorPlace, SYNTH_EDITORS> SYNTH = Detail::make_synth();
inline constexpr std::array<EditorPlace, EFFECTS_EDITORS> EFFECTS = Detail::make_effects();
inline constexpr std::array<EditorPlace, CONTROLLERS_EDITORS> CONTROLLERS = (Detail::make_controllers()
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

    bool const is_effect = param_id >= ParamId::EOG && param_id <= ParamId::ERDRY;

    if (param_id == ParamId::MIX || is_effect || param_id >= ParamId::L1FRQ) {
        return GUI::CONTROLLER_CHOICES_LFO; // additive volume, effects, LFOs
    }

    if (param_id >= ParamId::F1IN) {
        return GUI::CONTROLLER_CHOICES_FLEXIBLE; // flexible controllers, envelopes
    }

    if (param_id <= ParamId::AM) {
        return GUI::CONTROLLER_CHOICES_ALL; // phase, frequency, amplitude modulation
    }

    // The modulator's and the carrier's parameters alike, named by the modulator's.
    int const m = param_id >= ParamId::CAMP ? param_id - (ParamId::CAMP - ParamId::MAMP) : param_id;
    bool const is_flexible_only = (m == ParamId::MVS || m == ParamId::MPRT || m == ParamId::MPRD || m == ParamId::MDTN || m == ParamId::MWID || (m >= ParamId::MC1 && m <= ParamId::MC10));

    return is_flexible_only ? GUI::CONTROLLER_CHOICES_FLEXIBLE : GUI::CONTROLLER_CHOICES_ALL;
}


constexpr bool is_lfo_waveform(int const param_id) noexcept
{
    return param_id >= ParamId::L1WAV && param_id <= ParamId::L8WAV;
}


constexpr bool is_filter_type(int const param_id) noexcept
{
    return param_id >= ParamId::MF1TYP && param_id <= ParamId::EF2TYP;
}


/// The option names of a discrete parameter, null for a continuous one.
constexpr char const* const* options(int const param_id) noexcept
{
    if (param_id == ParamId::MODE) {
        return GUI::MODES;
    }

    if (param_id == ParamId::MWAV || param_id == ParamId::CWAV || is_lfo_waveform(param_id)) {
        return GUI::WAVEFORMS;
    }

    if (is_filter_type(param_id)) {
        return GUI::BIQUAD_FILTER_TYPES;
    }

    return nullptr;
}


constexpr int number_of_options(int const param_id) noexcept
{
    if (param_id == ParamId::MODE) {
        return GUI::MODES_COUNT;
    }

    if (is_filter_type(param_id)) {
        return GUI::BIQUAD_FILTER_TYPES_COUNT;
    }

    // An LFO's waveform stops before "Custom", but its editor lists all ten names like the
    // voices' waveforms do.
    return options(param_id) == GUI::WAVEFORMS ? GUI::WAVEFORMS_COUNT : 0;
}


/// The printf format of a continuous parameter's value text (null for a discrete one).
constexpr char const* format(int const param_id) noexcept
{
    return ParamTable::is_valid(param_id) ? ParamTable::row(param_id).format : nullptr;
}


/// The factor applied to a continuous parameter's display value before formatting.
constexpr double scale(int const param_id) noexcept
{
    return ParamTable::is_valid(param_id) ? ParamTable::row(param_id).scale : 1.0;
}

}

}

#endif
