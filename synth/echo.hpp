#ifndef QUIRN__SYNTH__ECHO_HPP
#define QUIRN__SYNTH__ECHO_HPP

/// Stereo ping-pong echo:
///
///     h  = high_pass(x)                                   (HPF, Hz)
///     s1 = damp(feedback * ring_1[t - delay_time])         ring_1 <- h + s2 (one block late)
///     s2 = damp(feedback * ring_2[t - delay_time])         ring_2 <- s1
///     y  = pan(s1, width) + pan(s2, -width)
///     out = wet * y + dry * x
///
/// delay_time: seconds, 0 to 3; feedback: 0 to 0.999; damping: a high shelf
/// at damping_frequency (Hz) with damping_gain (dB, -36 to -0.01); width:
/// -1 to 1. Each repeat is scaled by the feedback once more, damped once
/// more and lands on the other side of the stereo field. The return from the
/// second comb filter into the first one's ring is one block late, so every
/// second repeat and everything after it is a block later than the delay
/// times alone would put it.

#include <string>

#include "dsp/dsp.hpp"
#include "synth/effect.hpp"


namespace QUIRN
{

template<class InputSignalProducerClass>
class Echo : public Effect<InputSignalProducerClass>
{
        friend class SignalProducer;

    public:
        typedef BiquadFilter<InputSignalProducerClass> HighPassFilter;
        typedef CombFilter<HighPassFilter> FirstCombFilter;
        typedef CombFilter<typename FirstCombFilter::HighShelfFilterClass> SecondCombFilter;

        Echo(std::string const& name, InputSignalProducerClass& input);

        FloatParam delay_time;
        FloatParam feedback;
        FloatParam damping_frequency;
        FloatParam damping_gain;
        FloatParam width;
        FloatParam high_pass_frequency;
        typename HighPassFilter::TypeParam high_pass_filter_type;
        FloatParam high_pass_filter_q;
        FloatParam high_pass_filter_gain;
        HighPassFilter high_pass_filter;
        FirstCombFilter comb_filter_1;
        SecondCombFilter comb_filter_2;

    protected:
        Sample const* const* initialize_rendering(
            Integer const round,
            Integer const sample_count
        ) noexcept;

        void render(
            Integer const round,
            Integer const first_sample_index,
            Integer const last_sample_index,
            Sample** buffer
        ) noexcept;

    private:
        Sample const* const* comb_filter_1_buffer;
        Sample const* const* comb_filter_2_buffer;
};


template<class InputSignalProducerClass>
Echo<InputSignalProducerClass>::Echo(
    std::string const& name,
    InputSignalProducerClass& input
)
    : Effect<InputSignalProducerClass>(name, input, 12),
      delay_time(name + "DEL", 0.0, 3.0, 0.5),
      feedback(name + "FB", 0.0, 0.999, 0.75),
      damping_frequency(name + "DF", 1.0, 24000.0, 24000.0),
      damping_gain(name + "DG", -36.0, -0.01, -6.0),
      width(name + "WID", -1.0, 1.0, 0.0),
      high_pass_frequency(name + "HPF", 1.0, 24000.0, 20.0),
      high_pass_filter_type(""),
      high_pass_filter_q("", 0.0, 30.0, 1.0),
      high_pass_filter_gain("", -48.0, 24.0, 0.0),
      high_pass_filter(
          input,
          high_pass_filter_type,
          high_pass_frequency,
          high_pass_filter_q,
          high_pass_filter_gain
      ),
      comb_filter_1(
          high_pass_filter,
          FirstCombFilter::NORMAL,
          width,
          feedback,
          delay_time,
          damping_frequency,
          damping_gain
      ),
      comb_filter_2(
          comb_filter_1.high_shelf_filter,
          SecondCombFilter::FLIPPED,
          width,
          feedback,
          delay_time,
          damping_frequency,
          damping_gain
      ),
      comb_filter_1_buffer(nullptr),
      comb_filter_2_buffer(nullptr)
{
    this->register_child(delay_time);
    this->register_child(feedback);
    this->register_child(damping_frequency);
    this->register_child(damping_gain);
    this->register_child(width);
    this->register_child(high_pass_frequency);
    this->register_child(high_pass_filter_type);
    this->register_child(high_pass_filter_q);
    this->register_child(high_pass_filter_gain);
    this->register_child(high_pass_filter);
    this->register_child(comb_filter_1);
    this->register_child(comb_filter_2);

    high_pass_filter_type.set_value(HighPassFilter::HIGH_PASS);

    /* The second comb filter's damped repeats return into the first ring. */
    comb_filter_1.delay.feedback_signal_producer = &comb_filter_2.high_shelf_filter;
}


template<class InputSignalProducerClass>
Sample const* const* Echo<InputSignalProducerClass>::initialize_rendering(
    Integer const round,
    Integer const sample_count
) noexcept
{
    Sample const* const* const bypass = (Effect<InputSignalProducerClass>::initialize_rendering(round, sample_count)
    );

    if (bypass != nullptr) {
        return bypass;
    }

    /*
    Rendered in dry-only rounds too, so that the rings keep receiving the
    input and a later rise of the wet level plays what came meanwhile.
    */
    comb_filter_1_buffer = SignalProducer::produce<FirstCombFilter>(
        &comb_filter_1, round, sample_count
    );
    comb_filter_2_buffer = SignalProducer::produce<SecondCombFilter>(
        &comb_filter_2, round, sample_count
    );

    return nullptr;
}


template<class InputSignalProducerClass>
void Echo<InputSignalProducerClass>::render(
    Integer const round,
    Integer const first_sample_index,
    Integer const last_sample_index,
    Sample** buffer
) noexcept
{
    /* A dry-only round overwrites the buffer with the dry signal anyway. */
    if (!this->is_dry_only()) {
        for (Integer c = 0; c != this->channels; ++c) {
            Sample const* const comb_1 = comb_filter_1_buffer[c];
            Sample const* const comb_2 = comb_filter_2_buffer[c];
            Sample* const out = buffer[c];

            for (Integer k = first_sample_index; k < last_sample_index; ++k) {
                out[k] = comb_1[k] + comb_2[k];
            }
        }
    }

    Effect<InputSignalProducerClass>::render(
        round, first_sample_index, last_sample_index, buffer
    );
}

}

#endif
