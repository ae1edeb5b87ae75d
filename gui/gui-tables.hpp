#ifndef QUIRN__GUI__GUI_TABLES_HPP
#define QUIRN__GUI__GUI_TABLES_HPP

/*
 * The editor's constant tables. Included by gui/gui.hpp only; everything here is constant data
 * (constant-initialised, so no other static object can see it half built) except the index of
 * controller rows by identifier, which the first lookup builds.
 */

#include "gui/gui.hpp"

namespace QUIRN
{

inline char const* const GUI::PARAMS[GUI::PARAMS_COUNT] = {
    "Modulator Additive Volume (%)", // 0
    "Phase Modulation (%)", // 1
    "Frequency Modulation (%)", // 2
    "Amplitude Modulation (%)", // 3
    "Modulator Amplitude (%)", // 4
    "Modulator Velocity Sensitivity (%)", // 5
    "Modulator Folding (%)", // 6
    "Modulator Portamento Length (s)", // 7
    "Modulator Portamento Depth (cents)", // 8
    "Modulator Detune (semitones)", // 9
    "Modulator Fine Detune (cents)", // 10
    "Modulator Width (%)", // 11
    "Modulator Pan (%)", // 12
    "Modulator Volume (%)", // 13
    "Modulator Custom Waveform 1st Harmonic (%)", // 14
    "Modulator Custom Waveform 2nd Harmonic (%)", // 15
    "Modulator Custom Waveform 3rd Harmonic (%)", // 16
    "Modulator Custom Waveform 4th Harmonic (%)", // 17
    "Modulator Custom Waveform 5th Harmonic (%)", // 18
    "Modulator Custom Waveform 6th Harmonic (%)", // 19
    "Modulator Custom Waveform 7th Harmonic (%)", // 20
    "Modulator Custom Waveform 8th Harmonic (%)", // 21
    "Modulator Custom Waveform 9th Harmonic (%)", // 22
    "Modulator Custom Waveform 10th Harmonic (%)", // 23
    "Modulator Filter 1 Frequency (Hz)", // 24
    "Modulator Filter 1 Q Factor", // 25
    "Modulator Filter 1 Gain (dB)", // 26
    "Modulator Filter 2 Frequency (Hz)", // 27
    "Modulator Filter 2 Q Factor", // 28
    "Modulator Filter 2 Gain (dB)", // 29
    "Carrier Amplitude (%)", // 30
    "Carrier Velocity Sensitivity (%)", // 31
    "Carrier Folding (%)", // 32
    "Carrier Portamento Length (s)", // 33
    "Carrier Portamento Depth (cents)", // 34
    "Carrier Detune (semitones)", // 35
    "Carrier Fine Detune (cents)", // 36
    "Carrier Width (%)", // 37
    "Carrier Pan (%)", // 38
    "Carrier Volume (%)", // 39
    "Carrier Custom Waveform 1st Harmonic (%)", // 40
    "Carrier Custom Waveform 2nd Harmonic (%)", // 41
    "Carrier Custom Waveform 3rd Harmonic (%)", // 42
    "Carrier Custom Waveform 4th Harmonic (%)", // 43
    "Carrier Custom Waveform 5th Harmonic (%)", // 44
    "Carrier Custom Waveform 6th Harmonic (%)", // 45
    "Carrier Custom Waveform 7th Harmonic (%)", // 46
    "Carrier Custom Waveform 8th Harmonic (%)", // 47
    "Carrier Custom Waveform 9th Harmonic (%)", // 48
    "Carrier Custom Waveform 10th Harmonic (%)", // 49
    "Carrier Filter 1 Frequency (Hz)", // 50
    "Carrier Filter 1 Q Factor", // 51
    "Carrier Filter 1 Gain (dB)", // 52
    "Carrier Filter 2 Frequency (Hz)", // 53
    "Carrier Filter 2 Q Factor", // 54
    "Carrier Filter 2 Gain (dB)", // 55
    "Overdrive Gain (%)", // 56
    "Distortaion Gain (%)", // 57
    "Filter 1 Frequency (Hz)", // 58
    "Filter 1 Q Factor", // 59
    "Filter 1 Gain (dB)", // 60
    "Filter 2 Frequency (Hz)", // 61
    "Filter 2 Q Factor", // 62
    "Filter 2 Gain (dB)", // 63
    "Echo Delay (s)", // 64
    "Echo Feedback (%)", // 65
    "Echo Dampening Frequency (Hz)", // 66
    "Echo Dampening Gain (dB)", // 67
    "Echo Stereo Width (%)", // 68
    "Echo Highpass Frequency (Hz)", // 69
    "Echo Wet Volume (%)", // 70
    "Echo Dry Volume (%)", // 71
    "Reverb Room Size (%)", // 72
    "Reverb Dampening Frequency (Hz)", // 73
    "Reverb Dampening Gain (dB)", // 74
    "Reverb Stereo Width (%)", // 75
    "Reverb Highpass Frequency (Hz)", // 76
    "Reverb Wet Volume (%)", // 77
    "Reverb Dry Volume (%)", // 78
    "Flexible Controller 1 Input (%)", // 79
    "Flexible Controller 1 Minimum Value (%)", // 80
    "Flexible Controller 1 Maximum Value (%)", // 81
    "Flexible Controller 1 Amount (%)", // 82
    "Flexible Controller 1 Distortion (%)", // 83
    "Flexible Controller 1 Randomness (%)", // 84
    "Flexible Controller 2 Input (%)", // 85
    "Flexible Controller 2 Minimum Value (%)", // 86
    "Flexible Controller 2 Maximum Value (%)", // 87
    "Flexible Controller 2 Amount (%)", // 88
    "Flexible Controller 2 Distortion (%)", // 89
    "Flexible Controller 2 Randomness (%)", // 90
    "Flexible Controller 3 Input (%)", // 91
    "Flexible Controller 3 Minimum Value (%)", // 92
    "Flexible Controller 3 Maximum Value (%)", // 93
    "Flexible Controller 3 Amount (%)", // 94
    "Flexible Controller 3 Distortion (%)", // 95
    "Flexible Controller 3 Randomness (%)", // 96
    "Flexible Controller 4 Input (%)", // 97
    "Flexible Controller 4 Minimum Value (%)", // 98
    "Flexible Controller 4 Maximum Value (%)", // 99
    "Flexible Controller 4 Amount (%)", // 100
    "Flexible Controller 4 Distortion (%)", // 101
    "Flexible Controller 4 Randomness (%)", // 102
    "Flexible Controller 5 Input (%)", // 103
    "Flexible Controller 5 Minimum Value (%)", // 104
    "Flexible Controller 5 Maximum Value (%)", // 105
    "Flexible Controller 5 Amount (%)", // 106
    "Flexible Controller 5 Distortion (%)", // 107
    "Flexible Controller 5 Randomness (%)", // 108
    "Flexible Controller 6 Input (%)", // 109
    "Flexible Controller 6 Minimum Value (%)", // 110
    "Flexible Controller 6 Maximum Value (%)", // 111
    "Flexible Controller 6 Amount (%)", // 112
    "Flexible Controller 6 Distortion (%)", // 113
    "Flexible Controller 6 Randomness (%)", // 114
    "Flexible Controller 7 Input (%)", // 115
    "Flexible Controller 7 Minimum Value (%)", // 116
    "Flexible Controller 7 Maximum Value (%)", // 117
    "Flexible Controller 7 Amount (%)", // 118
    "Flexible Controller 7 Distortion (%)", // 119
    "Flexible Controller 7 Randomness (%)", // 120
    "Flexible Controller 8 Input (%)", // 121
    "Flexible Controller 8 Minimum Value (%)", // 122
    "Flexible Controller 8 Maximum Value (%)", // 123
    "Flexible Controller 8 Amount (%)", // 124
    "Flexible Controller 8 Distortion (%)", // 125
    "Flexible Controller 8 Randomness (%)", // 126
    "Flexible Controller 9 Input (%)", // 127
    "Flexible Controller 9 Minimum Value (%)", // 128
    "Flexible Controller 9 Maximum Value (%)", // 129
    "Flexible Controller 9 Amount (%)", // 130
    "Flexible Controller 9 Distortion (%)", // 131
    "Flexible Controller 9 Randomness (%)", // 132
    "Flexible Controller 10 Input (%)", // 133
    "Flexible Controller 10 Minimum Value (%)", // 134
    "Flexible Controller 10 Maximum Value (%)", // 135
    "Flexible Controller 10 Amount (%)", // 136
    "Flexible Controller 10 Distortion (%)", // 137
    "Flexible Controller 10 Randomness (%)", // 138
    "Envelope 1 Amount (%)", // 139
    "Envelope 1 Initial Level (%)", // 140
    "Envelope 1 Delay Time (s)", // 141
    "Envelope 1 Attack Time (s)", // 142
    "Envelope 1 Peak Level (%)", // 143
    "Envelope 1 Hold Time (s)", // 144
    "Envelope 1 Decay Time (s)", // 145
    "Envelope 1 Sustain Level (%)", // 146
    "Envelope 1 Release Time (s)", // 147
    "Envelope 1 Final Level (%)", // 148
    "Envelope 2 Amount (%)", // 149
    "Envelope 2 Initial Level (%)", // 150
    "Envelope 2 Delay Time (s)", // 151
    "Envelope 2 Attack Time (s)", // 152
    "Envelope 2 Peak Level (%)", // 153
    "Envelope 2 Hold Time (s)", // 154
    "Envelope 2 Decay Time (s)", // 155
    "Envelope 2 Sustain Level (%)", // 156
    "Envelope 2 Release Time (s)", // 157
    "Envelope 2 Final Level (%)", // 158
    "Envelope 3 Amount (%)", // 159
    "Envelope 3 Initial Level (%)", // 160
    "Envelope 3 Delay Time (s)", // 161
    "Envelope 3 Attack Time (s)", // 162
    "Envelope 3 Peak Level (%)", // 163
    "Envelope 3 Hold Time (s)", // 164
    "Envelope 3 Decay Time (s)", // 165
    "Envelope 3 Sustain Level (%)", // 166
    "Envelope 3 Release Time (s)", // 167
    "Envelope 3 Final Level (%)", // 168
    "Envelope 4 Amount (%)", // 169
    "Envelope 4 Initial Level (%)", // 170
    "Envelope 4 Delay Time (s)", // 171
    "Envelope 4 Attack Time (s)", // 172
    "Envelope 4 Peak Level (%)", // 173
    "Envelope 4 Hold Time (s)", // 174
    "Envelope 4 Decay Time (s)", // 175
    "Envelope 4 Sustain Level (%)", // 176
    "Envelope 4 Release Time (s)", // 177
    "Envelope 4 Final Level (%)", // 178
    "Envelope 5 Amount (%)", // 179
    "Envelope 5 Initial Level (%)", // 180
    "Envelope 5 Delay Time (s)", // 181
    "Envelope 5 Attack Time (s)", // 182
    "Envelope 5 Peak Level (%)", // 183
    "Envelope 5 Hold Time (s)", // 184
    "Envelope 5 Decay Time (s)", // 185
    "Envelope 5 Sustain Level (%)", // 186
    "Envelope 5 Release Time (s)", // 187
    "Envelope 5 Final Level (%)", // 188
    "Envelope 6 Amount (%)", // 189
    "Envelope 6 Initial Level (%)", // 190
    "Envelope 6 Delay Time (s)", // 191
    "Envelope 6 Attack Time (s)", // 192
    "Envelope 6 Peak Level (%)", // 193
    "Envelope 6 Hold Time (s)", // 194
    "Envelope 6 Decay Time (s)", // 195
    "Envelope 6 Sustain Level (%)", // 196
    "Envelope 6 Release Time (s)", // 197
    "Envelope 6 Final Level (%)", // 198
    "LFO 1 Frequency (Hz)", // 199
    "LFO 1 Phase (degree)", // 200
    "LFO 1 Minimum Value (%)", // 201
    "LFO 1 Maximum Value (%)", // 202
    "LFO 1 Amount (%)", // 203
    "LFO 1 Distortion (%)", // 204
    "LFO 1 Randomness (%)", // 205
    "LFO 2 Frequency (Hz)", // 206
    "LFO 2 Phase (degree)", // 207
    "LFO 2 Minimum Value (%)", // 208
    "LFO 2 Maximum Value (%)", // 209
    "LFO 2 Amount (%)", // 210
    "LFO 2 Distortion (%)", // 211
    "LFO 2 Randomness (%)", // 212
    "LFO 3 Frequency (Hz)", // 213
    "LFO 3 Phase (degree)", // 214
    "LFO 3 Minimum Value (%)", // 215
    "LFO 3 Maximum Value (%)", // 216
    "LFO 3 Amount (%)", // 217
    "LFO 3 Distortion (%)", // 218
    "LFO 3 Randomness (%)", // 219
    "LFO 4 Frequency (Hz)", // 220
    "LFO 4 Phase (degree)", // 221
    "LFO 4 Minimum Value (%)", // 222
    "LFO 4 Maximum Value (%)", // 223
    "LFO 4 Amount (%)", // 224
    "LFO 4 Distortion (%)", // 225
    "LFO 4 Randomness (%)", // 226
    "LFO 5 Frequency (Hz)", // 227
    "LFO 5 Phase (degree)", // 228
    "LFO 5 Minimum Value (%)", // 229
    "LFO 5 Maximum Value (%)", // 230
    "LFO 5 Amount (%)", // 231
    "LFO 5 Distortion (%)", // 232
    "LFO 5 Randomness (%)", // 233
    "LFO 6 Frequency (Hz)", // 234
    "LFO 6 Phase (degree)", // 235
    "LFO 6 Minimum Value (%)", // 236
    "LFO 6 Maximum Value (%)", // 237
    "LFO 6 Amount (%)", // 238
    "LFO 6 Distortion (%)", // 239
    "LFO 6 Randomness (%)", // 240
    "LFO 7 Frequency (Hz)", // 241
    "LFO 7 Phase (degree)", // 242
    "LFO 7 Minimum Value (%)", // 243
    "LFO 7 Maximum Value (%)", // 244
    "LFO 7 Amount (%)", // 245
    "LFO 7 Distortion (%)", // 246
    "LFO 7 Randomness (%)", // 247
    "LFO 8 Frequency (Hz)", // 248
    "LFO 8 Phase (degree)", // 249
    "LFO 8 Minimum Value (%)", // 250
    "LFO 8 Maximum Value (%)", // 251
    "LFO 8 Amount (%)", // 252
    "LFO 8 Distortion (%)", // 253
    "LFO 8 Randomness (%)", // 254
    "Operating Mode", // 255
    "Modulator Waveform", // 256
    "Carrier Waveform", // 257
    "Modulator Filter 1 Type", // 258
    "Modulator Filter 2 Type", // 259
    "Carrier Filter 1 Type", // 260
    "Carrier Filter 2 Type", // 261
    "Effects Filter 1 Type", // 262
    "Effects Filter 2 Type", // 263
    "LFO 1 Waveform", // 264
    "LFO 2 Waveform", // 265
    "LFO 3 Waveform", // 266
    "LFO 4 Waveform", // 267
    "LFO 5 Waveform", // 268
    "LFO 6 Waveform", // 269
    "LFO 7 Waveform", // 270
    "LFO 8 Waveform", // 271
};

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

inline char const* const GUI::BIQUAD_FILTER_TYPES[GUI::BIQUAD_FILTER_TYPES_COUNT] = {
    "LP",
    "HP",
    "BP",
    "Notch",
    "Bell",
    "LS",
    "HS",
};

inline GUI::Controller const* GUI::controllers_by_id[GUI::CONTROLLER_IDS_COUNT] = {};
inline bool GUI::controllers_by_id_initialized = false;


inline void GUI::initialize_controllers_by_id() noexcept
{
    if (controllers_by_id_initialized) {
        return;
    }

    for (int id = 0; id != CONTROLLER_IDS_COUNT; ++id) {
        controllers_by_id[id] = nullptr;
    }

    for (Controller const& controller : CONTROLLERS) {
        if (controller.id < CONTROLLER_IDS_COUNT) {
            controllers_by_id[controller.id] = &controller;
        }
    }

    controllers_by_id_initialized = true;
}


inline GUI::Controller const* GUI::get_controller(int const controller_id) noexcept
{
    // A host may set up several instances on different threads at once: the local static's
    // guard builds the table exactly once, and every caller waits until it is complete.
    static bool const is_table_built = (
        initialize_controllers_by_id(), controllers_by_id_initialized
    );
    (void)is_table_built;

    if (controller_id < 0 || controller_id >= CONTROLLER_IDS_COUNT) {
        return &CONTROLLERS[0];
    }

    Controller const* const controller = controllers_by_id[controller_id];

    return controller == nullptr ? &CONTROLLERS[0] : controller;
}

}

#endif
