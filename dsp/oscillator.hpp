/*
 * Turns parameter values into wavetable samples in two stages. For a block, initialize_rendering()
 * comes first: it picks the table and reduces amplitude, detuned frequency and phase each to one
 * number or one buffer, recorded in a flag. render() then uses the three flags to choose one of
 * eight specialised loops for its range of samples. handle_event() just sets flags and a time
 * offset, so a start takes effect in the next render() that has samples, or in skip_round(). The
 * read position lives in wavetable_state and carries over from range to range. For an LFO that
 * nothing reads, skip_round() stands in for both stages.
 */
#ifndef QUIRN__DSP__OSCILLATOR_HPP
#define QUIRN__DSP__OSCILLATOR_HPP

/// Wavetable oscillator of every voice and every LFO.
///
///     voice kinds:  out[i] = A[i] * wave(f[i], p[i])
///     LFO kind:     out[i] = A[i] * (wave(f[i], p[i]) + 1)
///
/// with A = amplitude * modulated amplitude (not clamped), f = frequency
/// detuned by detune + fine detune cents (Hz), p = phase (cycles). The
/// modulated amplitude, frequency and phase may each carry another
/// producer's signal scaled by a modulation level (the carrier voices take
/// their modulator voice's output there).
///
/// Per block: the waveform (one of the nine standard wavetables or the own
/// ten-harmonic custom one), the custom wavetable's rebuild when a harmonic
/// moved, and every input that is constant for the block (then the detune
/// exponential is computed once). Per sample: one wavetable lookup and one
/// multiplication, plus whatever inputs vary within the block.
///
/// START_EVENT restarts the wave at position 0, advanced by the time since
/// the event's exact time; STOP_EVENT silences it at once.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "dsp/math.hpp"
#include "dsp/param.hpp"
#include "dsp/signal_producer.hpp"
#include "dsp/wavetable.hpp"


namespace QUIRN
{

/// The waveform number: the nine standard waveforms and the custom one.
class OscillatorWaveformParam : public Param<Byte>
{
    public:
        // These numbers index Oscillator::wavetables, which is filled with
        // StandardWaveforms::get(0), get(1) and so on, so they have to keep the order of that
        // function. CUSTOM has to stay the greatest, because initialize_rendering() uses it as the
        // upper limit of the index.
        static constexpr Byte SINE = 0;
        static constexpr Byte SAWTOOTH = 1;
        static constexpr Byte SOFT_SAWTOOTH = 2;
        static constexpr Byte INVERSE_SAWTOOTH = 3;
        static constexpr Byte SOFT_INVERSE_SAWTOOTH = 4;
        static constexpr Byte TRIANGLE = 5;
        static constexpr Byte SOFT_TRIANGLE = 6;
        static constexpr Byte SQUARE = 7;
        static constexpr Byte SOFT_SQUARE = 8;
        static constexpr Byte CUSTOM = 9;

        /// A voice's waveform ranges 0 to CUSTOM, an LFO's 0 to SOFT_SQUARE.
        explicit OscillatorWaveformParam(
            std::string const& name,
            Byte const max_value = CUSTOM
        )
            : Param<Byte>(name, SINE, max_value, SINE)
        {
        }

        // Takes the whole range from the caller. A max_value above CUSTOM is still cut to CUSTOM
        // when the oscillator picks its table.
        OscillatorWaveformParam(
            std::string const& name,
            Byte const min_value,
            Byte const max_value,
            Byte const default_value
        )
            : Param<Byte>(name, min_value, max_value, default_value)
        {
        }
};


namespace OscillatorPlaceholders
{

/*
The levels of modulation that a voice or an LFO does not use follow these
constant 0 parameters. They are never written: nothing registers them as a
child or binds anything to them, so they may be shared by every synthesizer
instance and every thread. Plain inline variables (not template members)
are initialised in the order of their definition, before anything that a
later header defines at load time.
*/
inline FloatParam voice_modulation_level("", 0.0, 0.0, 0.0);
inline FloatParam lfo_modulation_level("", 0.0, 0.0, 0.0);

}


// ModulatorSignalProducerClass is the type of the producer that may modulate amplitude, frequency
// and phase. is_lfo is settled at compile time: it selects the output formula, the constant behind
// dummy_param, and whether the parameters report their queued events for skip_round().
template<class ModulatorSignalProducerClass, bool is_lfo>
class Oscillator : public SignalProducer
{
        // Lets the base class call the protected initialize_rendering(), handle_event() and
        // render() on the concrete oscillator type.
        friend class SignalProducer;

    public:
        typedef OscillatorWaveformParam WaveformParam;
        typedef ModulatableFloatParam<ModulatorSignalProducerClass> ModulatedParam;

