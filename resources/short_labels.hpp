#ifndef QUIRN__RESOURCES__SHORT_LABELS_HPP
#define QUIRN__RESOURCES__SHORT_LABELS_HPP

/*
 * The short captions that the tab bitmaps carry above every knob: at most 9 characters of the
 * artwork's 5 x 7 font, so that a caption fits the 58-pixel width of a parameter editor. The
 * full label of every parameter is the editor's tooltip.
 */

namespace QUIRN
{

namespace ShortLabels
{

constexpr int MAX_LENGTH = 9;

namespace Detail
{

inline constexpr char const* VOICE[26] = {
    "AMP", "VEL SENS", "FOLD", "PORT LEN", "PORT DPT", "DETUNE", "FINE", "WIDTH", "PAN",
    "VOLUME", "HARM 1", "HARM 2", "HARM 3", "HARM 4", "HARM 5", "HARM 6", "HARM 7", "HARM 8",
    "HARM 9", "HARM 10", "FREQ", "Q", "GAIN", "FREQ", "Q", "GAIN",
};

inline constexpr char const* EFFECTS[23] = {
    "OVERDRIVE", "DISTORT", "FREQ", "Q", "GAIN", "FREQ", "Q", "GAIN",
    "DELAY", "FEEDBACK", "DAMP FRQ", "DAMP GN", "WIDTH", "HIGH PASS", "WET", "DRY",
    "ROOM", "DAMP FRQ", "DAMP GN", "WIDTH", "HIGH PASS", "WET", "DRY",
};

inline constexpr char const* FLEXIBLE_CONTROLLER[6] = {
    "INPUT", "MIN", "MAX", "AMOUNT", "DISTORT", "RANDOM",
};

inline constexpr char const* ENVELOPE[10] = {
    "AMOUNT", "INITIAL", "DELAY", "ATTACK", "PEAK", "HOLD", "DECAY", "SUSTAIN", "RELEASE",
    "FINAL",
};

inline constexpr char const* LFO[7] = {
    "FREQ", "PHASE", "MIN", "MAX", "AMOUNT", "DISTORT", "RANDOM",
};

inline constexpr char const* SYNTH[4] = {"MIX", "PM", "FM", "AM"};

}

/// The caption of a parameter's knob; empty outside 0 to 271.
inline constexpr char const* of(int const param_id) noexcept
{
    if (param_id < 0) {
        return "";
    }

    if (param_id < 4) {
        return Detail::SYNTH[param_id];
    }

    if (param_id < 56) {
        return Detail::VOICE[(param_id - 4) % 26];
    }

    if (param_id < 79) {
        return Detail::EFFECTS[param_id - 56];
    }

    if (param_id < 139) {
        return Detail::FLEXIBLE_CONTROLLER[(param_id - 79) % 6];
    }

    if (param_id < 199) {
        return Detail::ENVELOPE[(param_id - 139) % 10];
    }

    if (param_id < 255) {
        return Detail::LFO[(param_id - 199) % 7];
    }

    if (param_id == 255) {
        return "MODE";
    }

    if (param_id == 256 || param_id == 257 || (param_id >= 264 && param_id < 272)) {
        return "WAVEFORM";
    }

    if (param_id >= 258 && param_id < 264) {
        return "TYPE";
    }

    return "";
}

}

}

#endif
