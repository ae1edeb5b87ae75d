#ifndef QUIRN__DSP__PARAM_HPP
#define QUIRN__DSP__PARAM_HPP

/// Parameters: named values with a minimum, a maximum and a default, set
/// through ratios (0 to 1) by the editor and the host, and read per block or
/// per sample by the sound blocks.
///
/// - Param<T> (T = Number or Byte) holds the value, its bounds and its change
///   index; discrete options (waveforms, filter types, modes) derive from
///   Param<Byte>.
/// - FloatParam is the continuous parameter: a one-channel SignalProducer that
///   renders its value per sample from set-value events, linear ramps, an LFO,
///   a MIDI controller or a flexible controller, or tells its reader that it
///   is constant for the block (produce_if_not_constant() answers null).
/// - ModulatableFloatParam<M> adds another producer's signal, scaled by a
///   modulation level, to a FloatParam.
///
/// The bodies that need Envelope and FlexibleController complete are in
/// dsp/param-impl.hpp, which this header includes at its end, so including
/// it (or any of the two) gives all three. An LFO is reached through a
/// function that set_lfo() instantiates where LFO is complete.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

#include "dsp/midi_controller.hpp"
#include "dsp/signal_producer.hpp"


namespace QUIRN
{

class Envelope;
class FlexibleController;
class LFO;


template<typename Type>
class Param : public SignalProducer
{
    public:
        Param(
            std::string const& name,
            Type const min_value,
            Type const max_value,
            Type const default_value
        );

        std::string const& get_name() const noexcept;
        Type get_min_value() const noexcept;
        Type get_max_value() const noexcept;
        Type get_default_value() const noexcept;

        /// Not clamped: (default - min) / range, or 0 for a zero range.
        Number get_default_ratio() const noexcept;

        MidiController const* get_midi_controller() const noexcept;

        /*
        The members below give the discrete semantics of Param<Byte>;
        FloatParam replaces them with continuous ones of the same names.
        */

        /// min + round(ratio x range), rounding half away from zero, at most max.
        Type ratio_to_value(Number const ratio) const noexcept;

        /// The bound controller's mapped value, else the stored value.
        Type get_value() const noexcept;

        /// Clamped to the bounds; steps the change index.
        void set_value(Type const new_value) noexcept;

        /// The bound controller's value, else the stored value's ratio.
        Number get_ratio() const noexcept;

        /// The ratio of the step that the given ratio selects.
        Number ratio_to_step_ratio(Number const ratio) const noexcept;

        void set_ratio(Number const ratio) noexcept;

        Integer get_change_index() const noexcept;

        /// Unbinding (null) freezes the controller's mapped value.
        void set_midi_controller(MidiController const* midi_controller) noexcept;

    protected:
        static Number compute_range_inv(Type const range) noexcept;

        std::string const name;
        Type const min_value;
        Type const max_value;
        Type const range;
        Type const default_value;
        Number const range_inv;

        Integer change_index;
        Type value;

        /*
        Last, next to the fields of FloatParam that tell whether anything can
        move the parameter: the synthesizer tests them for every parameter
        after every block.
        */
        MidiController const* midi_controller;
};


/// Clamps to [min, max]; a NaN becomes min, so that a value which could not
/// be computed can never reach the sound.
inline Number clamp_value(Number const value, Number const min, Number const max) noexcept
{
    if (!(value >= min)) {
        return min;
    }

    return value > max ? max : value;
}


class FloatParam : public Param<Number>
{
    public:
        static constexpr Event::Type SET_VALUE_EVENT = 1;
        static constexpr Event::Type LINEAR_RAMP_EVENT = 2;

        /// Distinguishes ModulatableFloatParam in produce_if_not_constant().
        static constexpr bool IS_MODULATABLE = false;

        /// The ramp being rendered, advanced sample by sample with one
        /// multiply-add and no division.
        class LinearRampState
        {
            public:
                LinearRampState() noexcept;

                void init(
                    Seconds const start_time_offset,
                    Number const done_samples,
                    Number const initial_value,
                    Number const target_value,
                    Number const duration_in_samples,
                    Seconds const duration
                ) noexcept;

                Number get_next_value() noexcept;
                Number get_value_at(Seconds const elapsed_seconds) const noexcept;

                Seconds start_time_offset;
                Number done_samples;
                Number initial_value;
                Number target_value;
                Number duration_in_samples;
                Seconds duration;
                Number delta;
                Number speed;
                bool is_done;
        };

