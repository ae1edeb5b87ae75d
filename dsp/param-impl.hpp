/*
 * Turns a parameter's bindings into values, either one at a time for getters or as queued events
 * for a rendered block. Getters first resolve the effective leader and then read its controller or
 * its stored value. Rendering lets an LFO win over a MIDI controller, and that over a flexible
 * controller; controllers become linear ramps on the parameter's own queue. Envelopes use the same
 * queue, so the order of pushes shapes the contour: each ramp starts at the time of the last
 * queued event.
 */
#ifndef QUIRN__DSP__PARAM_IMPL_HPP
#define QUIRN__DSP__PARAM_IMPL_HPP

/// The FloatParam bodies that need Envelope and FlexibleController to be
/// complete. dsp/param.hpp includes this at its end.

#include <algorithm>

#include "dsp/envelope.hpp"
#include "dsp/flexible_controller.hpp"
#include "dsp/param.hpp"


namespace QUIRN
{

inline Number FloatParam::get_value() const noexcept
{
    // The walk stops below a leader that has an envelope, so a follower driven by that envelope
    // reports its own value.
    FloatParam const* const param = get_effective_leader();
    Number controller_value;

    if (param->midi_controller != nullptr) {
        controller_value = param->midi_controller->get_value();
    } else if (param->flexible_controller != nullptr) {
        param->flexible_controller->update();
        controller_value = param->flexible_controller->get_value();
    } else {
        return param->value;
    }

    // For example, bounds 20 to 220 and a controller at 0.25 give 20 + 200 x 0.25 = 70 before
    // rounding.
    return param->round_value(param->clamp(param->min_value + param->range * controller_value));
}


inline Number FloatParam::get_ratio() const noexcept
{
    FloatParam const* const param = get_effective_leader();

    if (param->flexible_controller != nullptr) {
        param->flexible_controller->update();

        return param->flexible_controller->get_value();
    }

    if (param->midi_controller != nullptr) {
        return param->midi_controller->get_value();
    }

    // A zero range has a range_inv of 0, so the ratio is 0 and no division by zero occurs.
    return clamp_value((param->value - param->min_value) * param->range_inv, 0.0, 1.0);
}


inline Integer FloatParam::get_change_index() const noexcept
{
    FloatParam const* const param = get_effective_leader();

    if (param->flexible_controller != nullptr) {
        param->flexible_controller->update();

        return param->flexible_controller->get_change_index();
    }

    if (param->midi_controller != nullptr) {
        return param->midi_controller->get_change_index();
    }

    return param->change_index;
}


inline void FloatParam::set_flexible_controller(FlexibleController* flexible_controller) noexcept
{
    // The old controller's value must be stored before the pointer is overwritten. Replacing one
    // controller directly with another stores nothing.
    if (flexible_controller == nullptr && this->flexible_controller != nullptr) {
        this->flexible_controller->update();
        set_value(clamp(min_value + range * this->flexible_controller->get_value()));
    }

    this->flexible_controller = flexible_controller;
    report_motion();
}


// Needs a bound flexible controller; the pointer is not tested here.
inline void FloatParam::schedule_flexible_controller_ramp(Integer const sample_count)
{
    flexible_controller->update();

    Number const target = clamp(min_value + range * flexible_controller->get_value());
    // The first sample still has the old value, so N samples span N - 1 periods: with 128, the
    // target is reached at index 127. A single sample gives a zero duration, which jumps to the
    // target.
    Seconds const duration = ((Seconds)std::max((Integer)0, sample_count - 1) * sampling_period);

    schedule_linear_ramp(duration, target);
}


inline Sample const* const* FloatParam::initialize_rendering(
    Integer const round,
    Integer const sample_count
)
{
    /*
    Whoever asks in this round from now on gets the block rendered here,
    whatever the parameter's state says about the next round.
    */
    handled_round = round;
    // A follower that asks later in this round copies this answer, and so fetches the block.
    constantness_round = round;
    constantness = false;

    if (lfo != nullptr) {
        lfo_buffer = lfo_producer(lfo, round, sample_count);

        /*
        Only an LFO that is asked again while it renders its own inputs (a
        cycle of LFOs) can answer with nothing; render() then holds the
        stored value.
        */
        if (lfo_buffer == nullptr || !is_ratio_same_as_value) {
            return nullptr;
        }

        // Handing out the LFO's own block bypasses render(), which would otherwise store the last
        // sample and step the index.
        if (sample_count > 0) {
            value = lfo_buffer[0][sample_count - 1];
            change_index = MidiController::next_change_index(change_index);
        }

        return lfo_buffer;
    }

    if (midi_controller != nullptr) {
        if (!midi_controller->get_events().is_empty()) {
            schedule_midi_controller_ramps();
        }

        return nullptr;
    }

    /* A round of no samples consumes no events: a ramp for each would pile up. */
    if (flexible_controller != nullptr && sample_count > 0) {
        schedule_flexible_controller_ramp(sample_count);
    }

    return nullptr;
}


inline void FloatParam::start_envelope(Seconds const time_offset)
{
    Envelope const* const envelope = get_envelope();

    if (envelope == nullptr) {
        return;
    }

    /* Every setting is read now, when the note starts. */
    Number const amount = envelope->amount.get_value();
    Seconds const delay = envelope->delay_time.get_value();
    Seconds const attack = envelope->attack_time.get_value();
    Seconds const hold = envelope->hold_time.get_value();
    Seconds const decay = envelope->decay_time.get_value();
    // With bounds 0 to 100, an amount of 0.5 and a level of 0.8 give 40.
    Number const initial = clamp(min_value + range * amount * envelope->initial_value.get_value());
    Number const peak = clamp(min_value + range * amount * envelope->peak_value.get_value());
    Number const sustain = clamp(min_value + range * amount * envelope->sustain_value.get_value());

    cancel_events(time_offset);

    Seconds const start_time = current_time + time_offset;
    Seconds const attack_start_time = start_time + delay;

    push_event(SET_VALUE_EVENT, start_time, 0.0, initial);
    // Repeating the initial level moves the queue's end to the attack's start, where the next ramp
    // begins. Without it the attack would start during the delay.
    push_event(SET_VALUE_EVENT, attack_start_time, 0.0, initial);
    schedule_linear_ramp(attack, peak);
    // Holds the peak in the same way: delay 0.1, attack 0.2, hold 0.3 and decay 0.4 put the decay
    // between 0.6 and 1.0 seconds after the start.
    push_event(SET_VALUE_EVENT, attack_start_time + (attack + hold), 0.0, peak);
    schedule_linear_ramp(decay, sustain);
}


inline Seconds FloatParam::end_envelope(Seconds const time_offset)
{
    Envelope const* const envelope = get_envelope();

    if (envelope == nullptr) {
        return 0.0;
    }

    Seconds const release = envelope->release_time.get_value();

    cancel_events(time_offset);

    Number const final_level = clamp(
        min_value + range * (envelope->amount.get_value() * envelope->final_value.get_value())
    );

    // The ramp takes its starting level when its event is handled, so a release during the attack
    // continues from the level reached by then.
    schedule_linear_ramp(release, final_level);

    return release;
}

}

#endif
