#ifndef QUIRN__DSP__DSP_HPP
#define QUIRN__DSP__DSP_HPP

/// The whole DSP layer: the framework and tables, the parameters with the
/// controllers and envelopes that drive them, the oscillator and the LFO,
/// then the sound blocks.

#include "dsp/signal_producer.hpp"
#include "dsp/filter.hpp"
#include "dsp/math.hpp"
#include "dsp/wavetable.hpp"
#include "dsp/midi_controller.hpp"
#include "dsp/param.hpp"
#include "dsp/envelope.hpp"
#include "dsp/flexible_controller.hpp"
#include "dsp/oscillator.hpp"
#include "dsp/lfo.hpp"
#include "dsp/biquad_filter.hpp"
#include "dsp/wavefolder.hpp"
#include "dsp/distortion.hpp"
#include "dsp/delay.hpp"
#include "dsp/comb_filter.hpp"

#endif