        static constexpr Byte SINE = WaveformParam::SINE;
        static constexpr Byte SAWTOOTH = WaveformParam::SAWTOOTH;
        static constexpr Byte SOFT_SAWTOOTH = WaveformParam::SOFT_SAWTOOTH;
        static constexpr Byte INVERSE_SAWTOOTH = WaveformParam::INVERSE_SAWTOOTH;
        static constexpr Byte SOFT_INVERSE_SAWTOOTH = WaveformParam::SOFT_INVERSE_SAWTOOTH;
        static constexpr Byte TRIANGLE = WaveformParam::TRIANGLE;
        static constexpr Byte SOFT_TRIANGLE = WaveformParam::SOFT_TRIANGLE;
        static constexpr Byte SQUARE = WaveformParam::SQUARE;
        static constexpr Byte SOFT_SQUARE = WaveformParam::SOFT_SQUARE;
        static constexpr Byte CUSTOM = WaveformParam::CUSTOM;

        static constexpr Event::Type START_EVENT = 1;
        static constexpr Event::Type STOP_EVENT = 2;

        static constexpr Integer CUSTOM_WAVEFORM_HARMONICS = 10;
        // The six parameters from modulated_amplitude to fine_detune plus the ten harmonics, 16 in
        // all. Each takes one bit of skipped_params_in_motion, so the sum may not exceed 64, and
        // skipped_param() has to cover every number below it. The waveform is not among them.
        static constexpr Integer SKIPPED_PARAMS = 6 + CUSTOM_WAVEFORM_HARMONICS;
        // One entry for each waveform number from SINE (0) to CUSTOM (9).
        static constexpr Integer WAVEFORMS = 10;

        /// Constant 0: modulation levels that follow it are off.
        static FloatParam& dummy_param;

        /// Voice kind.
        Oscillator(
            WaveformParam& waveform,
            FloatParam& amplitude_leader,
            FloatParam& detune_leader,
            FloatParam& fine_detune_leader,
            FloatParam& harmonic_1_leader,
            FloatParam& harmonic_2_leader,
            FloatParam& harmonic_3_leader,
            FloatParam& harmonic_4_leader,
            FloatParam& harmonic_5_leader,
            FloatParam& harmonic_6_leader,
            FloatParam& harmonic_7_leader,
            FloatParam& harmonic_8_leader,
            FloatParam& harmonic_9_leader,
            FloatParam& harmonic_10_leader,
            ModulatorSignalProducerClass* modulator,
            FloatParam& amplitude_modulation_level_leader,
            FloatParam& frequency_modulation_level_leader,
            FloatParam& phase_modulation_level_leader
        );

        /// LFO kind: amplitude, frequency and phase follow the given ones.
        Oscillator(
            WaveformParam& waveform,
            FloatParam& amplitude,
            FloatParam& frequency,
            FloatParam& phase
        );

        ~Oscillator() override;

        // Neither copied nor moved: the object owns raw buffers and a wavetable,
        // custom_waveform_params points into its own harmonics, and an LFO's parameters are given
        // the address of its skipped_params_in_motion. A memberwise copy would share or misdirect
        // all of these.
        Oscillator(Oscillator const& oscillator) = delete;
        Oscillator(Oscillator&& oscillator) = delete;
        Oscillator& operator=(Oscillator const& oscillator) = delete;
        Oscillator& operator=(Oscillator&& oscillator) = delete;

        void set_block_size(Integer const new_block_size) override;
        void reset() override;

        /// LFO kind: for a round in which nothing reads the oscillator. Keeps
        /// the parameters' clocks in step and outputs silence; the wave
        /// position does not move and the own events wait.
        void skip_round(Integer const round, Integer const sample_count);

        // Belongs to the caller and has to outlive the oscillator; it is registered as a child but
        // not owned.
        WaveformParam& waveform;
        // A factor on top of amplitude. With no modulator and a level of 0 it is meant to stay at
        // its default of 1, which leaves amplitude unchanged.
        ModulatedParam modulated_amplitude;
        FloatParam amplitude;
        ModulatedParam frequency;
        ModulatedParam phase;
        // Summed with fine_detune in cents before the exponential is taken, so one ratio covers
        // both: detune 1200 with fine_detune 0 turns 440 Hz into 880 Hz.
        FloatParam detune;
        FloatParam fine_detune;
        FloatParam harmonics[CUSTOM_WAVEFORM_HARMONICS];

    protected:
        Sample const* const* initialize_rendering(
            Integer const round,
            Integer const sample_count
        );

        void handle_event(Event const& event) noexcept;

        void render(
            Integer const round,
            Integer const first_sample_index,
            Integer const last_sample_index,
            Sample** buffer
        ) noexcept;

    private:
        void initialize_instance();

        void allocate_buffers(Integer const size);
        void free_buffers() noexcept;

        void update_custom_waveform(Integer const round, Integer const sample_count);
        void compute_amplitude_buffer(Integer const round, Integer const sample_count);
        void compute_frequency_buffer(Integer const round, Integer const sample_count);
        void compute_phase_buffer(Integer const round, Integer const sample_count);

        void start_wave(Frequency const frequency) noexcept;

        /// The parameters that skip_round() keeps in step, by number.
        FloatParam& skipped_param(Integer const k) noexcept;

        template<bool is_amplitude_constant, bool is_frequency_constant, bool is_phase_constant>
        void render_samples(
            Integer const first_sample_index,
            Integer const last_sample_index,
            Sample* samples
        ) noexcept;

