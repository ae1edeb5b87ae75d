#ifndef QUIRN__DSP__DISTORTION_HPP
#define QUIRN__DSP__DISTORTION_HPP

/// Hyperbolic tangent waveshaper with first-order antiderivative
/// anti-aliasing, mixed with the dry signal by its gain g (0 to 1):
///
///     shaped = (F(|x|) - F(|x_prev|)) / (x - x_prev)
///     out    = x + g (shaped - x)
///
/// where F(a) = ln(cosh(k a)) / k + ln(2) / k is the antiderivative of the
/// curve tanh(k a) of steepness k (even, so the shaper is odd). When the
/// input moves by less than 0.00000001, the curve itself is output.
///
/// Both functions are read from 2048-entry tables over the magnitudes 0 to
/// just below 3 (step 3 / 2048). Beyond the last entry the curve holds its
/// last value, and the antiderivative continues with slope 1 from its last
/// entry (tanh is 1 there to within 0.0003), so that it stays continuous
/// for every magnitude and the slope never jumps.
///
/// A constant gain below 0.000001 hands the input's block on untouched.
/// Per processed sample: one or two table reads and one division.

#include <cmath>
#include <cstddef>
#include <string>

#include "dsp/filter.hpp"
#include "dsp/math.hpp"
#include "dsp/param.hpp"
#include "dsp/signal_producer.hpp"


namespace QUIRN
{

template<class InputSignalProducerClass>
class Distortion : public Filter<InputSignalProducerClass>
{
        friend class SignalProducer;

    public:
        static constexpr Integer TABLE_SIZE = 2048;
        static constexpr int MAX_INDEX = 2047;

        /// Table positions per unit of input magnitude (2048 / 3).
        static constexpr Number INPUT_SCALE = 682.6666666666666;

        /// The input magnitude of the last table entry, 2047 x 3 / 2048.
        static constexpr Number LAST_ENTRY_INPUT = 2.99853515625;

        static constexpr Number GAIN_INSIGNIFICANT = 0.000001;
        static constexpr Number INPUT_MOVE_THRESHOLD = 0.00000001;

        Distortion(
            std::string const& name,
            Number const steepness,
            InputSignalProducerClass& input
        );
        ~Distortion() override;

        Distortion(Distortion const& distortion) = delete;
        Distortion(Distortion&& distortion) = delete;
        Distortion& operator=(Distortion const& distortion) = delete;
        Distortion& operator=(Distortion&& distortion) = delete;

        void reset() override;

        /// The curve tanh(k a) of a magnitude a >= 0, from the table.
        Number curve(Number const magnitude) const noexcept;

        /// The curve's antiderivative at a magnitude a >= 0, from the table.
        Number antiderivative(Number const magnitude) const noexcept;

        FloatParam gain;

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
        void fill_tables(Number const steepness) noexcept;

        Number* allocate_state() const;

        template<bool is_gain_constant>
        void render_channel(
            Integer const channel,
            Integer const first_sample_index,
            Integer const last_sample_index,
            Sample* samples
        ) noexcept;

