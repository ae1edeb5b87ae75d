// Cost of one 128-sample block of the voice and effect stages that the other
// benchmark programs leave out: the oscillator under phase, amplitude and
// combined modulation by a second oscillator (per waveform), the wavefolder
// and the two distortions, each with a constant setting, off (pass-through)
// and with a setting that varies per sample.
//
// The oscillator without modulation and under frequency modulation alone is
// in bench_wavetable, the biquad filter in bench_biquad_filter, the delay
// line and the comb filter in bench_signal_producer.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "dsp/dsp.hpp"
#include "dsp/denormals.hpp"


namespace QUIRN
{

namespace
{

constexpr Frequency SAMPLE_RATE = 44100.0;
constexpr Integer BLOCK_SIZE = 128;

/* 256 blocks of 128 samples, so that a loop of the signal is seamless. */
constexpr Integer LOOP_LENGTH = 256 * BLOCK_SIZE;


/// Plays a prepared signal on every channel, looping it block by block.
class LoopSource : public SignalProducer
{
        friend class QUIRN::SignalProducer;

    public:
        LoopSource(Integer const channels, std::vector<double> signal)
            : SignalProducer(channels),
              signal(std::move(signal)),
              position(0)
        {
        }

    protected:
        Sample const* const* initialize_rendering(Integer const, Integer const sample_count) noexcept
        {
            /* Starts over where a block would run past the end: no index arithmetic per sample. */
            if (position + sample_count > (Integer)signal.size()) {
                position = 0;
            }

            block_start = position;
            position += sample_count;

            return nullptr;
        }

        void render(
            Integer const,
            Integer const first_sample_index,
            Integer const last_sample_index,
            Sample** buffer
        ) noexcept
        {
            Sample const* const samples = signal.data() + block_start;

            for (Integer c = 0; c != channels; ++c) {
                std::copy(samples + first_sample_index, samples + last_sample_index, buffer[c] + first_sample_index);
            }
        }

    private:
        std::vector<double> const signal;
        Integer block_start = 0;
        Integer position;
};


/// A sine whose period divides the loop length (about 172 Hz), so the loop
/// has no seam.
std::vector<double> looped_sine(double const amplitude)
{
    constexpr double CYCLES = 128.0;
    std::vector<double> samples((std::size_t)LOOP_LENGTH);

    for (std::size_t i = 0; i != samples.size(); ++i) {
        samples[i] = amplitude * std::sin(6.283185307179586 * CYCLES * (double)i / (double)LOOP_LENGTH);
    }

    return samples;
}


/// Keeps a parameter gliding back and forth between two values, so that its
/// readers take their per-sample path in every block.
void keep_ramping(FloatParam& param, Number const low, Number const high)
{
    if (param.get_last_event_time_offset() <= 0.0) {
        param.schedule_linear_ramp(0.1, param.get_value() > (low + high) / 2.0 ? low : high);
    }
}


template<class Producer>
void render_blocks(benchmark::State& state, Producer& producer, FloatParam* ramped, Number const low, Number const high)
{
    Integer round = 0;

    for (auto _ : state) {
        if (ramped != nullptr) {
            keep_ramping(*ramped, low, high);
        }

        benchmark::DoNotOptimize(SignalProducer::produce<Producer>(&producer, round, BLOCK_SIZE));
        round = (round + 1) & 0x7FFF;
    }

    state.SetItemsProcessed(state.iterations() * BLOCK_SIZE);
}


/* Oscillator under modulation */

typedef Oscillator<SignalProducer, false> ModulatorOscillator;
typedef Oscillator<ModulatorOscillator, false> CarrierOscillator;

enum Modulation { PHASE = 0,
                  AMPLITUDE = 1,
                  ALL_THREE = 2 };


/// The leaders that a voice hands to its oscillator, with the custom
/// waveform's harmonics falling off as 1/n.
struct OscillatorLeaders
{
        OscillatorLeaders()
            : waveform("WAV"),
              amplitude("AMP", 0.0, 1.0, 0.75),
              detune("DTN", -4800.0, 4800.0, 0.0, 100.0),
              fine_detune("FIN", -1200.0, 1200.0, 0.0),
              harmonics{
                  FloatParam("C1", -1.0, 1.0, 1.0),
                  FloatParam("C2", -1.0, 1.0, 0.5),
                  FloatParam("C3", -1.0, 1.0, 1.0 / 3.0),
                  FloatParam("C4", -1.0, 1.0, 0.25),
                  FloatParam("C5", -1.0, 1.0, 0.2),
                  FloatParam("C6", -1.0, 1.0, 1.0 / 6.0),
                  FloatParam("C7", -1.0, 1.0, 1.0 / 7.0),
                  FloatParam("C8", -1.0, 1.0, 0.125),
                  FloatParam("C9", -1.0, 1.0, 1.0 / 9.0),
                  FloatParam("C10", -1.0, 1.0, 0.1),
              },
              amplitude_modulation_level("AM", 0.0, 3.0, 0.0),
              frequency_modulation_level("FM", 0.0, 4800.0, 0.0),
              phase_modulation_level("PM", 0.0, 5.0, 0.0)
        {
        }

        template<class OscillatorClass, class Modulator>
        std::unique_ptr<OscillatorClass> make(
            Modulator* modulator,
            FloatParam& am_level,
            FloatParam& fm_level,
            FloatParam& pm_level
        )
        {
            return std::make_unique<OscillatorClass>(
                waveform, amplitude, detune, fine_detune, harmonics[0], harmonics[1], harmonics[2], harmonics[3], harmonics[4], harmonics[5], harmonics[6], harmonics[7], harmonics[8], harmonics[9], modulator, am_level, fm_level, pm_level
            );
        }