        /// The loop of render_samples(): wave(i, phase offset) gives the
        /// wave's next sample.
        template<bool is_amplitude_constant, bool is_phase_constant, class Wave>
        void render_wave(
            Integer const first_sample_index,
            Integer const last_sample_index,
            Sample* samples,
            Wave const& wave
        ) noexcept;

        // The read position and what else the wavetable readers keep between samples.
        // render_samples() works on a copy and stores it back.
        WavetableState wavetable_state;
        // Tables by waveform number. The standard ones are borrowed from StandardWaveforms and are
        // not deleted here; the entry at CUSTOM is the same object as custom_waveform.
        Wavetable const* wavetables[WAVEFORMS];
        // The table chosen for the current block by initialize_rendering().
        Wavetable const* wavetable;
        // Owned: created in initialize_instance() and deleted by the destructor.
        Wavetable* custom_waveform;

        // This buffer and the next two hold one value per sample of the block. Each is up to date
        // just while the matching *_is_constant flag is false; otherwise it still holds values of
        // an earlier block.
        Sample* computed_amplitude_buffer;
        Sample* computed_frequency_buffer;
        Sample* phase_offset_buffer;

        FloatParam* custom_waveform_params[CUSTOM_WAVEFORM_HARMONICS];
        Number custom_waveform_coefficients[CUSTOM_WAVEFORM_HARMONICS];
        // The change index last seen for each harmonic, with -1 until update_custom_waveform() has
        // read one.
        Integer custom_waveform_change_indices[CUSTOM_WAVEFORM_HARMONICS];

        // This value, computed_frequency and phase_offset are the block's values while the
        // matching *_is_constant flag is true, and are stale otherwise.
        Number computed_amplitude;
        Frequency computed_frequency;
        Number phase_offset;
        // Seconds between the exact time of the last start event and the moment it was handled;
        // start_wave() uses it to place the wave.
        Seconds start_time_offset;

        /// The last round that was rendered or skipped: a round is skipped
        /// at most once, and never after it was rendered.
        Integer handled_round;

        /// How many samples from the start of the buffer skip_round() left
        /// silent, and nothing has written since.
        Integer silent_samples;

        /// LFO kind: a bit for each of the parameters that skip_round()
        /// keeps in step that has queued events (see skipped_param() and
        /// FloatParam::report_motion_to()).
        std::uint64_t skipped_params_in_motion;

