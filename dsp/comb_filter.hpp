/*
 * Turns one input into a delayed, damped and panned pair of channels, working a round at a time.
 * Control runs in two steps: initialize_rendering() pulls the damped signal from the filter, which
 * reads from the delay, and prepares the panning gains; render() then mixes the channels with
 * them. The two steps share input_buffer, panning_buffer and the gains, so render() is valid only
 * after initialize_rendering() has run for the same round. A null panning_buffer selects one
 * scalar gain pair for the whole round, otherwise there is a pair per sample.
 */
#ifndef QUIRN__DSP__COMB_FILTER_HPP
#define QUIRN__DSP__COMB_FILTER_HPP

/// Building block of the echo and the reverb, on two channels (L, R):
///
///     input -> delay -> high-shelf damping -> panning with cross-feed
///
/// The comb filter has no feedback path of its own: its owner closes the
/// loop through the delay's feedback producer.
///
/// Panning p in [-1, 1] (negated when the stereo mode is FLIPPED gives q):
///     q <= 0: a = (q + 1) pi / 2;  left = L + cos(a) R;  right = sin(a) R
///     q >  0: a = q pi / 2;        left = cos(a) L;      right = R + sin(a) L
/// so -1 folds everything into the left channel, 0 passes both through, and
/// 1 folds everything into the right channel with constant-power gains.
/// The gains come from the Math sine table: once per round when the panning
/// is constant, else once per sample in initialize_rendering(), so that
/// render() only multiplies and adds.

#include "dsp/biquad_filter.hpp"
#include "dsp/delay.hpp"
#include "dsp/filter.hpp"
#include "dsp/math.hpp"
#include "dsp/param.hpp"
#include "dsp/signal_producer.hpp"


namespace QUIRN
{

template<class InputSignalProducerClass>
class CombFilter : public Filter<BiquadFilter<Delay<InputSignalProducerClass>>>
{
        // SignalProducer needs this to reach initialize_rendering() and render(), which are
        // protected here.
        friend class SignalProducer;

    public:
        typedef Delay<InputSignalProducerClass> DelayClass;
        typedef BiquadFilter<DelayClass> HighShelfFilterClass;

        enum StereoMode : unsigned char {
            NORMAL = 0,
            FLIPPED = 1,
        };

        /// Used by the echo: the delay time follows a leader.
        CombFilter(
            InputSignalProducerClass& input,
            StereoMode const stereo_mode,
            FloatParam& panning_leader,
            FloatParam& delay_gain_leader,
            FloatParam& delay_time_leader,
            FloatParam& damping_frequency_leader,
            FloatParam& damping_gain_leader
        );

        /// Used by the reverb: a fixed delay time in seconds.
        CombFilter(
            InputSignalProducerClass& input,
            StereoMode const stereo_mode,
            FloatParam& panning_leader,
            FloatParam& delay_gain_leader,
            Seconds const delay_time,
            FloatParam& damping_frequency_leader,
            FloatParam& damping_gain_leader
        );

        ~CombFilter() override;

        void set_block_size(Integer const new_block_size) override;

    protected:
        Sample const* const* initialize_rendering(
            Integer const round,
            Integer const sample_count
        );

        void render(
            Integer const round,
            Integer const first_sample_index,
            Integer const last_sample_index,
            Sample** buffer
        );

    private:
        typedef Filter<HighShelfFilterClass> Base;

        void initialize_instance();

        // Applies the stereo mode by changing the sign, so the rest of the panning code needs no
        // knowledge of FLIPPED.
        Number effective_panning(Number const panning_value) const noexcept;

        static void compute_gains(
            Number const effective_panning,
            Number& cosine,
            Number& sine
        ) noexcept;

        // The gains must come from compute_gains() for the same effective panning, because its
        // sign decides which channel they apply to.
        static void cross_feed(
            Number const effective_panning,
            Number const cosine,
            Number const sine,
            Sample const left,
            Sample const right,
            Sample& left_out,
            Sample& right_out
        ) noexcept;

        void render_passing_through(
            Integer const first_sample_index,
            Integer const last_sample_index,
            Sample** buffer
        ) const noexcept;

        bool const is_flipped;
        // Set once to HIGH_SHELF in initialize_instance(). It is declared ahead of
        // high_shelf_filter because that member's constructor receives it.
        typename HighShelfFilterClass::TypeParam high_shelf_filter_type;
        FloatParam high_shelf_filter_q;
        // Row 0 holds the cosines and row 1 the sines, indexed by sample within the block. Its
        // contents are current only in rounds where panning_buffer is not null.
        Sample** panning_gains;
        // Holds raw panning values, before any flipping, or null when the panning is constant for
        // the round. Refreshed by each initialize_rendering().
        Sample const* panning_buffer;
        Number panning_cosine;
        Number panning_sine;
        // Unlike panning_buffer, this is already the effective panning: render() must not flip it
        // again.
        Number panning_value;
        FloatParam panning;

