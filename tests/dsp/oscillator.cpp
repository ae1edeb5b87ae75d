/*
 * Renders oscillators into plain sample vectors and checks their level, pitch and exact sample
 * values. A factory wires a set of parameters into an oscillator, an event starts it, and a
 * recorder pulls blocks under rising round numbers and joins them into one signal. Tests change
 * the parameters between renders, so the oscillator must pick the changes up from the objects it
 * was built with. The fixtures cover a lone voice, a carrier driven by a modulator, and an
 * LfoOscillator. Spectral levels are measured over one second at whole-number frequencies, so that
 * each partial completes whole cycles.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

#include "dsp/dsp.hpp"
#include "tests/support/alloc_counter.hpp"
#include "tests/support/spectrum.hpp"


namespace QUIRN
{

namespace
{

constexpr double SAMPLE_RATE = 44100.0;
constexpr double PI = 3.141592653589793;

typedef Oscillator<SignalProducer, false> ModulatorOscillator;
// The first template argument is the type of the modulator. A carrier therefore takes a
// ModulatorOscillator, while the modulator itself names the SignalProducer base and is given a
// null pointer.
typedef Oscillator<ModulatorOscillator, false> CarrierOscillator;
typedef Oscillator<SignalProducer, true> LfoOscillator;


/// The parameters that a voice hands to its oscillator.
struct VoiceParams
{
        // The tests build on these defaults: a peak of 0.75, no detuning, and every harmonic and
        // modulation level at zero. With all harmonics at zero the custom waveform is silent until
        // a test raises one. The fifth argument of the detune is its rounding step, so it settles
        // on multiples of 100 cents, while the fine detune has no such step.
        VoiceParams()
            : waveform("WAV"),
              amplitude("AMP", 0.0, 1.0, 0.75),
              detune("DTN", -4800.0, 4800.0, 0.0, 100.0),
              fine_detune("FIN", -1200.0, 1200.0, 0.0),
              harmonics{
                  FloatParam("C1", -1.0, 1.0, 0.0),
                  FloatParam("C2", -1.0, 1.0, 0.0),
                  FloatParam("C3", -1.0, 1.0, 0.0),
                  FloatParam("C4", -1.0, 1.0, 0.0),
                  FloatParam("C5", -1.0, 1.0, 0.0),
                  FloatParam("C6", -1.0, 1.0, 0.0),
                  FloatParam("C7", -1.0, 1.0, 0.0),
                  FloatParam("C8", -1.0, 1.0, 0.0),
                  FloatParam("C9", -1.0, 1.0, 0.0),
                  FloatParam("C10", -1.0, 1.0, 0.0),
              },
              amplitude_modulation_level("AM", 0.0, 1.0, 0.0),
              frequency_modulation_level("FM", 0.0, 1000.0, 0.0),
              phase_modulation_level("PM", 0.0, 1.0, 0.0)
        {
        }

        OscillatorWaveformParam waveform;
        FloatParam amplitude;
        FloatParam detune;
        FloatParam fine_detune;
        // Index k holds the level of partial k + 1, so harmonics[2] sounds at three times the
        // played frequency. The factory passes the elements on in this order.
        FloatParam harmonics[10];
        FloatParam amplitude_modulation_level;
        FloatParam frequency_modulation_level;
        FloatParam phase_modulation_level;
};


// The modulator type has to be named by the caller, because it cannot be deduced from a null
// pointer. The three levels are separate arguments so that a modulator can get placeholders where
// a carrier gets the levels of its own parameter set.
template<class OscillatorClass, class Modulator>
std::unique_ptr<OscillatorClass> make_voice_oscillator(
    VoiceParams& p,
    Modulator* modulator,
    FloatParam& am,
    FloatParam& fm,
    FloatParam& pm
)
{
    return std::make_unique<OscillatorClass>(
        p.waveform, p.amplitude, p.detune, p.fine_detune, p.harmonics[0], p.harmonics[1], p.harmonics[2], p.harmonics[3], p.harmonics[4], p.harmonics[5], p.harmonics[6], p.harmonics[7], p.harmonics[8], p.harmonics[9], modulator, am, fm, pm
    );
}


std::unique_ptr<ModulatorOscillator> make_modulator_oscillator(VoiceParams& p)
{
    // One static parameter stands in for all three modulation levels and is shared by every
    // oscillator of this class. Rendering must leave it untouched, or one oscillator would affect
    // the others; RenderingNeverTouchesTheSharedPlaceholderLevels guards this.
    FloatParam& dummy = ModulatorOscillator::dummy_param;

    return make_voice_oscillator<ModulatorOscillator, SignalProducer>(
        p, nullptr, dummy, dummy, dummy
    );
}


/// Renders consecutive rounds of the given block size into one signal.
template<class Producer>
class Recorder
{
    public:
        // Only a reference is kept, so the producer must outlive the recorder.
        explicit Recorder(Producer& producer)
            : producer(producer),
              round(0)
        {
        }

        // Calls continue one another: the round number carries over, so two renders of 500 samples
        // give one unbroken signal. The last block is cut to fit, for example 1000 samples at 128
        // are seven full blocks and one of 104.
        std::vector<double> render(std::size_t const count, Integer const block = 128)
        {
            std::vector<double> samples;
            samples.reserve(count);

            while (samples.size() < count) {
                Integer const n = std::min(block, (Integer)(count - samples.size()));
                // The round number has to rise for each block, since producers tell by it whether
                // a block has been rendered already. Rounds start at 1 because of the
                // pre-increment.
                Sample const* const* const rendered = SignalProducer::produce<Producer>(
                    &producer, ++round, n
                );

                // Only the first channel is recorded. The samples are copied because the block
                // belongs to the producer, while the result must last beyond later rounds.
                samples.insert(samples.end(), rendered[0], rendered[0] + n);
            }

            return samples;
        }

        Producer& producer;
        // Public so that a test which calls produce or skip_round directly can step the same
        // counter and stay in sequence with render.
        Integer round;
};


// Drops the first samples, for instance a glide that has to end before the pitch is measured. The
// start must not lie beyond the end of the vector.
std::vector<double> tail(std::vector<double> const& samples, std::size_t const from)
{
    return std::vector<double>(samples.begin() + (std::ptrdiff_t)from, samples.end());
}


class VoiceOscillatorTest : public ::testing::Test
{
    protected:
        VoiceOscillatorTest()
            : oscillator(make_modulator_oscillator(params)),
              recorder(*oscillator)
        {
        }

        // The offset is in seconds from the beginning of the next block to be rendered. Nothing is
        // reset here, so a test that wants a fresh oscillator calls reset first.
        void start(double const frequency, double const time_offset = 0.0)
        {
            oscillator->frequency.set_value(frequency);
            oscillator->schedule(ModulatorOscillator::START_EVENT, time_offset);
        }

        // Declared before the oscillator, and the oscillator before the recorder, because members
        // are built in this order and each one refers to the one before it. Destruction runs the
        // other way, so the parameters outlive their user.
        VoiceParams params;
        std::unique_ptr<ModulatorOscillator> oscillator;
        Recorder<ModulatorOscillator> recorder;
};

}


TEST_F(VoiceOscillatorTest, IsSilentUntilStartedAndAfterStopOrReset)
{
    EXPECT_EQ(0.0, Spectrum::peak(recorder.render(1000)));

    start(440.0);
    // At 440 Hz, 1000 samples hold almost ten cycles, so the peak must come close to the default
    // amplitude of 0.75.
    EXPECT_GT(Spectrum::peak(recorder.render(1000)), 0.7);

    oscillator->schedule(ModulatorOscillator::STOP_EVENT, 0.0);
    EXPECT_EQ(0.0, Spectrum::peak(recorder.render(1000)));

    start(440.0);
    // The samples do not matter here; the note only has to be sounding when reset cuts it off.
    recorder.render(300);
    oscillator->reset();
    EXPECT_EQ(0.0, Spectrum::peak(recorder.render(1000)));
}


TEST_F(VoiceOscillatorTest, PlaysEveryWaveformAtItsFrequencyAndLevel)
{
    /* 441 Hz fits exactly 441 cycles in a second of samples. */
    constexpr double FREQUENCY = 441.0;

    // The loop relies on consecutive waveform numbers from SINE to SOFT_SQUARE. CUSTOM is left out
    // because its level depends on the harmonics, which are all zero here.
    for (Byte w = ModulatorOscillator::SINE; w <= ModulatorOscillator::SOFT_SQUARE; ++w) {
        SCOPED_TRACE((int)w);
        params.waveform.set_value(w);
        oscillator->reset();
        start(FREQUENCY);

        std::vector<double> const samples = recorder.render(44100);
        /* The fundamental's level within the normalised tables. */
        double const expected = 0.75 * std::fabs(StandardWaveforms::get(w)->get_sample(0, 512));

        EXPECT_NEAR(
            expected, Spectrum::amplitude_at(samples, FREQUENCY, SAMPLE_RATE), 1e-4
        );
        EXPECT_NEAR(FREQUENCY, Spectrum::dominant_frequency(samples, SAMPLE_RATE), 0.5);
        // Normalised tables never exceed 1, so the amplitude is a hard bound on the output; the
        // small margin is for rounding only.
        EXPECT_LE(Spectrum::peak(samples), 0.75 + 1e-12);
    }
}


