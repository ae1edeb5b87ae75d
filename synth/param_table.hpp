/*
 * Holds one compile-time table with a row per parameter, and the small functions through which
 * other code reads it by identifier. A parameter's identifier is also its row index, so a lookup
 * is a plain array access with no search. Callers test an untrusted number with is_valid() before
 * row(), while column() copies one field out of all rows into an array. The constexpr checks after
 * the class walk the table during compilation, and a row that is misplaced, has the wrong kind of
 * format or has a default outside its range stops the build. Nothing here changes at run time, so
 * there is no state to initialise or lock.
 */
#ifndef QUIRN__SYNTH__PARAM_TABLE_HPP
#define QUIRN__SYNTH__PARAM_TABLE_HPP

#include <array>
#include <cstddef>
#include <utility>

#include "synth/identifiers.hpp"


namespace QUIRN
{

/// Everything the synthesizer, its host parameters and its editor know about one parameter.
struct ParamDescription
{
        // Repeats the row's own index. Lookups go by position and do not need it, but
        // has_rows_in_identifier_order() compares it with the index, which turns a misplaced row
        // into a build error. The type is written with its class name because this struct, unlike
        // ParamTable, does not inherit from SynthIdentifiers.
        SynthIdentifiers::ParamId id;

        /// The name that patches and the name lookup use.
        char const* name;

        // The lower end of the range, inclusive, in the parameter's own unit and not in the unit
        // of the displayed text. The detune row, for example, stores -4800 cents, which its scale
        // of 0.01 shows as -48 semitones. In the discrete rows it is 0.
        double min_value;
        // The upper end of the range, also inclusive, and strictly greater than min_value. In a
        // discrete row it is the highest choice and not the number of choices: MODE has 13.0, so
        // its whole values run from 0 to 13, which makes fourteen.
        double max_value;
        // Must lie within the two bounds and may equal either of them, as MIX does with its
        // maximum of 1.0 and PM with its minimum of 0.0. The three numbers stand next to each
        // other and have the same type, so the compiler accepts them in any order;
        // has_defaults_within_ranges() rejects an order that breaks the range.
        double default_value;

        /// The rounding step of the value; 0 means no rounding.
        double round_to;

        /// The full label: the editor's tooltip.
        char const* long_name;

        /// The caption above the knob on the tab bitmaps.
        char const* short_label;

        /// The printf format of the value text; null for a discrete parameter.
        char const* format;

        /// The factor applied to the value before it is formatted.
        double scale;
};


/**
 * The one description of every parameter, row i describing the parameter whose identifier is
 * i. The synthesizer builds its own parameters and its name lookup from it; the editor's
 * labels, the knob captions and the value texts read it. The voices, effects, envelopes, LFOs
 * and flexible controllers build their parameter objects themselves (the DSP layer knows no
 * synthesizer), and the registry's tests check those objects against their rows.
 */
class ParamTable : public SynthIdentifiers
{
    public:
        // Takes its value from the identifier enumeration, so the table's length follows the
        // identifiers and is 272 with the rows below. It is a std::size_t because it serves as an
        // array bound and a template argument, whereas the range tests below compare with
        // PARAM_ID_COUNT directly, since their argument is a signed int.
        static constexpr std::size_t SIZE = PARAM_ID_COUNT;

