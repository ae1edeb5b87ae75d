#ifndef QUIRN__DSP__MIDI_CONTROLLER_HPP
#define QUIRN__DSP__MIDI_CONTROLLER_HPP

/// The current value (0 to 1) of one controller (a MIDI continuous
/// controller, the pitch wheel, the note number or the velocity), and the
/// timed changes that arrived for the block being rendered.
///
/// Parameters bound to a controller ramp through the queued changes of each
/// block (FloatParam::initialize_rendering()); the synthesizer clears the
/// queue after every block, so it never holds more than one block's changes.

#include "dsp/signal_producer.hpp"


namespace QUIRN
{

class MidiController
{
    public:
        /// The record type of a queued change: number_param_1 holds the value.
        static constexpr SignalProducer::Event::Type EVENT_TYPE_CHANGE = 1;

        static constexpr Number DEFAULT_VALUE = 0.5;

        MidiController();

        MidiController(MidiController const& controller) = delete;
        MidiController(MidiController&& controller) = delete;
        MidiController& operator=(MidiController const& controller) = delete;
        MidiController& operator=(MidiController&& controller) = delete;

        /// Changes the value at once, without queueing a timed change.
        void change(Number const new_value) noexcept;

        /// Queues a change due at the given offset from the start of the next
        /// block (the offset is kept as passed) and changes the value at once.
        void change(Seconds const time_offset, Number const new_value);

        Number get_value() const noexcept;
        Integer get_change_index() const noexcept;

        /// Read-only view of the changes queued during the current block.
        Queue<SignalProducer::Event> const& get_events() const noexcept;

        /// Drops every queued change.
        void clear() noexcept;

        /// How every polled value steps its change index: wraps within 31 bits.
        static constexpr Integer next_change_index(Integer const index) noexcept
        {
            return (index + 1) & 0x7fffffff;
        }

    protected:
        Queue<SignalProducer::Event> events;
        Integer change_index;
        Number value;
};


inline MidiController::MidiController()
    : events(),
      change_index(0),
      value(DEFAULT_VALUE)
{
}


inline void MidiController::change(Number const new_value) noexcept
{
    value = new_value;
    change_index = next_change_index(change_index);
}


inline void MidiController::change(
    Seconds const time_offset,
    Number const new_value
)
{
    events.push(
        SignalProducer::Event(EVENT_TYPE_CHANGE, time_offset, 0, new_value, 0.0)
    );
    change(new_value);
}


inline Number MidiController::get_value() const noexcept
{
    return value;
}


inline Integer MidiController::get_change_index() const noexcept
{
    return change_index;
}


inline Queue<SignalProducer::Event> const& MidiController::get_events() const noexcept
{
    return events;
}


inline void MidiController::clear() noexcept
{
    events.clear();
}

}

#endif
