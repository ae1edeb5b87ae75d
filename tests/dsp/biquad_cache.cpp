// The coefficient cache shared by the voices of one filter slot: modulation
// of the slot's leaders reaches every voice sample by sample, and an entry is
// never read in a block other than the one that stored it, even when the
// wrapping block counter brings the same round value back.

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "dsp/dsp.hpp"
#include "synth/synth.hpp"
#include "tests/support/effects_input.hpp"


using namespace QUIRN;
using QUIRN::Testing::SignalSource;


namespace
{

constexpr Integer BLOCK_SIZE = 128;
constexpr Integer ROUNDS = 24;

using Biquad = BiquadFilter<SignalSource>;
using Block = std::vector<double>;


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


/// Noise after one block of silence: a named filter's own parameters hold
/// the cancel event of its construction-time reset in the first block, and
/// on silence that block leaves no state behind, whatever the coefficients.
std::vector<double> noise_after_silence(unsigned const seed)
{
    std::vector<double> samples((std::size_t)BLOCK_SIZE, 0.0);
    std::vector<double> const tail = noise((ROUNDS - 1) * BLOCK_SIZE, seed);

    samples.insert(samples.end(), tail.begin(), tail.end());

    return samples;
}


Block render(Biquad& filter, Integer const round)
{
    Sample const* const* const block = SignalProducer::produce(&filter, round, BLOCK_SIZE);

    return Block(block[0], block[0] + BLOCK_SIZE);
}


/// The leaders of one filter slot and the followers that read them: either
/// the voices of the slot sharing a cache, or a single filter without one.
struct Slot
{
        Slot(int const voices, BiquadFilterSharedCache* const cache)
            : type("T"),
              frequency("FRQ", 1.0, 24000.0, 800.0),
              q("Q", 0.0, 30.0, 6.0),
              gain("G", -48.0, 24.0, 0.0)
        {
            for (int v = 0; v != voices; ++v) {
                sources.push_back(std::make_unique<SignalSource>(
                    1, std::vector<std::vector<double>>{noise_after_silence(5)}
                ));
                filters.push_back(std::make_unique<Biquad>(*sources.back(), type, frequency, q, gain, cache));
            }
        }

        Biquad::TypeParam type;
        FloatParam frequency;
        FloatParam q;
        FloatParam gain;
        std::vector<std::unique_ptr<SignalSource>> sources;
        std::vector<std::unique_ptr<Biquad>> filters;
};


/// A filter with parameters of its own, set like the slot's leaders: the
/// reference that no follower logic takes part in.
struct OwnFilter
{
        OwnFilter()
            : source(1, std::vector<std::vector<double>>{noise_after_silence(5)}),
              type("T"),
              filter("F", source, type)
        {
            filter.frequency.set_value(800.0);
            filter.q.set_value(6.0);
        }

        SignalSource source;
        Biquad::TypeParam type;
        Biquad filter;
};


enum class Driver { MIDI_CONTROLLER,
                    LINEAR_RAMP };

/// Moves the slot's frequency leader in some blocks, as the engine would.
void drive(Driver const driver, Integer const round, FloatParam& leader, MidiController& controller)
{
    if (round % 6 != 1) {
        return;
    }

    double const target = (round % 12 == 1) ? 0.6 : 0.05;

    if (driver == Driver::MIDI_CONTROLLER) {
        controller.change(40.0 / 44100.0, target);
        controller.change(100.0 / 44100.0, 1.0 - target);
    } else {
        leader.schedule_linear_ramp(300.0 / 44100.0, 24000.0 * target);
    }
}

}