        /// The follower-aware produce(): a follower hands out its leader's
        /// block, which the leader renders once per round for all followers.
        template<class FloatParamClass>
        static Sample const* const* produce(
            FloatParamClass* float_param,
            Integer const round,
            Integer const sample_count = -1
        );

        /// The first channel of the parameter's block, or null when it cannot
        /// change within the block (the reader then uses get_value()).
        template<class FloatParamClass>
        static Sample const* produce_if_not_constant(
            FloatParamClass* float_param,
            Integer const round,
            Integer const sample_count
        );

        FloatParam(
            std::string const& name,
            Number const min_value,
            Number const max_value,
            Number const default_value,
            Number const round_to = 0.0
        );

        /// A follower: the leader's name, bounds and default; no rounding.
        explicit FloatParam(FloatParam& leader);

        FloatParam(FloatParam const& float_param) = delete;
        FloatParam& operator=(FloatParam const& float_param) = delete;

        Number round_value(Number const value) const noexcept;

        void set_value(Number const new_value) noexcept;
        void set_ratio(Number const ratio) noexcept;

        /// Through the effective leader's MIDI or flexible controller when one
        /// is bound, else its stored value.
        Number get_value() const noexcept;
        Number get_ratio() const noexcept;
        Integer get_change_index() const noexcept;

        bool is_following_leader() const noexcept;

        /// The leader's envelope (even if null) when there is a leader.
        Envelope const* get_envelope() const noexcept;
        void set_envelope(Envelope const* envelope) noexcept;

        LFO* get_lfo() const noexcept;

        template<class LFOClass>
        void set_lfo(LFOClass* lfo) noexcept;

        void set_lfo(std::nullptr_t) noexcept;

        FlexibleController* get_flexible_controller() const noexcept;

        /// Unbinding (null) leaves the parameter at the controller's value.
        void set_midi_controller(MidiController const* midi_controller) noexcept;
        void set_flexible_controller(FlexibleController* flexible_controller) noexcept;

        void schedule_value(Seconds const time_offset, Number const new_value);

        /// Starts when everything queued before it has happened, and ends with
        /// a set-value of the target that makes the parameter constant again.
        void schedule_linear_ramp(Seconds const duration, Number const target);

        /// Schedules the envelope's contour on this parameter's own queue.
        void start_envelope(Seconds const time_offset);

        /// Schedules the release; returns the release time it used (0 when
        /// no envelope drives the parameter).
        Seconds end_envelope(Seconds const time_offset);

        bool is_constant_until(Integer const sample_count) const noexcept;

        /// is_constant_until(), memoised per round.
        bool is_constant_in_next_round(Integer const round, Integer const sample_count) noexcept;

        /// The parameter sets the bit (0 to 63) in the word whenever it gets an LFO, a
        /// controller or an event: from then on something may move it. The
        /// word's owner clears the bit once is_at_rest_in_round() says so.
        void report_motion_to(std::uint64_t* word, Byte const bit) noexcept;

        /// For the parameters that the synthesizer keeps in step after each
        /// round: true, memoised like is_constant_in_next_round(), when
        /// nothing can move the parameter (no leader, LFO, ramp, controller
        /// or queued event) and no reader of the round found it varying, so
        /// that neither the test nor a skip has anything to do.
        bool is_at_rest_in_round(Integer const round) noexcept;

        /// Keeps the event clock in step with the blocks in a round in which
        /// the parameter is not rendered; no event is handled.
        void skip_round(Integer const round, Integer const sample_count) noexcept;

        /// Without queued events, skip_round() has nothing to do.
        bool has_queued_events() const noexcept;

        Sample const* const* initialize_rendering(
            Integer const round,
            Integer const sample_count
        );

        void render(
            Integer const round,
            Integer const first_sample_index,
            Integer const last_sample_index,
            Sample** buffer
        ) noexcept;

        void handle_event(Event const& event) noexcept;

    protected:
        typedef Sample const* const* (*LFOProducer)(LFO* lfo, Integer round, Integer sample_count);

        template<class LFOClass>
        static Sample const* const* produce_lfo(LFO* lfo, Integer round, Integer sample_count);

        /// Whose values and bindings this parameter reports and renders: the
        /// end of its chain of leaders that have no envelope.
        FloatParam const* get_effective_leader() const noexcept;

        Number clamp(Number const value) const noexcept;

        /// Queues an event at an absolute time of this parameter's clock.
        void push_event(
            Event::Type const type,
            Seconds const time,
            Number const number_param_1,
            Number const number_param_2
        );

        void push_linear_ramp(Seconds const start_time, Seconds const duration, Number const target);