TEST_F(VoiceOscillatorTest, StartsAtTheEventsExactSample)
{
    /* Due 10.3 samples into the block: samples 0 to 10 stay silent. */
    start(1000.0, 10.3 / SAMPLE_RATE);
    std::vector<double> const samples = recorder.render(128);

    for (std::size_t i = 0; i <= 10; ++i) {
        ASSERT_EQ(0.0, samples[i]) << i;
    }

    /* Sample 11 is 0.7 samples into the wave. */
    for (std::size_t i = 11; i != 40; ++i) {
        // Time runs from the event and not from the first audible sample. At sample 11 this is 0.7
        // / 44100 seconds, giving 0.75 * sin(0.0997), or about 0.0747. A start rounded to a whole
        // sample would give 0 or a clearly different value.
        double const t = ((double)i - 10.3) / SAMPLE_RATE;
        ASSERT_NEAR(0.75 * std::sin(2.0 * PI * 1000.0 * t), samples[i], 2e-6) << i;
    }
}


TEST_F(VoiceOscillatorTest, ASecondStartRestartsTheWave)
{
    // At 523 Hz, 500 samples are about 5.93 cycles, so the wave is in mid-cycle when the second
    // start arrives. A wave that merely ran on would differ from the first recording at once.
    start(523.0);
    std::vector<double> const first = recorder.render(500);

    oscillator->schedule(ModulatorOscillator::START_EVENT, 0.0);
    std::vector<double> const second = recorder.render(500);

    for (std::size_t i = 0; i != 500; ++i) {
        ASSERT_DOUBLE_EQ(first[i], second[i]) << i;
    }
}


