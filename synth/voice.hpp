/*
 * Plays single notes: each voice runs its own chain of signal stages and turns its mono end into
 * two panned channels. Control enters through note_on, which fixes the velocity factor and note
 * panning, starts the envelopes and queues a start event on the oscillator; note_off releases the
 * envelopes and queues a stop event at the end of the longer audible release. Audio is pulled the
 * other way: initialize_rendering asks the volume applier for its samples, which in turn asks the
 * stage before it, and render then only applies gains. Voices of one part share a Params object,
 * including a table of panning gains that they both read and write.
 */
#ifndef QUIRN__SYNTH__VOICE_HPP
#define QUIRN__SYNTH__VOICE_HPP

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "dsp/dsp.hpp"


namespace QUIRN
{

namespace Midi
{

typedef Byte Channel;
typedef Byte Note;
typedef Byte Controller;

/// Receiver of the MIDI entry points (note on, note off, pressure, pitch wheel, controllers).
class EventHandler
{
};

}


/**
 * One note turned into a stereo signal:
 *
 *     oscillator -> filter_1 -> wavefolder -> filter_2 -> volume_applier -> equal-power panning
 *
 * The volume applier outputs mono: volume(t) * velocity_factor * x(t). The voice then pans it:
 * with p = clamp(PAN + note_panning, -1, 1) and a = (p + 1) * pi / 4,
 * left = m * sin(a + pi / 2) and right = m * sin(a) (the table sine of Math).
 *
 * A carrier voice (ModulatorSignalProducerClass = the modulator voice's VolumeApplier) has its
 * oscillator's amplitude, frequency and phase modulated by the paired modulator voice's
 * volume applier; a modulator voice (SignalProducer) has no modulation input.
 *
 * All voices of one part share one Params object (the leaders); each voice holds its own
 * followers, so that envelopes run per voice while values, LFOs and controllers are shared.
 * Panning gains and the volume are computed once per rendered stretch when PAN and VOL are
 * constant for the block, and per sample otherwise (the gains once for all voices of the part
 * that pan alike).
 */
template<class ModulatorSignalProducerClass>
class Voice : public SignalProducer
{
    public:
        using OscillatorType = Oscillator<ModulatorSignalProducerClass, false>;
        using Filter1 = BiquadFilter<OscillatorType>;
        using WavefolderType = Wavefolder<Filter1>;
        using Filter2 = BiquadFilter<WavefolderType>;
        using WaveformParam = typename OscillatorType::WaveformParam;
        using Filter1TypeParam = typename Filter1::TypeParam;
        using Filter2TypeParam = typename Filter2::TypeParam;

        // ON lasts from note_on to note_off only. During the release the state is already OFF
        // although the voice still produces sound, so is_sounding and is_free_at also look at the
        // oscillator's queued events.
        enum State {
            OFF = 0,
            ON = 1,
        };

        /// The parameter leaders of one part (prefix "M" or "C"), shared by its 16 voices.
        class Params
        {
            public:
                explicit Params(std::string const& name);

                WaveformParam waveform;
                FloatParam amplitude;
                // Read once per note, at note_on. 0 makes all notes equally loud, 1 uses the
                // velocity as it is, and 2 uses its fourth power; values between these blend
                // linearly.
                FloatParam velocity_sensitivity;
                FloatParam folding;
                // In seconds. A length of one sampling period or less means no glide at all.
                FloatParam portamento_length;
                // In cents relative to the target note. A depth within 0.01 of zero selects a
                // different mode: the glide then starts from the previous note's frequency.
                FloatParam portamento_depth;
                // In cents. Besides feeding the oscillator, it shifts the note's position for
                // stereo width, and for that the leader is read directly rather than through a
                // follower.
                FloatParam detune;
                FloatParam fine_detune;
                // Scales how far notes spread across the stereo field by pitch: 0 leaves them
                // unspread, 1 puts low notes left and high notes right, and negative values mirror
                // that.
                FloatParam width;
                FloatParam panning;
                FloatParam volume;

