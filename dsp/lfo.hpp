#ifndef QUIRN__DSP__LFO_HPP
#define QUIRN__DSP__LFO_HPP

/// Low-frequency oscillator that parameters follow sample by sample:
///
///     o = amount * (wave + 1)                    (the LFO-kind oscillator)
///     y = randomize(randomness, distort(distortion, min + (max - min) * o))
///
/// With `amount` at its default 0.5 the oscillator spans 0 to 1, so y runs
/// from `min` to `max` (the other way when min is above max). frequency: Hz,
/// 0.01 to 30; phase: cycles, 0 to 1; every other parameter 0 to 1 (amount
/// 0 to 0.5). y is not clamped; with the parameters in range it stays within
/// 0 to 1. `min`, `max` and the two levels are read once per block when they
/// are constant and per sample otherwise; the oscillator renders frequency,
/// phase and amount through its followers. The wave only moves in rounds in
/// which the LFO is produced.

#include <cstddef>
#include <string>

#include "dsp/math.hpp"
#include "dsp/oscillator.hpp"
#include "dsp/param.hpp"
#include "dsp/signal_producer.hpp"


namespace QUIRN
{

class LFO : public SignalProducer
{
        friend class SignalProducer;

    public:
        typedef Oscillator<SignalProducer, true> LFOOscillator;

        explicit LFO(std::string const& name_prefix);

        LFO(LFO const& lfo) = delete;
        LFO(LFO&& lfo) = delete;
        LFO& operator=(LFO const& lfo) = delete;
        LFO& operator=(LFO&& lfo) = delete;

        /// Starts the wave at the given offset on the oscillator's clock.
        void start(Seconds const time_offset);

        /// Stops the wave, and drops the pending events of the float
        /// parameters (such as a controller's ramps) from then on.
        void stop(Seconds const time_offset);

        /// For a round in which nothing read the LFO: keeps the clocks of the
        /// oscillator and of the parameters in step; the wave stands still.
        void skip_round(Integer const round, Integer const sample_count);

        LFOOscillator::WaveformParam waveform;
        FloatParam frequency;
        FloatParam phase;
        FloatParam min;
        FloatParam max;
        FloatParam amount;
        FloatParam distortion;
        FloatParam randomness;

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
        /// The varying inputs in the order of the render_mapped() flags.
        static constexpr std::size_t MIN = 0;
        static constexpr std::size_t MAX = 1;
        static constexpr std::size_t DISTORTION = 2;
        static constexpr std::size_t RANDOMNESS = 3;

        /// Picks the render_mapped() instantiation for the inputs that vary in
        /// this round, one flag at a time, so the sample loop never branches.
        template<bool... is_varying>
        void render_dispatch(
            Integer const first_sample_index,
            Integer const last_sample_index,
            Sample* samples
        ) noexcept;

        template<
            bool is_min_varying,
            bool is_max_varying,
            bool is_distortion_varying,
            bool is_randomness_varying>
        void render_mapped(
            Integer const first_sample_index,
            Integer const last_sample_index,
            Sample* samples
        ) noexcept;

        Sample const* input_buffer(std::size_t const input) const noexcept;

        LFOOscillator oscillator;

