#ifndef QUIRN__DSP__WAVEFOLDER_HPP
#define QUIRN__DSP__WAVEFOLDER_HPP

/// Smooth three-term sine wavefolder with first-order antiderivative
/// anti-aliasing.
///
/// The fold, with u = (pi / 2) x (odd, period 4, 0 at x = 0 and x = 2):
///
///     f(x) = (8 / pi^2) (sin u - sin(3u) / 18 + sin(5u) / 50)
///
/// is never evaluated; only its antiderivative F is, and the fold of an
/// argument x is the slope (F(x) - F(x_prev)) / (x - x_prev). When the
/// argument moves by less than 0.000001, the previous slope is repeated.
///
/// With g the folding (0 to 5.5):
///     g <= 0.5:  out = in + 2g (A(in) - in)      (dry to folded crossfade)
///     g >  0.5:  out = A((g + 0.5) in)           (drive from 1x to 6x)
///
/// A constant folding below 0.000001 hands the input's block on untouched.
/// Per processed sample: three table cosines and one division.

#include <cmath>
#include <cstddef>

#include "dsp/filter.hpp"
#include "dsp/math.hpp"
#include "dsp/param.hpp"
#include "dsp/signal_producer.hpp"


namespace QUIRN
{

template<class InputSignalProducerClass>
class Wavefolder : public Filter<InputSignalProducerClass>
{
        friend class SignalProducer;

    public:
        static constexpr Number FOLDING_INSIGNIFICANT = 0.000001;
        static constexpr Number ARGUMENT_MOVE_THRESHOLD = 0.000001;

        Wavefolder(InputSignalProducerClass& input, FloatParam& folding_leader);
        ~Wavefolder() override;

        Wavefolder(Wavefolder const& wavefolder) = delete;
        Wavefolder(Wavefolder&& wavefolder) = delete;
        Wavefolder& operator=(Wavefolder const& wavefolder) = delete;
        Wavefolder& operator=(Wavefolder&& wavefolder) = delete;

        void reset() override;

        /// The antiderivative of the fold, on the table cosine.
        static Number antiderivative(Number const x) noexcept;

        FloatParam folding;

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
        ) noexcept;

    private:
        /// The anti-aliasing state of one channel, hoisted into locals.
        struct State
        {
                Number previous_input;
                Number previous_antiderivative;
                Number previous_output;
        };

        static Number fold(State& state, Number const x) noexcept;

        template<bool is_folding_constant>
        void render_channel(
            Integer const channel,
            Integer const first_sample_index,
            Integer const last_sample_index,
            Sample* samples
        ) noexcept;

        Number* allocate_state() const;

        Sample const* folding_buffer;
        Number* previous_input;
        Number* previous_antiderivative;
        Number* previous_output;
        Number folding_value;
};


template<class InputSignalProducerClass>
Wavefolder<InputSignalProducerClass>::Wavefolder(
    InputSignalProducerClass& input,
    FloatParam& folding_leader
)
    : Filter<InputSignalProducerClass>(input, 1),
      folding(folding_leader),
      folding_buffer(nullptr),
      previous_input(nullptr),
      previous_antiderivative(nullptr),
      previous_output(nullptr),
      folding_value(0.0)
{
    this->register_child(folding);

    previous_input = allocate_state();
    previous_antiderivative = allocate_state();
    previous_output = allocate_state();

    Number const antiderivative_at_0 = antiderivative(0.0);

    for (Integer c = 0; c != this->channels; ++c) {
        previous_input[c] = 0.0;
        previous_antiderivative[c] = antiderivative_at_0;
        previous_output[c] = 0.0;
    }
}


template<class InputSignalProducerClass>
Number* Wavefolder<InputSignalProducerClass>::allocate_state() const
{
    if (this->channels <= 0) {
        return nullptr;
    }

    return new Number[(std::size_t)this->channels]();
}


template<class InputSignalProducerClass>
Wavefolder<InputSignalProducerClass>::~Wavefolder()
{
    delete[] previous_input;
    delete[] previous_antiderivative;
    delete[] previous_output;

    previous_input = nullptr;
    previous_antiderivative = nullptr;
    previous_output = nullptr;
}