        void report_motion() noexcept;

        void handle_set_value_event(Event const& event) noexcept;
        void handle_linear_ramp_event(Event const& event) noexcept;
        void handle_cancel_event(Event const& event) noexcept;

        void schedule_midi_controller_ramps();
        void schedule_flexible_controller_ramp(Integer const sample_count);

        /// Marks a round as taken care of (rendered or skipped), so that the
        /// clock is advanced at most once per round.
        void advance_clock_for_skipped_round(Integer const round, Integer const sample_count) noexcept;

        /// A reader that renders a parameter which another reader of the same
        /// round has skipped gets the block from the clock the round began
        /// with, so that its events are handled at their own samples.
        void undo_skipped_round(Integer const round) noexcept;

        /* First, what tells whether anything can move the parameter (see midi_controller). */
        FloatParam* const leader;
        FlexibleController* flexible_controller;
        LFO* lfo;
        Integer constantness_round;
        bool constantness;
        Event::Type latest_event_type;

        /// Which bit of motion_word report_motion() sets.
        Byte motion_bit;

        Envelope const* envelope;
        LFOProducer lfo_producer;
        Sample const* const* lfo_buffer;
        bool const should_round;
        bool const is_ratio_same_as_value;
        Number const round_to;
        Number const round_to_inv;
        LinearRampState linear_ramp_state;

        /// The last round in which the parameter was rendered or skipped.
        Integer handled_round;

        /// The last round whose skip advanced the clock, and the clock before.
        Integer skipped_round;
        Seconds time_before_skipped_round;

        /// Where report_motion() sets its bit (none when null).
        std::uint64_t* motion_word;
};


/// A FloatParam to which a modulator's signal is added, scaled by a
/// modulation level: out[i] = value[i] + level[i] x modulator[i], not clamped.
/// With the level constant and at or below 0.000001, or without a modulator,
/// the modulator is not produced and nothing is added.
template<class ModulatorSignalProducerClass>
class ModulatableFloatParam : public FloatParam
{
    public:
        static constexpr bool IS_MODULATABLE = true;

        static constexpr Number MODULATION_LEVEL_INSIGNIFICANT = 0.000001;

        ModulatableFloatParam(
            ModulatorSignalProducerClass* modulator,
            FloatParam& modulation_level_leader,
            std::string const& name,
            Number const min_value,
            Number const max_value,
            Number const default_value
        );

        /// A follower of the leader, with an own level of 0 and no modulator.
        explicit ModulatableFloatParam(FloatParam& leader);

        ModulatableFloatParam(ModulatableFloatParam const& param) = delete;
        ModulatableFloatParam& operator=(ModulatableFloatParam const& param) = delete;

        Sample const* produce_if_not_constant_with_modulation(
            Integer const round,
            Integer const sample_count
        );

        Sample const* const* initialize_rendering(
            Integer const round,
            Integer const sample_count
        );

        void render(
            Integer const round,
            Integer const first_sample_index,
            Integer const last_sample_index,
            Sample** buffer
        ) noexcept;

        FloatParam modulation_level;

    private:
        /// The modulator's first channel for the round, or null when it has
        /// none to give.
        Sample const* produce_modulator(Integer const round, Integer const sample_count);