        Number shape_table[TABLE_SIZE];
        Number antiderivative_table[TABLE_SIZE];
        Sample const* gain_buffer;
        Number* previous_input;
        Number* previous_antiderivative;
        Number gain_value;
};


template<class InputSignalProducerClass>
Distortion<InputSignalProducerClass>::Distortion(
    std::string const& name,
    Number const steepness,
    InputSignalProducerClass& input
)
    : Filter<InputSignalProducerClass>(input, 1),
      gain(name + "G", 0.0, 1.0, 0.0),
      gain_buffer(nullptr),
      previous_input(nullptr),
      previous_antiderivative(nullptr),
      gain_value(0.0)
{
    this->register_child(gain);

    fill_tables(steepness);

    previous_input = allocate_state();
    previous_antiderivative = allocate_state();

    for (Integer c = 0; c != this->channels; ++c) {
        previous_input[c] = 0.0;
        previous_antiderivative[c] = antiderivative_table[0];
    }
}


template<class InputSignalProducerClass>
void Distortion<InputSignalProducerClass>::fill_tables(Number const steepness) noexcept
{
    constexpr Number INPUT_STEP = 0.00146484375;
    constexpr Number LN_OF_2 = 0.6931471805599453;

    Number const steepness_inv = 1.0 / steepness;

    shape_table[0] = 0.0;
    antiderivative_table[0] = LN_OF_2 / steepness;

    for (Integer i = 1; i != TABLE_SIZE; ++i) {
        Number const x = (Number)i * INPUT_STEP;

        shape_table[i] = std::tanh(steepness * x);
        antiderivative_table[i] = (std::log(std::exp(-2.0 * steepness * x) + 1.0) * steepness_inv + x);
    }
}


template<class InputSignalProducerClass>
Number* Distortion<InputSignalProducerClass>::allocate_state() const
{
    if (this->channels <= 0) {
        return nullptr;
    }

    return new Number[(std::size_t)this->channels]();
}


template<class InputSignalProducerClass>
Distortion<InputSignalProducerClass>::~Distortion()
{
    delete[] previous_input;
    delete[] previous_antiderivative;

    previous_input = nullptr;
    previous_antiderivative = nullptr;
}


template<class InputSignalProducerClass>
void Distortion<InputSignalProducerClass>::reset()
{
    Filter<InputSignalProducerClass>::reset();

    for (Integer c = 0; c != this->channels; ++c) {
        previous_input[c] = 0.0;
        previous_antiderivative[c] = antiderivative_table[0];
    }
}


template<class InputSignalProducerClass>
Number Distortion<InputSignalProducerClass>::curve(Number const magnitude) const noexcept
{
    /* Math::lookup() holds the last entry for everything beyond it. */
    return Math::lookup(shape_table, MAX_INDEX, magnitude * INPUT_SCALE);
}


template<class InputSignalProducerClass>
Number Distortion<InputSignalProducerClass>::antiderivative(
    Number const magnitude
) const noexcept
{
    if (magnitude >= LAST_ENTRY_INPUT) {
        return antiderivative_table[MAX_INDEX] + (magnitude - LAST_ENTRY_INPUT);
    }

    return Math::lookup(antiderivative_table, MAX_INDEX, magnitude * INPUT_SCALE);
}


template<class InputSignalProducerClass>
Sample const* const* Distortion<InputSignalProducerClass>::initialize_rendering(
    Integer const round,
    Integer const sample_count
)
{
    this->input_buffer = SignalProducer::produce<InputSignalProducerClass>(
        &this->input, round, sample_count
    );
    gain_buffer = FloatParam::produce_if_not_constant<FloatParam>(
        &gain, round, sample_count
    );

    if (gain_buffer == nullptr) {
        gain_value = gain.get_value();

        if (gain_value < GAIN_INSIGNIFICANT) {
            return this->input_buffer;
        }
    }

    return nullptr;
}


template<class InputSignalProducerClass>
void Distortion<InputSignalProducerClass>::render(
    Integer const round,
    Integer const first_sample_index,
    Integer const last_sample_index,
    Sample** buffer
) noexcept
{
    (void)round;

    for (Integer c = 0; c != this->channels; ++c) {
        if (gain_buffer == nullptr) {
            render_channel<true>(c, first_sample_index, last_sample_index, buffer[c]);
        } else {
            render_channel<false>(c, first_sample_index, last_sample_index, buffer[c]);
        }
    }
}


template<class InputSignalProducerClass>
template<bool is_gain_constant>
void Distortion<InputSignalProducerClass>::render_channel(
    Integer const channel,
    Integer const first_sample_index,
    Integer const last_sample_index,
    Sample* samples
) noexcept
{
    Sample const* const input_samples = this->input_buffer[channel];
    Number previous_x = previous_input[channel];
    Number previous_f = previous_antiderivative[channel];

    for (Integer i = first_sample_index; i != last_sample_index; ++i) {
        /* A NaN or infinity upstream must not stick in the state forever. */
        Sample const x = std::isfinite(input_samples[i]) ? input_samples[i] : 0.0;
        Number const g = is_gain_constant ? gain_value : gain_buffer[i];
        Number const f_x = antiderivative(std::fabs(x));
        Number const delta = x - previous_x;
        Number shaped;

        if (std::fabs(delta) < INPUT_MOVE_THRESHOLD) {
            shaped = x >= 0.0 ? curve(x) : -curve(-x);
        } else {
            shaped = (f_x - previous_f) / delta;
        }

        previous_x = x;
        previous_f = f_x;

        samples[i] = x + g * (shaped - x);
    }

    previous_input[channel] = previous_x;
    previous_antiderivative[channel] = previous_f;
}

}

#endif
