#ifndef QUIRN__SYNTH__EFFECT_HPP
#define QUIRN__SYNTH__EFFECT_HPP

/// Base of the time-based effects (echo, reverb): mixes the effect's own
/// signal y with the unprocessed input x,
///
///     out = wet * y + dry * x,
///
/// with dry and wet levels between 0 and 1, constant per round or varying per
/// sample. Per round the effect is in one of three states:
///  - bypassed: wet constant below 0.000001 and dry constant above 0.99999;
///    the input's block is handed on and the derived effect renders nothing;
///  - dry only: wet constant below 0.000001 otherwise; out = dry * x, while
///    the derived effect keeps its delay lines running;
///  - mixing: everything else.
///
/// A derived class's initialize_rendering() starts with
/// Effect::initialize_rendering() and its render() writes y into the buffer
/// and then calls Effect::render().

#include <string>

#include "dsp/dsp.hpp"


namespace QUIRN
{

template<class InputSignalProducerClass>
class Effect : public Filter<InputSignalProducerClass>
{
        friend class SignalProducer;

    public:
        /// Wet levels below this have no effect.
        static constexpr Number WET_INSIGNIFICANT = 0.000001;

        /// Dry levels above this hand on the input unchanged.
        static constexpr Number DRY_FULL = 0.99999;

        Effect(
            std::string const& name,
            InputSignalProducerClass& input,
            Integer const number_of_children
        );

        FloatParam dry;
        FloatParam wet;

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

        bool is_dry_only() const noexcept
        {
            return is_dry;
        }

    private:
        void render_dry_only(
            Integer const first_sample_index,
            Integer const last_sample_index,
            Sample** buffer
        ) const noexcept;

        void render_mix(
            Integer const first_sample_index,
            Integer const last_sample_index,
            Sample** buffer
        ) const noexcept;

        Sample const* wet_buffer;
        Sample const* dry_buffer;
        bool is_dry;
};


template<class InputSignalProducerClass>
Effect<InputSignalProducerClass>::Effect(
    std::string const& name,
    InputSignalProducerClass& input,
    Integer const number_of_children
)
    : Filter<InputSignalProducerClass>(input, number_of_children + 2),
      dry(name + "DRY", 0.0, 1.0, 1.0),
      wet(name + "WET", 0.0, 1.0, 0.0),
      wet_buffer(nullptr),
      dry_buffer(nullptr),
      is_dry(false)
{
    this->register_child(dry);
    this->register_child(wet);
}


template<class InputSignalProducerClass>
Sample const* const* Effect<InputSignalProducerClass>::initialize_rendering(
    Integer const round,
    Integer const sample_count
) noexcept
{
    this->input_buffer = SignalProducer::produce<InputSignalProducerClass>(
        &this->input, round, sample_count
    );

    dry_buffer = FloatParam::produce_if_not_constant<FloatParam>(&dry, round, sample_count);
    wet_buffer = FloatParam::produce_if_not_constant<FloatParam>(&wet, round, sample_count);

    if (wet_buffer == nullptr && wet.get_value() < WET_INSIGNIFICANT) {
        is_dry = true;

        if (
            dry_buffer == nullptr && dry.get_value() > DRY_FULL && this->input_buffer != nullptr
        ) {
            return this->input_buffer;
        }

        return nullptr;
    }

    is_dry = false;

    return nullptr;
}


template<class InputSignalProducerClass>
void Effect<InputSignalProducerClass>::render(
    Integer const round,
    Integer const first_sample_index,
    Integer const last_sample_index,
    Sample** buffer
) noexcept
{
    (void)round;

    if (is_dry) {
        render_dry_only(first_sample_index, last_sample_index, buffer);
    } else {
        render_mix(first_sample_index, last_sample_index, buffer);
    }
}


template<class InputSignalProducerClass>
void Effect<InputSignalProducerClass>::render_dry_only(
    Integer const first_sample_index,
    Integer const last_sample_index,
    Sample** buffer
) const noexcept
{
    Sample const* const* const input = this->input_buffer;

    for (Integer c = 0; c != this->channels; ++c) {
        Sample const* const x = input[c];
        Sample* const out = buffer[c];

        if (dry_buffer == nullptr) {
            Number const d = dry.get_value();

            for (Integer k = first_sample_index; k < last_sample_index; ++k) {
                out[k] = d * x[k];
            }
        } else {
            for (Integer k = first_sample_index; k < last_sample_index; ++k) {
                out[k] = dry_buffer[k] * x[k];
            }
        }
    }
}


template<class InputSignalProducerClass>
void Effect<InputSignalProducerClass>::render_mix(
    Integer const first_sample_index,
    Integer const last_sample_index,
    Sample** buffer
) const noexcept
{
    Sample const* const* const input = this->input_buffer;

    /* Constant levels are read once per call, varying ones per sample. */
    Number const d = dry_buffer == nullptr ? dry.get_value() : 0.0;
    Number const w = wet_buffer == nullptr ? wet.get_value() : 0.0;

    for (Integer c = 0; c != this->channels; ++c) {
        Sample const* const x = input[c];
        Sample* const out = buffer[c];

        if (dry_buffer == nullptr && wet_buffer == nullptr) {
            for (Integer k = first_sample_index; k < last_sample_index; ++k) {
                out[k] = w * out[k] + d * x[k];
            }
        } else {
            for (Integer k = first_sample_index; k < last_sample_index; ++k) {
                Number const dry_level = dry_buffer == nullptr ? d : dry_buffer[k];
                Number const wet_level = wet_buffer == nullptr ? w : wet_buffer[k];

                out[k] = wet_level * out[k] + dry_level * x[k];
            }
        }
    }
}

}

#endif