                // The members count from 0 but the parameter names count from 1, so harmonic_0 is
                // named "C1" and harmonic_9 is named "C10", each after the part's prefix.
                FloatParam harmonic_0;
                FloatParam harmonic_1;
                FloatParam harmonic_2;
                FloatParam harmonic_3;
                FloatParam harmonic_4;
                FloatParam harmonic_5;
                FloatParam harmonic_6;
                FloatParam harmonic_7;
                FloatParam harmonic_8;
                FloatParam harmonic_9;

                Filter1TypeParam filter_1_type;
                FloatParam filter_1_frequency;
                FloatParam filter_1_q;
                FloatParam filter_1_gain;

                Filter2TypeParam filter_2_type;
                FloatParam filter_2_frequency;
                FloatParam filter_2_q;
                FloatParam filter_2_gain;

                /*
                The equal-power gains that the part's voices last computed at each sample
                index, with the position that they belong to. The voices of a part mostly pan
                alike (the same panning controller, the same note panning), so the table sines
                then run once per sample instead of once per voice and sample.
                */
                class PanningMemo
                {
                    public:
                        void set_size(Integer const size);

                        // The key of the entry at the same index in the two gain vectors: those
                        // gains are valid only for this position. All three vectors have the same
                        // length and have to be written together.
                        std::vector<Number> positions;
                        std::vector<Number> left_gains;
                        std::vector<Number> right_gains;
                };

                // Entries may outlive a block or a note, because the gains depend on nothing but
                // the position stored beside them. Rendering writes here without any lock, so
                // voices that share a Params object must be rendered one after another, not
                // concurrently.
                PanningMemo panning_memo;
        };

        /// Applies the volume and the note's velocity factor to filter_2's mono output.
        class VolumeApplier : public Filter<Filter2>
        {
                friend class SignalProducer;

            public:
                VolumeApplier(Filter2& input, FloatParam& volume, double const& velocity) noexcept;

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
                FloatParam& volume;
                // Refers to the voice's velocity member, so the factor computed by the next
                // note_on is picked up without notifying this object.
                double const& velocity;
                // Null while the volume is constant for the block, in which case volume_value
                // holds the value to use.
                Sample const* volume_buffer;
                Sample volume_value;
        };

        Voice(
            Frequency const* frequencies,
            Midi::Note const notes,
            Params& param_leaders,
            BiquadFilterSharedCache* filter_1_shared_cache,
            BiquadFilterSharedCache* filter_2_shared_cache,
            ModulatorSignalProducerClass* modulator,
            FloatParam& amplitude_modulation_level_leader,
            FloatParam& frequency_modulation_level_leader,
            FloatParam& phase_modulation_level_leader
        ) noexcept;

        void note_on(
            Seconds const time_offset,
            Midi::Note const note,
            Number const velocity,
            Midi::Note const previous_note
        ) noexcept;

        void note_off(Seconds const time_offset, Midi::Note const note, Number const velocity) noexcept;

        virtual void reset() noexcept override;
        virtual void set_block_size(Integer const new_block_size) override;

        /// True while the voice has to be rendered: a note is on, or its release still sounds.
        bool is_sounding() const noexcept;

        /// True when a note starting time_offset seconds into the next block can take this voice.
        bool is_free_at(Seconds const time_offset) const noexcept;

        Sample const* const* initialize_rendering(Integer const round, Integer const sample_count) noexcept;

        void render(
            Integer const round,
            Integer const first_sample_index,
            Integer const last_sample_index,
            Sample** buffer
        ) noexcept;

        // OFF does not mean silent, since a released voice reports OFF while its release is still
        // being rendered.
        State get_state() const noexcept { return state; }
        Midi::Note get_note() const noexcept { return note; }
        // The factor after velocity sensitivity was applied, not the velocity passed to note_on.
        Number get_velocity_factor() const noexcept { return velocity; }
        Number get_note_panning() const noexcept { return note_panning; }

    private:
        static constexpr Number NOTE_PANNING_SCALE = 0.015748031496062992; /* 1 / 63.5 */
        static constexpr Number PI_QUARTER = 0.78539816339744830962;
        static constexpr Number PI_HALF = 1.57079632679489661923;