template<class InputSignalProducerClass>
void Wavefolder<InputSignalProducerClass>::reset()
{
    Filter<InputSignalProducerClass>::reset();

    Number const antiderivative_at_0 = antiderivative(0.0);

    for (Integer c = 0; c != this->channels; ++c) {
        previous_input[c] = 0.0;
        previous_antiderivative[c] = antiderivative_at_0;
        previous_output[c] = 0.0;
    }
}


template<class InputSignalProducerClass>
Number Wavefolder<InputSignalProducerClass>::antiderivative(Number const x) noexcept
{
    /*
    cos(k (pi / 2) x) as the table sine of k (pi / 2) x + 88 pi + pi / 2:
    the 44 extra turns keep the table argument positive down to x = -35.4
    (the table sine wraps anything below that onto the table as well).
    */
    constexpr Number OFFSET = 278.03094984269666;
    constexpr Number PI_HALF = 1.5707963267948966;
    constexpr Number PI_HALF_3 = 4.71238898038469;
    constexpr Number PI_HALF_5 = 7.853981633974483;

    return (
        -0.5160245509311918 * Math::sin(PI_HALF * x + OFFSET) + 0.00955601020242948 * Math::sin(PI_HALF_3 * x + OFFSET) - 0.0020640982037247674 * Math::sin(PI_HALF_5 * x + OFFSET)
    );
}


template<class InputSignalProducerClass>
Number Wavefolder<InputSignalProducerClass>::fold(State& state, Number const x) noexcept
{
    Number const delta = x - state.previous_input;

    if (std::fabs(delta) < ARGUMENT_MOVE_THRESHOLD) {
        return state.previous_output;
    }

    Number const antiderivative_x = antiderivative(x);
    Number const output = (antiderivative_x - state.previous_antiderivative) / delta;

    state.previous_input = x;
    state.previous_antiderivative = antiderivative_x;
    state.previous_output = output;

    return output;
}


template<class InputSignalProducerClass>
Sample const* const* Wavefolder<InputSignalProducerClass>::initialize_rendering(
    Integer const round,
    Integer const sample_count
)
{
    this->input_buffer = SignalProducer::produce<InputSignalProducerClass>(
        &this->input, round, sample_count
    );
    folding_buffer = FloatParam::produce_if_not_constant<FloatParam>(
        &folding, round, sample_count
    );

    if (folding_buffer == nullptr) {
        folding_value = folding.get_value();

        if (folding_value < FOLDING_INSIGNIFICANT) {
            return this->input_buffer;
        }
    }

    return nullptr;
}


template<class InputSignalProducerClass>
void Wavefolder<InputSignalProducerClass>::render(
    Integer const round,
    Integer const first_sample_index,
    Integer const last_sample_index,
    Sample** buffer
) noexcept
{
    (void)round;

    for (Integer c = 0; c != this->channels; ++c) {
        if (folding_buffer == nullptr) {
            render_channel<true>(c, first_sample_index, last_sample_index, buffer[c]);
        } else {
            render_channel<false>(c, first_sample_index, last_sample_index, buffer[c]);
        }
    }
}


template<class InputSignalProducerClass>
template<bool is_folding_constant>
void Wavefolder<InputSignalProducerClass>::render_channel(
    Integer const channel,
    Integer const first_sample_index,
    Integer const last_sample_index,
    Sample* samples
) noexcept
{
    Sample const* const input_samples = this->input_buffer[channel];
    State state = {
        previous_input[channel],
        previous_antiderivative[channel],
        previous_output[channel],
    };

    for (Integer i = first_sample_index; i != last_sample_index; ++i) {
        /* A NaN or infinity upstream must not stick in the state forever. */
        Sample const in = std::isfinite(input_samples[i]) ? input_samples[i] : 0.0;
        Number const g = is_folding_constant ? folding_value : folding_buffer[i];

        if (g <= 0.5) {
            samples[i] = in + 2.0 * g * (fold(state, in) - in);
        } else {
            samples[i] = fold(state, (g + 0.5) * in);
        }
    }

    previous_input[channel] = state.previous_input;
    previous_antiderivative[channel] = state.previous_antiderivative;
    previous_output[channel] = state.previous_output;
}

}

#endif
