/*
Included before the guard: dsp/param.hpp includes this header again at its
end, and its bodies need this class complete by then.
*/
#include "dsp/param.hpp"

#ifndef QUIRN__DSP__ENVELOPE_HPP
#define QUIRN__DSP__ENVELOPE_HPP

/// Delay-attack-hold-decay-sustain-release settings, shared by every voice
/// parameter that the envelope drives. The envelope renders nothing: at note
/// start and release, FloatParam::start_envelope() and end_envelope() read
/// these settings and queue the contour as set-value events and linear ramps
/// on the driven parameter's own queue, so each voice runs its own contour
/// sample-accurately.
///
/// Levels are ratios of the driven parameter's range, scaled by `amount`:
/// level(x) = clamp(min + range * amount * x). Times are in seconds.

#include <string>


namespace QUIRN
{

class Envelope
{
    public:
        explicit Envelope(std::string const& name_prefix);

        Envelope(Envelope const& envelope) = delete;
        Envelope& operator=(Envelope const& envelope) = delete;

        FloatParam amount;
        FloatParam initial_value;
        FloatParam delay_time;
        FloatParam attack_time;
        FloatParam peak_value;
        FloatParam hold_time;
        FloatParam decay_time;
        FloatParam sustain_value;
        FloatParam release_time;
        FloatParam final_value;
};


inline Envelope::Envelope(std::string const& name_prefix)
    : amount(name_prefix + "AMT", 0.0, 1.0, 1.0),
      initial_value(name_prefix + "INI", 0.0, 1.0, 0.0),
      delay_time(name_prefix + "DEL", 0.0, 6.0, 0.0),
      attack_time(name_prefix + "ATK", 0.0, 6.0, 0.02),
      peak_value(name_prefix + "PK", 0.0, 1.0, 1.0),
      hold_time(name_prefix + "HLD", 0.0, 12.0, 0.3),
      decay_time(name_prefix + "DEC", 0.001, 15.0, 0.6),
      sustain_value(name_prefix + "SUS", 0.0, 1.0, 0.7),
      release_time(name_prefix + "REL", 0.0, 6.0, 0.1),
      final_value(name_prefix + "FIN", 0.0, 1.0, 0.0)
{
}

}

#endif
