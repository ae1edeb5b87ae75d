#ifndef QUIRN__SYNTH__EFFECTS_HPP
#define QUIRN__SYNTH__EFFECTS_HPP

/// The effects chain over the mixed voices, six stages in series:
///
///     input -> overdrive -> distortion -> filter 1 -> filter 2 -> echo -> reverb
///
/// With the chain's prefix "E" the stages are named EO, ED, EF1, EF2, EE and
/// ER. The chain renders nothing of its own: its block is the reverb's, which
/// is whatever the last stage that did not pass its input through rendered
/// (with every stage at its defaults, that is the chain's input itself).

#include <string>

#include "dsp/dsp.hpp"
#include "synth/echo.hpp"
#include "synth/effect.hpp"
#include "synth/reverb.hpp"


namespace QUIRN
{

namespace Effects
{

template<class InputSignalProducerClass>
using OverdriveStage = Distortion<InputSignalProducerClass>;

template<class InputSignalProducerClass>
using DistortionStage = Distortion<OverdriveStage<InputSignalProducerClass>>;

template<class InputSignalProducerClass>
using Filter1Stage = BiquadFilter<DistortionStage<InputSignalProducerClass>>;

template<class InputSignalProducerClass>
using Filter2Stage = BiquadFilter<Filter1Stage<InputSignalProducerClass>>;

template<class InputSignalProducerClass>
using EchoStage = Echo<Filter2Stage<InputSignalProducerClass>>;

template<class InputSignalProducerClass>
using ReverbStage = Reverb<EchoStage<InputSignalProducerClass>>;


template<class InputSignalProducerClass>
class Effects : public Filter<ReverbStage<InputSignalProducerClass>>
{
        friend class QUIRN::SignalProducer;

    public:
        static constexpr Number OVERDRIVE_STEEPNESS = 1.5;
        static constexpr Number DISTORTION_STEEPNESS = 5.0;

        Effects(std::string const& name, InputSignalProducerClass& input);

        OverdriveStage<InputSignalProducerClass> overdrive;
        DistortionStage<InputSignalProducerClass> distortion;
        typename Filter1Stage<InputSignalProducerClass>::TypeParam filter_1_type;
        typename Filter2Stage<InputSignalProducerClass>::TypeParam filter_2_type;
        Filter1Stage<InputSignalProducerClass> filter_1;
        Filter2Stage<InputSignalProducerClass> filter_2;
        EchoStage<InputSignalProducerClass> echo;
        ReverbStage<InputSignalProducerClass> reverb;

    protected:
        Sample const* const* initialize_rendering(
            Integer const round,
            Integer const sample_count
        ) noexcept;
};


template<class InputSignalProducerClass>
Effects<InputSignalProducerClass>::Effects(
    std::string const& name,
    InputSignalProducerClass& input
)
    : Filter<ReverbStage<InputSignalProducerClass>>(reverb, 8, input.get_channels()),
      overdrive(name + "O", OVERDRIVE_STEEPNESS, input),
      distortion(name + "D", DISTORTION_STEEPNESS, overdrive),
      filter_1_type(name + "F1TYP"),
      filter_2_type(name + "F2TYP"),
      filter_1(name + "F1", distortion, filter_1_type),
      filter_2(name + "F2", filter_1, filter_2_type),
      echo(name + "E", filter_2),
      reverb(name + "R", echo)
{
    this->register_child(overdrive);
    this->register_child(distortion);
    this->register_child(filter_1_type);
    this->register_child(filter_2_type);
    this->register_child(filter_1);
    this->register_child(filter_2);
    this->register_child(echo);
    this->register_child(reverb);
}


template<class InputSignalProducerClass>
Sample const* const* Effects<InputSignalProducerClass>::initialize_rendering(
    Integer const round,
    Integer const sample_count
) noexcept
{
    this->input_buffer = SignalProducer::produce<ReverbStage<InputSignalProducerClass>>(
        &reverb, round, sample_count
    );

    return this->input_buffer;
}

}

}

#endif
