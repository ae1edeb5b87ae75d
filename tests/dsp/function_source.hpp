/*
 * Supplies tests with a signal producer whose samples come from a callable. Preparing a round
 * fixes the running index at which its block begins, and rendering adds the buffer position to it,
 * so the signal continues without a gap from round to round.
 */
#ifndef QUIRN__TESTS__DSP__FUNCTION_SOURCE_HPP
#define QUIRN__TESTS__DSP__FUNCTION_SOURCE_HPP

#include <functional>
#include <utility>

#include "dsp/signal_producer.hpp"


namespace QUIRN::Testing
{

typedef std::function<Sample(Integer channel, Integer sample_index)> SignalFunction;


/// Renders a given function of the channel and the running sample index
/// (counted over every sample rendered so far, across rounds).
class FunctionSource : public SignalProducer
{
        // Lets the base class reach the protected rendering methods below.
        friend class QUIRN::SignalProducer;

    public:
        explicit FunctionSource(SignalFunction signal, Integer const channels = 2)
            : SignalProducer(channels),
              signal(std::move(signal))
        {
        }

    protected:
        Sample const* const* initialize_rendering(Integer const round, Integer const sample_count)
        {
            (void)round;
            // Kept apart from next_block_start so that every partial range of a round counts from
            // the same origin. After one round of 128 samples, buffer position 5 of the next is
            // signal index 133.
            block_start = next_block_start;
            next_block_start += sample_count;

            return nullptr;
        }

        void render(Integer const round, Integer const first, Integer const last, Sample** buffer)
        {
            (void)round;

            for (Integer c = 0; c != channels; ++c) {
                for (Integer i = first; i != last; ++i) {
                    buffer[c][i] = signal(c, block_start + i);
                }
            }
        }

    private:
        SignalFunction const signal;
        Integer block_start = 0;
        Integer next_block_start = 0;
};

}

#endif