TEST_F(VoiceOscillatorTest, RendersTheSameWhateverTheBlockSize)
{
    params.waveform.set_value(ModulatorOscillator::SAWTOOTH);
    // The events fall at different places in the two block layouts. The stop at sample 900 is
    // sample 4 of a block with blocks of 128, but sample 12 with blocks of 37.
    start(220.0, 50.0 / SAMPLE_RATE);
    oscillator->schedule(ModulatorOscillator::STOP_EVENT, 900.0 / SAMPLE_RATE);
    std::vector<double> const whole = recorder.render(1200, 128);

    VoiceParams other_params;
    other_params.waveform.set_value(ModulatorOscillator::SAWTOOTH);
    std::unique_ptr<ModulatorOscillator> other = make_modulator_oscillator(other_params);
    other->set_block_size(37);
    other->frequency.set_value(220.0);
    other->schedule(ModulatorOscillator::START_EVENT, 50.0 / SAMPLE_RATE);
    other->schedule(ModulatorOscillator::STOP_EVENT, 900.0 / SAMPLE_RATE);
    Recorder<ModulatorOscillator> other_recorder(*other);
    std::vector<double> const split = other_recorder.render(1200, 37);

    // The comparison is exact, without a tolerance: neither the wave position nor the event timing
    // may pick up even a rounding difference from the way the signal is divided.
    EXPECT_EQ(whole, split);
}


TEST_F(VoiceOscillatorTest, AboveNyquistIsSilent)
{
    // Half the sample rate is 22050 Hz. A tone above it cannot be represented and would fold back
    // to a lower pitch, so exact silence is expected.
    start(23000.0);
    EXPECT_EQ(0.0, Spectrum::peak(recorder.render(500)));
}


TEST_F(VoiceOscillatorTest, CoarseAndFineDetuneMoveThePitchInCents)
{
    struct DetuneCase
    {
            double detune;
            double fine_detune;
            double expected_frequency;
    };

    // The two detunings add up before they become a factor of 2^(cents / 1200). So 1200 with -1200
    // cancels out, and 2400 with 50 gives 1760 Hz raised by half a semitone, about 1811.6 Hz.
    // Coarse values are multiples of 100 to survive the rounding step.
    DetuneCase const cases[] = {
        {1200.0, 0.0, 880.0},
        {-1200.0, 0.0, 220.0},
        {700.0, 0.0, 440.0 * std::pow(2.0, 7.0 / 12.0)},
        {0.0, 100.0, 440.0 * std::pow(2.0, 1.0 / 12.0)},
        {1200.0, -1200.0, 440.0},
        {2400.0, 50.0, 1760.0 * std::pow(2.0, 0.5 / 12.0)},
    };

    for (DetuneCase const& c : cases) {
        SCOPED_TRACE(c.expected_frequency);
        params.detune.set_value(c.detune);
        params.fine_detune.set_value(c.fine_detune);
        oscillator->reset();
        start(440.0);

        std::vector<double> const samples = recorder.render(44100);
        EXPECT_NEAR(
            c.expected_frequency, Spectrum::zero_crossing_frequency(samples, SAMPLE_RATE), 0.05
        );
    }
}