        ModulatorSignalProducerClass* const modulator;
        Sample const* modulator_buffer;
        Sample const* modulation_level_buffer;
        bool is_no_op;
};


template<typename Type>
Param<Type>::Param(
    std::string const& name,
    Type const min_value,
    Type const max_value,
    Type const default_value
)
    : SignalProducer(1, 0),
      name(name),
      min_value(min_value),
      max_value(max_value),
      range((Type)(max_value - min_value)),
      default_value(default_value),
      range_inv(compute_range_inv((Type)(max_value - min_value))),
      change_index(0),
      value(default_value),
      midi_controller(nullptr)
{
}


template<typename Type>
Number Param<Type>::compute_range_inv(Type const range) noexcept
{
    /* A zero range has no meaningful ratio: every ratio maps to the minimum. */
    return range == (Type)0 ? 0.0 : 1.0 / (Number)range;
}


template<typename Type>
std::string const& Param<Type>::get_name() const noexcept
{
    return name;
}


template<typename Type>
Type Param<Type>::get_min_value() const noexcept
{
    return min_value;
}


template<typename Type>
Type Param<Type>::get_max_value() const noexcept
{
    return max_value;
}


template<typename Type>
Type Param<Type>::get_default_value() const noexcept
{
    return default_value;
}


template<typename Type>
Number Param<Type>::get_default_ratio() const noexcept
{
    return ((Number)default_value - (Number)min_value) * range_inv;
}


template<typename Type>
MidiController const* Param<Type>::get_midi_controller() const noexcept
{
    return midi_controller;
}


template<typename Type>
Type Param<Type>::ratio_to_value(Number const ratio) const noexcept
{
    static_assert(std::is_integral<Type>::value, "ratio_to_value() is for discrete parameters");

    /*
    Ratios are 0 to 1 everywhere; clamping first keeps the sum within the
    bounds (and within 8 bits) for anything else that might arrive.
    */
    Number const steps = std::round(clamp_value(ratio, 0.0, 1.0) * (Number)range);

    return std::min(max_value, (Type)((Number)min_value + steps));
}


template<typename Type>
Type Param<Type>::get_value() const noexcept
{
    static_assert(std::is_integral<Type>::value, "FloatParam has its own get_value()");

    if (midi_controller != nullptr) {
        return ratio_to_value(midi_controller->get_value());
    }

    return value;
}


template<typename Type>
void Param<Type>::set_value(Type const new_value) noexcept
{
    static_assert(std::is_integral<Type>::value, "FloatParam has its own set_value()");

    value = std::max(min_value, std::min(max_value, new_value));
    change_index = MidiController::next_change_index(change_index);
}


template<typename Type>
Number Param<Type>::get_ratio() const noexcept
{
    static_assert(std::is_integral<Type>::value, "FloatParam has its own get_ratio()");

    if (midi_controller != nullptr) {
        return midi_controller->get_value();
    }

    return clamp_value(((Number)value - (Number)min_value) * range_inv, 0.0, 1.0);
}


template<typename Type>
Number Param<Type>::ratio_to_step_ratio(Number const ratio) const noexcept
{
    static_assert(std::is_integral<Type>::value, "FloatParam has no steps");

    return clamp_value(((Number)ratio_to_value(ratio) - (Number)min_value) * range_inv, 0.0, 1.0);
}


template<typename Type>
void Param<Type>::set_ratio(Number const ratio) noexcept
{
    static_assert(std::is_integral<Type>::value, "FloatParam has its own set_ratio()");

    value = ratio_to_value(ratio);
    change_index = MidiController::next_change_index(change_index);
}


template<typename Type>
Integer Param<Type>::get_change_index() const noexcept
{
    return change_index;
}


template<typename Type>
void Param<Type>::set_midi_controller(MidiController const* midi_controller) noexcept
{
    static_assert(std::is_integral<Type>::value, "FloatParam has its own set_midi_controller()");

    if (midi_controller == nullptr && this->midi_controller != nullptr) {
        set_value(ratio_to_value(this->midi_controller->get_value()));
    }

    this->midi_controller = midi_controller;
}


inline FloatParam::LinearRampState::LinearRampState() noexcept
    : start_time_offset(0.0),
      done_samples(0.0),
      initial_value(0.0),
      target_value(0.0),
      duration_in_samples(0.0),
      duration(0.0),
      delta(0.0),
      speed(0.0),
      is_done(false)
{
}


inline void FloatParam::LinearRampState::init(
    Seconds const start_time_offset,
    Number const done_samples,
    Number const initial_value,
    Number const target_value,
    Number const duration_in_samples,
    Seconds const duration
) noexcept
{
    this->target_value = target_value;

    if (!(duration_in_samples > 0.0)) {
        is_done = true;

        return;
    }

    this->start_time_offset = start_time_offset;
    this->done_samples = done_samples;
    this->initial_value = initial_value;
    this->duration_in_samples = duration_in_samples;
    this->duration = duration;
    delta = target_value - initial_value;
    speed = 1.0 / duration_in_samples;
    is_done = false;
}


inline Number FloatParam::LinearRampState::get_next_value() noexcept
{
    /*
    A ramp handled later than its whole duration (its parameter was skipped
    for a while) would otherwise extrapolate beyond its target.
    */
    if (is_done || done_samples >= duration_in_samples) {
        is_done = true;

        return target_value;
    }

    Number const next_value = speed * done_samples * delta + initial_value;

    done_samples += 1.0;
    is_done = duration_in_samples <= done_samples;

    return next_value;
}


inline Number FloatParam::LinearRampState::get_value_at(
    Seconds const elapsed_seconds
) const noexcept
{
    if (elapsed_seconds <= duration && duration > 0.0) {
        return delta * (elapsed_seconds / duration) + initial_value;
    }

    return target_value;
}


inline FloatParam::FloatParam(
    std::string const& name,
    Number const min_value,
    Number const max_value,
    Number const default_value,
    Number const round_to
)
    : Param<Number>(name, min_value, max_value, default_value),
      leader(nullptr),
      flexible_controller(nullptr),
      lfo(nullptr),
      constantness_round(-1),
      constantness(false),
      latest_event_type(SET_VALUE_EVENT),
      motion_bit(0),
      envelope(nullptr),
      lfo_producer(nullptr),
      lfo_buffer(nullptr),
      should_round(round_to > 0.0),
      is_ratio_same_as_value(
          std::fabs(min_value) < 0.000001 && std::fabs(max_value - 1.0) < 0.000001
      ),
      round_to(round_to),
      round_to_inv(round_to > 0.0 ? 1.0 / round_to : 0.0),
      linear_ramp_state(),
      handled_round(-1),
      skipped_round(-1),
      time_before_skipped_round(0.0),
      motion_word(nullptr)
{
}


inline FloatParam::FloatParam(FloatParam& leader)
    : Param<Number>(
          leader.get_name(),
          leader.get_min_value(),
          leader.get_max_value(),
          leader.get_default_value()
      ),
      leader(&leader),
      flexible_controller(nullptr),
      lfo(nullptr),
      constantness_round(-1),
      constantness(false),
      latest_event_type(SET_VALUE_EVENT),
      motion_bit(0),
      envelope(nullptr),
      lfo_producer(nullptr),
      lfo_buffer(nullptr),
      should_round(false),
      is_ratio_same_as_value(leader.is_ratio_same_as_value),
      round_to(0.0),
      round_to_inv(0.0),
      linear_ramp_state(),
      handled_round(-1),
      skipped_round(-1),
      time_before_skipped_round(0.0),
      motion_word(nullptr)
{
}


inline Number FloatParam::round_value(Number const value) const noexcept
{
    if (!should_round) {
        return value;
    }

    return std::round(value * round_to_inv) * round_to;
}


inline Number FloatParam::clamp(Number const value) const noexcept
{
    return clamp_value(value, min_value, max_value);
}


inline void FloatParam::set_value(Number const new_value) noexcept
{
    latest_event_type = SET_VALUE_EVENT;
    change_index = MidiController::next_change_index(change_index);
    value = clamp(round_value(new_value));
}


inline void FloatParam::set_ratio(Number const ratio) noexcept
{
    set_value(clamp(min_value + ratio * range));
}


inline FloatParam const* FloatParam::get_effective_leader() const noexcept
{
    FloatParam const* param = this;

    while (param->leader != nullptr && param->leader->envelope == nullptr) {
        param = param->leader;
    }

    return param;
}


inline bool FloatParam::is_following_leader() const noexcept
{
    return leader != nullptr && leader->envelope == nullptr;
}


inline Envelope const* FloatParam::get_envelope() const noexcept
{
    return leader != nullptr ? leader->envelope : envelope;
}


inline void FloatParam::set_envelope(Envelope const* envelope) noexcept
{
    this->envelope = envelope;
}


inline LFO* FloatParam::get_lfo() const noexcept
{
    return lfo;
}


template<class LFOClass>
void FloatParam::set_lfo(LFOClass* lfo) noexcept
{
    static_assert(std::is_same<LFOClass, LFO>::value, "FloatParam::set_lfo() takes an LFO");

    this->lfo = lfo;
    lfo_producer = lfo == nullptr ? nullptr : &FloatParam::produce_lfo<LFOClass>;
    report_motion();
}


inline void FloatParam::set_lfo(std::nullptr_t) noexcept
{
    lfo = nullptr;
    lfo_producer = nullptr;
}


template<class LFOClass>
Sample const* const* FloatParam::produce_lfo(
    LFO* const lfo,
    Integer const round,
    Integer const sample_count
)
{
    return SignalProducer::produce<LFOClass>(lfo, round, sample_count);
}


inline FlexibleController* FloatParam::get_flexible_controller() const noexcept
{
    return flexible_controller;
}


inline void FloatParam::set_midi_controller(MidiController const* midi_controller) noexcept
{
    if (midi_controller == nullptr && this->midi_controller != nullptr) {
        set_value(clamp(min_value + range * this->midi_controller->get_value()));
    }

    this->midi_controller = midi_controller;
    report_motion();
}


inline void FloatParam::report_motion_to(std::uint64_t* word, Byte const bit) noexcept
{
    motion_word = word;
    motion_bit = bit;
    report_motion();
}


inline void FloatParam::report_motion() noexcept
{
    if (motion_word != nullptr) {
        *motion_word |= (std::uint64_t)1 << motion_bit;
    }
}


inline void FloatParam::push_event(
    Event::Type const type,
    Seconds const time,
    Number const number_param_1,
    Number const number_param_2
)
{
    events.push(Event(type, time, 0, number_param_1, number_param_2));
    report_motion();
}


inline void FloatParam::push_linear_ramp(
    Seconds const start_time,
    Seconds const duration,
    Number const target
)
{
    push_event(LINEAR_RAMP_EVENT, start_time, duration, target);
    push_event(SET_VALUE_EVENT, start_time + duration, 0.0, target);
}


inline void FloatParam::schedule_value(Seconds const time_offset, Number const new_value)
{
    schedule(SET_VALUE_EVENT, time_offset, 0, 0.0, new_value);
    report_motion();
}


inline void FloatParam::schedule_linear_ramp(Seconds const duration, Number const target)
{
    Seconds const start_time = (events.is_empty() ? current_time : events.back().time_offset);

    push_linear_ramp(start_time, duration, target);
}


inline bool FloatParam::is_constant_until(Integer const sample_count) const noexcept
{
    FloatParam const* const param = get_effective_leader();
    Integer const n = param->sample_count_or_block_size(sample_count);
    Seconds const last_sample_time = ((Seconds)(n - 1) * param->sampling_period + param->current_time);

    if (param->lfo != nullptr || param->latest_event_type == LINEAR_RAMP_EVENT) {
        return false;
    }

    if (
        !param->events.is_empty() && param->is_due(param->events.front().time_offset, last_sample_time)
    ) {
        return false;
    }

    if (param->midi_controller != nullptr) {
        Queue<Event> const& changes = param->midi_controller->get_events();

        return changes.is_empty() || !param->is_due(changes.front().time_offset, last_sample_time);
    }

    return param->flexible_controller == nullptr;
}


inline bool FloatParam::is_constant_in_next_round(
    Integer const round,
    Integer const sample_count
) noexcept
{
    if (round != constantness_round) {
        FloatParam const* const param = get_effective_leader();

        /*
        Once a leader has answered or rendered this round, its state
        describes the next one: a fresh test would tell a late follower
        that a ramp which the leader has just rendered to its end was
        constant. Such a follower takes the leader's answer instead. The
        leader itself is only read here, since a leader may be a constant
        placeholder that several synthesizer instances share.
        */
        constantness = (param != this && param->constantness_round == round ? param->constantness : param->is_constant_until(sample_count));
        constantness_round = round;
    }

    return constantness;
}


inline bool FloatParam::is_at_rest_in_round(Integer const round) noexcept
{
    bool const is_at_rest = (leader == nullptr && lfo == nullptr && latest_event_type != LINEAR_RAMP_EVENT && midi_controller == nullptr && flexible_controller == nullptr && events.is_empty());

    if (!is_at_rest) {
        return false;
    }

    /* A reader of this round who found it varying has rendered it: that answer stands. */
    if (round == constantness_round) {
        return constantness;
    }

    constantness = true;
    constantness_round = round;

    return true;
}


inline void FloatParam::advance_clock_for_skipped_round(
    Integer const round,
    Integer const sample_count
) noexcept
{
    /* The queue first: it is empty for almost every parameter, and already at hand. */
    if (events.is_empty() || round == handled_round) {
        return;
    }

    handled_round = round;
    skipped_round = round;
    time_before_skipped_round = current_time;
    current_time += (Seconds)sample_count_or_block_size(sample_count) * sampling_period;
}


inline void FloatParam::undo_skipped_round(Integer const round) noexcept
{
    if (skipped_round != round) {
        return;
    }

    skipped_round = -1;
    current_time = time_before_skipped_round;
}


inline void FloatParam::skip_round(Integer const round, Integer const sample_count) noexcept
{
    advance_clock_for_skipped_round(round, sample_count);
}


inline bool FloatParam::has_queued_events() const noexcept
{
    return !events.is_empty();
}


template<class FloatParamClass>
Sample const* const* FloatParam::produce(
    FloatParamClass* float_param,
    Integer const round,
    Integer const sample_count
)
{
    static_assert(
        std::is_base_of<FloatParam, FloatParamClass>::value,
        "FloatParam::produce<T>(): T must be a FloatParam"
    );

    if (float_param->is_following_leader()) {
        float_param->leader->undo_skipped_round(round);

        return SignalProducer::produce<FloatParam>(
            float_param->leader, round, sample_count
        );
    }

    float_param->undo_skipped_round(round);

    return SignalProducer::produce<FloatParamClass>(float_param, round, sample_count);
}


template<class FloatParamClass>
Sample const* FloatParam::produce_if_not_constant(
    FloatParamClass* float_param,
    Integer const round,
    Integer const sample_count
)
{
    static_assert(
        std::is_base_of<FloatParam, FloatParamClass>::value,
        "FloatParam::produce_if_not_constant<T>(): T must be a FloatParam"
    );

    if constexpr (FloatParamClass::IS_MODULATABLE) {
        return float_param->produce_if_not_constant_with_modulation(round, sample_count);
    } else {
        if (float_param->is_constant_in_next_round(round, sample_count)) {
            float_param->skip_round(round, sample_count);

            return nullptr;
        }

        return FloatParam::produce<FloatParamClass>(float_param, round, sample_count)[0];
    }
}


inline void FloatParam::render(
    Integer const round,
    Integer const first_sample_index,
    Integer const last_sample_index,
    Sample** buffer
) noexcept
{
    (void)round;

    if (first_sample_index >= last_sample_index) {
        return;
    }

    Sample* const samples = buffer[0];

    if (lfo != nullptr && lfo_buffer != nullptr) {
        Sample const* const lfo_samples = lfo_buffer[0];
        Number const min = min_value;
        Number const max = max_value;
        Number const scale = range;

        for (Integer i = first_sample_index; i != last_sample_index; ++i) {
            samples[i] = clamp_value(min + scale * lfo_samples[i], min, max);
        }

        value = samples[last_sample_index - 1];
        change_index = MidiController::next_change_index(change_index);
    } else if (latest_event_type != LINEAR_RAMP_EVENT) {
        std::fill(samples + first_sample_index, samples + last_sample_index, value);
    } else {
        LinearRampState ramp = linear_ramp_state;

        for (Integer i = first_sample_index; i != last_sample_index; ++i) {
            samples[i] = ramp.get_next_value();
        }

        linear_ramp_state = ramp;
        value = samples[last_sample_index - 1];
        change_index = MidiController::next_change_index(change_index);
    }
}


inline void FloatParam::handle_event(Event const& event) noexcept
{
    switch (event.type) {
        case SET_VALUE_EVENT:
            handle_set_value_event(event);
            break;

        case LINEAR_RAMP_EVENT:
            handle_linear_ramp_event(event);
            break;

        case CANCEL_EVENT:
            handle_cancel_event(event);
            break;

        default:
            break;
    }
}


inline void FloatParam::handle_set_value_event(Event const& event) noexcept
{
    set_value(event.number_param_2);
}


inline void FloatParam::handle_linear_ramp_event(Event const& event) noexcept
{
    Number const start_value = value;
    Number target = event.number_param_2;
    Seconds duration = event.number_param_1;

    /* A target beyond a bound is reached earlier, with the same slope. */
    if (target < min_value) {
        duration *= (min_value - start_value) / (target - start_value);
        target = min_value;
    } else if (target > max_value) {
        duration *= (max_value - start_value) / (target - start_value);
        target = max_value;
    }

    /*
    produce() may hand over an event a tiny fraction of a sample before its
    time; such an event is on time, not early.
    */
    latest_event_type = LINEAR_RAMP_EVENT;
    linear_ramp_state.init(
        event.time_offset,
        std::max(0.0, (current_time - event.time_offset) * sample_rate),
        start_value,
        target,
        sample_rate * duration,
        duration
    );
}


inline void FloatParam::handle_cancel_event(Event const& event) noexcept
{
    if (latest_event_type == LINEAR_RAMP_EVENT) {
        value = linear_ramp_state.get_value_at(
            event.time_offset - linear_ramp_state.start_time_offset
        );
        change_index = MidiController::next_change_index(change_index);
    }

    latest_event_type = SET_VALUE_EVENT;
}


inline void FloatParam::schedule_midi_controller_ramps()
{
    Queue<Event> const& changes = midi_controller->get_events();
    Integer const end = changes.get_next_pop() + changes.length();
    Seconds previous_change_time = 0.0;

    for (Integer i = changes.get_next_pop(); i != end; ++i) {
        Event const& change = changes.at(i);
        Number const target = clamp(min_value + range * change.number_param_1);

        schedule_linear_ramp(change.time_offset - previous_change_time, target);
        previous_change_time = change.time_offset;
    }
}


template<class ModulatorSignalProducerClass>
ModulatableFloatParam<ModulatorSignalProducerClass>::ModulatableFloatParam(
    ModulatorSignalProducerClass* modulator,
    FloatParam& modulation_level_leader,
    std::string const& name,
    Number const min_value,
    Number const max_value,
    Number const default_value
)
    : FloatParam(name, min_value, max_value, default_value),
      modulation_level(modulation_level_leader),
      modulator(modulator),
      modulator_buffer(nullptr),
      modulation_level_buffer(nullptr),
      is_no_op(true)
{
    register_child(modulation_level);
}


template<class ModulatorSignalProducerClass>
ModulatableFloatParam<ModulatorSignalProducerClass>::ModulatableFloatParam(
    FloatParam& leader
)
    : FloatParam(leader),
      modulation_level("", 0.0, 0.0, 0.0),
      modulator(nullptr),
      modulator_buffer(nullptr),
      modulation_level_buffer(nullptr),
      is_no_op(true)
{
    register_child(modulation_level);
}


template<class ModulatorSignalProducerClass>
Sample const* ModulatableFloatParam<ModulatorSignalProducerClass>::produce_if_not_constant_with_modulation(
    Integer const round,
    Integer const sample_count
)
{
    bool is_constant;

    if (modulator != nullptr) {
        bool const is_level_constant = (modulation_level.is_constant_in_next_round(round, sample_count)
        );
        bool const is_own_value_constant = is_constant_in_next_round(round, sample_count);

        is_constant = (is_level_constant && is_own_value_constant && modulation_level.get_value() <= MODULATION_LEVEL_INSIGNIFICANT);

        if (is_constant) {
            skip_round(round, sample_count);
            modulation_level.skip_round(round, sample_count);
        }
    } else {
        is_constant = is_constant_in_next_round(round, sample_count);

        if (is_constant) {
            skip_round(round, sample_count);
        }
    }

    if (is_constant) {
        return nullptr;
    }

    return FloatParam::produce<ModulatableFloatParam<ModulatorSignalProducerClass>>(
        this, round, sample_count
    )[0];
}


template<class ModulatorSignalProducerClass>
Sample const* ModulatableFloatParam<ModulatorSignalProducerClass>::produce_modulator(
    Integer const round,
    Integer const sample_count
)
{
    Sample const* const* const block = SignalProducer::produce<ModulatorSignalProducerClass>(
        modulator, round, sample_count
    );

    return block == nullptr ? nullptr : block[0];
}


template<class ModulatorSignalProducerClass>
Sample const* const* ModulatableFloatParam<ModulatorSignalProducerClass>::initialize_rendering(
    Integer const round,
    Integer const sample_count
)
{
    Sample const* const* const lfo_pass_through = (FloatParam::initialize_rendering(round, sample_count)
    );

    is_no_op = true;

    if (modulator != nullptr) {
        modulation_level_buffer = FloatParam::produce_if_not_constant<FloatParam>(
            &modulation_level, round, sample_count
        );

        if (
            modulation_level_buffer != nullptr || modulation_level.get_value() > MODULATION_LEVEL_INSIGNIFICANT
        ) {
            modulator_buffer = produce_modulator(round, sample_count);
            is_no_op = modulator_buffer == nullptr;
        }
    }

    if (is_no_op && lfo_pass_through != nullptr) {
        return lfo_pass_through;
    }

    return nullptr;
}


template<class ModulatorSignalProducerClass>
void ModulatableFloatParam<ModulatorSignalProducerClass>::render(
    Integer const round,
    Integer const first_sample_index,
    Integer const last_sample_index,
    Sample** buffer
) noexcept
{
    FloatParam::render(round, first_sample_index, last_sample_index, buffer);

    if (is_no_op || first_sample_index >= last_sample_index) {
        return;
    }

    Sample* const samples = buffer[0];
    Sample const* const modulator_samples = modulator_buffer;

    if (modulation_level_buffer != nullptr) {
        Sample const* const levels = modulation_level_buffer;

        for (Integer i = first_sample_index; i != last_sample_index; ++i) {
            samples[i] += levels[i] * modulator_samples[i];
        }
    } else {
        Number const level = modulation_level.get_value();

        for (Integer i = first_sample_index; i != last_sample_index; ++i) {
            samples[i] += level * modulator_samples[i];
        }
    }
}

}


/*
The bodies that need Envelope and FlexibleController complete. Those two
headers include this one before their own guards, so whichever of the three
comes first, all of them are complete when the bodies are compiled.
*/
#include "dsp/param-impl.hpp"

#endif