        // Values are matched to the fields of ParamDescription by position, so reordering those
        // fields means reordering every row. In the FM row the range ends at 4800 and the scale is
        // 1/48, so the full value is shown as 100.00; LFO amounts end at 0.5 and use 200 for the
        // same result. Discrete rows come last. Too many rows do not compile, and too few leave
        // zeroed rows at the end whose id of 0 fails the order check. Ranges are repeated where
        // effects build their parameters: EEDEL's 0, 3 and 0.5 also stand in Echo's constructor.
        static constexpr ParamDescription ROWS[SIZE] = {
            {MIX, "MIX", 0.0, 1.0, 1.0, 0.0, "Modulator Additive Volume (%)", "MIX", "%.2f", 100.0},
            {PM, "PM", 0.0, 5.0, 0.0, 0.0, "Phase Modulation (%)", "PM", "%.2f", 20.0},
            {FM, "FM", 0.0, 4800.0, 0.0, 0.0, "Frequency Modulation (%)", "FM", "%.2f", 1.0 / 48.0},
            {AM, "AM", 0.0, 3.0, 0.0, 0.0, "Amplitude Modulation (%)", "AM", "%.2f", 100.0 / 3.0},
            {MAMP, "MAMP", 0.0, 1.0, 0.75, 0.0, "Modulator Amplitude (%)", "AMP", "%.2f", 100.0},
            {MVS, "MVS", 0.0, 2.0, 1.0, 0.0, "Modulator Velocity Sensitivity (%)", "VEL SENS", "%.2f", 100.0},
            {MFLD, "MFLD", 0.0, 5.5, 0.0, 0.0, "Modulator Folding (%)", "FOLD", "%.2f", 100.0 / 5.5},
            {MPRT, "MPRT", 0.0, 3.0, 0.0, 0.0, "Modulator Portamento Length (s)", "PORT LEN", "%.3f", 1.0},
            {MPRD, "MPRD", -2400.0, 2400.0, 0.0, 0.0, "Modulator Portamento Depth (cents)", "PORT DPT", "%.2f", 1.0},
            {MDTN, "MDTN", -4800.0, 4800.0, 0.0, 100.0, "Modulator Detune (semitones)", "DETUNE", "%.f", 0.01},
            {MFIN, "MFIN", -1200.0, 1200.0, 0.0, 0.0, "Modulator Fine Detune (cents)", "FINE", "%.2f", 1.0},
            {MWID, "MWID", -1.0, 1.0, 0.0, 0.0, "Modulator Width (%)", "WIDTH", "%.2f", 100.0},
            {MPAN, "MPAN", -1.0, 1.0, 0.0, 0.0, "Modulator Pan (%)", "PAN", "%.2f", 100.0},
            {MVOL, "MVOL", 0.0, 1.0, 0.33, 0.0, "Modulator Volume (%)", "VOLUME", "%.2f", 100.0},
            {MC1, "MC1", -1.0, 1.0, 0.0, 0.0, "Modulator Custom Waveform 1st Harmonic (%)", "HARM 1", "%.2f", 100.0},
            {MC2, "MC2", -1.0, 1.0, 0.0, 0.0, "Modulator Custom Waveform 2nd Harmonic (%)", "HARM 2", "%.2f", 100.0},
            {MC3, "MC3", -1.0, 1.0, 0.0, 0.0, "Modulator Custom Waveform 3rd Harmonic (%)", "HARM 3", "%.2f", 100.0},
            {MC4, "MC4", -1.0, 1.0, 0.0, 0.0, "Modulator Custom Waveform 4th Harmonic (%)", "HARM 4", "%.2f", 100.0},
            {MC5, "MC5", -1.0, 1.0, 0.0, 0.0, "Modulator Custom Waveform 5th Harmonic (%)", "HARM 5", "%.2f", 100.0},
            {MC6, "MC6", -1.0, 1.0, 0.0, 0.0, "Modulator Custom Waveform 6th Harmonic (%)", "HARM 6", "%.2f", 100.0},
            {MC7, "MC7", -1.0, 1.0, 0.0, 0.0, "Modulator Custom Waveform 7th Harmonic (%)", "HARM 7", "%.2f", 100.0},
            {MC8, "MC8", -1.0, 1.0, 0.0, 0.0, "Modulator Custom Waveform 8th Harmonic (%)", "HARM 8", "%.2f", 100.0},
            {MC9, "MC9", -1.0, 1.0, 0.0, 0.0, "Modulator Custom Waveform 9th Harmonic (%)", "HARM 9", "%.2f", 100.0},
            {MC10, "MC10", -1.0, 1.0, 0.0, 0.0, "Modulator Custom Waveform 10th Harmonic (%)", "HARM 10", "%.2f", 100.0},
            {MF1FRQ, "MF1FRQ", 1.0, 24000.0, 24000.0, 0.0, "Modulator Filter 1 Frequency (Hz)", "FREQ", "%.1f", 1.0},
            {MF1Q, "MF1Q", 0.0, 30.0, 1.0, 0.0, "Modulator Filter 1 Q Factor", "Q", "%.2f", 1.0},
            {MF1G, "MF1G", -48.0, 24.0, 0.0, 0.0, "Modulator Filter 1 Gain (dB)", "GAIN", "%.2f", 1.0},
            {MF2FRQ, "MF2FRQ", 1.0, 24000.0, 24000.0, 0.0, "Modulator Filter 2 Frequency (Hz)", "FREQ", "%.1f", 1.0},
            {MF2Q, "MF2Q", 0.0, 30.0, 1.0, 0.0, "Modulator Filter 2 Q Factor", "Q", "%.2f", 1.0},
            {MF2G, "MF2G", -48.0, 24.0, 0.0, 0.0, "Modulator Filter 2 Gain (dB)", "GAIN", "%.2f", 1.0},
            {CAMP, "CAMP", 0.0, 1.0, 0.75, 0.0, "Carrier Amplitude (%)", "AMP", "%.2f", 100.0},
            {CVS, "CVS", 0.0, 2.0, 1.0, 0.0, "Carrier Velocity Sensitivity (%)", "VEL SENS", "%.2f", 100.0},
            {CFLD, "CFLD", 0.0, 5.5, 0.0, 0.0, "Carrier Folding (%)", "FOLD", "%.2f", 100.0 / 5.5},
            {CPRT, "CPRT", 0.0, 3.0, 0.0, 0.0, "Carrier Portamento Length (s)", "PORT LEN", "%.3f", 1.0},
            {CPRD, "CPRD", -2400.0, 2400.0, 0.0, 0.0, "Carrier Portamento Depth (cents)", "PORT DPT", "%.2f", 1.0},
            {CDTN, "CDTN", -4800.0, 4800.0, 0.0, 100.0, "Carrier Detune (semitones)", "DETUNE", "%.f", 0.01},
            {CFIN, "CFIN", -1200.0, 1200.0, 0.0, 0.0, "Carrier Fine Detune (cents)", "FINE", "%.2f", 1.0},
            {CWID, "CWID", -1.0, 1.0, 0.0, 0.0, "Carrier Width (%)", "WIDTH", "%.2f", 100.0},
            {CPAN, "CPAN", -1.0, 1.0, 0.0, 0.0, "Carrier Pan (%)", "PAN", "%.2f", 100.0},
            {CVOL, "CVOL", 0.0, 1.0, 0.33, 0.0, "Carrier Volume (%)", "VOLUME", "%.2f", 100.0},
            {CC1, "CC1", -1.0, 1.0, 0.0, 0.0, "Carrier Custom Waveform 1st Harmonic (%)", "HARM 1", "%.2f", 100.0},
            {CC2, "CC2", -1.0, 1.0, 0.0, 0.0, "Carrier Custom Waveform 2nd Harmonic (%)", "HARM 2", "%.2f", 100.0},
            {CC3, "CC3", -1.0, 1.0, 0.0, 0.0, "Carrier Custom Waveform 3rd Harmonic (%)", "HARM 3", "%.2f", 100.0},
            {CC4, "CC4", -1.0, 1.0, 0.0, 0.0, "Carrier Custom Waveform 4th Harmonic (%)", "HARM 4", "%.2f", 100.0},
            {CC5, "CC5", -1.0, 1.0, 0.0, 0.0, "Carrier Custom Waveform 5th Harmonic (%)", "HARM 5", "%.2f", 100.0},
            {CC6, "CC6", -1.0, 1.0, 0.0, 0.0, "Carrier Custom Waveform 6th Harmonic (%)", "HARM 6", "%.2f", 100.0},
            {CC7, "CC7", -1.0, 1.0, 0.0, 0.0, "Carrier Custom Waveform 7th Harmonic (%)", "HARM 7", "%.2f", 100.0},
            {CC8, "CC8", -1.0, 1.0, 0.0, 0.0, "Carrier Custom Waveform 8th Harmonic (%)", "HARM 8", "%.2f", 100.0},
            {CC9, "CC9", -1.0, 1.0, 0.0, 0.0, "Carrier Custom Waveform 9th Harmonic (%)", "HARM 9", "%.2f", 100.0},
            {CC10, "CC10", -1.0, 1.0, 0.0, 0.0, "Carrier Custom Waveform 10th Harmonic (%)", "HARM 10", "%.2f", 100.0},
            {CF1FRQ, "CF1FRQ", 1.0, 24000.0, 24000.0, 0.0, "Carrier Filter 1 Frequency (Hz)", "FREQ", "%.1f", 1.0},
            {CF1Q, "CF1Q", 0.0, 30.0, 1.0, 0.0, "Carrier Filter 1 Q Factor", "Q", "%.2f", 1.0},
            {CF1G, "CF1G", -48.0, 24.0, 0.0, 0.0, "Carrier Filter 1 Gain (dB)", "GAIN", "%.2f", 1.0},
            {CF2FRQ, "CF2FRQ", 1.0, 24000.0, 24000.0, 0.0, "Carrier Filter 2 Frequency (Hz)", "FREQ", "%.1f", 1.0},
            {CF2Q, "CF2Q", 0.0, 30.0, 1.0, 0.0, "Carrier Filter 2 Q Factor", "Q", "%.2f", 1.0},
            {CF2G, "CF2G", -48.0, 24.0, 0.0, 0.0, "Carrier Filter 2 Gain (dB)", "GAIN", "%.2f", 1.0},
            {EOG, "EOG", 0.0, 1.0, 0.0, 0.0, "Overdrive Gain (%)", "OVERDRIVE", "%.2f", 100.0},
            {EDG, "EDG", 0.0, 1.0, 0.0, 0.0, "Distortaion Gain (%)", "DISTORT", "%.2f", 100.0},
            {EF1FRQ, "EF1FRQ", 1.0, 24000.0, 24000.0, 0.0, "Filter 1 Frequency (Hz)", "FREQ", "%.1f", 1.0},
            {EF1Q, "EF1Q", 0.0, 30.0, 1.0, 0.0, "Filter 1 Q Factor", "Q", "%.2f", 1.0},
            {EF1G, "EF1G", -48.0, 24.0, 0.0, 0.0, "Filter 1 Gain (dB)", "GAIN", "%.2f", 1.0},
            {EF2FRQ, "EF2FRQ", 1.0, 24000.0, 24000.0, 0.0, "Filter 2 Frequency (Hz)", "FREQ", "%.1f", 1.0},
            {EF2Q, "EF2Q", 0.0, 30.0, 1.0, 0.0, "Filter 2 Q Factor", "Q", "%.2f", 1.0},
            {EF2G, "EF2G", -48.0, 24.0, 0.0, 0.0, "Filter 2 Gain (dB)", "GAIN", "%.2f", 1.0},
            {EEDEL, "EEDEL", 0.0, 3.0, 0.5, 0.0, "Echo Delay (s)", "DELAY", "%.3f", 1.0},
            {EEFB, "EEFB", 0.0, 0.999, 0.75, 0.0, "Echo Feedback (%)", "FEEDBACK", "%.2f", 100.0},
            {EEDF, "EEDF", 1.0, 24000.0, 24000.0, 0.0, "Echo Dampening Frequency (Hz)", "DAMP FRQ", "%.1f", 1.0},
            {EEDG, "EEDG", -36.0, -0.01, -6.0, 0.0, "Echo Dampening Gain (dB)", "DAMP GN", "%.2f", 1.0},
            {EEWID, "EEWID", -1.0, 1.0, 0.0, 0.0, "Echo Stereo Width (%)", "WIDTH", "%.2f", 100.0},
            {EEHPF, "EEHPF", 1.0, 24000.0, 20.0, 0.0, "Echo Highpass Frequency (Hz)", "HIGH PASS", "%.1f", 1.0},
            {EEWET, "EEWET", 0.0, 1.0, 0.0, 0.0, "Echo Wet Volume (%)", "WET", "%.2f", 100.0},
            {EEDRY, "EEDRY", 0.0, 1.0, 1.0, 0.0, "Echo Dry Volume (%)", "DRY", "%.2f", 100.0},
            {ERRS, "ERRS", 0.0, 0.999, 0.75, 0.0, "Reverb Room Size (%)", "ROOM", "%.2f", 100.0},
            {ERDF, "ERDF", 1.0, 24000.0, 24000.0, 0.0, "Reverb Dampening Frequency (Hz)", "DAMP FRQ", "%.1f", 1.0},
            {ERDG, "ERDG", -36.0, -0.01, -6.0, 0.0, "Reverb Dampening Gain (dB)", "DAMP GN", "%.2f", 1.0},
            {ERWID, "ERWID", -1.0, 1.0, 0.0, 0.0, "Reverb Stereo Width (%)", "WIDTH", "%.2f", 100.0},
            {ERHPF, "ERHPF", 1.0, 24000.0, 20.0, 0.0, "Reverb Highpass Frequency (Hz)", "HIGH PASS", "%.1f", 1.0},
            {ERWET, "ERWET", 0.0, 1.0, 0.0, 0.0, "Reverb Wet Volume (%)", "WET", "%.2f", 100.0},
            {ERDRY, "ERDRY", 0.0, 1.0, 1.0, 0.0, "Reverb Dry Volume (%)", "DRY", "%.2f", 100.0},
            {F1IN, "F1IN", 0.0, 1.0, 0.5, 0.0, "Flexible Controller 1 Input (%)", "INPUT", "%.2f", 100.0},
            {F1MIN, "F1MIN", 0.0, 1.0, 0.0, 0.0, "Flexible Controller 1 Minimum Value (%)", "MIN", "%.2f", 100.0},
            {F1MAX, "F1MAX", 0.0, 1.0, 1.0, 0.0, "Flexible Controller 1 Maximum Value (%)", "MAX", "%.2f", 100.0},
            {F1AMT, "F1AMT", 0.0, 1.0, 1.0, 0.0, "Flexible Controller 1 Amount (%)", "AMOUNT", "%.2f", 100.0},
            {F1DST, "F1DST", 0.0, 1.0, 0.0, 0.0, "Flexible Controller 1 Distortion (%)", "DISTORT", "%.2f", 100.0},
            {F1RND, "F1RND", 0.0, 1.0, 0.0, 0.0, "Flexible Controller 1 Randomness (%)", "RANDOM", "%.2f", 100.0},
            {F2IN, "F2IN", 0.0, 1.0, 0.5, 0.0, "Flexible Controller 2 Input (%)", "INPUT", "%.2f", 100.0},
            {F2MIN, "F2MIN", 0.0, 1.0, 0.0, 0.0, "Flexible Controller 2 Minimum Value (%)", "MIN", "%.2f", 100.0},
            {F2MAX, "F2MAX", 0.0, 1.0, 1.0, 0.0, "Flexible Controller 2 Maximum Value (%)", "MAX", "%.2f", 100.0},
            {F2AMT, "F2AMT", 0.0, 1.0, 1.0, 0.0, "Flexible Controller 2 Amount (%)", "AMOUNT", "%.2f", 100.0},
            {F2DST, "F2DST", 0.0, 1.0, 0.0, 0.0, "Flexible Controller 2 Distortion (%)", "DISTORT", "%.2f", 100.0},
            {F2RND, "F2RND", 0.0, 1.0, 0.0, 0.0, "Flexible Controller 2 Randomness (%)", "RANDOM", "%.2f", 100.0},
            {F3IN, "F3IN", 0.0, 1.0, 0.5, 0.0, "Flexible Controller 3 Input (%)", "INPUT", "%.2f", 100.0},
            {F3MIN, "F3MIN", 0.0, 1.0, 0.0, 0.0, "Flexible Controller 3 Minimum Value (%)", "MIN", "%.2f", 100.0},
            {F3MAX, "F3MAX", 0.0, 1.0, 1.0, 0.0, "Flexible Controller 3 Maximum Value (%)", "MAX", "%.2f", 100.0},
            {F3AMT, "F3AMT", 0.0, 1.0, 1.0, 0.0, "Flexible Controller 3 Amount (%)", "AMOUNT", "%.2f", 100.0},
            {F3DST, "F3DST", 0.0, 1.0, 0.0, 0.0, "Flexible Controller 3 Distortion (%)", "DISTORT", "%.2f", 100.0},
            {F3RND, "F3RND", 0.0, 1.0, 0.0, 0.0, "Flexible Controller 3 Randomness (%)", "RANDOM", "%.2f", 100.0},
            {F4IN, "F4IN", 0.0, 1.0, 0.5, 0.0, "Flexible Controller 4 Input (%)", "INPUT", "%.2f", 100.0},
            {F4MIN, "F4MIN", 0.0, 1.0, 0.0, 0.0, "Flexible Controller 4 Minimum Value (%)", "MIN", "%.2f", 100.0},
            {F4MAX, "F4MAX", 0.0, 1.0, 1.0, 0.0, "Flexible Controller 4 Maximum Value (%)", "MAX", "%.2f", 100.0},
            {F4AMT, "F4AMT", 0.0, 1.0, 1.0, 0.0, "Flexible Controller 4 Amount (%)", "AMOUNT", "%.2f", 100.0},
            {F4DST, "F4DST", 0.0, 1.0, 0.0, 0.0, "Flexible Controller 4 Distortion (%)", "DISTORT", "%.2f", 100.0},
            {F4RND, "F4RND", 0.0, 1.0, 0.0, 0.0, "Flexible Controller 4 Randomness (%)", "RANDOM", "%.2f", 100.0},
            {F5IN, "F5IN", 0.0, 1.0, 0.5, 0.0, "Flexible Controller 5 Input (%)", "INPUT", "%.2f", 100.0},
            {F5MIN, "F5MIN", 0.0, 1.0, 0.0, 0.0, "Flexible Controller 5 Minimum Value (%)", "MIN", "%.2f", 100.0},
            {F5MAX, "F5MAX", 0.0, 1.0, 1.0, 0.0, "Flexible Controller 5 Maximum Value (%)", "MAX", "%.2f", 100.0},
            {F5AMT, "F5AMT", 0.0, 1.0, 1.0, 0.0, "Flexible Controller 5 Amount (%)", "AMOUNT", "%.2f", 100.0},
            {F5DST, "F5DST", 0.0, 1.0, 0.0, 0.0, "Flexible Controller 5 Distortion (%)", "DISTORT", "%.2f", 100.0},
            {F5RND, "F5RND", 0.0, 1.0, 0.0, 0.0, "Flexible Controller 5 Randomness (%)", "RANDOM", "%.2f", 100.0},
            {F6IN, "F6IN", 0.0, 1.0, 0.5, 0.0, "Flexible Controller 6 Input (%)", "INPUT", "%.2f", 100.0},
            {F6MIN, "F6MIN", 0.0, 1.0, 0.0, 0.0, "Flexible Controller 6 Minimum Value (%)", "MIN", "%.2f", 100.0},
            {F6MAX, "F6MAX", 0.0, 1.0, 1.0, 0.0, "Flexible Controller 6 Maximum Value (%)", "MAX", "%.2f", 100.0},
            {F6AMT, "F6AMT", 0.0, 1.0, 1.0, 0.0, "Flexible Controller 6 Amount (%)", "AMOUNT", "%.2f", 100.0},
            {F6DST, "F6DST", 0.0, 1.0, 0.0, 0.0, "Flexible Controller 6 Distortion (%)", "DISTORT", "%.2f", 100.0},
            {F6RND, "F6RND", 0.0, 1.0, 0.0, 0.0, "Flexible Controller 6 Randomness (%)", "RANDOM", "%.2f", 100.0},
            {F7IN, "F7IN", 0.0, 1.0, 0.5, 0.0, "Flexible Controller 7 Input (%)", "INPUT", "%.2f", 100.0},
            {F7MIN, "F7MIN", 0.0, 1.0, 0.0, 0.0, "Flexible Controller 7 Minimum Value (%)", "MIN", "%.2f", 100.0},
            {F7MAX, "F7MAX", 0.0, 1.0, 1.0, 0.0, "Flexible Controller 7 Maximum Value (%)", "MAX", "%.2f", 100.0},
            {F7AMT, "F7AMT", 0.0, 1.0, 1.0, 0.0, "Flexible Controller 7 Amount (%)", "AMOUNT", "%.2f", 100.0},
            {F7DST, "F7DST", 0.0, 1.0, 0.0, 0.0, "Flexible Controller 7 Distortion (%)", "DISTORT", "%.2f", 100.0},
            {F7RND, "F7RND", 0.0, 1.0, 0.0, 0.0, "Flexible Controller 7 Randomness (%)", "RANDOM", "%.2f", 100.0},
            {F8IN, "F8IN", 0.0, 1.0, 0.5, 0.0, "Flexible Controller 8 Input (%)", "INPUT", "%.2f", 100.0},
            {F8MIN, "F8MIN", 0.0, 1.0, 0.0, 0.0, "Flexible Controller 8 Minimum Value (%)", "MIN", "%.2f", 100.0},
            {F8MAX, "F8MAX", 0.0, 1.0, 1.0, 0.0, "Flexible Controller 8 Maximum Value (%)", "MAX", "%.2f", 100.0},
            {F8AMT, "F8AMT", 0.0, 1.0, 1.0, 0.0, "Flexible Controller 8 Amount (%)", "AMOUNT", "%.2f", 100.0},
            {F8DST, "F8DST", 0.0, 1.0, 0.0, 0.0, "Flexible Controller 8 Distortion (%)", "DISTORT", "%.2f", 100.0},
            {F8RND, "F8RND", 0.0, 1.0, 0.0, 0.0, "Flexible Controller 8 Randomness (%)", "RANDOM", "%.2f", 100.0},
            {F9IN, "F9IN", 0.0, 1.0, 0.5, 0.0, "Flexible Controller 9 Input (%)", "INPUT", "%.2f", 100.0},
            {F9MIN, "F9MIN", 0.0, 1.0, 0.0, 0.0, "Flexible Controller 9 Minimum Value (%)", "MIN", "%.2f", 100.0},
            {F9MAX, "F9MAX", 0.0, 1.0, 1.0, 0.0, "Flexible Controller 9 Maximum Value (%)", "MAX", "%.2f", 100.0},
            {F9AMT, "F9AMT", 0.0, 1.0, 1.0, 0.0, "Flexible Controller 9 Amount (%)", "AMOUNT", "%.2f", 100.0},
            {F9DST, "F9DST", 0.0, 1.0, 0.0, 0.0, "Flexible Controller 9 Distortion (%)", "DISTORT", "%.2f", 100.0},
            {F9RND, "F9RND", 0.0, 1.0, 0.0, 0.0, "Flexible Controller 9 Randomness (%)", "RANDOM", "%.2f", 100.0},
            {F10IN, "F10IN", 0.0, 1.0, 0.5, 0.0, "Flexible Controller 10 Input (%)", "INPUT", "%.2f", 100.0},
            {F10MIN, "F10MIN", 0.0, 1.0, 0.0, 0.0, "Flexible Controller 10 Minimum Value (%)", "MIN", "%.2f", 100.0},
            {F10MAX, "F10MAX", 0.0, 1.0, 1.0, 0.0, "Flexible Controller 10 Maximum Value (%)", "MAX", "%.2f", 100.0},
            {F10AMT, "F10AMT", 0.0, 1.0, 1.0, 0.0, "Flexible Controller 10 Amount (%)", "AMOUNT", "%.2f", 100.0},
            {F10DST, "F10DST", 0.0, 1.0, 0.0, 0.0, "Flexible Controller 10 Distortion (%)", "DISTORT", "%.2f", 100.0},
            {F10RND, "F10RND", 0.0, 1.0, 0.0, 0.0, "Flexible Controller 10 Randomness (%)", "RANDOM", "%.2f", 100.0},
            {N1AMT, "N1AMT", 0.0, 1.0, 1.0, 0.0, "Envelope 1 Amount (%)", "AMOUNT", "%.2f", 100.0},
            {N1INI, "N1INI", 0.0, 1.0, 0.0, 0.0, "Envelope 1 Initial Level (%)", "INITIAL", "%.2f", 100.0},
            {N1DEL, "N1DEL", 0.0, 6.0, 0.0, 0.0, "Envelope 1 Delay Time (s)", "DELAY", "%.3f", 1.0},
            {N1ATK, "N1ATK", 0.0, 6.0, 0.02, 0.0, "Envelope 1 Attack Time (s)", "ATTACK", "%.3f", 1.0},
            {N1PK, "N1PK", 0.0, 1.0, 1.0, 0.0, "Envelope 1 Peak Level (%)", "PEAK", "%.2f", 100.0},
            {N1HLD, "N1HLD", 0.0, 12.0, 0.3, 0.0, "Envelope 1 Hold Time (s)", "HOLD", "%.3f", 1.0},
            {N1DEC, "N1DEC", 0.001, 15.0, 0.6, 0.0, "Envelope 1 Decay Time (s)", "DECAY", "%.3f", 1.0},
            {N1SUS, "N1SUS", 0.0, 1.0, 0.7, 0.0, "Envelope 1 Sustain Level (%)", "SUSTAIN", "%.2f", 100.0},
            {N1REL, "N1REL", 0.0, 6.0, 0.1, 0.0, "Envelope 1 Release Time (s)", "RELEASE", "%.3f", 1.0},
            {N1FIN, "N1FIN", 0.0, 1.0, 0.0, 0.0, "Envelope 1 Final Level (%)", "FINAL", "%.2f", 100.0},
            {N2AMT, "N2AMT", 0.0, 1.0, 1.0, 0.0, "Envelope 2 Amount (%)", "AMOUNT", "%.2f", 100.0},
            {N2INI, "N2INI", 0.0, 1.0, 0.0, 0.0, "Envelope 2 Initial Level (%)", "INITIAL", "%.2f", 100.0},
            {N2DEL, "N2DEL", 0.0, 6.0, 0.0, 0.0, "Envelope 2 Delay Time (s)", "DELAY", "%.3f", 1.0},
            {N2ATK, "N2ATK", 0.0, 6.0, 0.02, 0.0, "Envelope 2 Attack Time (s)", "ATTACK", "%.3f", 1.0},
            {N2PK, "N2PK", 0.0, 1.0, 1.0, 0.0, "Envelope 2 Peak Level (%)", "PEAK", "%.2f", 100.0},
            {N2HLD, "N2HLD", 0.0, 12.0, 0.3, 0.0, "Envelope 2 Hold Time (s)", "HOLD", "%.3f", 1.0},
            {N2DEC, "N2DEC", 0.001, 15.0, 0.6, 0.0, "Envelope 2 Decay Time (s)", "DECAY", "%.3f", 1.0},
            {N2SUS, "N2SUS", 0.0, 1.0, 0.7, 0.0, "Envelope 2 Sustain Level (%)", "SUSTAIN", "%.2f", 100.0},
            {N2REL, "N2REL", 0.0, 6.0, 0.1, 0.0, "Envelope 2 Release Time (s)", "RELEASE", "%.3f", 1.0},
            {N2FIN, "N2FIN", 0.0, 1.0, 0.0, 0.0, "Envelope 2 Final Level (%)", "FINAL", "%.2f", 100.0},
            {N3AMT, "N3AMT", 0.0, 1.0, 1.0, 0.0, "Envelope 3 Amount (%)", "AMOUNT", "%.2f", 100.0},
            {N3INI, "N3INI", 0.0, 1.0, 0.0, 0.0, "Envelope 3 Initial Level (%)", "INITIAL", "%.2f", 100.0},
            {N3DEL, "N3DEL", 0.0, 6.0, 0.0, 0.0, "Envelope 3 Delay Time (s)", "DELAY", "%.3f", 1.0},
            {N3ATK, "N3ATK", 0.0, 6.0, 0.02, 0.0, "Envelope 3 Attack Time (s)", "ATTACK", "%.3f", 1.0},
            {N3PK, "N3PK", 0.0, 1.0, 1.0, 0.0, "Envelope 3 Peak Level (%)", "PEAK", "%.2f", 100.0},
            {N3HLD, "N3HLD", 0.0, 12.0, 0.3, 0.0, "Envelope 3 Hold Time (s)", "HOLD", "%.3f", 1.0},
            {N3DEC, "N3DEC", 0.001, 15.0, 0.6, 0.0, "Envelope 3 Decay Time (s)", "DECAY", "%.3f", 1.0},
            {N3SUS, "N3SUS", 0.0, 1.0, 0.7, 0.0, "Envelope 3 Sustain Level (%)", "SUSTAIN", "%.2f", 100.0},
            {N3REL, "N3REL", 0.0, 6.0, 0.1, 0.0, "Envelope 3 Release Time (s)", "RELEASE", "%.3f", 1.0},
            {N3FIN, "N3FIN", 0.0, 1.0, 0.0, 0.0, "Envelope 3 Final Level (%)", "FINAL", "%.2f", 100.0},
            {N4AMT, "N4AMT", 0.0, 1.0, 1.0, 0.0, "Envelope 4 Amount (%)", "AMOUNT", "%.2f", 100.0},
            {N4INI, "N4INI", 0.0, 1.0, 0.0, 0.0, "Envelope 4 Initial Level (%)", "INITIAL", "%.2f", 100.0},
            {N4DEL, "N4DEL", 0.0, 6.0, 0.0, 0.0, "Envelope 4 Delay Time (s)", "DELAY", "%.3f", 1.0},
            {N4ATK, "N4ATK", 0.0, 6.0, 0.02, 0.0, "Envelope 4 Attack Time (s)", "ATTACK", "%.3f", 1.0},
            {N4PK, "N4PK", 0.0, 1.0, 1.0, 0.0, "Envelope 4 Peak Level (%)", "PEAK", "%.2f", 100.0},
            {N4HLD, "N4HLD", 0.0, 12.0, 0.3, 0.0, "Envelope 4 Hold Time (s)", "HOLD", "%.3f", 1.0},
            {N4DEC, "N4DEC", 0.001, 15.0, 0.6, 0.0, "Envelope 4 Decay Time (s)", "DECAY", "%.3f", 1.0},
            {N4SUS, "N4SUS", 0.0, 1.0, 0.7, 0.0, "Envelope 4 Sustain Level (%)", "SUSTAIN", "%.2f", 100.0},
            {N4REL, "N4REL", 0.0, 6.0, 0.1, 0.0, "Envelope 4 Release Time (s)", "RELEASE", "%.3f", 1.0},
            {N4FIN, "N4FIN", 0.0, 1.0, 0.0, 0.0, "Envelope 4 Final Level (%)", "FINAL", "%.2f", 100.0},
            {N5AMT, "N5AMT", 0.0, 1.0, 1.0, 0.0, "Envelope 5 Amount (%)", "AMOUNT", "%.2f", 100.0},
            {N5INI, "N5INI", 0.0, 1.0, 0.0, 0.0, "Envelope 5 Initial Level (%)", "INITIAL", "%.2f", 100.0},
            {N5DEL, "N5DEL", 0.0, 6.0, 0.0, 0.0, "Envelope 5 Delay Time (s)", "DELAY", "%.3f", 1.0},
            {N5ATK, "N5ATK", 0.0, 6.0, 0.02, 0.0, "Envelope 5 Attack Time (s)", "ATTACK", "%.3f", 1.0},
            {N5PK, "N5PK", 0.0, 1.0, 1.0, 0.0, "Envelope 5 Peak Level (%)", "PEAK", "%.2f", 100.0},
            {N5HLD, "N5HLD", 0.0, 12.0, 0.3, 0.0, "Envelope 5 Hold Time (s)", "HOLD", "%.3f", 1.0},
            {N5DEC, "N5DEC", 0.001, 15.0, 0.6, 0.0, "Envelope 5 Decay Time (s)", "DECAY", "%.3f", 1.0},
            {N5SUS, "N5SUS", 0.0, 1.0, 0.7, 0.0, "Envelope 5 Sustain Level (%)", "SUSTAIN", "%.2f", 100.0},
            {N5REL, "N5REL", 0.0, 6.0, 0.1, 0.0, "Envelope 5 Release Time (s)", "RELEASE", "%.3f", 1.0},
            {N5FIN, "N5FIN", 0.0, 1.0, 0.0, 0.0, "Envelope 5 Final Level (%)", "FINAL", "%.2f", 100.0},
            {N6AMT, "N6AMT", 0.0, 1.0, 1.0, 0.0, "Envelope 6 Amount (%)", "AMOUNT", "%.2f", 100.0},
            {N6INI, "N6INI", 0.0, 1.0, 0.0, 0.0, "Envelope 6 Initial Level (%)", "INITIAL", "%.2f", 100.0},
            {N6DEL, "N6DEL", 0.0, 6.0, 0.0, 0.0, "Envelope 6 Delay Time (s)", "DELAY", "%.3f", 1.0},
            {N6ATK, "N6ATK", 0.0, 6.0, 0.02, 0.0, "Envelope 6 Attack Time (s)", "ATTACK", "%.3f", 1.0},
            {N6PK, "N6PK", 0.0, 1.0, 1.0, 0.0, "Envelope 6 Peak Level (%)", "PEAK", "%.2f", 100.0},
            {N6HLD, "N6HLD", 0.0, 12.0, 0.3, 0.0, "Envelope 6 Hold Time (s)", "HOLD", "%.3f", 1.0},
            {N6DEC, "N6DEC", 0.001, 15.0, 0.6, 0.0, "Envelope 6 Decay Time (s)", "DECAY", "%.3f", 1.0},
            {N6SUS, "N6SUS", 0.0, 1.0, 0.7, 0.0, "Envelope 6 Sustain Level (%)", "SUSTAIN", "%.2f", 100.0},
            {N6REL, "N6REL", 0.0, 6.0, 0.1, 0.0, "Envelope 6 Release Time (s)", "RELEASE", "%.3f", 1.0},
            {N6FIN, "N6FIN", 0.0, 1.0, 0.0, 0.0, "Envelope 6 Final Level (%)", "FINAL", "%.2f", 100.0},
            {L1FRQ, "L1FRQ", 0.01, 30.0, 1.0, 0.0, "LFO 1 Frequency (Hz)", "FREQ", "%.2f", 1.0},
            {L1PHS, "L1PHS", 0.0, 1.0, 0.0, 0.0, "LFO 1 Phase (degree)", "PHASE", "%.1f", 360.0},
            {L1MIN, "L1MIN", 0.0, 1.0, 0.0, 0.0, "LFO 1 Minimum Value (%)", "MIN", "%.2f", 100.0},
            {L1MAX, "L1MAX", 0.0, 1.0, 1.0, 0.0, "LFO 1 Maximum Value (%)", "MAX", "%.2f", 100.0},
            {L1AMT, "L1AMT", 0.0, 0.5, 0.5, 0.0, "LFO 1 Amount (%)", "AMOUNT", "%.2f", 200.0},
            {L1DST, "L1DST", 0.0, 1.0, 0.0, 0.0, "LFO 1 Distortion (%)", "DISTORT", "%.2f", 100.0},
            {L1RND, "L1RND", 0.0, 1.0, 0.0, 0.0, "LFO 1 Randomness (%)", "RANDOM", "%.2f", 100.0},
            {L2FRQ, "L2FRQ", 0.01, 30.0, 1.0, 0.0, "LFO 2 Frequency (Hz)", "FREQ", "%.2f", 1.0},
            {L2PHS, "L2PHS", 0.0, 1.0, 0.0, 0.0, "LFO 2 Phase (degree)", "PHASE", "%.1f", 360.0},
            {L2MIN, "L2MIN", 0.0, 1.0, 0.0, 0.0, "LFO 2 Minimum Value (%)", "MIN", "%.2f", 100.0},
            {L2MAX, "L2MAX", 0.0, 1.0, 1.0, 0.0, "LFO 2 Maximum Value (%)", "MAX", "%.2f", 100.0},
            {L2AMT, "L2AMT", 0.0, 0.5, 0.5, 0.0, "LFO 2 Amount (%)", "AMOUNT", "%.2f", 200.0},
            {L2DST, "L2DST", 0.0, 1.0, 0.0, 0.0, "LFO 2 Distortion (%)", "DISTORT", "%.2f", 100.0},
            {L2RND, "L2RND", 0.0, 1.0, 0.0, 0.0, "LFO 2 Randomness (%)", "RANDOM", "%.2f", 100.0},
            {L3FRQ, "L3FRQ", 0.01, 30.0, 1.0, 0.0, "LFO 3 Frequency (Hz)", "FREQ", "%.2f", 1.0},
            {L3PHS, "L3PHS", 0.0, 1.0, 0.0, 0.0, "LFO 3 Phase (degree)", "PHASE", "%.1f", 360.0},
            {L3MIN, "L3MIN", 0.0, 1.0, 0.0, 0.0, "LFO 3 Minimum Value (%)", "MIN", "%.2f", 100.0},
            {L3MAX, "L3MAX", 0.0, 1.0, 1.0, 0.0, "LFO 3 Maximum Value (%)", "MAX", "%.2f", 100.0},
            {L3AMT, "L3AMT", 0.0, 0.5, 0.5, 0.0, "LFO 3 Amount (%)", "AMOUNT", "%.2f", 200.0},
            {L3DST, "L3DST", 0.0, 1.0, 0.0, 0.0, "LFO 3 Distortion (%)", "DISTORT", "%.2f", 100.0},
            {L3RND, "L3RND", 0.0, 1.0, 0.0, 0.0, "LFO 3 Randomness (%)", "RANDOM", "%.2f", 100.0},
            {L4FRQ, "L4FRQ", 0.01, 30.0, 1.0, 0.0, "LFO 4 Frequency (Hz)", "FREQ", "%.2f", 1.0},
            {L4PHS, "L4PHS", 0.0, 1.0, 0.0, 0.0, "LFO 4 Phase (degree)", "PHASE", "%.1f", 360.0},
            {L4MIN, "L4MIN", 0.0, 1.0, 0.0, 0.0, "LFO 4 Minimum Value (%)", "MIN", "%.2f", 100.0},
            {L4MAX, "L4MAX", 0.0, 1.0, 1.0, 0.0, "LFO 4 Maximum Value (%)", "MAX", "%.2f", 100.0},
            {L4AMT, "L4AMT", 0.0, 0.5, 0.5, 0.0, "LFO 4 Amount (%)", "AMOUNT", "%.2f", 200.0},
            {L4DST, "L4DST", 0.0, 1.0, 0.0, 0.0, "LFO 4 Distortion (%)", "DISTORT", "%.2f", 100.0},
            {L4RND, "L4RND", 0.0, 1.0, 0.0, 0.0, "LFO 4 Randomness (%)", "RANDOM", "%.2f", 100.0},
            {L5FRQ, "L5FRQ", 0.01, 30.0, 1.0, 0.0, "LFO 5 Frequency (Hz)", "FREQ", "%.2f", 1.0},
            {L5PHS, "L5PHS", 0.0, 1.0, 0.0, 0.0, "LFO 5 Phase (degree)", "PHASE", "%.1f", 360.0},
            {L5MIN, "L5MIN", 0.0, 1.0, 0.0, 0.0, "LFO 5 Minimum Value (%)", "MIN", "%.2f", 100.0},
            {L5MAX, "L5MAX", 0.0, 1.0, 1.0, 0.0, "LFO 5 Maximum Value (%)", "MAX", "%.2f", 100.0},
            {L5AMT, "L5AMT", 0.0, 0.5, 0.5, 0.0, "LFO 5 Amount (%)", "AMOUNT", "%.2f", 200.0},
            {L5DST, "L5DST", 0.0, 1.0, 0.0, 0.0, "LFO 5 Distortion (%)", "DISTORT", "%.2f", 100.0},
            {L5RND, "L5RND", 0.0, 1.0, 0.0, 0.0, "LFO 5 Randomness (%)", "RANDOM", "%.2f", 100.0},
            {L6FRQ, "L6FRQ", 0.01, 30.0, 1.0, 0.0, "LFO 6 Frequency (Hz)", "FREQ", "%.2f", 1.0},
            {L6PHS, "L6PHS", 0.0, 1.0, 0.0, 0.0, "LFO 6 Phase (degree)", "PHASE", "%.1f", 360.0},
            {L6MIN, "L6MIN", 0.0, 1.0, 0.0, 0.0, "LFO 6 Minimum Value (%)", "MIN", "%.2f", 100.0},
            {L6MAX, "L6MAX", 0.0, 1.0, 1.0, 0.0, "LFO 6 Maximum Value (%)", "MAX", "%.2f", 100.0},
            {L6AMT, "L6AMT", 0.0, 0.5, 0.5, 0.0, "LFO 6 Amount (%)", "AMOUNT", "%.2f", 200.0},
            {L6DST, "L6DST", 0.0, 1.0, 0.0, 0.0, "LFO 6 Distortion (%)", "DISTORT", "%.2f", 100.0},
            {L6RND, "L6RND", 0.0, 1.0, 0.0, 0.0, "LFO 6 Randomness (%)", "RANDOM", "%.2f", 100.0},
            {L7FRQ, "L7FRQ", 0.01, 30.0, 1.0, 0.0, "LFO 7 Frequency (Hz)", "FREQ", "%.2f", 1.0},
            {L7PHS, "L7PHS", 0.0, 1.0, 0.0, 0.0, "LFO 7 Phase (degree)", "PHASE", "%.1f", 360.0},
            {L7MIN, "L7MIN", 0.0, 1.0, 0.0, 0.0, "LFO 7 Minimum Value (%)", "MIN", "%.2f", 100.0},
            {L7MAX, "L7MAX", 0.0, 1.0, 1.0, 0.0, "LFO 7 Maximum Value (%)", "MAX", "%.2f", 100.0},
            {L7AMT, "L7AMT", 0.0, 0.5, 0.5, 0.0, "LFO 7 Amount (%)", "AMOUNT", "%.2f", 200.0},
            {L7DST, "L7DST", 0.0, 1.0, 0.0, 0.0, "LFO 7 Distortion (%)", "DISTORT", "%.2f", 100.0},
            {L7RND, "L7RND", 0.0, 1.0, 0.0, 0.0, "LFO 7 Randomness (%)", "RANDOM", "%.2f", 100.0},
            {L8FRQ, "L8FRQ", 0.01, 30.0, 1.0, 0.0, "LFO 8 Frequency (Hz)", "FREQ", "%.2f", 1.0},
            {L8PHS, "L8PHS", 0.0, 1.0, 0.0, 0.0, "LFO 8 Phase (degree)", "PHASE", "%.1f", 360.0},
            {L8MIN, "L8MIN", 0.0, 1.0, 0.0, 0.0, "LFO 8 Minimum Value (%)", "MIN", "%.2f", 100.0},
            {L8MAX, "L8MAX", 0.0, 1.0, 1.0, 0.0, "LFO 8 Maximum Value (%)", "MAX", "%.2f", 100.0},
            {L8AMT, "L8AMT", 0.0, 0.5, 0.5, 0.0, "LFO 8 Amount (%)", "AMOUNT", "%.2f", 200.0},
            {L8DST, "L8DST", 0.0, 1.0, 0.0, 0.0, "LFO 8 Distortion (%)", "DISTORT", "%.2f", 100.0},
            {L8RND, "L8RND", 0.0, 1.0, 0.0, 0.0, "LFO 8 Randomness (%)", "RANDOM", "%.2f", 100.0},
            {MODE, "MODE", 0.0, 13.0, 0.0, 0.0, "Operating Mode", "MODE", nullptr, 1.0},
            {MWAV, "MWAV", 0.0, 9.0, 0.0, 0.0, "Modulator Waveform", "WAVEFORM", nullptr, 1.0},
            {CWAV, "CWAV", 0.0, 9.0, 0.0, 0.0, "Carrier Waveform", "WAVEFORM", nullptr, 1.0},
            {MF1TYP, "MF1TYP", 0.0, 6.0, 0.0, 0.0, "Modulator Filter 1 Type", "TYPE", nullptr, 1.0},
            {MF2TYP, "MF2TYP", 0.0, 6.0, 0.0, 0.0, "Modulator Filter 2 Type", "TYPE", nullptr, 1.0},
            {CF1TYP, "CF1TYP", 0.0, 6.0, 0.0, 0.0, "Carrier Filter 1 Type", "TYPE", nullptr, 1.0},
            {CF2TYP, "CF2TYP", 0.0, 6.0, 0.0, 0.0, "Carrier Filter 2 Type", "TYPE", nullptr, 1.0},
            {EF1TYP, "EF1TYP", 0.0, 6.0, 0.0, 0.0, "Effects Filter 1 Type", "TYPE", nullptr, 1.0},
            {EF2TYP, "EF2TYP", 0.0, 6.0, 0.0, 0.0, "Effects Filter 2 Type", "TYPE", nullptr, 1.0},
            {L1WAV, "L1WAV", 0.0, 8.0, 0.0, 0.0, "LFO 1 Waveform", "WAVEFORM", nullptr, 1.0},
            {L2WAV, "L2WAV", 0.0, 8.0, 0.0, 0.0, "LFO 2 Waveform", "WAVEFORM", nullptr, 1.0},
            {L3WAV, "L3WAV", 0.0, 8.0, 0.0, 0.0, "LFO 3 Waveform", "WAVEFORM", nullptr, 1.0},
            {L4WAV, "L4WAV", 0.0, 8.0, 0.0, 0.0, "LFO 4 Waveform", "WAVEFORM", nullptr, 1.0},
            {L5WAV, "L5WAV", 0.0, 8.0, 0.0, 0.0, "LFO 5 Waveform", "WAVEFORM", nullptr, 1.0},
            {L6WAV, "L6WAV", 0.0, 8.0, 0.0, 0.0, "LFO 6 Waveform", "WAVEFORM", nullptr, 1.0},
            {L7WAV, "L7WAV", 0.0, 8.0, 0.0, 0.0, "LFO 7 Waveform", "WAVEFORM", nullptr, 1.0},
            {L8WAV, "L8WAV", 0.0, 8.0, 0.0, 0.0, "LFO 8 Waveform", "WAVEFORM", nullptr, 1.0},
        };