TEST_F(VoiceOscillatorTest, DetuneRampIsFollowedSampleBySample)
{
    /* A glide of an octave over one second ends at twice the frequency. */
    start(440.0);
    params.detune.schedule_linear_ramp(1.0, 1200.0);
    // The first second holds the glide and the second one the steady end pitch. The measurement
    // starts 100 samples after the ramp has ended, so no gliding cycle enters it.
    std::vector<double> const samples = recorder.render(88200);

    EXPECT_NEAR(
        880.0,
        Spectrum::zero_crossing_frequency(tail(samples, 44100 + 100), SAMPLE_RATE),
        0.5
    );
    EXPECT_TRUE(Spectrum::all_finite(samples));
}


TEST_F(VoiceOscillatorTest, AmplitudeScalesTheWaveAndMayChangeWithinTheBlock)
{
    params.amplitude.set_value(0.5);
    start(441.0);
    EXPECT_NEAR(0.5, Spectrum::peak(recorder.render(4410)), 1e-3);

    // The change is due at sample 64 of the next block, well inside it. At 100 samples per cycle
    // the wave resumes at 0.1 of a cycle, so the first 64 samples still contain a crest at the old
    // level.
    params.amplitude.schedule_value(64.0 / SAMPLE_RATE, 0.25);
    std::vector<double> const samples = recorder.render(4410);
    EXPECT_NEAR(0.5, Spectrum::peak(samples.data(), 64), 0.05);
    EXPECT_NEAR(0.25, Spectrum::peak(samples.data() + 64, 4000), 1e-3);
}


TEST_F(VoiceOscillatorTest, CustomWaveformIsThePlainSumOfItsHarmonics)
{
    params.waveform.set_value(ModulatorOscillator::CUSTOM);
    params.amplitude.set_value(1.0);

    start(441.0);
    EXPECT_EQ(0.0, Spectrum::peak(recorder.render(4410)));

    params.harmonics[0].set_value(1.0);
    std::vector<double> const sine = recorder.render(44100);
    EXPECT_NEAR(1.0, Spectrum::peak(sine), 1e-4);
    EXPECT_NEAR(1.0, Spectrum::amplitude_at(sine, 441.0, SAMPLE_RATE), 1e-4);

    // The first harmonic keeps its level of 1, so the later checks show that adding a partial does
    // not rescale the others. The sign of -0.5 flips the partial, which the measured magnitude
    // does not show.
    params.harmonics[2].set_value(-0.5);
    std::vector<double> const two = recorder.render(44100);
    EXPECT_NEAR(1.0, Spectrum::amplitude_at(two, 441.0, SAMPLE_RATE), 1e-4);
    EXPECT_NEAR(0.5, Spectrum::amplitude_at(two, 3 * 441.0, SAMPLE_RATE), 1e-4);
    EXPECT_NEAR(0.0, Spectrum::amplitude_at(two, 2 * 441.0, SAMPLE_RATE), 1e-6);

    /* A low note blends the nine and ten partial tables. */
    for (FloatParam& harmonic : params.harmonics) {
        harmonic.set_value(1.0);
    }

    oscillator->frequency.set_value(110.0);
    double const peak = Spectrum::peak(recorder.render(44100));
    // Nine equal sines in phase peak at about 6.9 and ten at about 7.6. The bounds enclose both,
    // so any blend of the two tables passes, but a normalised sum would not.
    EXPECT_GE(peak, 6.85);
    EXPECT_LE(peak, 7.65);
}


