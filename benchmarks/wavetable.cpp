/*
 * Measures wavetable synthesis at two levels: bare Wavetable::lookup() calls, and whole blocks
 * produced by Oscillator objects with and without a modulator. The lookup benchmarks set up one
 * WavetableState and keep passing it to lookup(), so it lives on across blocks. The oscillator
 * benchmarks take their parameters from a VoiceParams, set the frequency and schedule a start
 * event before the timed loop, then produce one block per iteration. Throughput is reported in
 * samples, as items processed.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "dsp/dsp.hpp"


namespace QUIRN
{

namespace
{

constexpr double SAMPLE_RATE = 44100.0;
constexpr Integer BLOCK = 128;


/// Frequency of MIDI note n.
double note_frequency(int const note)
{
    // Equal temperament around note 69 = 440 Hz: 12 semitones double the frequency, so note 81
    // gives 880 Hz. Note 0 is about 8.2 Hz and note 127 about 12544 Hz, still below the Nyquist
    // frequency of 22050 Hz.
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}


/// One block of lookups per note, from the lowest note to the highest, so
/// that every table count from one to all partials is visited.
void BM_WavetableLookupAcrossTheKeyboard(benchmark::State& state)
{
    // The benchmark argument is the waveform number; the table is only borrowed, not freed here.
    Wavetable const& wavetable = *StandardWaveforms::get((Integer)state.range(0));
    WavetableState wavetable_state;
    // Done once, outside the timed loop: the state is not reset between notes.
    Wavetable::reset_state(
        &wavetable_state, 1.0 / SAMPLE_RATE, SAMPLE_RATE / 2.0, 0.0, 0.0
    );
    Sample block[BLOCK];
    Integer lookups = 0;

    for (auto _ : state) {
        for (int note = 0; note != 128; ++note) {
            double const frequency = note_frequency(note);

            for (Integer i = 0; i != BLOCK; ++i) {
                block[i] = wavetable.lookup(&wavetable_state, frequency, 0.0);
            }

            // Makes the compiler treat the block as used; without it the lookups could be
            // optimised away.
            benchmark::DoNotOptimize(block);
            // One iteration adds 128 notes times 128 samples, 16384 lookups.
            lookups += BLOCK;
        }
    }

    state.SetItemsProcessed(lookups);
}


/// The slow, Lagrange-interpolated path of LFO rates.
void BM_WavetableLookupAtLfoRates(benchmark::State& state)
{
    Wavetable const& wavetable = *StandardWaveforms::triangle();
    WavetableState wavetable_state;
    Wavetable::reset_state(
        &wavetable_state, 1.0 / SAMPLE_RATE, SAMPLE_RATE / 2.0, 0.0, 0.0
    );
    Sample block[BLOCK];

    for (auto _ : state) {
        for (Integer i = 0; i != BLOCK; ++i) {
            // At 1.5 Hz one cycle takes 29400 samples, so it spans about 230 blocks.
            block[i] = wavetable.lookup(&wavetable_state, 1.5, 0.0);
        }

        benchmark::DoNotOptimize(block);
    }

    state.SetItemsProcessed(state.iterations() * BLOCK);
}


/// The parameters a voice hands to its oscillator.
struct VoiceParams
{
        // Only the first, second and fourth harmonics are nonzero, at 1, 0.5 and 0.25.
        VoiceParams()
            : waveform("WAV"),
              amplitude("AMP", 0.0, 1.0, 0.75),
              detune("DTN", -4800.0, 4800.0, 0.0, 100.0),
              fine_detune("FIN", -1200.0, 1200.0, 0.0),
              harmonics{
                  FloatParam("C1", -1.0, 1.0, 1.0),
                  FloatParam("C2", -1.0, 1.0, 0.5),
                  FloatParam("C3", -1.0, 1.0, 0.0),
                  FloatParam("C4", -1.0, 1.0, 0.25),
                  FloatParam("C5", -1.0, 1.0, 0.0),
                  FloatParam("C6", -1.0, 1.0, 0.0),
                  FloatParam("C7", -1.0, 1.0, 0.0),
                  FloatParam("C8", -1.0, 1.0, 0.0),
                  FloatParam("C9", -1.0, 1.0, 0.0),
                  FloatParam("C10", -1.0, 1.0, 0.0),
              },
              frequency_modulation_level("FM", 0.0, 1000.0, 0.0)
        {
        }

        template<class OscillatorClass, class Modulator>
        std::unique_ptr<OscillatorClass> make(Modulator* modulator, FloatParam& level)
        {
            // The parameters are passed on by reference, so the VoiceParams should outlive the
            // oscillator. The benchmarks ensure this by declaring it first, as locals are
            // destroyed in reverse order. One level parameter fills all three modulation level
            // arguments.
            return std::make_unique<OscillatorClass>(
                waveform, amplitude, detune, fine_detune, harmonics[0], harmonics[1], harmonics[2], harmonics[3], harmonics[4], harmonics[5], harmonics[6], harmonics[7], harmonics[8], harmonics[9], modulator, level, level, level
            );
        }

        OscillatorWaveformParam waveform;
        FloatParam amplitude;
        FloatParam detune;
        FloatParam fine_detune;
        FloatParam harmonics[10];
        FloatParam frequency_modulation_level;
};

// The first template argument is the modulator's class: the carrier takes a ModulatorOscillator,
// while the modulator itself is given a null pointer.
typedef Oscillator<SignalProducer, false> ModulatorOscillator;
typedef Oscillator<ModulatorOscillator, false> CarrierOscillator;


/// One 128-sample block of a voice oscillator at 440 Hz, per waveform.
void BM_OscillatorBlock(benchmark::State& state)
{
    VoiceParams params;
    params.waveform.set_value((Byte)state.range(0));
    // The cast on the null pointer is needed because make() deduces Modulator from it, which a
    // bare nullptr does not allow.
    std::unique_ptr<ModulatorOscillator> oscillator = params.make<ModulatorOscillator>(
        (SignalProducer*)nullptr, ModulatorOscillator::dummy_param
    );
    oscillator->frequency.set_value(440.0);
    oscillator->schedule(ModulatorOscillator::START_EVENT, 0.0);
    Integer round = 0;

    for (auto _ : state) {
        // The round is incremented before use, so the first block is round 1 and every block gets
        // a new number.
        benchmark::DoNotOptimize(
            SignalProducer::produce<ModulatorOscillator>(oscillator.get(), ++round, BLOCK)
        );
    }

    state.SetItemsProcessed(state.iterations() * BLOCK);
}


/// A carrier block with frequency modulation by its modulator oscillator:
/// the frequency then varies per sample, and so does the detune exponential.
void BM_FrequencyModulatedOscillatorBlock(benchmark::State& state)
{
    VoiceParams modulator_params;
    VoiceParams carrier_params;
    modulator_params.waveform.set_value((Byte)state.range(0));
    carrier_params.waveform.set_value((Byte)state.range(0));
    // Set on the carrier's own parameter, which make() then hands to the carrier as its modulation
    // level.
    carrier_params.frequency_modulation_level.set_value(200.0);

    std::unique_ptr<ModulatorOscillator> modulator = modulator_params.make<ModulatorOscillator>(
        (SignalProducer*)nullptr, ModulatorOscillator::dummy_param
    );
    // Created after the modulator because it takes a raw pointer to it; it is also destroyed
    // first, so that pointer never dangles.
    std::unique_ptr<CarrierOscillator> carrier = carrier_params.make<CarrierOscillator>(
        modulator.get(), carrier_params.frequency_modulation_level
    );
    modulator->frequency.set_value(220.0);
    carrier->frequency.set_value(440.0);
    // Both oscillators need their own start event, although the loop below asks only the carrier
    // for blocks.
    modulator->schedule(ModulatorOscillator::START_EVENT, 0.0);
    carrier->schedule(CarrierOscillator::START_EVENT, 0.0);
    Integer round = 0;

    for (auto _ : state) {
        benchmark::DoNotOptimize(
            SignalProducer::produce<CarrierOscillator>(carrier.get(), ++round, BLOCK)
        );
    }

    state.SetItemsProcessed(state.iterations() * BLOCK);
}

}

/* Waveform numbers: 0 sine, 1 sawtooth, 2 soft sawtooth, 5 triangle, 7 square, 9 custom. */
BENCHMARK(BM_WavetableLookupAcrossTheKeyboard)->Arg(0)->Arg(1)->Arg(2)->Arg(5)->Arg(7);
BENCHMARK(BM_WavetableLookupAtLfoRates);
// Covers the waveform numbers 0 to 9, including the custom one built from the harmonics.
BENCHMARK(BM_OscillatorBlock)->DenseRange(0, 9);
BENCHMARK(BM_FrequencyModulatedOscillatorBlock)->Arg(0)->Arg(1)->Arg(9);

}