        Number compute_velocity_factor(Number const velocity) const noexcept;
        Number compute_note_panning(Midi::Note const note) const noexcept;
        void start_frequency(Seconds const time_offset, Midi::Note const note, Midi::Note const previous_note) noexcept;
        void start_envelopes(Seconds const time_offset) noexcept;
        void end_envelopes(Seconds const time_offset) noexcept;

        static Number clamp_panning(Number const panning) noexcept;

        // Exclusive upper limit for note numbers: note_on ignores a note that is not below it,
        // which keeps the reads from frequencies in range.
        Midi::Note const notes;
        // Held by reference, so the Params object has to outlive every voice built on it.
        Params& param_leaders;

    public:
        // Members are constructed in the order of their declaration, and each stage takes a
        // reference to the one before it. Keep this order when adding or moving a stage.
        OscillatorType oscillator;
        Filter1 filter_1;
        WavefolderType wavefolder;
        Filter2 filter_2;

    private:
        FloatParam velocity_sensitivity;
        FloatParam portamento_length;
        FloatParam portamento_depth;
        FloatParam panning;
        FloatParam volume;

    public:
        // Declared after filter_2 and volume because it is constructed from both. It also binds to
        // velocity, which is initialized later; that works because the constructor only stores the
        // reference and does not read the value.
        VolumeApplier volume_applier;

    private:
        // Channel 0 of the volume applier's output, set by initialize_rendering and read by the
        // render calls that follow it.
        Sample const* volume_applier_buffer;
        Sample const* panning_buffer;
        // Indexed by note number. The table is not copied, so it needs at least as many entries as
        // notes says and has to live as long as the voice.
        Frequency const* const frequencies;
        Number velocity;
        // Refreshed only when panning_buffer is null; otherwise it may hold a value from an
        // earlier block.
        Number panning_value;
        // Fixed at note_on and added to PAN for the whole note, so moving the width or detune
        // later affects the next note, not the sounding one.
        Number note_panning;
        State state;
        Midi::Note note;
        // Guards the calls on the oscillator's modulation_level parameters, which this class
        // starts and ends only for a voice that was given a modulator.
        bool const has_modulator;

