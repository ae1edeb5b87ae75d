// Renders the whole synthesizer at 44.1 kHz in 128-sample blocks and reports the real-time
// factor (seconds of sound rendered per second of work) as the "realtime" counter.

#include <memory>

#include <benchmark/benchmark.h>

#include "synth/synth.hpp"


using namespace QUIRN;


namespace
{

constexpr double SAMPLE_RATE = 44100.0;
// Used both to set up the synth and to work out the real-time factor, so the two cannot drift
// apart.
constexpr Integer BLOCK_SIZE = 128;


// Owns one synth and the round counter of its blocks. Settings are only queued by set_value(),
// set_option() and assign(); play() has them processed before it starts the notes, so call it
// after them and before rendering.
class Engine
{
    public:
        Engine()
            : synth(new Synth()),
              round(0)
        {
            synth->set_block_size(BLOCK_SIZE);
            synth->set_sample_rate(SAMPLE_RATE);
            synth->resume();
        }

        void set_value(Synth::ParamId const param_id, double const value)
        {
            // The message carries a ratio, not the displayed value, so the value is scaled by the
            // parameter's range: with a range of -1 to 1, 0.5 becomes 0.75. Nothing is clamped
            // here.
            double const min = synth->float_param_ratio_to_display_value(param_id, 0.0);
            double const max = synth->get_param_max_value(param_id);

            synth->push_message(Synth::SET_PARAM, param_id, (value - min) / (max - min), 0);
        }

        void set_option(Synth::ParamId const param_id, int const value)
        {
            // Takes the lowest option to be 0, so the ratio is value / maximum: option 1 of a
            // parameter that goes up to 6 is sent as 1/6.
            synth->push_message(Synth::SET_PARAM, param_id, (double)value / synth->get_param_max_value(param_id), 0);
        }

        void assign(Synth::ParamId const param_id, Byte const controller_id)
        {
            synth->push_message(Synth::ASSIGN_CONTROLLER, param_id, 0.0, controller_id);
        }

        void play(int const notes)
        {
            synth->process_messages();

            for (int i = 0; i != notes; ++i) {
                // Notes are three semitones apart: 16 of them run from 36 to 81. Up to 31 notes
                // stay within the MIDI limit of 127.
                synth->note_on(0.0, 0, (Midi::Note)(36 + 3 * i), 0.8);
            }
        }

        void render_block()
        {
            // The round goes up by one per block, so no two consecutive blocks share a number.
            benchmark::DoNotOptimize(synth->generate_samples(round++, BLOCK_SIZE));
        }

    private:
        std::unique_ptr<Synth> synth;
        Integer round;
};


/* Every voice stage in use, modulation between the parts, and every effect mixing. */
void make_heaviest(Engine& engine)
{
    engine.set_value(Synth::PM, 1.0);
    engine.set_value(Synth::FM, 300.0);
    engine.set_value(Synth::AM, 0.5);

    Synth::ParamId const waveforms[] = {Synth::MWAV, Synth::CWAV};
    Synth::ParamId const folds[] = {Synth::MFLD, Synth::CFLD};
    Synth::ParamId const filter_1_frequencies[] = {Synth::MF1FRQ, Synth::CF1FRQ, Synth::EF1FRQ};
    Synth::ParamId const filter_2_frequencies[] = {Synth::MF2FRQ, Synth::CF2FRQ, Synth::EF2FRQ};
    Synth::ParamId const filter_2_types[] = {Synth::MF2TYP, Synth::CF2TYP, Synth::EF2TYP};

    // Option 9 is the custom waveform, which is why the ten harmonics are filled in below.
    for (Synth::ParamId const id : waveforms)
        engine.set_option(id, 9);
    for (Synth::ParamId const id : folds)
        engine.set_value(id, 2.0);
    // A low-pass BiquadFilter merely hands on its input when its frequency reaches the Nyquist
    // frequency, here 22050 Hz, or the parameter's maximum. 3000 Hz is far enough below to make it
    // compute.
    for (Synth::ParamId const id : filter_1_frequencies)
        engine.set_value(id, 3000.0);
    for (Synth::ParamId const id : filter_2_frequencies)
        engine.set_value(id, 500.0);
    for (Synth::ParamId const id : filter_2_types)
        engine.set_option(id, 1);

    for (int harmonic = 0; harmonic != 10; ++harmonic) {
        // The casts rely on the ten harmonic parameters having consecutive ids. The modulator gets
        // 1, 1/2, 1/3 down to 1/10, the carrier half of that.
        engine.set_value((Synth::ParamId)(Synth::MC1 + harmonic), 1.0 / (harmonic + 1.0));
        engine.set_value((Synth::ParamId)(Synth::CC1 + harmonic), 0.5 / (harmonic + 1.0));
    }

    /* Per-voice envelopes and LFOs make the filters compute coefficients per sample. */
    engine.assign(Synth::CF1FRQ, Synth::ENVELOPE_1);
    engine.assign(Synth::MF1FRQ, Synth::LFO_1);
    engine.assign(Synth::CVOL, Synth::ENVELOPE_2);
    engine.assign(Synth::CPAN, Synth::LFO_2);

    engine.set_value(Synth::EOG, 0.3);
    engine.set_value(Synth::EDG, 0.2);
    engine.set_value(Synth::EEWET, 0.5);
    engine.set_value(Synth::ERWET, 0.5);
}


void render(benchmark::State& state, Engine& engine)
{
    for (auto _ : state) {
        engine.render_block();
    }

    // kIsRate divides the seconds of sound by the time taken: 1000 blocks are about 2.9 s of
    // sound, so doing them in 0.029 s reports 100.
    state.counters["realtime"] = benchmark::Counter(
        (double)state.iterations() * (double)BLOCK_SIZE / SAMPLE_RATE,
        benchmark::Counter::kIsRate
    );
}


void default_patch(benchmark::State& state)
{
    Engine engine;

    engine.play((int)state.range(0));
    render(state, engine);
}


void heaviest_patch(benchmark::State& state)
{
    Engine engine;

    // Must come before play(), so that the notes start with this patch already applied.
    make_heaviest(engine);
    engine.play(16);
    render(state, engine);
}


void silence(benchmark::State& state)
{
    Engine engine;

    // With no notes, play() only processes the message queue, which leaves the cost of an idle
    // synth as a baseline.
    engine.play(0);
    render(state, engine);
}

}


BENCHMARK(silence);
BENCHMARK(default_patch)->Arg(1)->Arg(8)->Arg(16);
BENCHMARK(heaviest_patch);