        OscillatorWaveformParam waveform;
        FloatParam amplitude;
        FloatParam detune;
        FloatParam fine_detune;
        FloatParam harmonics[10];
        FloatParam amplitude_modulation_level;
        FloatParam frequency_modulation_level;
        FloatParam phase_modulation_level;
};


/// A 440 Hz carrier of the given waveform modulated by a 220 Hz sine; the
/// modulator's block is part of the cost, as it is in a voice pair.
void BM_ModulatedOscillatorBlock(benchmark::State& state)
{
    Modulation const modulation = (Modulation)state.range(1);
    OscillatorLeaders modulator_leaders;
    OscillatorLeaders carrier_leaders;

    carrier_leaders.waveform.set_value((Byte)state.range(0));

    if (modulation == PHASE || modulation == ALL_THREE) {
        carrier_leaders.phase_modulation_level.set_value(1.0);
    }

    if (modulation == AMPLITUDE || modulation == ALL_THREE) {
        carrier_leaders.amplitude_modulation_level.set_value(1.0);
    }

    if (modulation == ALL_THREE) {
        carrier_leaders.frequency_modulation_level.set_value(300.0);
    }

    std::unique_ptr<ModulatorOscillator> modulator = modulator_leaders.make<ModulatorOscillator>(
        (SignalProducer*)nullptr,
        ModulatorOscillator::dummy_param,
        ModulatorOscillator::dummy_param,
        ModulatorOscillator::dummy_param
    );
    std::unique_ptr<CarrierOscillator> carrier = carrier_leaders.make<CarrierOscillator>(
        modulator.get(),
        carrier_leaders.amplitude_modulation_level,
        carrier_leaders.frequency_modulation_level,
        carrier_leaders.phase_modulation_level
    );

    modulator->frequency.set_value(220.0);
    carrier->frequency.set_value(440.0);
    modulator->schedule(ModulatorOscillator::START_EVENT, 0.0);
    carrier->schedule(CarrierOscillator::START_EVENT, 0.0);

    render_blocks(state, *carrier, nullptr, 0.0, 0.0);
}


void oscillator_arguments(benchmark::internal::Benchmark* benchmark)
{
    for (int modulation : {PHASE, AMPLITUDE, ALL_THREE}) {
        for (int waveform = 0; waveform != 10; ++waveform) {
            benchmark->Args({waveform, modulation});
        }
    }
}


/* Wavefolder */

/// Folding values: negative means a ramp between 0.3 and 5.5 (both regimes).
void BM_WavefolderBlock(benchmark::State& state)
{
    Number const folding = (Number)state.range(0) / 100.0;
    LoopSource source(1, looped_sine(0.9));
    FloatParam folding_leader("FLD", 0.0, 5.5, 0.0);
    Wavefolder<LoopSource> wavefolder(source, folding_leader);
    bool const is_varying = folding < 0.0;

    folding_leader.set_value(is_varying ? 0.3 : folding);

    render_blocks(state, wavefolder, is_varying ? &folding_leader : nullptr, 0.3, 5.5);
}


/* Distortion */

/// Stereo, as on the bus; the input swings past the table's end at 3.
void BM_DistortionBlock(benchmark::State& state)
{
    Number const steepness = (Number)state.range(0) / 10.0;
    Number const gain = (Number)state.range(1) / 100.0;
    LoopSource source(2, looped_sine(3.5));
    Distortion<LoopSource> distortion("ED", steepness, source);
    bool const is_varying = gain < 0.0;

    distortion.gain.set_value(is_varying ? 0.1 : gain);

    render_blocks(state, distortion, is_varying ? &distortion.gain : nullptr, 0.1, 1.0);
}


void distortion_arguments(benchmark::internal::Benchmark* benchmark)
{
    /* The overdrive (steepness 1.5) and the distortion (5), gains in percent; -1 ramps. */
    for (int steepness : {15, 50}) {
        for (int gain : {0, 50, 100, -1}) {
            benchmark->Args({steepness, gain});
        }
    }
}


/* Subnormal signals */

enum SignalLevel { LOUD = 0,
                   SUBNORMAL = 1,
                   SUBNORMAL_FLUSHED = 2 };


/// A resonant low-pass over a loud signal, over one of subnormal samples as
/// a decaying tail elsewhere in the chain would hand it on, and over the
/// same inside the flush-to-zero scope that the synthesizer renders in: the
/// last must cost no more than the loud signal.
void BM_FilterOverSubnormalSignal(benchmark::State& state)
{
    typedef BiquadFilter<LoopSource> Biquad;

    SignalLevel const level = (SignalLevel)state.range(0);
    LoopSource source(2, looped_sine(level == LOUD ? 0.5 : 1e-310));
    Biquad::TypeParam type("T");
    Biquad filter("F", source, type);

    filter.frequency.set_value(1000.0);
    filter.q.set_value(12.0);

    if (level == SUBNORMAL_FLUSHED) {
        ScopedFlushToZero const flush_to_zero;
        render_blocks(state, filter, nullptr, 0.0, 0.0);
    } else {
        render_blocks(state, filter, nullptr, 0.0, 0.0);
    }
}

}


BENCHMARK(BM_ModulatedOscillatorBlock)->Apply(oscillator_arguments)->ArgNames({"waveform", "modulation"});
BENCHMARK(BM_WavefolderBlock)->Arg(0)->Arg(25)->Arg(200)->Arg(550)->Arg(-1)->ArgName("folding_percent");
BENCHMARK(BM_DistortionBlock)->Apply(distortion_arguments)->ArgNames({"steepness_x10", "gain_percent"});

BENCHMARK(BM_FilterOverSubnormalSignal)->Arg(LOUD)->Arg(SUBNORMAL)->Arg(SUBNORMAL_FLUSHED)->ArgName("level");

}
