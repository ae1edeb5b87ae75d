#ifndef QUIRN__DSP__FILTER_HPP
#define QUIRN__DSP__FILTER_HPP

#include <type_traits>

#include "dsp/signal_producer.hpp"


namespace QUIRN
{

/// Base of every processing stage: a SignalProducer over one input producer
/// of the concrete type InputSignalProducerClass, with the input's channel
/// count. A derived class's initialize_rendering() produces the input and
/// stores its block in input_buffer; render() then reads it.
template<class InputSignalProducerClass>
class Filter : public SignalProducer
{
        static_assert(
            std::is_base_of<SignalProducer, InputSignalProducerClass>::value,
            "Filter<InputSignalProducerClass>: the input must derive from SignalProducer"
        );

    public:
        Filter(
            InputSignalProducerClass& input,
            Integer const number_of_children = 0
        )
            : SignalProducer(input.get_channels(), number_of_children),
              input(input),
              input_buffer(nullptr)
        {
        }

        /*
        For a stage whose input is one of its own members: that member is
        not yet built when the base is, so its channel count is given.
        */
        Filter(
            InputSignalProducerClass& input,
            Integer const number_of_children,
            Integer const channels
        )
            : SignalProducer(channels, number_of_children),
              input(input),
              input_buffer(nullptr)
        {
        }

    protected:
        InputSignalProducerClass& input;
        Sample const* const* input_buffer;
};

}

#endif