        bool is_on;
        // Set by a start event and cleared once start_wave() has positioned the wave. It stays set
        // across ranges without samples.
        bool is_starting;
        bool frequency_is_constant;
        bool amplitude_is_constant;
        bool phase_is_constant;
};


// Both candidates are objects with static storage and is_lfo is a compile-time constant, so the
// reference is bound before any load-time constructor runs. The object behind it still has to be
// constructed before an oscillator uses its value.
template<class ModulatorSignalProducerClass, bool is_lfo>
FloatParam& Oscillator<ModulatorSignalProducerClass, is_lfo>::dummy_param = (is_lfo ? OscillatorPlaceholders::lfo_modulation_level : OscillatorPlaceholders::voice_modulation_level);


template<class ModulatorSignalProducerClass, bool is_lfo>
Oscillator<ModulatorSignalProducerClass, is_lfo>::Oscillator(
    WaveformParam& waveform,
    FloatParam& amplitude_leader,
    FloatParam& detune_leader,
    FloatParam& fine_detune_leader,
    FloatParam& harmonic_1_leader,
    FloatParam& harmonic_2_leader,
    FloatParam& harmonic_3_leader,
    FloatParam& harmonic_4_leader,
    FloatParam& harmonic_5_leader,
    FloatParam& harmonic_6_leader,
    FloatParam& harmonic_7_leader,
    FloatParam& harmonic_8_leader,
    FloatParam& harmonic_9_leader,
    FloatParam& harmonic_10_leader,
    ModulatorSignalProducerClass* modulator,
    FloatParam& amplitude_modulation_level_leader,
    FloatParam& frequency_modulation_level_leader,
    FloatParam& phase_modulation_level_leader
)
    : SignalProducer(1, 17),
      waveform(waveform),
      modulated_amplitude(
          modulator,
          amplitude_modulation_level_leader,
          modulator != nullptr ? "MA2" : "XX",
          0.0,
          1.0,
          1.0
      ),
      amplitude(amplitude_leader),
      frequency(modulator, frequency_modulation_level_leader, "MF2", 0.001, 24000.0, 440.0),
      phase(modulator, phase_modulation_level_leader, "MP2", 0.0, 1.0, 0.0),
      detune(detune_leader),
      fine_detune(fine_detune_leader),
      harmonics{
          FloatParam(harmonic_1_leader),
          FloatParam(harmonic_2_leader),
          FloatParam(harmonic_3_leader),
          FloatParam(harmonic_4_leader),
          FloatParam(harmonic_5_leader),
          FloatParam(harmonic_6_leader),
          FloatParam(harmonic_7_leader),
          FloatParam(harmonic_8_leader),
          FloatParam(harmonic_9_leader),
          FloatParam(harmonic_10_leader),
      }
{
    initialize_instance();
}


template<class ModulatorSignalProducerClass, bool is_lfo>
Oscillator<ModulatorSignalProducerClass, is_lfo>::Oscillator(
    WaveformParam& waveform,
    FloatParam& amplitude,
    FloatParam& frequency,
    FloatParam& phase
)
    : SignalProducer(1, 17),
      waveform(waveform),
      modulated_amplitude(nullptr, dummy_param, "X", 0.0, 1.0, 1.0),
      amplitude(amplitude),
      frequency(frequency),
      phase(phase),
      detune("", -4800.0, 4800.0, 0.0),
      fine_detune("", -1200.0, 1200.0, 0.0),
      harmonics{
          // An LFO has no leaders for its harmonics, so they stand on their own with a default of
          // 0. They exist in this kind too, so that the loops that register, update and skip
          // harmonics work the same for both kinds.
          FloatParam("", -1.0, 1.0, 0.0),
          FloatParam("", -1.0, 1.0, 0.0),
          FloatParam("", -1.0, 1.0, 0.0),
          FloatParam("", -1.0, 1.0, 0.0),
          FloatParam("", -1.0, 1.0, 0.0),
          FloatParam("", -1.0, 1.0, 0.0),
          FloatParam("", -1.0, 1.0, 0.0),
          FloatParam("", -1.0, 1.0, 0.0),
          FloatParam("", -1.0, 1.0, 0.0),
          FloatParam("", -1.0, 1.0, 0.0),
      }
{
    initialize_instance();
}


// The part shared by both constructors. It runs after all parameters are constructed, registers 7
// + 10 = 17 children, and gives every plain field its first value, since those fields have no
// initialisers of their own.
template<class ModulatorSignalProducerClass, bool is_lfo>
void Oscillator<ModulatorSignalProducerClass, is_lfo>::initialize_instance()
{
    register_child(waveform);
    register_child(modulated_amplitude);
    register_child(amplitude);
    register_child(frequency);
    register_child(phase);
    register_child(detune);
    register_child(fine_detune);

    for (Integer k = 0; k != CUSTOM_WAVEFORM_HARMONICS; ++k) {
        register_child(harmonics[k]);
        custom_waveform_params[k] = &harmonics[k];
        custom_waveform_coefficients[k] = 0.0;
        custom_waveform_change_indices[k] = -1;
    }

    // Has to follow the loop above, because the table is built from the coefficients, which are
    // indeterminate until the loop sets them to 0.
    custom_waveform = new Wavetable(custom_waveform_coefficients, CUSTOM_WAVEFORM_HARMONICS);

    for (Integer w = 0; w != StandardWaveforms::COUNT; ++w) {
        wavetables[w] = StandardWaveforms::get(w);
    }

    // Completes the array: the loop above fills the standard entries, and this one comes from the
    // oscillator itself.
    wavetables[CUSTOM] = custom_waveform;
    // Gives the pointer a valid table before the first block has chosen one.
    wavetable = wavetables[SINE];

    // Nothing is allocated yet, so the pointers are set to null before allocate_buffers()
    // overwrites them.
    computed_amplitude_buffer = nullptr;
    computed_frequency_buffer = nullptr;
    phase_offset_buffer = nullptr;
    allocate_buffers(block_size);

    computed_amplitude = 0.0;
    computed_frequency = 0.0;
    phase_offset = 0.0;
    start_time_offset = 0.0;
    handled_round = -1;
    silent_samples = 0;
    is_on = false;
    is_starting = false;
    frequency_is_constant = true;
    amplitude_is_constant = true;
    phase_is_constant = true;

    Wavetable::reset_state(
        &wavetable_state, sampling_period, nyquist_frequency, 0.0, 0.0
    );

    // Cleared before the parameters learn its address; clearing it afterwards could wipe out a bit
    // that a parameter had already set.
    skipped_params_in_motion = 0;

    /* The voices' oscillators are never skipped. */
    if constexpr (is_lfo) {
        for (Integer k = 0; k != SKIPPED_PARAMS; ++k) {
            // The number handed over is the bit the parameter will use, and skip_round() maps the
            // bit back with skipped_param(). Both have to use the same k, or the wrong parameter
            // would be skipped.
            skipped_param(k).report_motion_to(&skipped_params_in_motion, (Byte)k);
        }
    }
}


template<class ModulatorSignalProducerClass, bool is_lfo>
Oscillator<ModulatorSignalProducerClass, is_lfo>::~Oscillator()
{
    delete custom_waveform;
    custom_waveform = nullptr;
    free_buffers();
}


template<class ModulatorSignalProducerClass, bool is_lfo>
void Oscillator<ModulatorSignalProducerClass, is_lfo>::allocate_buffers(Integer const size)
{
    // At least one element, even for a size of 0 or less. Without the lower limit a negative size
    // would become a huge count in the cast to std::size_t.
    std::size_t const count = (std::size_t)std::max((Integer)1, size);

    // The parentheses set the elements to 0, so no indeterminate sample exists before the first
    // block with varying input. The old buffers have to be freed beforehand, since the pointers
    // are simply overwritten.
    computed_amplitude_buffer = new Sample[count]();
    computed_frequency_buffer = new Sample[count]();
    phase_offset_buffer = new Sample[count]();
}


// Leaves the pointers null. As delete[] does nothing on null, a further call before the next
// allocation has no effect.
template<class ModulatorSignalProducerClass, bool is_lfo>
void Oscillator<ModulatorSignalProducerClass, is_lfo>::free_buffers() noexcept
{
    delete[] computed_amplitude_buffer;
    delete[] computed_frequency_buffer;
    delete[] phase_offset_buffer;

    computed_amplitude_buffer = nullptr;
    computed_frequency_buffer = nullptr;
    phase_offset_buffer = nullptr;
}


template<class ModulatorSignalProducerClass, bool is_lfo>
void Oscillator<ModulatorSignalProducerClass, is_lfo>::set_block_size(
    Integer const new_block_size
)
{
    // Compared before the base class gets the new size, while block_size still tells the size of
    // the present buffers. An unchanged size keeps the buffers and their contents.
    if (new_block_size != block_size) {
        free_buffers();
        allocate_buffers(new_block_size);

        /* Like the cached round of the base, the skipped round is forgotten. */
        handled_round = -1;
        // The length of silence was known for the old block size; with 0 the next skip_round()
        // writes its silence afresh.
        silent_samples = 0;
    }

    SignalProducer::set_block_size(new_block_size);
}


template<class ModulatorSignalProducerClass, bool is_lfo>
void Oscillator<ModulatorSignalProducerClass, is_lfo>::reset()
{
    // Drops the oscillator's own playing state after the base has reset its part. Clearing
    // is_starting cancels a start that no render() has picked up, which skip_round() would
    // otherwise still carry out. The wave position itself stays, as the next start event sets it
    // anew.
    SignalProducer::reset();

    start_time_offset = 0.0;
    is_on = false;
    is_starting = false;
}


template<class ModulatorSignalProducerClass, bool is_lfo>
Sample const* const* Oscillator<ModulatorSignalProducerClass, is_lfo>::initialize_rendering(
    Integer const round,
    Integer const sample_count
)
{
    handled_round = round;

    /* Read once per block: a waveform change never lands within a block. */
    Byte const waveform_number = std::min(waveform.get_value(), CUSTOM);

    // While another waveform plays, the harmonics are neither produced nor compared here. Since
    // update_custom_waveform() compares with the index it saw last, however long ago, their
    // changes are caught up in the first block that selects CUSTOM, before its table is read.
    if (waveform_number == CUSTOM) {
        update_custom_waveform(round, sample_count);
    }

    wavetable = wavetables[waveform_number];

    // The three inputs are prepared for the whole block here, so render() can be called for any
    // part of it without touching a parameter.
    compute_amplitude_buffer(round, sample_count);
    compute_frequency_buffer(round, sample_count);
    compute_phase_buffer(round, sample_count);

    // There is no finished buffer to hand out at this point; the samples come from render().
    return nullptr;
}


template<class ModulatorSignalProducerClass, bool is_lfo>
void Oscillator<ModulatorSignalProducerClass, is_lfo>::update_custom_waveform(
    Integer const round,
    Integer const sample_count
)
{
    bool has_changed = false;

    for (Integer k = 0; k != CUSTOM_WAVEFORM_HARMONICS; ++k) {
        FloatParam* const harmonic = custom_waveform_params[k];
        Integer const change_index = harmonic->get_change_index();

        // Comparing indices rather than values also works after blocks in which this method did
        // not run. The value is read before the harmonic is produced for the round, so a change
        // that happens during production is seen by the next call.
        if (change_index != custom_waveform_change_indices[k]) {
            custom_waveform_change_indices[k] = change_index;
            custom_waveform_coefficients[k] = harmonic->get_value();
            has_changed = true;
        }

        /* Keeps the harmonic's clock and its controllers' ramps in step. */
        FloatParam::produce_if_not_constant<FloatParam>(harmonic, round, sample_count);
    }

    /*
    Not normalised: the custom waveform's level is the plain sum of its
    harmonic amplitudes.
    */
    if (has_changed) {
        // Done once after the loop, however many harmonics moved: three changed sliders cost one
        // rebuild, not three.
        custom_waveform->update_coefficients(custom_waveform_coefficients);
    }
}


template<class ModulatorSignalProducerClass, bool is_lfo>
void Oscillator<ModulatorSignalProducerClass, is_lfo>::compute_amplitude_buffer(
    Integer const round,
    Integer const sample_count
)
{
    // Both factors are produced before either result is tested. Returning after the first one
    // would leave the other parameter behind for this round.
    Sample const* const modulated_amplitude_buffer = (FloatParam::produce_if_not_constant<ModulatedParam>(
        &modulated_amplitude, round, sample_count
    )
    );
    Sample const* const amplitude_buffer = FloatParam::produce_if_not_constant<FloatParam>(
        &amplitude, round, sample_count
    );

    // A null buffer means that the parameter keeps one value for the whole block, so a single
    // product is enough: 0.5 * 0.8 gives 0.4 for every sample.
    if (modulated_amplitude_buffer == nullptr && amplitude_buffer == nullptr) {
        amplitude_is_constant = true;
        computed_amplitude = amplitude.get_value() * modulated_amplitude.get_value();

        return;
    }

    amplitude_is_constant = false;

    // The case of two null buffers has returned above, so amplitude_buffer is not null in this
    // branch, modulated_amplitude_buffer is not null in the next, and neither is null in the last.
    if (modulated_amplitude_buffer == nullptr) {
        Number const modulated_amplitude_value = modulated_amplitude.get_value();

        for (Integer i = 0; i != sample_count; ++i) {
            computed_amplitude_buffer[i] = amplitude_buffer[i] * modulated_amplitude_value;
        }
    } else if (amplitude_buffer == nullptr) {
        Number const amplitude_value = amplitude.get_value();

        for (Integer i = 0; i != sample_count; ++i) {
            computed_amplitude_buffer[i] = amplitude_value * modulated_amplitude_buffer[i];
        }
    } else {
        for (Integer i = 0; i != sample_count; ++i) {
            computed_amplitude_buffer[i] = amplitude_buffer[i] * modulated_amplitude_buffer[i];
        }
    }
}


template<class ModulatorSignalProducerClass, bool is_lfo>
void Oscillator<ModulatorSignalProducerClass, is_lfo>::compute_frequency_buffer(
    Integer const round,
    Integer const sample_count
)
{
    // All three inputs are produced before the test below, because a short-circuited call would
    // leave a parameter behind for this round.
    Sample const* const frequency_buffer = FloatParam::produce_if_not_constant<ModulatedParam>(
        &frequency, round, sample_count
    );
    Sample const* const detune_buffer = FloatParam::produce_if_not_constant<FloatParam>(
        &detune, round, sample_count
    );
    Sample const* const fine_detune_buffer = FloatParam::produce_if_not_constant<FloatParam>(
        &fine_detune, round, sample_count
    );

    if (
        frequency_buffer == nullptr && detune_buffer == nullptr && fine_detune_buffer == nullptr
    ) {
        frequency_is_constant = true;
        computed_frequency = Math::detune(
            frequency.get_value(), detune.get_value() + fine_detune.get_value()
        );

        return;
    }

    frequency_is_constant = false;

    // Read after production. Each value stands in for an input whose buffer is null and is ignored
    // for the others.
    Number const frequency_value = frequency.get_value();
    Number const detune_value = detune.get_value();
    Number const fine_detune_value = fine_detune.get_value();

    /* Only the frequency moves: the exponential of the detune is the same for every sample. */
    if (detune_buffer == nullptr && fine_detune_buffer == nullptr) {
        // At least one buffer is not null here and both detune buffers are, so frequency_buffer
        // can be read without a test. With 1200 cents in total the ratio is 2, and a sweep from
        // 440 to 450 Hz becomes 880 to 900 Hz.
        Number const ratio = Math::detuning_ratio(detune_value + fine_detune_value);

        for (Integer i = 0; i != sample_count; ++i) {
            computed_frequency_buffer[i] = frequency_buffer[i] * ratio;
        }

        return;
    }

    // At least one detune input varies, so the exponential is needed for each sample, and each
    // input is taken from its buffer or from its constant. sample_count may not be negative or
    // larger than the buffers, as the loop ends just on equality.
    for (Integer i = 0; i != sample_count; ++i) {
        Number const f = frequency_buffer != nullptr ? frequency_buffer[i] : frequency_value;
        Number const d = detune_buffer != nullptr ? detune_buffer[i] : detune_value;
        Number const fd = (fine_detune_buffer != nullptr ? fine_detune_buffer[i] : fine_detune_value);

        computed_frequency_buffer[i] = Math::detune(f, d + fd);
    }
}


template<class ModulatorSignalProducerClass, bool is_lfo>
void Oscillator<ModulatorSignalProducerClass, is_lfo>::compute_phase_buffer(
    Integer const round,
    Integer const sample_count
)
{
    Sample const* const phase_buffer = FloatParam::produce_if_not_constant<ModulatedParam>(
        &phase, round, sample_count
    );

    if (phase_buffer == nullptr) {
        phase_is_constant = true;
        // Converted from cycles here, outside the sample loops, because the wavetable readers are
        // given the scaled offset. The varying case below does the same conversion for each
        // sample.
        phase_offset = Wavetable::scale_phase_offset(phase.get_value());

        return;
    }

    phase_is_constant = false;

    for (Integer i = 0; i != sample_count; ++i) {
        phase_offset_buffer[i] = Wavetable::scale_phase_offset(phase_buffer[i]);
    }
}


template<class ModulatorSignalProducerClass, bool is_lfo>
void Oscillator<ModulatorSignalProducerClass, is_lfo>::handle_event(
    Event const& event
) noexcept
{
    // No samples are written and the wave position is not touched here. Other event types are
    // ignored.
    switch (event.type) {
        case START_EVENT:
            is_on = true;
            is_starting = true;
            // An event due at 1.000 s and handled at 1.002 s gives 0.002 s. At 440 Hz the wave
            // then begins 0.88 cycles in, so its timing does not depend on where the handling
            // falls.
            start_time_offset = current_time - event.time_offset;
            break;

        case STOP_EVENT:
            // is_starting may stay set, but render() tests is_on first, so a note that is stopped
            // before its first sample stays silent. A later start event sets both flags and a new
            // offset.
            is_on = false;
            break;

        default:
            break;
    }
}


// Carries out a pending start at the given frequency, which turns start_time_offset into a
// position within the wave. Clearing is_starting keeps the following ranges from jumping back to
// the beginning.
template<class ModulatorSignalProducerClass, bool is_lfo>
void Oscillator<ModulatorSignalProducerClass, is_lfo>::start_wave(
    Frequency const frequency
) noexcept
{
    is_starting = false;
    Wavetable::reset_state(
        &wavetable_state, sampling_period, nyquist_frequency, frequency, start_time_offset
    );
}


template<class ModulatorSignalProducerClass, bool is_lfo>
void Oscillator<ModulatorSignalProducerClass, is_lfo>::render(
    Integer const round,
    Integer const first_sample_index,
    Integer const last_sample_index,
    Sample** buffer
) noexcept
{
    // From here on the buffer may hold sound, so skip_round() can no longer rely on its earlier
    // silence. This is reset even when the oscillator is off or the range is empty, which at worst
    // costs one more write of silence.
    silent_samples = 0;

    if (!is_on) {
        render_silence(round, first_sample_index, last_sample_index, buffer);

        return;
    }

    // An empty range must not use up a pending start, which needs the frequency of a real first
    // sample. The sample loops also end just on equality, so a reversed range would run past the
    // buffer.
    if (first_sample_index >= last_sample_index) {
        return;
    }

    // Deferred from handle_event() to here, where the frequency of the first sample to be heard is
    // known; with a varying frequency that is the buffer's entry at this index.
    if (is_starting) {
        start_wave(
            frequency_is_constant
                ? computed_frequency
                : computed_frequency_buffer[first_sample_index]
        );
    }

    Sample* const samples = buffer[0];
    // Packs the three flags into a number from 0 to 7, with amplitude as 4, frequency as 2 and
    // phase as 1. If just the phase varies, 4 + 2 gives 6 and so render_samples<true, true,
    // false>. The template arguments of each case have to spell the same bits, or a loop would
    // read a stale value or buffer.
    unsigned const combination = ((amplitude_is_constant ? 4u : 0u) | (frequency_is_constant ? 2u : 0u) | (phase_is_constant ? 1u : 0u));

    switch (combination) {
        case 0:
            render_samples<false, false, false>(first_sample_index, last_sample_index, samples);
            break;
        case 1:
            render_samples<false, false, true>(first_sample_index, last_sample_index, samples);
            break;
        case 2:
            render_samples<false, true, false>(first_sample_index, last_sample_index, samples);
            break;
        case 3:
            render_samples<false, true, true>(first_sample_index, last_sample_index, samples);
            break;
        case 4:
            render_samples<true, false, false>(first_sample_index, last_sample_index, samples);
            break;
        case 5:
            render_samples<true, false, true>(first_sample_index, last_sample_index, samples);
            break;
        case 6:
            render_samples<true, true, false>(first_sample_index, last_sample_index, samples);
            break;
        default:
            render_samples<true, true, true>(first_sample_index, last_sample_index, samples);
            break;
    }
}


// Chooses how the wave is read and passes that to render_wave() as a function object. Its three
// template flags have to agree with the current *_is_constant fields, which the switch in render()
// sees to.
template<class ModulatorSignalProducerClass, bool is_lfo>
template<bool is_amplitude_constant, bool is_frequency_constant, bool is_phase_constant>
void Oscillator<ModulatorSignalProducerClass, is_lfo>::render_samples(
    Integer const first_sample_index,
    Integer const last_sample_index,
    Sample* samples
) noexcept
{
    typedef Wavetable::Reading Reading;

    constexpr bool A = is_amplitude_constant;
    constexpr bool P = is_phase_constant;

    Integer const first = first_sample_index;
    Integer const last = last_sample_index;
    Wavetable const* const table = wavetable;
    // A local copy that the readers advance through its address. It has to be written back at the
    // end of the method, or the next range would repeat this one's stretch of the wave.
    WavetableState state = wavetable_state;

    if constexpr (is_frequency_constant) {
        /* The tables, the blend and the step are the same for every sample: chosen once. */
        Wavetable::Stride const stride = table->stride(&state, computed_frequency);

        // The kind of reading and the blend become template arguments, so these decisions are made
        // once here and not again in the sample loop.
        switch (stride.reading) {
            case Reading::ONE:
                // The wave is a constant 1, so a voice outputs A[i] and an LFO 2 * A[i].
                render_wave<A, P>(first, last, samples, [](Integer, Number) { return 1.0; });
                break;

            case Reading::SILENCE:
                // Only the wave is 0 here, not necessarily the output: an LFO still adds 1 and so
                // holds its amplitude, while a voice outputs 0.
                render_wave<A, P>(first, last, samples, [](Integer, Number) { return 0.0; });
                break;

            case Reading::LINEAR:
                if (stride.blends) {
                    render_wave<A, P>(first, last, samples, [&](Integer, Number const phase) {
                        return Wavetable::read_table<Reading::LINEAR, true>(&state, stride, phase);
                    });
                } else {
                    render_wave<A, P>(first, last, samples, [&](Integer, Number const phase) {
                        return Wavetable::read_table<Reading::LINEAR, false>(&state, stride, phase);
                    });
                }

                break;

            // Takes any reading not named above as LAGRANGE.
            default:
                if (stride.blends) {
                    render_wave<A, P>(first, last, samples, [&](Integer, Number const phase) {
                        return Wavetable::read_table<Reading::LAGRANGE, true>(&state, stride, phase);
                    });
                } else {
                    render_wave<A, P>(first, last, samples, [&](Integer, Number const phase) {
                        return Wavetable::read_table<Reading::LAGRANGE, false>(&state, stride, phase);
                    });
                }

                break;
        }
    } else {
        Sample const* const frequencies = computed_frequency_buffer;

        // With a varying frequency nothing can be chosen in advance, so lookup() gets the
        // frequency of each sample.
        render_wave<A, P>(first, last, samples, [&](Integer const i, Number const phase) {
            return table->lookup(&state, frequencies[i], phase);
        });
    }

    wavetable_state = state;
}


template<class ModulatorSignalProducerClass, bool is_lfo>
template<bool is_amplitude_constant, bool is_phase_constant, class Wave>
void Oscillator<ModulatorSignalProducerClass, is_lfo>::render_wave(
    Integer const first_sample_index,
    Integer const last_sample_index,
    Sample* samples,
    Wave const& wave
) noexcept
{
    // Calls wave() exactly once per sample and in ascending order. That matters because the
    // readers receive the shared state by address and move through the wave as they go.
    for (Integer i = first_sample_index; i != last_sample_index; ++i) {
        // The condition is a template argument, so each instantiation uses either the single value
        // or the buffer throughout; the same holds for the phase below.
        Number const amplitude_i = (is_amplitude_constant ? computed_amplitude : computed_amplitude_buffer[i]);
        Number const phase_i = is_phase_constant ? phase_offset : phase_offset_buffer[i];
        Sample const wave_i = wave(i, phase_i);

        if constexpr (is_lfo) {
            // Shifts a wave of -1 to 1 to the range 0 to 2 before scaling, so an amplitude of 0.5
            // gives an output from 0 to 1.
            samples[i] = amplitude_i * (wave_i + 1.0);
        } else {
            samples[i] = amplitude_i * wave_i;
        }
    }
}


// Maps 0 to 5 to the single parameters and 6 to 15 to the harmonics: 6 is harmonics[0] and 15 is
// harmonics[9]. k has to be below SKIPPED_PARAMS, as a larger number would index past the array.
template<class ModulatorSignalProducerClass, bool is_lfo>
FloatParam& Oscillator<ModulatorSignalProducerClass, is_lfo>::skipped_param(
    Integer const k
) noexcept
{
    switch (k) {
        case 0:
            return modulated_amplitude;
        case 1:
            return amplitude;
        case 2:
            return frequency;
        case 3:
            return phase;
        case 4:
            return detune;
        case 5:
            return fine_detune;
        default:
            return harmonics[k - 6];
    }
}


template<class ModulatorSignalProducerClass, bool is_lfo>
void Oscillator<ModulatorSignalProducerClass, is_lfo>::skip_round(
    Integer const round,
    Integer const sample_count
)
{
    // Member functions of a template are instantiated when used, so the voice kind compiles as
    // long as nothing calls this method on it. Instantiating the whole voice class explicitly
    // would fail here.
    static_assert(is_lfo, "Oscillator::skip_round() is for the LFO kind");

    // Several callers may ask for the same round. Going on would move the parameters' clocks a
    // second time for it.
    if (round == handled_round) {
        return;
    }

    handled_round = round;

    /* A parameter without queued events has nothing to skip until it reports one. */
    for (Integer k = 0; k != SKIPPED_PARAMS && skipped_params_in_motion != 0; ++k) {
        // Bit k belongs to skipped_param(k): for k = 2 the mask is 4 and the parameter is the
        // frequency.
        std::uint64_t const mask = (std::uint64_t)1 << k;

        if ((skipped_params_in_motion & mask) == 0) {
            continue;
        }

        FloatParam& param = skipped_param(k);

        if (param.has_queued_events()) {
            param.skip_round(round, sample_count);
        } else {
            // The bit outlives the parameter's last event by one round: the skip that uses up the
            // queue leaves it set, and the next one finds the queue empty and clears it.
            skipped_params_in_motion &= ~mask;
        }
    }

    // Keeps the length between 0 and block_size, so that the silence written below stays within
    // the block.
    Integer const n = std::max(
        (Integer)0, std::min(block_size, sample_count_or_block_size(sample_count))
    );

    /* A skipped LFO stays skipped for as long as nothing reads it: its silence is written once. */
    if (n > silent_samples) {
        render_silence(round, 0, n, buffer);
        silent_samples = n;
    }

    // Settles a start that no render() has picked up, at the frequency of this round instead of
    // the one in force when the LFO is next read. It comes after the parameters were skipped, so
    // the frequency has already taken in this round's events.
    if (is_starting) {
        start_wave(frequency.get_value());
    }
}

}

#endif