        /// The row of a parameter; the caller checks that the identifier is valid.
        static constexpr ParamDescription const& row(int const param_id) noexcept
        {
            // Indexes without a bounds test, so an identifier such as -1 or 272 is undefined
            // behaviour at run time and a compile error in a constant expression.
            // ShortLabels::of() shows the expected use: it asks is_valid() first and falls back to
            // an empty caption. The reference points into static storage, so it stays valid for
            // the whole run and callers need not copy the row.
            return ROWS[param_id];
        }

        // The guard to use before row(). It takes an int and not a ParamId, so that a number from
        // elsewhere can be tested before it is treated as an identifier. Both kinds of parameter,
        // continuous and discrete, count as valid.
        static constexpr bool is_valid(int const param_id) noexcept
        {
            // With 272 rows, 0 and 271 pass while -1 and 272 do not. The lower bound is needed
            // because the argument is signed: a negative number is below PARAM_ID_COUNT and would
            // otherwise be accepted as an index in front of the table.
            return param_id >= 0 && param_id < PARAM_ID_COUNT;
        }

        // Tells the kinds apart by position alone, without reading the row, which works because
        // all discrete parameters follow the continuous ones. A new continuous parameter therefore
        // belongs before MODE, and a new discrete one at MODE or after it. The answer is also
        // false for numbers that are no identifier at all, so false means continuous only when
        // is_valid() holds.
        static constexpr bool is_discrete(int const param_id) noexcept
        {
            // FLOAT_PARAMS is the first discrete identifier. In the table that is MODE at row 255,
            // so L8RND at 254 gives false, and MODE and L8WAV at 271 give true. The upper bound
            // keeps 272 and beyond from counting as discrete.
            return param_id >= FLOAT_PARAMS && param_id < PARAM_ID_COUNT;
        }