TEST_F(VoiceOscillatorTest, HarmonicsChangedMeanwhileApplyWhenCustomIsSelectedAgain)
{
    params.waveform.set_value(ModulatorOscillator::CUSTOM);
    params.amplitude.set_value(1.0);
    params.harmonics[0].set_value(1.0);
    start(441.0);
    recorder.render(1000);

    params.waveform.set_value(ModulatorOscillator::SINE);
    recorder.render(1000);
    params.harmonics[0].set_value(0.0);
    params.harmonics[1].set_value(0.5);
    // This render lets rounds pass with changed harmonics while another waveform is playing. If
    // the oscillator noted the change here without applying it to its custom tables, the old 441
    // Hz tone would come back below.
    recorder.render(1000);

    params.waveform.set_value(ModulatorOscillator::CUSTOM);
    std::vector<double> const samples = recorder.render(44100);
    EXPECT_NEAR(0.0, Spectrum::amplitude_at(samples, 441.0, SAMPLE_RATE), 1e-4);
    EXPECT_NEAR(0.5, Spectrum::amplitude_at(samples, 882.0, SAMPLE_RATE), 1e-4);
}


TEST_F(VoiceOscillatorTest, HarmonicsAndWaveformFollowTheirMidiControllers)
{
    MidiController harmonic_controller;
    MidiController waveform_controller;
    params.amplitude.set_value(1.0);
    params.harmonics[1].set_midi_controller(&harmonic_controller);
    params.waveform.set_midi_controller(&waveform_controller);

    /* Ratio 1 is the last waveform, the custom one; ratio 0.75 is 0.5. */
    waveform_controller.change(1.0);
    harmonic_controller.change(0.75);
    start(441.0);
    std::vector<double> const first = recorder.render(44100);
    EXPECT_NEAR(0.5, Spectrum::amplitude_at(first, 882.0, SAMPLE_RATE), 1e-4);

    // Ratio 0 maps to the lower bound of -1, hence a level of magnitude 1. The harmonic range is
    // -1 to 1, so a ratio r stands for 2r - 1.
    harmonic_controller.change(0.0);
    std::vector<double> const second = recorder.render(44100);
    EXPECT_NEAR(1.0, Spectrum::amplitude_at(second, 882.0, SAMPLE_RATE), 1e-4);

    waveform_controller.change(0.0);
    std::vector<double> const sine = recorder.render(44100);
    EXPECT_NEAR(1.0, Spectrum::amplitude_at(sine, 441.0, SAMPLE_RATE), 1e-4);
    EXPECT_LT(Spectrum::amplitude_at(sine, 882.0, SAMPLE_RATE), 1e-6);
}


TEST_F(VoiceOscillatorTest, WaveformChangesOnlyAtBlockBoundaries)
{
    start(441.0);
    std::vector<double> const before = recorder.render(64, 64);
    params.waveform.set_value(ModulatorOscillator::SQUARE);
    std::vector<double> const after = recorder.render(64, 64);

    VoiceParams square_params;
    square_params.waveform.set_value(ModulatorOscillator::SQUARE);
    std::unique_ptr<ModulatorOscillator> square = make_modulator_oscillator(square_params);
    square->frequency.set_value(441.0);
    square->schedule(ModulatorOscillator::START_EVENT, 0.0);
    // A square wave that ran from the very start is the reference. Its samples 64 to 127 must
    // equal the second block exactly, which also proves that a change of waveform keeps the wave
    // position instead of restarting the cycle.
    std::vector<double> const square_samples = Recorder<ModulatorOscillator>(*square).render(128, 64);

    for (std::size_t i = 0; i != 64; ++i) {
        ASSERT_NEAR(0.75 * std::sin(2.0 * PI * 441.0 * (double)i / SAMPLE_RATE), before[i], 1e-5) << i;
        ASSERT_EQ(square_samples[64 + i], after[i]) << i;
    }
}