    public:
        /// What the paired carrier voice's oscillator is modulated by.
        VolumeApplier& modulation_out;
};


// The prefix keeps the names of the two parts apart: with "M" the volume is "MVOL", with "C" it is
// "CVOL".
template<class ModulatorSignalProducerClass>
Voice<ModulatorSignalProducerClass>::Params::Params(std::string const& name)
    : waveform(name + "WAV"),
      amplitude(name + "AMP", 0.0, 1.0, 0.75),
      velocity_sensitivity(name + "VS", 0.0, 2.0, 1.0),
      folding(name + "FLD", 0.0, 5.5, 0.0),
      portamento_length(name + "PRT", 0.0, 3.0, 0.0),
      portamento_depth(name + "PRD", -2400.0, 2400.0, 0.0),
      detune(name + "DTN", -4800.0, 4800.0, 0.0, 100.0),
      fine_detune(name + "FIN", -1200.0, 1200.0, 0.0),
      width(name + "WID", -1.0, 1.0, 0.0),
      panning(name + "PAN", -1.0, 1.0, 0.0),
      volume(name + "VOL", 0.0, 1.0, 0.33),
      harmonic_0(name + "C1", -1.0, 1.0, 0.0),
      harmonic_1(name + "C2", -1.0, 1.0, 0.0),
      harmonic_2(name + "C3", -1.0, 1.0, 0.0),
      harmonic_3(name + "C4", -1.0, 1.0, 0.0),
      harmonic_4(name + "C5", -1.0, 1.0, 0.0),
      harmonic_5(name + "C6", -1.0, 1.0, 0.0),
      harmonic_6(name + "C7", -1.0, 1.0, 0.0),
      harmonic_7(name + "C8", -1.0, 1.0, 0.0),
      harmonic_8(name + "C9", -1.0, 1.0, 0.0),
      harmonic_9(name + "C10", -1.0, 1.0, 0.0),
      filter_1_type(name + "F1TYP"),
      filter_1_frequency(name + "F1FRQ", 1.0, 24000.0, 24000.0),
      filter_1_q(name + "F1Q", 0.0, 30.0, 1.0),
      filter_1_gain(name + "F1G", -48.0, 24.0, 0.0),
      filter_2_type(name + "F2TYP"),
      filter_2_frequency(name + "F2FRQ", 1.0, 24000.0, 24000.0),
      filter_2_q(name + "F2Q", 0.0, 30.0, 1.0),
      filter_2_gain(name + "F2G", -48.0, 24.0, 0.0)
{
}


// Only ever grows the table. The voices of a part each call this with the block size, so the first
// call allocates and the later ones return early, leaving stored gains intact. Growing discards
// all entries; they are computed again when next needed. A negative size counts as zero.
template<class ModulatorSignalProducerClass>
void Voice<ModulatorSignalProducerClass>::Params::PanningMemo::set_size(Integer const size)
{
    std::size_t const new_size = (std::size_t)std::max((Integer)0, size);

    if (positions.size() >= new_size) {
        return;
    }

    /* Not a number equals nothing, so a fresh entry is never taken for a computed one. */
    positions.assign(new_size, std::numeric_limits<Number>::quiet_NaN());
    left_gains.assign(new_size, 0.0);
    right_gains.assign(new_size, 0.0);
}


template<class ModulatorSignalProducerClass>
Voice<ModulatorSignalProducerClass>::VolumeApplier::VolumeApplier(
    Filter2& input,
    FloatParam& volume,
    double const& velocity
) noexcept
    : Filter<Filter2>(input, 0),
      volume(volume),
      velocity(velocity),
      volume_buffer(nullptr),
      volume_value(0.0)
{
}


// Fetches filter_2's samples, which pulls the whole chain before it, and decides whether the
// volume needs a buffer or a single value. It has to run before render, which uses the pointers
// stored here. It returns no buffer itself, as the output is written by render.
template<class ModulatorSignalProducerClass>
Sample const* const* Voice<ModulatorSignalProducerClass>::VolumeApplier::initialize_rendering(
    Integer const round,
    Integer const sample_count
) noexcept
{
    this->input_buffer = SignalProducer::produce<Filter2>(&this->input, round, sample_count);
    volume_buffer = FloatParam::produce_if_not_constant<FloatParam>(&volume, round, sample_count);

    if (volume_buffer == nullptr) {
        volume_value = volume.get_value();
    }

    return nullptr;
}


template<class ModulatorSignalProducerClass>
void Voice<ModulatorSignalProducerClass>::VolumeApplier::render(
    Integer const,
    Integer const first_sample_index,
    Integer const last_sample_index,
    Sample** buffer
) noexcept
{
    Integer const channels = this->get_channels();
    Sample const* const* const input = this->input_buffer;

    if (volume_buffer == nullptr) {
        // With a constant volume, both factors collapse into one gain: a velocity factor of 0.5
        // and a volume of 0.33 scale each sample by 0.165.
        Sample const gain = velocity * volume_value;

        for (Integer c = 0; c != channels; ++c) {
            Sample const* const in = input[c];
            Sample* const out = buffer[c];

            for (Integer i = first_sample_index; i != last_sample_index; ++i) {
                out[i] = in[i] * gain;
            }
        }
    } else {
        Sample const velocity_factor = velocity;
        Sample const* const volumes = volume_buffer;

        for (Integer c = 0; c != channels; ++c) {
            Sample const* const in = input[c];
            Sample* const out = buffer[c];

            for (Integer i = first_sample_index; i != last_sample_index; ++i) {
                out[i] = volumes[i] * in[i] * velocity_factor;
            }
        }
    }
}


// Builds followers from the leaders in param_leaders and chains the stages together. A null
// modulator is the way to build a voice without modulation; the three modulation level leaders
// must still be supplied because they are references.
template<class ModulatorSignalProducerClass>
Voice<ModulatorSignalProducerClass>::Voice(
    Frequency const* frequencies,
    Midi::Note const notes,
    Params& param_leaders,
    BiquadFilterSharedCache* filter_1_shared_cache,
    BiquadFilterSharedCache* filter_2_shared_cache,
    ModulatorSignalProducerClass* modulator,
    FloatParam& amplitude_modulation_level_leader,
    FloatParam& frequency_modulation_level_leader,
    FloatParam& phase_modulation_level_leader
) noexcept
    : SignalProducer(2, 10),
      notes(notes),
      param_leaders(param_leaders),
      oscillator(
          param_leaders.waveform,
          param_leaders.amplitude,
          param_leaders.detune,
          param_leaders.fine_detune,
          param_leaders.harmonic_0,
          param_leaders.harmonic_1,
          param_leaders.harmonic_2,
          param_leaders.harmonic_3,
          param_leaders.harmonic_4,
          param_leaders.harmonic_5,
          param_leaders.harmonic_6,
          param_leaders.harmonic_7,
          param_leaders.harmonic_8,
          param_leaders.harmonic_9,
          modulator,
          amplitude_modulation_level_leader,
          frequency_modulation_level_leader,
          phase_modulation_level_leader
      ),
      filter_1(
          oscillator,
          param_leaders.filter_1_type,
          param_leaders.filter_1_frequency,
          param_leaders.filter_1_q,
          param_leaders.filter_1_gain,
          filter_1_shared_cache
      ),
      wavefolder(filter_1, param_leaders.folding),
      filter_2(
          wavefolder,
          param_leaders.filter_2_type,
          param_leaders.filter_2_frequency,
          param_leaders.filter_2_q,
          param_leaders.filter_2_gain,
          filter_2_shared_cache
      ),
      velocity_sensitivity(param_leaders.velocity_sensitivity),
      portamento_length(param_leaders.portamento_length),
      portamento_depth(param_leaders.portamento_depth),
      panning(param_leaders.panning),
      volume(param_leaders.volume),
      volume_applier(filter_2, volume, velocity),
      volume_applier_buffer(nullptr),
      panning_buffer(nullptr),
      frequencies(frequencies),
      velocity(1.0),
      panning_value(0.0),
      note_panning(0.0),
      state(OFF),
      note(0),
      has_modulator(modulator != nullptr),
      modulation_out(volume_applier)
{
    register_child(velocity_sensitivity);
    register_child(portamento_length);
    register_child(portamento_depth);
    register_child(panning);
    register_child(volume);

    register_child(oscillator);
    register_child(filter_1);
    register_child(wavefolder);
    register_child(filter_2);
    register_child(volume_applier);

    // Uses the block size that the base class has set up by now, so the table exists before the
    // first block is rendered.
    param_leaders.panning_memo.set_size(block_size);
}


// A note counts as soon as note_on accepts it, even if its start lies later in the block. After
// note_off the voice counts until the queued stop event has been passed.
template<class ModulatorSignalProducerClass>
bool Voice<ModulatorSignalProducerClass>::is_sounding() const noexcept
{
    return state == ON || oscillator.get_last_event_time_offset() > 0.0;
}


// For a voice whose stop event lies 0.51 s ahead, a note at 0.3 s is refused while one at 0.6 s is
// accepted. A voice that is ON is never free.
template<class ModulatorSignalProducerClass>
bool Voice<ModulatorSignalProducerClass>::is_free_at(Seconds const time_offset) const noexcept
{
    /*
    The oscillator's queue holds the STOP_EVENT of a released note on the oscillator's own clock;
    comparing how far ahead it lies with the new note's offset keeps the two on the same clock.
    */
    return state == OFF && oscillator.get_last_event_time_offset() <= time_offset;
}


// Does nothing if the voice is already ON or the note is out of range, so a held note is never
// replaced. A release that is still sounding is not checked here; callers find that out with
// is_free_at before choosing a voice.
template<class ModulatorSignalProducerClass>
void Voice<ModulatorSignalProducerClass>::note_on(
    Seconds const time_offset,
    Midi::Note const note,
    Number const velocity,
    Midi::Note const previous_note
) noexcept
{
    if (state == ON || note >= notes) {
        return;
    }

    this->note = note;
    state = ON;

    // The parameter hides the member of the same name: the raw velocity goes in, and the member
    // receives the resulting factor.
    this->velocity = compute_velocity_factor(velocity);
    note_panning = compute_note_panning(note);

    // Old events are cleared before the start event is queued at the end of this method. In the
    // opposite order, a cancellation from the same offset could take the new start event with it.
    oscillator.cancel_events(time_offset);

    wavefolder.folding.start_envelope(time_offset);
    panning.start_envelope(time_offset);
    volume.start_envelope(time_offset);

    // An out-of-range previous note is replaced by the new note. This avoids reading past the
    // frequency table and turns a glide from the previous note into a constant frequency.
    start_frequency(time_offset, note, previous_note < notes ? previous_note : note);
    start_envelopes(time_offset);

    oscillator.schedule(OscillatorType::START_EVENT, time_offset, 0, 0.0, 0.0);
}


// Up to a sensitivity of 1 the result moves from 1 towards the velocity; above 1 it moves from the
// velocity towards its fourth power. For a velocity of 0.5, sensitivity 0.5 gives 0.75, 1 gives
// 0.5, 1.5 gives 0.28125 and 2 gives 0.0625. Both formulas give the plain velocity at 1, so there
// is no jump between the branches.
template<class ModulatorSignalProducerClass>
Number Voice<ModulatorSignalProducerClass>::compute_velocity_factor(Number const velocity) const noexcept
{
    Number const sensitivity = velocity_sensitivity.get_value();

    if (sensitivity <= 1.0) {
        return (velocity - 1.0) * sensitivity + 1.0;
    }

    Number const velocity_squared = velocity * velocity;

    return velocity + (velocity_squared * velocity_squared - velocity) * (sensitivity - 1.0);
}


// Maps the detuned note number linearly from 0..127 to -1..1 and scales it by the width. Note 60
// with a detune of 1200 cents sits at position 72, which gives 72 / 63.5 - 1, about 0.134, at full
// width. Positions beyond either end are held at -1 or 1.
template<class ModulatorSignalProducerClass>
Number Voice<ModulatorSignalProducerClass>::compute_note_panning(Midi::Note const note) const noexcept
{
    Number const position = (Number)note + param_leaders.detune.get_value() / 100.0;
    Number base;

    if (position <= 0.0) {
        base = -1.0;
    } else if (position >= 127.0) {
        base = 1.0;
    } else {
        base = position * NOTE_PANNING_SCALE - 1.0;
    }

    return param_leaders.width.get_value() * base;
}


// Sets the pitch contour of the note. Old frequency events are cancelled first, so that an
// unfinished glide of an earlier note does not continue into this one. The caller must pass note
// numbers below notes, since both may index the table.
template<class ModulatorSignalProducerClass>
void Voice<ModulatorSignalProducerClass>::start_frequency(
    Seconds const time_offset,
    Midi::Note const note,
    Midi::Note const previous_note
) noexcept
{
    constexpr Number LN_2_OVER_1200 = 0.6931471805599453 / 1200.0;

    Seconds const glide_length = portamento_length.get_value();
    Frequency const target = frequencies[note];

    oscillator.frequency.cancel_events(time_offset);
    oscillator.frequency.start_envelope(time_offset);

    if (has_modulator) {
        oscillator.frequency.modulation_level.start_envelope(time_offset);
    }

    if (glide_length > sampling_period) {
        Number const depth = portamento_depth.get_value();
        // A non-zero depth ignores the previous note and offsets the target by cents: exp(depth *
        // ln 2 / 1200) equals 2^(depth / 1200), so a depth of -1200 with a target of 440 Hz starts
        // the glide at 220 Hz.
        Frequency const start = (std::fabs(depth) < 0.01 ? frequencies[previous_note] : target * std::exp(depth * LN_2_OVER_1200));

        oscillator.frequency.schedule_value(time_offset, start);
        // The first argument is the length of the ramp, not its end time; its beginning is set by
        // the value scheduled at time_offset just above.
        oscillator.frequency.schedule_linear_ramp(glide_length, target);
    } else {
        oscillator.frequency.set_value(target);
    }
}


// Starts the envelopes that note_on and start_frequency have not started already: folding,
// panning, volume and frequency are handled there. A parameter added to the voice with an envelope
// needs a start here or there, and a matching end in end_envelopes or note_off.
template<class ModulatorSignalProducerClass>
void Voice<ModulatorSignalProducerClass>::start_envelopes(Seconds const time_offset) noexcept
{
    oscillator.modulated_amplitude.start_envelope(time_offset);

    if (has_modulator) {
        oscillator.modulated_amplitude.modulation_level.start_envelope(time_offset);
    }

    oscillator.amplitude.start_envelope(time_offset);

    /*
    The frequency's own envelope and its modulation level's envelope were started together with
    the portamento; starting an envelope again at the same time gives the same contour.
    */

    oscillator.phase.start_envelope(time_offset);

    if (has_modulator) {
        oscillator.phase.modulation_level.start_envelope(time_offset);
    }

    oscillator.fine_detune.start_envelope(time_offset);

    filter_1.frequency.start_envelope(time_offset);
    filter_1.q.start_envelope(time_offset);
    filter_1.gain.start_envelope(time_offset);

    filter_2.frequency.start_envelope(time_offset);
    filter_2.q.start_envelope(time_offset);
    filter_2.gain.start_envelope(time_offset);
}


// Ignores its note and velocity arguments and releases whatever the voice is playing, so the
// caller has to pick the voice by get_note. A second call for the same note returns early and does
// not restart the release.
template<class ModulatorSignalProducerClass>
void Voice<ModulatorSignalProducerClass>::note_off(
    Seconds const time_offset,
    Midi::Note const,
    Number const
) noexcept
{
    if (state != ON) {
        return;
    }

    Seconds const volume_release = volume.end_envelope(time_offset);
    Seconds const amplitude_release = oscillator.amplitude.end_envelope(time_offset);
    // Only the volume and amplitude releases decide how long the voice goes on. With releases of
    // 0.3 s and 0.5 s and an offset of 0.01 s, the oscillator stops at 0.51 s, even if a filter
    // envelope has a longer release.
    Seconds const stop_time_offset = std::max(volume_release, amplitude_release) + time_offset;

    oscillator.cancel_events(stop_time_offset);
    oscillator.schedule(OscillatorType::STOP_EVENT, stop_time_offset, 0, 0.0, 0.0);

    state = OFF;

    end_envelopes(time_offset);
}


// Releases the remaining envelopes. Volume and the oscillator's amplitude are absent because
// note_off has already ended them to learn their release lengths.
template<class ModulatorSignalProducerClass>
void Voice<ModulatorSignalProducerClass>::end_envelopes(Seconds const time_offset) noexcept
{
    wavefolder.folding.end_envelope(time_offset);
    panning.end_envelope(time_offset);

    oscillator.modulated_amplitude.end_envelope(time_offset);

    if (has_modulator) {
        oscillator.modulated_amplitude.modulation_level.end_envelope(time_offset);
    }

    oscillator.frequency.end_envelope(time_offset);

    if (has_modulator) {
        oscillator.frequency.modulation_level.end_envelope(time_offset);
    }

    oscillator.phase.end_envelope(time_offset);

    if (has_modulator) {
        oscillator.phase.modulation_level.end_envelope(time_offset);
    }

    oscillator.fine_detune.end_envelope(time_offset);

    filter_1.frequency.end_envelope(time_offset);
    filter_1.q.end_envelope(time_offset);
    filter_1.gain.end_envelope(time_offset);

    filter_2.frequency.end_envelope(time_offset);
    filter_2.q.end_envelope(time_offset);
    filter_2.gain.end_envelope(time_offset);
}


// The note number, velocity factor and note panning keep their old values here; the next accepted
// note_on overwrites all three.
template<class ModulatorSignalProducerClass>
void Voice<ModulatorSignalProducerClass>::reset() noexcept
{
    SignalProducer::reset();

    state = OFF;
}


// The shared table has to cover the new block size too. Without this, render would still be
// correct, but samples past the table's end would have their gains computed by every voice.
template<class ModulatorSignalProducerClass>
void Voice<ModulatorSignalProducerClass>::set_block_size(Integer const new_block_size)
{
    SignalProducer::set_block_size(new_block_size);

    param_leaders.panning_memo.set_size(new_block_size);
}


template<class ModulatorSignalProducerClass>
Sample const* const* Voice<ModulatorSignalProducerClass>::initialize_rendering(
    Integer const round,
    Integer const sample_count
) noexcept
{
    // Only channel 0 is kept because the chain is mono up to this point; render derives both
    // output channels from it.
    volume_applier_buffer = SignalProducer::produce<VolumeApplier>(&volume_applier, round, sample_count)[0];
    panning_buffer = FloatParam::produce_if_not_constant<FloatParam>(&panning, round, sample_count);

    if (panning_buffer == nullptr) {
        panning_value = panning.get_value();
    }

    return nullptr;
}


// Keeps the result within -1..1, so the angle that render derives from it stays within 0..pi/2,
// where neither gain is negative.
template<class ModulatorSignalProducerClass>
Number Voice<ModulatorSignalProducerClass>::clamp_panning(Number const panning) noexcept
{
    /* A non-number would reach the table sine as an index; treat it as centre. */
    if (!(panning == panning)) {
        return 0.0;
    }

    return std::min(1.0, std::max(-1.0, panning));
}


template<class ModulatorSignalProducerClass>
void Voice<ModulatorSignalProducerClass>::render(
    Integer const,
    Integer const first_sample_index,
    Integer const last_sample_index,
    Sample** buffer
) noexcept
{
    Sample const* const mono = volume_applier_buffer;
    Sample* const left = buffer[0];
    Sample* const right = buffer[1];

    if (panning_buffer == nullptr) {
        // The clamp applies to the sum, so PAN 0.8 with a note panning of 0.5 counts as 1 and goes
        // fully right. At the centre the angle is pi/4 and both gains are about 0.707, which keeps
        // the sum of their squares at 1.
        Number const angle = (clamp_panning(panning_value + note_panning) + 1.0) * PI_QUARTER;
        Number const left_gain = Math::sin(angle + PI_HALF);
        Number const right_gain = Math::sin(angle);

        for (Integer i = first_sample_index; i != last_sample_index; ++i) {
            left[i] = mono[i] * left_gain;
            right[i] = mono[i] * right_gain;
        }
    } else {
        Sample const* const pannings = panning_buffer;
        Number const note_panning = this->note_panning;
        typename Params::PanningMemo& memo = param_leaders.panning_memo;
        // Samples beyond the table are still rendered correctly; their gains are just computed
        // directly and not stored.
        Integer const memo_size = (Integer)memo.positions.size();
        Number* const positions = memo.positions.data();
        Number* const left_gains = memo.left_gains.data();
        Number* const right_gains = memo.right_gains.data();

        for (Integer i = first_sample_index; i != last_sample_index; ++i) {
            Number const position = pannings[i] + note_panning;

            /* Positions that compare equal (even 0 and -0) give the same angle. */
            if (i >= memo_size || !(positions[i] == position)) {
                // Reached for a fresh entry, for a voice that pans differently from the one that
                // wrote the entry, and for a non-number position, which never compares equal and
                // is thus computed each time with centre gains.
                Number const angle = (clamp_panning(position) + 1.0) * PI_QUARTER;
                Number const left_gain = Math::sin(angle + PI_HALF);
                Number const right_gain = Math::sin(angle);

                left[i] = mono[i] * left_gain;
                right[i] = mono[i] * right_gain;

                // Stores the unclamped position, because that is what the comparison above uses.
                // Voices with differing note panning overwrite each other's entries, which costs
                // time but does not change the output.
                if (i < memo_size) {
                    positions[i] = position;
                    left_gains[i] = left_gain;
                    right_gains[i] = right_gain;
                }

                continue;
            }

            left[i] = mono[i] * left_gains[i];
            right[i] = mono[i] * right_gains[i];
        }
    }
}

}

#endif