        /// One field of every row, in identifier order.
        template<class Field>
        static constexpr std::array<Field, SIZE> column(Field ParamDescription::*const field) noexcept
        {
            // Hands over to the private overload with the indices 0 to SIZE - 1 as a type, from
            // which that overload deduces its index pack. The element type follows from the member
            // pointer: column(&ParamDescription::max_value) gives an array of 272 doubles that
            // starts with 1.0, 5.0, 4800.0 and 3.0, the maxima of MIX, PM, FM and AM. Being
            // constexpr, it can fill a constant array during compilation.
            return column(field, std::make_index_sequence<SIZE>());
        }

    private:
        // Does the work for the public overload; the second argument carries no data and exists
        // only so that Ids can be deduced as 0, 1, 2 and so on. It is private because another
        // index sequence would give a wrong result: a shorter one would leave the remaining
        // elements zeroed, and a reordered one would break the rule that element i belongs to
        // identifier i.
        template<class Field, std::size_t... Ids>
        static constexpr std::array<Field, SIZE> column(
            Field ParamDescription::*const field,
            std::index_sequence<Ids...>
        ) noexcept
        {
            // The pack expands to ROWS[0].*field, ROWS[1].*field and so on up to the last row, so
            // all elements are initialised at once and no default-filled array has to be
            // overwritten. The outer braces belong to std::array and the inner ones to the
            // built-in array it wraps. Elements are copies, but for a text field only the pointer
            // is copied, and it refers to the same string literal as the row.
            return {{(ROWS[Ids].*field)...}};
        }
};


namespace ParamTableChecks
{

// Proves the rule that row(), column() and the caption lookup depend on, namely that the index and
// the identifier are the same number. Without it, a row inserted in the wrong place would still
// compile and silently give parameters the range, label and format of their neighbours. The checks
// stand outside the class because its constexpr functions cannot be used in a constant expression
// until the class is complete.
constexpr bool has_rows_in_identifier_order() noexcept
{
    // Counts with an index instead of using a range-based loop because the position itself is what
    // each row is compared with.
    for (std::size_t i = 0; i != ParamTable::SIZE; ++i) {
        // If the rows of PM and FM changed places, ROWS[1].id would be 2 and the comparison would
        // fail at i = 1. A repeated identifier fails as well, since it can match only one
        // position. The cast brings the identifier to the unsigned type of the index, so both
        // sides are compared as the same type.
        if ((std::size_t)ParamTable::ROWS[i].id != i) {
            // Stops at the first mismatch. The static_assert sees only this bool, so its message
            // names the broken rule and not the row; when it fires, look at the rows edited last
            // and at the order of the identifiers.
            return false;
        }
    }

    // Reached only when each identifier from 0 to SIZE - 1 has been found at its own index, which
    // also rules out gaps and duplicates.
    return true;
}


/// The continuous parameters have a value format, the discrete ones none.
constexpr bool has_formats_for_continuous_params_only() noexcept
{
    // Walks by index because is_discrete() decides by identifier, and the index may stand in for
    // it once the order check holds.
    for (std::size_t i = 0; i != ParamTable::SIZE; ++i) {
        // The cast is lossless, as the index stays below 272, and it matches the signed parameter
        // of is_discrete(). The local variable has the same name as that function, which is why
        // the call is qualified with the class.
        bool const is_discrete = ParamTable::is_discrete((int)i);

        // Compares two yes-or-no answers, so it catches errors in both directions. MIX has a
        // format and is not discrete, which gives false != false and passes; MODE has none and is
        // discrete, which gives true != true and passes as well. A continuous row with a null
        // format, or a discrete row with a text, makes the two sides differ.
        if ((ParamTable::ROWS[i].format == nullptr) != is_discrete) {
            // Also reached when the formats are right but FLOAT_PARAMS does not fall on the first
            // row without one. A parameter added on the wrong side of that border therefore fails
            // here even if its own row is consistent.
            return false;
        }
    }

    // From here on, a null format and is_discrete() are two ways to ask the same question about a
    // valid identifier. Code that formats a value can rely on a non-null format for each
    // continuous parameter.
    return true;
}


// Checks the three numbers of each row against each other, in the parameter's own unit; the scale
// and the rounding step play no part. It catches slips such as a swapped minimum and maximum, or a
// default typed as a percentage: 75 instead of 0.75 in a range from 0 to 1.
constexpr bool has_defaults_within_ranges() noexcept
{
    // The position does not matter for this rule, so the rows are visited by reference without an
    // index.
    for (ParamDescription const& row : ParamTable::ROWS) {
        // Equal bounds are rejected too, not only reversed ones. A range of zero width would leave
        // a parameter nothing to vary, and the ratio (value - min) / (max - min) would divide by
        // zero.
        if (row.min_value >= row.max_value) {
            // Negative ranges need care here: the echo's damping gain runs from -36.0 to -0.01,
            // which is ascending, while the same two numbers written by magnitude would end up at
            // this line.
            return false;
        }

        // Strict comparisons keep both ends legal, which many rows need: the filter frequencies
        // default to their maximum of 24000 and the wet levels to their minimum of 0. For EEFB,
        // 0.75 is neither below 0 nor above 0.999, so the row passes, whereas a default of 1.0
        // would not.
        if (row.default_value < row.min_value || row.default_value > row.max_value) {
            // Raising a minimum or lowering a maximum can lead here without any change to the
            // default, so the three values have to be adjusted together.
            return false;
        }
    }

    // A default taken from the table can thus be used as it is, without clamping it to the range
    // first.
    return true;
}

// Evaluated in each source file that includes this header, at no cost at run time. The other
// lookups by identifier, including the format check on the next line, mean what they say only
// while this one holds, so if several assertions fail together, start with this one.
static_assert(has_rows_in_identifier_order(), "row i of the parameter table must have id i");
// Covers the opposite case as well: it also fails when a discrete parameter has a format, not only
// when a continuous one lacks it.
static_assert(has_formats_for_continuous_params_only(), "a format for every continuous parameter");
// Fails for a reversed or zero-width range too, even when the default itself looks reasonable. It
// sees only this table; parameter objects that are built elsewhere with their own bounds are not
// compared here.
static_assert(has_defaults_within_ranges(), "every default within its parameter's range");

}

}

#endif
