#ifndef QUIRN__SYNTH__REVERB_HPP
#define QUIRN__SYNTH__REVERB_HPP

/// Reverberation from eight parallel feedback comb filters:
///
///     h   = high_pass(x)                                        (HPF, Hz)
///     s_i = pan(damp(room_size * ring_i[t - TUNINGS[i]]), +-width)
///           ring_i <- h + damp(...) of the previous round (one block late)
///     y   = s_0 + s_1 + ... + s_7
///     out = wet * y + dry * x
///
/// room_size: 0 to 0.999, the delay gain of every comb filter and hence the
/// decay; damping: a high shelf at damping_frequency (Hz) with damping_gain
/// (dB, -36 to -0.01); width: -1 to 1, negated for the odd comb filters. The
/// delay times are fixed in seconds, whole samples at 44100 Hz. Each comb
/// filter's loop is one delay time plus one block long.

#include <algorithm>
#include <string>

#include "dsp/dsp.hpp"
#include "synth/effect.hpp"


namespace QUIRN
{

template<class InputSignalProducerClass>
class Reverb : public Effect<InputSignalProducerClass>
{
        friend class SignalProducer;

    public:
        typedef BiquadFilter<InputSignalProducerClass> HighPassFilter;
        typedef CombFilter<HighPassFilter> ReverbCombFilter;

        static constexpr Integer COMB_FILTERS = 8;

        /// Delay times of the comb filters in seconds (1557, 1617, 1491,
        /// 1422, 1277, 1356, 1188 and 1116 samples at 44100 Hz).
        static constexpr Seconds TUNINGS[COMB_FILTERS] = {
            0.03530612244897959,
            0.03666666666666667,
            0.03380952380952381,
            0.03224489795918367,
            0.02895691609977324,
            0.03074829931972789,
            0.026938775510204082,
            0.025306122448979593,
        };

        Reverb(std::string const& name, InputSignalProducerClass& input);
        virtual ~Reverb() override;

        Reverb(Reverb const& reverb) = delete;
        Reverb& operator=(Reverb const& reverb) = delete;

        FloatParam room_size;
        FloatParam damping_frequency;
        FloatParam damping_gain;
        FloatParam width;
        FloatParam high_pass_frequency;
        typename HighPassFilter::TypeParam high_pass_filter_type;
        FloatParam high_pass_filter_q;
        FloatParam high_pass_filter_gain;
        HighPassFilter high_pass_filter;
        ReverbCombFilter* comb_filters[COMB_FILTERS];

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
        Sample const* const* comb_filter_buffers[COMB_FILTERS];
};


template<class InputSignalProducerClass>
Reverb<InputSignalProducerClass>::Reverb(
    std::string const& name,
    InputSignalProducerClass& input
)
    : Effect<InputSignalProducerClass>(name, input, 9 + COMB_FILTERS),
      room_size(name + "RS", 0.0, 0.999, 0.75),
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
      )
{
    this->register_child(room_size);
    this->register_child(damping_frequency);
    this->register_child(damping_gain);
    this->register_child(width);
    this->register_child(high_pass_frequency);
    this->register_child(high_pass_filter_type);
    this->register_child(high_pass_filter_q);
    this->register_child(high_pass_filter_gain);
    this->register_child(high_pass_filter);

    for (Integer i = 0; i != COMB_FILTERS; ++i) {
        ReverbCombFilter* const comb_filter = new ReverbCombFilter(
            high_pass_filter,
            (i & 1) == 0 ? ReverbCombFilter::NORMAL : ReverbCombFilter::FLIPPED,
            width,
            room_size,
            TUNINGS[i],
            damping_frequency,
            damping_gain
        );

        /* Each comb filter feeds back its own damped output. */
        comb_filter->delay.feedback_signal_producer = &comb_filter->high_shelf_filter;

        comb_filters[i] = comb_filter;
        comb_filter_buffers[i] = nullptr;
        this->register_child(*comb_filter);
    }

    high_pass_filter_type.set_value(HighPassFilter::HIGH_PASS);
}


template<class InputSignalProducerClass>
Reverb<InputSignalProducerClass>::~Reverb()
{
    for (Integer i = 0; i != COMB_FILTERS; ++i) {
        delete comb_filters[i];
        comb_filters[i] = nullptr;
        comb_filter_buffers[i] = nullptr;
    }
}


template<class InputSignalProducerClass>
Sample const* const* Reverb<InputSignalProducerClass>::initialize_rendering(
    Integer const round,
    Integer const sample_count
) noexcept
{
    Sample const* const* const bypass = (Effect<InputSignalProducerClass>::initialize_rendering(round, sample_count)
    );

    if (bypass != nullptr) {
        return bypass;
    }

    /* The first comb filter renders the shared high-pass filter for all. */
    for (Integer i = 0; i != COMB_FILTERS; ++i) {
        comb_filter_buffers[i] = SignalProducer::produce<ReverbCombFilter>(
            comb_filters[i], round, sample_count
        );
    }

    return nullptr;
}


template<class InputSignalProducerClass>
void Reverb<InputSignalProducerClass>::render(
    Integer const round,
    Integer const first_sample_index,
    Integer const last_sample_index,
    Sample** buffer
) noexcept
{
    if (!this->is_dry_only()) {
        for (Integer c = 0; c != this->channels; ++c) {
            Sample* const out = buffer[c];

            std::fill(out + first_sample_index, out + last_sample_index, 0.0);

            /* Summed in comb filter order, one pass per comb filter. */
            for (Integer i = 0; i != COMB_FILTERS; ++i) {
                Sample const* const comb = comb_filter_buffers[i][c];

                for (Integer k = first_sample_index; k < last_sample_index; ++k) {
                    out[k] += comb[k];
                }
            }
        }
    }

    Effect<InputSignalProducerClass>::render(
        round, first_sample_index, last_sample_index, buffer
    );
}

}

#endif
