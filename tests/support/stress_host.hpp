#ifndef QUIRN__TESTS__SUPPORT__STRESS_HOST_HPP
#define QUIRN__TESTS__SUPPORT__STRESS_HOST_HPP

/*
Plays the performances of tests/support/stress.hpp through the module's audio processor the way
a host does: notes and pressure as host events, the pitch wheel (parameter 129) and the MIDI
controllers (parameters named by their numbers) as parameter changes at their sample offsets.
*/

#include <functional>

#include "tools/host/host.hpp"

#include "tests/support/stress.hpp"


namespace QUIRN::Stress
{

class HostDriver
{
    public:
        /// Renders one block of `count` samples with the block's events and changes, and checks
        /// its output into `output` (the block's first sample is `first`).
        typedef std::function<
            void(
                Steinberg::int32 count,
                Host::EventList& events,
                Host::ParameterChanges& changes,
                Integer first,
                OutputCheck& output
            )>
            ProcessBlock;

        typedef std::function<void(Patch const& patch)> QueuePatch;

        HostDriver(ProcessBlock process_block, QueuePatch queue_patch)
            : process_block(process_block),
              queue_patch(queue_patch)
        {
        }

        void queue(Patch const& patch)
        {
            if (queue_patch) {
                queue_patch(patch);
            }
        }

        void begin_block(Integer, Integer)
        {
            events.clear();
            changes.clear();
        }

        void note_on(Integer const at, Byte const note, double const velocity)
        {
            events.add_note_on((Steinberg::int32)at, (Steinberg::int16)note, (float)velocity);
        }

        void note_off(Integer const at, Byte const note, double const velocity)
        {
            events.add_note_off((Steinberg::int32)at, (Steinberg::int16)note, (float)velocity);
        }

        void aftertouch(Integer const at, Byte const note, double const pressure)
        {
            events.add_poly_pressure((Steinberg::int32)at, (Steinberg::int16)note, (float)pressure);
        }

        void pitch_wheel(Integer const at, double const value)
        {
            changes.add(PITCH_WHEEL_PARAM_ID, (Steinberg::int32)at, value);
        }

        void control_change(Integer const at, Byte const controller, double const value)
        {
            changes.add((Steinberg::Vst::ParamID)controller, (Steinberg::int32)at, value);
        }

        void end_block(Integer const first, Integer const count)
        {
            process_block((Steinberg::int32)count, events, changes, first, output);
        }

        OutputCheck output;

    private:
        static constexpr Steinberg::Vst::ParamID PITCH_WHEEL_PARAM_ID = 129;

        ProcessBlock process_block;
        QueuePatch queue_patch;
        Host::EventList events;
        Host::ParameterChanges changes;
};

}

#endif