TEST_F(VoiceOscillatorTest, RenderingNeverTouchesTheSharedPlaceholderLevels)
{
    FloatParam& voice_dummy = ModulatorOscillator::dummy_param;
    FloatParam& lfo_dummy = LfoOscillator::dummy_param;
    Integer const voice_index = voice_dummy.get_change_index();
    Integer const lfo_index = lfo_dummy.get_change_index();

    OscillatorWaveformParam lfo_waveform("LWAV", LfoOscillator::SOFT_SQUARE);
    FloatParam lfo_amount("LAMT", 0.0, 0.5, 0.5);
    FloatParam lfo_frequency("LFRQ", 0.01, 30.0, 1.0);
    FloatParam lfo_phase("LPHS", 0.0, 1.0, 0.0);
    LfoOscillator lfo(lfo_waveform, lfo_amount, lfo_frequency, lfo_phase);
    lfo.schedule(LfoOscillator::START_EVENT, 0.0);
    Recorder<LfoOscillator>(lfo).render(1000);
    // The round number lies far beyond the eight rounds just rendered, so this counts as a new
    // round, and skipping is covered as well as rendering.
    lfo.skip_round(1000000, 128);
    lfo.reset();

    start(440.0);
    recorder.render(1000);
    // A new rate must not be passed on to the placeholder, which other oscillators share; its rate
    // is expected to remain 44100 below.
    oscillator->set_sample_rate(48000.0);
    oscillator->set_block_size(64);
    oscillator->reset();

    Integer count = 0;
    EXPECT_EQ(0.0, voice_dummy.get_value());
    EXPECT_EQ(voice_index, voice_dummy.get_change_index());
    EXPECT_EQ(44100.0, voice_dummy.get_sample_rate());
    // A null block means that the placeholder has never been rendered, not even once by an
    // oscillator asking for its modulation levels.
    EXPECT_EQ(nullptr, voice_dummy.get_last_rendered_block(count));
    EXPECT_EQ(lfo_index, lfo_dummy.get_change_index());
    EXPECT_EQ(nullptr, lfo_dummy.get_last_rendered_block(count));
}


TEST_F(VoiceOscillatorTest, RenderingAllocatesNothing)
{
    params.waveform.set_value(ModulatorOscillator::CUSTOM);
    params.harmonics[3].set_value(0.5);
    start(300.0);
    // The first rounds run before counting starts, so that only steady rendering is measured.
    recorder.render(256);

    Testing::CountAllocations counter;
    params.amplitude.schedule_linear_ramp(0.01, 0.2);
    params.harmonics[4].set_value(0.5);
    oscillator->schedule(ModulatorOscillator::START_EVENT, 0.001);

    for (int i = 0; i != 32; ++i) {
        // The producer is called directly because Recorder::render builds a vector, which would be
        // counted. The 32 blocks last about 93 ms and so take in the whole 10 ms ramp, the restart
        // after 1 ms and the changed harmonic.
        SignalProducer::produce<ModulatorOscillator>(oscillator.get(), ++recorder.round, 128);
    }

    EXPECT_EQ(0, counter.counts().allocations);
}


namespace
{

/// A carrier modulated by a sine modulator at 100 Hz of peak 1.
class ModulationTest : public ::testing::Test
{
    protected:
        static constexpr double CARRIER = 441.0;
        // Both frequencies are whole numbers, so sidebands such as 343, 539 and 637 Hz also
        // complete whole cycles in one second and do not leak into each other.
        static constexpr double MODULATOR = 98.0;

        // The carrier gets a bare pointer to the modulator, which therefore has to be built first
        // and destroyed last; the order of the members ensures both. All levels start at zero, so
        // each test turns on just the kind of modulation it needs. Only the carrier is recorded,
        // and the modulator is heard through it.
        ModulationTest()
            : modulator(make_modulator_oscillator(modulator_params)),
              carrier(
                  make_voice_oscillator<CarrierOscillator, ModulatorOscillator>(
                      carrier_params,
                      modulator.get(),
                      carrier_params.amplitude_modulation_level,
                      carrier_params.frequency_modulation_level,
                      carrier_params.phase_modulation_level
                  )
              ),
              recorder(*carrier)
        {
            // Peaks of 1 replace the default of 0.75, so that levels and modulation depths can be
            // compared without a factor.
            modulator_params.amplitude.set_value(1.0);
            carrier_params.amplitude.set_value(1.0);
            modulator->frequency.set_value(MODULATOR);
            carrier->frequency.set_value(CARRIER);
            modulator->schedule(ModulatorOscillator::START_EVENT, 0.0);
            carrier->schedule(CarrierOscillator::START_EVENT, 0.0);
        }

        double amplitude_at(std::vector<double> const& samples, double const frequency)
        {
            return Spectrum::amplitude_at(samples, frequency, SAMPLE_RATE);
        }

        VoiceParams modulator_params;
        VoiceParams carrier_params;
        std::unique_ptr<ModulatorOscillator> modulator;
        std::unique_ptr<CarrierOscillator> carrier;
        Recorder<CarrierOscillator> recorder;
};

}


TEST_F(ModulationTest, LevelsAtOrBelowTheThresholdLeaveTheCarrierAlone)
{
    // This is the threshold value itself, which still counts as off.
    carrier_params.frequency_modulation_level.set_value(0.000001);
    std::vector<double> const samples = recorder.render(44100);

    EXPECT_NEAR(1.0, amplitude_at(samples, CARRIER), 1e-4);
    EXPECT_LT(amplitude_at(samples, CARRIER + MODULATOR), 1e-6);
}


