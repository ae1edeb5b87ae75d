/*
 * Times how long it takes to read one FloatParam for a whole block, from the cheapest case, where
 * the value stays constant, to values driven by events, controllers, envelopes and an LFO. Each
 * benchmark builds its own objects, gives them block size and sample rate, then renders one block
 * per iteration under a rising round number. Scheduling done inside the loop is part of the
 * measured time.
 */
#include <benchmark/benchmark.h>

#include "dsp/dsp.hpp"


using namespace QUIRN;


namespace
{

/// Renders one block of the parameter the way its readers do.
template<class FloatParamClass>
void render_block(FloatParamClass& param, Integer const round)
{
    Sample const* const samples = FloatParam::produce_if_not_constant(
        &param, round, param.get_block_size()
    );

    benchmark::DoNotOptimize(samples);

    // A null pointer means that the parameter is constant for this block, so the one value is read
    // instead of a buffer.
    if (samples == nullptr) {
        Number const value = param.get_value();
        benchmark::DoNotOptimize(value);
    }
}


// Has to run before the first render_block(), which takes its sample count from the parameter's
// own block size.
void set_up(SignalProducer& producer, benchmark::State const& state)
{
    producer.set_block_size(state.range(0));
    producer.set_sample_rate(44100.0);
}

}


static void constant_param(benchmark::State& state)
{
    FloatParam param("X", 0.0, 1.0, 0.5);
    Integer round = 0;

    set_up(param, state);

    for (auto _ : state) {
        render_block(param, round++);
    }
}


static void linear_ramp_every_block(benchmark::State& state)
{
    FloatParam param("X", 0.0, 1.0, 0.0);
    Integer round = 0;
    Seconds const block_length = (Seconds)state.range(0) / 44100.0;

    set_up(param, state);

    for (auto _ : state) {
        // The ramp covers three quarters of the block, 96 of 128 samples, so both moving and
        // settled stretches are rendered. Even rounds climb to 1 and odd rounds fall to 0, so no
        // ramp is flat.
        param.schedule_linear_ramp(block_length * 0.75, (round & 1) ? 0.0 : 1.0);
        render_block(param, round++);
    }
}


static void midi_controller_changes(benchmark::State& state)
{
    FloatParam param("X", 0.0, 1.0, 0.0);
    MidiController controller;
    Integer round = 0;
    Seconds const block_length = (Seconds)state.range(0) / 44100.0;

    set_up(param, state);
    param.set_midi_controller(&controller);

    for (auto _ : state) {
        for (int change = 1; change != 5; ++change) {
            // Four changes at 1/5 to 4/5 of the block; round 0 sends 0.25, 0.5, 0.75 and 0, so
            // neighbouring values differ.
            controller.change(block_length * (double)change / 5.0, (double)((round + change) % 4) / 4.0);
        }

        render_block(param, round++);
        // Drops this block's changes, which would otherwise pile up from round to round.
        controller.clear();
    }
}


static void envelope_on_a_follower(benchmark::State& state)
{
    FloatParam leader("X", 0.0, 1.0, 0.0);
    FloatParam follower(leader);
    Envelope envelope("N1");
    Integer round = 0;

    set_up(leader, state);
    set_up(follower, state);
    envelope.attack_time.set_value(0.001);
    envelope.hold_time.set_value(0.0);
    envelope.decay_time.set_value(0.002);
    leader.set_envelope(&envelope);

    for (auto _ : state) {
        // A cycle of 64 blocks: the envelope starts at block 0, is released at block 40 and has 24
        // blocks to fade.
        if (round % 64 == 0) {
            follower.start_envelope(0.0);
        } else if (round % 64 == 40) {
            follower.end_envelope(0.0);
        }

        render_block(follower, round++);
    }
}


static void lfo_driven_param(benchmark::State& state)
{
    LFO lfo("L1");
    FloatParam param("X", 0.0, 10.0, 0.0);
    Integer round = 0;

    set_up(lfo, state);
    set_up(param, state);
    lfo.frequency.set_value(3.0);
    param.set_lfo(&lfo);
    lfo.start(0.0);

    for (auto _ : state) {
        render_block(param, round++);
    }
}


BENCHMARK(constant_param)->Arg(128)->Arg(1024);
BENCHMARK(linear_ramp_every_block)->Arg(128)->Arg(1024);
BENCHMARK(midi_controller_changes)->Arg(128)->Arg(1024);
BENCHMARK(envelope_on_a_follower)->Arg(128)->Arg(1024);
BENCHMARK(lfo_driven_param)->Arg(128)->Arg(1024);