    public:
        // Members are constructed in declaration order, so the delay has to stay above
        // high_shelf_filter, which is built on top of it. Destruction runs the other way, so the
        // filter goes before the delay it refers to.
        DelayClass delay;
        HighShelfFilterClass high_shelf_filter;
};


template<class InputSignalProducerClass>
CombFilter<InputSignalProducerClass>::CombFilter(
    InputSignalProducerClass& input,
    StereoMode const stereo_mode,
    FloatParam& panning_leader,
    FloatParam& delay_gain_leader,
    FloatParam& delay_time_leader,
    FloatParam& damping_frequency_leader,
    FloatParam& damping_gain_leader
)
    : Base(high_shelf_filter, 5, input.get_channels()),
      is_flipped(stereo_mode == FLIPPED),
      high_shelf_filter_type(""),
      high_shelf_filter_q("", 0.0, 30.0, 1.0),
      panning_gains(nullptr),
      panning_buffer(nullptr),
      panning_cosine(0.0),
      panning_sine(0.0),
      panning_value(0.0),
      panning(panning_leader),
      delay(input, delay_gain_leader, delay_time_leader),
      high_shelf_filter(
          delay,
          high_shelf_filter_type,
          damping_frequency_leader,
          high_shelf_filter_q,
          damping_gain_leader
      )
{
    // Runs in the constructor body, when all members registered as children have been constructed.
    initialize_instance();
}


template<class InputSignalProducerClass>
CombFilter<InputSignalProducerClass>::CombFilter(
    InputSignalProducerClass& input,
    StereoMode const stereo_mode,
    FloatParam& panning_leader,
    FloatParam& delay_gain_leader,
    Seconds const delay_time,
    FloatParam& damping_frequency_leader,
    FloatParam& damping_gain_leader
)
    : Base(high_shelf_filter, 5, input.get_channels()),
      is_flipped(stereo_mode == FLIPPED),
      high_shelf_filter_type(""),
      high_shelf_filter_q("", 0.0, 30.0, 1.0),
      panning_gains(nullptr),
      panning_buffer(nullptr),
      panning_cosine(0.0),
      panning_sine(0.0),
      panning_value(0.0),
      panning(panning_leader),
      delay(input, delay_gain_leader, delay_time),
      high_shelf_filter(
          delay,
          high_shelf_filter_type,
          damping_frequency_leader,
          high_shelf_filter_q,
          damping_gain_leader
      )
{
    initialize_instance();
}


template<class InputSignalProducerClass>
void CombFilter<InputSignalProducerClass>::initialize_instance()
{
    panning_gains = this->allocate_buffer();
    high_shelf_filter_type.set_value(HighShelfFilterClass::HIGH_SHELF);

    this->register_child(high_shelf_filter_type);
    this->register_child(high_shelf_filter_q);
    this->register_child(panning);
    this->register_child(delay);
    this->register_child(high_shelf_filter);
}


template<class InputSignalProducerClass>
CombFilter<InputSignalProducerClass>::~CombFilter()
{
    // The destructor body runs before members and bases are destroyed, so the base's buffer
    // handling is still available here.
    panning_gains = this->free_buffer(panning_gains);
}


template<class InputSignalProducerClass>
void CombFilter<InputSignalProducerClass>::set_block_size(Integer const new_block_size)
{
    // reallocate_buffer() is given no size, so the base call comes first to put the new block size
    // into effect.
    SignalProducer::set_block_size(new_block_size);

    panning_gains = this->reallocate_buffer(panning_gains);
}


template<class InputSignalProducerClass>
Number CombFilter<InputSignalProducerClass>::effective_panning(
    Number const panning_value
) const noexcept
{
    return is_flipped ? -panning_value : panning_value;
}


template<class InputSignalProducerClass>
void CombFilter<InputSignalProducerClass>::compute_gains(
    Number const effective_panning,
    Number& cosine,
    Number& sine
) noexcept
{
    // Both branches sweep a quarter circle. For -0.5 and 0.5 alike the angle is pi / 4 and both
    // gains are about 0.707. At 0 the first branch gives pi / 2, so cosine 0 and sine 1, while
    // just above 0 the gains are near 1 and 0. The gains jump there but the mixed output does not,
    // so they must not be smoothed or interpolated across 0.
    Number const angle = (effective_panning <= 0.0 ? (effective_panning + 1.0) * Math::PI_HALF : effective_panning * Math::PI_HALF);

    cosine = Math::cos(angle);
    sine = Math::sin(angle);
}


template<class InputSignalProducerClass>
void CombFilter<InputSignalProducerClass>::cross_feed(
    Number const effective_panning,
    Number const cosine,
    Number const sine,
    Sample const left,
    Sample const right,
    Sample& left_out,
    Sample& right_out
) noexcept
{
    // With -0.5, L = 1 and R = 1, left becomes about 1.707 and right about 0.707. The inputs are
    // passed by value, so writing left_out first cannot disturb the right channel even if the
    // outputs overlap the inputs.
    if (effective_panning <= 0.0) {
        left_out = left + cosine * right;
        right_out = sine * right;
    } else {
        left_out = cosine * left;
        right_out = right + sine * left;
    }
}


template<class InputSignalProducerClass>
Sample const* const* CombFilter<InputSignalProducerClass>::initialize_rendering(
    Integer const round,
    Integer const sample_count
)
{
    // Only the filter is asked for its signal, as it was constructed with the delay as its input.
    this->input_buffer = SignalProducer::produce<HighShelfFilterClass>(
        &high_shelf_filter, round, sample_count
    );

    panning_buffer = FloatParam::produce_if_not_constant<FloatParam>(
        &panning, round, sample_count
    );

    if (panning_buffer == nullptr) {
        // Flipping happens once here. For example, a panning of 0.3 in FLIPPED mode is stored as
        // -0.3, giving a cosine of about 0.454 and a sine of about 0.891.
        panning_value = effective_panning(panning.get_value());
        // A single table lookup pair serves the whole round.
        compute_gains(panning_value, panning_cosine, panning_sine);
    } else if (panning_gains != nullptr && this->channels >= 2) {
        // The sines need a second row, hence the check for at least two channels above.
        Sample* const cosines = panning_gains[0];
        Sample* const sines = panning_gains[1];

        // The whole round is filled from 0, so render() can work on any sub-range of it using the
        // same indices.
        for (Integer k = 0; k != sample_count; ++k) {
            // Writes straight into the buffers through Number references, which requires Sample
            // and Number to be the same type.
            compute_gains(effective_panning(panning_buffer[k]), cosines[k], sines[k]);
        }
    }

    // No finished buffer is handed back, since the output is mixed in render().
    return nullptr;
}


template<class InputSignalProducerClass>
void CombFilter<InputSignalProducerClass>::render(
    Integer const round,
    Integer const first_sample_index,
    Integer const last_sample_index,
    Sample** buffer
)
{
    (void)round;

    if (this->channels != 2) {
        /* Cross-feed needs a stereo pair; anything else is only damped. */
        render_passing_through(first_sample_index, last_sample_index, buffer);

        return;
    }

    Sample const* const left_in = this->input_buffer[0];
    Sample const* const right_in = this->input_buffer[1];
    Sample* const left_out = buffer[0];
    Sample* const right_out = buffer[1];

    if (panning_buffer == nullptr) {
        // The end index is exclusive and compared with !=, so the first index must not exceed it;
        // equal indices render nothing.
        for (Integer k = first_sample_index; k != last_sample_index; ++k) {
            cross_feed(
                panning_value,
                panning_cosine,
                panning_sine,
                left_in[k],
                right_in[k],
                left_out[k],
                right_out[k]
            );
        }
    } else {
        Sample const* const cosines = panning_gains[0];
        Sample const* const sines = panning_gains[1];

        for (Integer k = first_sample_index; k != last_sample_index; ++k) {
            // panning_buffer is raw, so the sign is applied again here to pick the same branch
            // that the stored gains were computed for.
            cross_feed(
                effective_panning(panning_buffer[k]),
                cosines[k],
                sines[k],
                left_in[k],
                right_in[k],
                left_out[k],
                right_out[k]
            );
        }
    }
}


template<class InputSignalProducerClass>
void CombFilter<InputSignalProducerClass>::render_passing_through(
    Integer const first_sample_index,
    Integer const last_sample_index,
    Sample** buffer
) const noexcept
{
    // Copies the damped signal unchanged for however many channels there are, so panning and
    // stereo mode have no effect on this path.
    for (Integer c = 0; c != this->channels; ++c) {
        for (Integer k = first_sample_index; k != last_sample_index; ++k) {
            buffer[c][k] = this->input_buffer[c][k];
        }
    }
}

}

#endif