TEST(BiquadFilterSharedCache, LeaderModulationReachesEveryVoiceSampleBySample)
{
    for (Driver const driver : {Driver::MIDI_CONTROLLER, Driver::LINEAR_RAMP}) {
        SCOPED_TRACE(driver == Driver::MIDI_CONTROLLER ? "MIDI controller" : "linear ramp");

        BiquadFilterSharedCache cache;
        Slot shared(3, &cache);
        OwnFilter alone;
        MidiController controller;

        if (driver == Driver::MIDI_CONTROLLER) {
            shared.frequency.set_midi_controller(&controller);
            alone.filter.frequency.set_midi_controller(&controller);
        }

        Integer varying_blocks = 0;

        for (Integer round = 0; round != ROUNDS; ++round) {
            SCOPED_TRACE(::testing::Message() << "round=" << round);

            drive(driver, round, shared.frequency, controller);

            if (driver == Driver::LINEAR_RAMP) {
                drive(driver, round, alone.filter.frequency, controller);
            }

            Block const expected = render(alone.filter, round);

            for (auto& filter : shared.filters) {
                ASSERT_EQ(render(*filter, round), expected);
            }

            /* The leader's own block shows whether this block was modulated. */
            Integer count = 0;
            Sample const* const* const leader_block = shared.frequency.get_last_rendered_block(count);

            if (leader_block != nullptr && count == BLOCK_SIZE && leader_block[0][0] != leader_block[0][BLOCK_SIZE - 1]) {
                ++varying_blocks;
            }

            EXPECT_EQ(cache.round, round);
            controller.clear();
        }

        EXPECT_GE(varying_blocks, 4);
    }
}


/* In the engine */

namespace
{

/// A synthesizer at 44.1 kHz in 128-sample blocks whose round numbers the
/// test chooses.
class Engine
{
    public:
        Engine()
            : synth(new Synth())
        {
            synth->set_block_size(BLOCK_SIZE);
            synth->set_sample_rate(44100.0);
            synth->resume();
        }

        void set_value(Synth::ParamId const param_id, double const value)
        {
            double const min = synth->float_param_ratio_to_display_value(param_id, 0.0);
            double const max = synth->get_param_max_value(param_id);

            synth->push_message(Synth::SET_PARAM, param_id, (value - min) / (max - min), 0);
            synth->process_messages();
        }

        Block render(Integer const round)
        {
            Sample const* const* const block = synth->generate_samples(round, BLOCK_SIZE);

            return Block(block[0], block[0] + BLOCK_SIZE);
        }

        std::unique_ptr<Synth> synth;
};


/// Two notes while every voice filter is at its default (a pass-through):
/// a short one on the second voice pair in round 4, and a longer one on the
/// first pair that alone stores the slots' entries in round 5. Then the
/// filters close, every slot stays silent, and the next note, which goes to
/// the second pair (the most recently chosen one), is rendered in
/// `next_note_round`.
Block next_note(Integer const next_note_round)
{
    Engine engine;

    engine.synth->note_on(0.0, 0, 60, 1.0);
    engine.synth->note_on(0.0, 0, 67, 1.0);
    engine.synth->note_off(64.0 / 44100.0, 0, 67, 0.0);
    engine.render(4);
    engine.synth->note_off(64.0 / 44100.0, 0, 60, 0.0);
    engine.render(5);

    for (Synth::ParamId const id : {Synth::MF1FRQ, Synth::CF1FRQ, Synth::MF2FRQ, Synth::CF2FRQ}) {
        engine.set_value(id, 300.0);
    }

    for (Integer round = 6; round != 9; ++round) {
        Block const silence = engine.render(round);
        EXPECT_EQ(silence, Block((std::size_t)BLOCK_SIZE, 0.0)) << "round=" << round;
    }

    engine.synth->note_on(0.0, 0, 72, 1.0);

    return engine.render(next_note_round);
}

}


TEST(BiquadFilterSharedCache, EntryIsNotReadWhenTheBlockCounterComesRoundAgain)
{
    /* Round 5 stands for round 5 + 32768 k after a long pause of every voice. */
    Block const after_wrap = next_note(5);
    Block const reference = next_note(9);

    EXPECT_EQ(after_wrap, reference);
}