TEST_F(ModulationTest, AmplitudeModulationAddsSidebands)
{
    // The carrier is multiplied by 1 + 0.5 * m, where m is the modulator's sine. The product of
    // two sines splits evenly into a sum and a difference tone, so each sideband has 0.5 / 2 =
    // 0.25 and the carrier stays at 1.
    carrier_params.amplitude_modulation_level.set_value(0.5);
    std::vector<double> const samples = recorder.render(44100);

    EXPECT_NEAR(1.0, amplitude_at(samples, CARRIER), 1e-3);
    EXPECT_NEAR(0.25, amplitude_at(samples, CARRIER + MODULATOR), 1e-3);
    EXPECT_NEAR(0.25, amplitude_at(samples, CARRIER - MODULATOR), 1e-3);
}


TEST_F(ModulationTest, FrequencyModulationFollowsTheBesselSpectrum)
{
    /* A peak deviation of 49 Hz at 98 Hz is a modulation index of 0.5. */
    carrier_params.frequency_modulation_level.set_value(49.0);
    std::vector<double> const samples = recorder.render(44100);
    double const beta = 0.5;

    // For an index of 0.5 the expected levels are about 0.938 for the carrier, 0.242 for the first
    // sidebands and 0.031 for the second.
    EXPECT_NEAR(std::cyl_bessel_j(0.0, beta), amplitude_at(samples, CARRIER), 2e-3);
    EXPECT_NEAR(std::cyl_bessel_j(1.0, beta), amplitude_at(samples, CARRIER + MODULATOR), 2e-3);
    EXPECT_NEAR(std::cyl_bessel_j(1.0, beta), amplitude_at(samples, CARRIER - MODULATOR), 2e-3);
    EXPECT_NEAR(std::cyl_bessel_j(2.0, beta), amplitude_at(samples, CARRIER + 2 * MODULATOR), 2e-3);
}


TEST_F(ModulationTest, PhaseModulationFollowsTheBesselSpectrumAndWraps)
{
    /* 0.1 cycles of peak phase deviation is an index of 0.2 pi. */
    carrier_params.phase_modulation_level.set_value(0.1);
    // With a base phase of 0.9 and a swing of 0.1 the sum reaches 1.0, so reading the table must
    // wrap past the end of the cycle. A constant phase does not alter the magnitudes.
    carrier->phase.set_value(0.9);
    std::vector<double> const samples = recorder.render(44100);
    double const beta = 0.2 * PI;

    EXPECT_NEAR(std::cyl_bessel_j(0.0, beta), amplitude_at(samples, CARRIER), 2e-3);
    EXPECT_NEAR(std::cyl_bessel_j(1.0, beta), amplitude_at(samples, CARRIER + MODULATOR), 2e-3);
    EXPECT_NEAR(std::cyl_bessel_j(2.0, beta), amplitude_at(samples, CARRIER - 2 * MODULATOR), 2e-3);
}


TEST_F(ModulationTest, FrequencyDrivenBelowZeroRunsTheWaveBackwards)
{
    /* The deviation of 600 Hz swings 441 Hz through zero: no NaN, no jump. */
    carrier_params.frequency_modulation_level.set_value(600.0);
    std::vector<double> const samples = recorder.render(44100);

    EXPECT_TRUE(Spectrum::all_finite(samples));
    EXPECT_LE(Spectrum::peak(samples), 1.0 + 1e-9);

    double largest_step = 0.0;

    for (std::size_t i = 1; i != samples.size(); ++i) {
        // A break in the wave position would appear as one large step between neighbours, even
        // where the spectrum looks plausible. The limit follows from 2 * pi * 1041 / 44100, which
        // is about 0.148.
        largest_step = std::max(largest_step, std::fabs(samples[i] - samples[i - 1]));
    }

    /* At most 1041 Hz: a sine of peak 1 moves less than 0.15 per sample. */
    EXPECT_LT(largest_step, 0.15);
}


namespace
{

class LfoOscillatorTest : public ::testing::Test
{
    protected:
        // The parameters are declared before the oscillator that uses them. The amount ends at 0.5
        // because the output is amount * (1 + wave), which then fills the range from 0 to 1.
        LfoOscillatorTest()
            : waveform("LWAV", LfoOscillator::SOFT_SQUARE),
              amount("LAMT", 0.0, 0.5, 0.5),
              frequency("LFRQ", 0.01, 30.0, 1.0),
              phase("LPHS", 0.0, 1.0, 0.0),
              oscillator(waveform, amount, frequency, phase),
              recorder(oscillator)
        {
        }