        Sample const* min_buffer;
        Sample const* max_buffer;
        Sample const* distortion_buffer;
        Sample const* randomness_buffer;
        Sample const* const* oscillator_buffer;
};


inline LFO::LFO(std::string const& name_prefix)
    : SignalProducer(1, 9),
      waveform(name_prefix + "WAV", LFOOscillator::SOFT_SQUARE),
      frequency(name_prefix + "FRQ", 0.01, 30.0, 1.0),
      phase(name_prefix + "PHS", 0.0, 1.0, 0.0),
      min(name_prefix + "MIN", 0.0, 1.0, 0.0),
      max(name_prefix + "MAX", 0.0, 1.0, 1.0),
      amount(name_prefix + "AMT", 0.0, 0.5, 0.5),
      distortion(name_prefix + "DST", 0.0, 1.0, 0.0),
      randomness(name_prefix + "RND", 0.0, 1.0, 0.0),
      oscillator(waveform, amount, frequency, phase),
      min_buffer(nullptr),
      max_buffer(nullptr),
      distortion_buffer(nullptr),
      randomness_buffer(nullptr),
      oscillator_buffer(nullptr)
{
    register_child(waveform);
    register_child(frequency);
    register_child(phase);
    register_child(min);
    register_child(max);
    register_child(amount);
    register_child(distortion);
    register_child(randomness);
    register_child(oscillator);
}


inline void LFO::start(Seconds const time_offset)
{
    oscillator.schedule(LFOOscillator::START_EVENT, time_offset);
}


inline void LFO::stop(Seconds const time_offset)
{
    oscillator.schedule(LFOOscillator::STOP_EVENT, time_offset);

    frequency.cancel_events(time_offset);
    phase.cancel_events(time_offset);
    min.cancel_events(time_offset);
    max.cancel_events(time_offset);
    amount.cancel_events(time_offset);
    distortion.cancel_events(time_offset);
    randomness.cancel_events(time_offset);
}


inline void LFO::skip_round(Integer const round, Integer const sample_count)
{
    oscillator.skip_round(round, sample_count);

    frequency.skip_round(round, sample_count);
    phase.skip_round(round, sample_count);
    min.skip_round(round, sample_count);
    max.skip_round(round, sample_count);
    amount.skip_round(round, sample_count);
    distortion.skip_round(round, sample_count);
    randomness.skip_round(round, sample_count);
}


inline Sample const* const* LFO::initialize_rendering(
    Integer const round,
    Integer const sample_count
)
{
    min_buffer = FloatParam::produce_if_not_constant(&min, round, sample_count);
    max_buffer = FloatParam::produce_if_not_constant(&max, round, sample_count);
    distortion_buffer = FloatParam::produce_if_not_constant(&distortion, round, sample_count);
    randomness_buffer = FloatParam::produce_if_not_constant(&randomness, round, sample_count);
    oscillator_buffer = SignalProducer::produce<LFOOscillator>(&oscillator, round, sample_count);

    return nullptr;
}


inline void LFO::render(
    Integer const round,
    Integer const first_sample_index,
    Integer const last_sample_index,
    Sample** buffer
) noexcept
{
    (void)round;

    if (first_sample_index >= last_sample_index) {
        return;
    }

    render_dispatch<>(first_sample_index, last_sample_index, buffer[0]);
}


inline Sample const* LFO::input_buffer(std::size_t const input) const noexcept
{
    switch (input) {
        case MIN:
            return min_buffer;
        case MAX:
            return max_buffer;
        case DISTORTION:
            return distortion_buffer;
        default:
            return randomness_buffer;
    }
}


template<bool... is_varying>
void LFO::render_dispatch(
    Integer const first_sample_index,
    Integer const last_sample_index,
    Sample* samples
) noexcept
{
    constexpr std::size_t decided = sizeof...(is_varying);

    if constexpr (decided == 4) {
        render_mapped<is_varying...>(first_sample_index, last_sample_index, samples);
    } else if (input_buffer(decided) != nullptr) {
        render_dispatch<is_varying..., true>(first_sample_index, last_sample_index, samples);
    } else {
        render_dispatch<is_varying..., false>(first_sample_index, last_sample_index, samples);
    }
}


template<
    bool is_min_varying,
    bool is_max_varying,
    bool is_distortion_varying,
    bool is_randomness_varying>
void LFO::render_mapped(
    Integer const first_sample_index,
    Integer const last_sample_index,
    Sample* samples
) noexcept
{
    Sample const* const oscillator_samples = oscillator_buffer[0];
    Number const min_value = is_min_varying ? 0.0 : min.get_value();
    Number const max_value = is_max_varying ? 0.0 : max.get_value();
    Number const distortion_level = is_distortion_varying ? 0.0 : distortion.get_value();
    Number const randomness_level = is_randomness_varying ? 0.0 : randomness.get_value();

    for (Integer i = first_sample_index; i != last_sample_index; ++i) {
        Number const mn = is_min_varying ? min_buffer[i] : min_value;
        Number const mx = is_max_varying ? max_buffer[i] : max_value;
        Number const d = is_distortion_varying ? distortion_buffer[i] : distortion_level;
        Number const r = is_randomness_varying ? randomness_buffer[i] : randomness_level;

        Number const mapped = mn + (mx - mn) * oscillator_samples[i];

        samples[i] = Math::randomize(r, Math::distort(d, mapped));
    }
}

}

#endif
