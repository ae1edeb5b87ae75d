// Cost of one 128-sample stereo block of the biquad filter: with constant
// coefficients, with coefficients per sample, for the 16 voices of a slot
// sharing one computation, and for a decaying tail versus a loud signal
// (which must cost the same: no subnormal arithmetic in the tail).

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "dsp/dsp.hpp"
#include "dsp/biquad_filter.hpp"
#include "tests/support/effects_input.hpp"

using namespace QUIRN;
using QUIRN::Testing::SignalSource;

namespace
{

constexpr Integer BLOCK_SIZE = 128;
constexpr Integer SIGNAL_LENGTH = 1 << 16;

using Biquad = BiquadFilter<SignalSource>;


std::vector<double> noise(Integer const count, unsigned const seed)
{
    std::mt19937 generator(seed);
    std::uniform_real_distribution<double> distribution(-1.0, 1.0);
    std::vector<double> samples((std::size_t)count);

    for (double& sample : samples) {
        sample = distribution(generator);
    }

    return samples;
}


struct Setup
{
        Setup()
            : source(2, {noise(SIGNAL_LENGTH, 1), noise(SIGNAL_LENGTH, 2)}),
              type("T"),
              filter("F", source, type)
        {
        }

        SignalSource source;
        Biquad::TypeParam type;
        Biquad filter;
};


/// Renders rounds, starting the signal again before it runs out.
void run(benchmark::State& state, Setup& setup, std::vector<std::vector<double>> const& signal)
{
    Integer round = 0;

    for (auto _ : state) {
        if (setup.source.get_position() + BLOCK_SIZE > SIGNAL_LENGTH) {
            setup.source.set_signal(signal);
        }

        benchmark::DoNotOptimize(SignalProducer::produce(&setup.filter, round++, BLOCK_SIZE));
    }
}


void BM_ConstantCoefficients(benchmark::State& state)
{
    Setup setup;
    setup.type.set_value((Biquad::Type)state.range(0));
    setup.filter.frequency.set_value(1500.0);
    setup.filter.q.set_value(3.0);
    setup.filter.gain.set_value(6.0);

    run(state, setup, {noise(SIGNAL_LENGTH, 1), noise(SIGNAL_LENGTH, 2)});
}


void BM_PerSampleCoefficients(benchmark::State& state)
{
    Setup setup;
    setup.type.set_value((Biquad::Type)state.range(0));
    setup.filter.q.set_value(3.0);
    setup.filter.gain.set_value(6.0);

    Integer round = 0;

    for (auto _ : state) {
        /* A ramp that never ends within the measured rounds. */
        if (round % 1024 == 0) {
            state.PauseTiming();
            setup.filter.frequency.cancel_events(0.0);
            setup.filter.frequency.set_value(200.0);
            setup.filter.frequency.schedule_linear_ramp(1100.0 * BLOCK_SIZE / 44100.0, 8000.0);
            setup.source.set_signal({noise(SIGNAL_LENGTH, 1), noise(SIGNAL_LENGTH, 2)});
            state.ResumeTiming();
        }

        if (setup.source.get_position() + BLOCK_SIZE > SIGNAL_LENGTH) {
            setup.source.set_signal({noise(SIGNAL_LENGTH, 1), noise(SIGNAL_LENGTH, 2)});
        }

        benchmark::DoNotOptimize(SignalProducer::produce(&setup.filter, round++, BLOCK_SIZE));
    }
}


/// The 16 voices of one slot, per round: one coefficient set for all.
void BM_SixteenVoicesSharingACache(benchmark::State& state)
{
    constexpr int VOICES = 16;

    Biquad::TypeParam type("T");
    FloatParam frequency("FRQ", 1.0, 24000.0, 1500.0);
    FloatParam q("Q", 0.0, 30.0, 3.0);
    FloatParam gain("G", -48.0, 24.0, 0.0);
    BiquadFilterSharedCache cache;
    std::vector<std::unique_ptr<SignalSource>> sources;
    std::vector<std::unique_ptr<Biquad>> filters;

    for (int v = 0; v != VOICES; ++v) {
        sources.push_back(std::make_unique<SignalSource>(1, std::vector<std::vector<double>>{noise(SIGNAL_LENGTH, (unsigned)v)}));
        filters.push_back(std::make_unique<Biquad>(
            *sources.back(), type, frequency, q, gain, state.range(0) != 0 ? &cache : nullptr
        ));
    }

    Integer round = 0;

    for (auto _ : state) {
        for (int v = 0; v != VOICES; ++v) {
            if (sources[(std::size_t)v]->get_position() + BLOCK_SIZE > SIGNAL_LENGTH) {
                sources[(std::size_t)v]->set_signal({noise(SIGNAL_LENGTH, (unsigned)v)});
            }

            benchmark::DoNotOptimize(SignalProducer::produce(filters[(std::size_t)v].get(), round, BLOCK_SIZE));
        }

        /* Voices that glide keep the filters on per-sample coefficients. */
        if (round % 512 == 0) {
            frequency.cancel_events(0.0);
            frequency.set_value(300.0);
            frequency.schedule_linear_ramp(600.0 * BLOCK_SIZE / 44100.0, 6000.0);
        }

        ++round;
    }
}


/// A resonant low-pass ringing out after one impulse, against a loud input.
void BM_DecayingTailVersusLoudSignal(benchmark::State& state)
{
    bool const is_tail = state.range(0) != 0;
    std::vector<std::vector<double>> const signal = (is_tail ? std::vector<std::vector<double>>{{1.0}, {1.0}} : std::vector<std::vector<double>>{noise(SIGNAL_LENGTH, 1), noise(SIGNAL_LENGTH, 2)});

    Setup setup;
    setup.type.set_value(Biquad::LOW_PASS);
    setup.filter.frequency.set_value(100.0);
    setup.filter.q.set_value(24.0);
    setup.source.set_signal(signal);

    /* Let the tail decay far below the smallest normal double first. */
    Integer round = 0;
    for (; round != 20000; ++round) {
        if (setup.source.get_position() + BLOCK_SIZE > SIGNAL_LENGTH) {
            setup.source.set_signal(is_tail ? std::vector<std::vector<double>>{{}, {}} : signal);
        }

        SignalProducer::produce(&setup.filter, round, BLOCK_SIZE);
    }

    for (auto _ : state) {
        if (setup.source.get_position() + BLOCK_SIZE > SIGNAL_LENGTH) {
            setup.source.set_signal(is_tail ? std::vector<std::vector<double>>{{}, {}} : signal);
        }

        benchmark::DoNotOptimize(SignalProducer::produce(&setup.filter, round++, BLOCK_SIZE));
    }
}

}


BENCHMARK(BM_ConstantCoefficients)->DenseRange(0, 6)->ArgName("type");
BENCHMARK(BM_PerSampleCoefficients)->DenseRange(0, 6)->ArgName("type");
BENCHMARK(BM_SixteenVoicesSharingACache)->Arg(0)->Arg(1)->ArgName("cache");
BENCHMARK(BM_DecayingTailVersusLoudSignal)->Arg(0)->Arg(1)->ArgName("tail");