        OscillatorWaveformParam waveform;
        FloatParam amount;
        FloatParam frequency;
        FloatParam phase;
        LfoOscillator oscillator;
        Recorder<LfoOscillator> recorder;
};

}


TEST_F(LfoOscillatorTest, SwingsBetweenZeroAndTwiceTheAmplitude)
{
    frequency.set_value(10.0);
    oscillator.schedule(LfoOscillator::START_EVENT, 0.0);
    // A cycle takes 4410 samples, so the crest lies at 1102.5, between two samples. Ten whole
    // cycles in the second let the sine cancel out of the mean, leaving the amount of 0.5.
    std::vector<double> const samples = recorder.render(44100);

    EXPECT_NEAR(0.5, samples[0], 1e-12);
    EXPECT_NEAR(1.0, Spectrum::peak(samples), 1e-4);
    EXPECT_NEAR(0.5, Spectrum::mean(samples), 1e-4);
    EXPECT_NEAR(0.0, *std::min_element(samples.begin(), samples.end()), 1e-4);

    /* Sample i of a 10 Hz sine a quarter cycle in. */
    EXPECT_NEAR(1.0, samples[1102] > samples[1103] ? samples[1102] : samples[1103], 1e-4);
}


TEST_F(LfoOscillatorTest, PhaseShiftsTheWaveAndAboveNyquistGivesTheAmplitude)
{
    frequency.set_value(1.0);
    phase.set_value(0.25);
    amount.set_value(0.25);
    oscillator.schedule(LfoOscillator::START_EVENT, 0.0);
    /* Below the interpolation limit the parabola reads one table sample late. */
    EXPECT_NEAR(0.25 * (1.0 + StandardWaveforms::sine()->get_sample(0, 513)), recorder.render(1)[0], 1e-12);

    // The frequency range ends at 30 Hz, far below half of the usual rate. Lowering the rate to 40
    // puts the limit at 20 Hz, and 25 Hz then exceeds it. The frequency parameter belongs to the
    // fixture and is given the new rate separately.
    oscillator.set_sample_rate(40.0);
    frequency.set_sample_rate(40.0);
    frequency.set_value(25.0);
    oscillator.schedule(LfoOscillator::START_EVENT, 0.0);
    std::vector<double> const samples = recorder.render(16);
    // The wave itself falls silent, but the offset remains: 0.25 * (1 + 0).
    EXPECT_EQ(0.25, samples[0]);
    EXPECT_EQ(0.25, samples[15]);
}


TEST_F(LfoOscillatorTest, SkippedRoundsAreSilentAndHoldTheWavePosition)
{
    frequency.set_value(2.0);
    oscillator.schedule(LfoOscillator::START_EVENT, 0.0);
    std::vector<double> const played = recorder.render(256);

    // The counter is stepped by hand, so the skip takes round 3 and the render below goes on with
    // round 4.
    oscillator.skip_round(++recorder.round, 128);
    Integer count = 0;
    Sample const* const* const skipped = oscillator.get_last_rendered_block(count);
    ASSERT_NE(nullptr, skipped);
    EXPECT_EQ(0.0, Spectrum::peak(skipped[0], 128));

    /* A skipped round twice in the same round changes nothing. */
    oscillator.skip_round(recorder.round, 128);

    /* The wave resumes where it stopped, as if the round had not been. */
    std::vector<double> const resumed = recorder.render(128);

    OscillatorWaveformParam other_waveform("LWAV", LfoOscillator::SOFT_SQUARE);
    FloatParam other_amount("LAMT", 0.0, 0.5, 0.5);
    FloatParam other_frequency("LFRQ", 0.01, 30.0, 2.0);
    FloatParam other_phase("LPHS", 0.0, 1.0, 0.0);
    LfoOscillator other(other_waveform, other_amount, other_frequency, other_phase);
    Recorder<LfoOscillator> other_recorder(other);
    other.schedule(LfoOscillator::START_EVENT, 0.0);
    // Three blocks without a skip. The third one, samples 256 to 383, must match what the first
    // oscillator played after its pause.
    std::vector<double> const continuous = other_recorder.render(384);

    for (std::size_t i = 0; i != 128; ++i) {
        ASSERT_DOUBLE_EQ(continuous[256 + i], resumed[i]) << i;
    }
}

}
