/*
Random patches (every parameter at a random ratio, random controllers on a third of them),
random chords, pitch-wheel and controller sweeps, at every sample rate that hosts use and at odd
and even block sizes: the output stays finite and within the limit, every voice falls silent and
frees itself when its release ends, and deactivating with keys held leaves no voice behind.
*/
#include <cstdint>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "synth/synth.hpp"

#include "tests/support/stress.hpp"


using namespace QUIRN;
using namespace QUIRN::Stress;


namespace
{

struct SweepCase
{
        std::uint64_t seed;
        double sample_rate;
        Integer block_size;
};


std::string describe(SweepCase const& sweep)
{
    return "seed " + std::to_string(sweep.seed) + ", sample rate " + std::to_string((int)sweep.sample_rate) + ", block size " + std::to_string(sweep.block_size);
}


std::vector<SweepCase> sweep_cases()
{
    Integer const block_sizes[] = {1, 61, 128, 1000, 4096};
    std::vector<SweepCase> cases;
    std::uint64_t seed = 20270101;

    for (double const sample_rate : sample_rates()) {
        for (Integer const block_size : block_sizes) {
            /* Sample by sample is slow; the low rates are enough to cover it. */
            int const seeds = block_size == 1 ? (sample_rate <= 44100.0 ? 1 : 0) : 2;

            for (int i = 0; i != seeds; ++i) {
                cases.push_back(SweepCase{seed++, sample_rate, block_size});
            }
        }
    }

    return cases;
}


class Sweep : public ::testing::TestWithParam<SweepCase>
{
    protected:
        static constexpr double HOLD = 0.08;

        void SetUp() override
        {
            SweepCase const& sweep = GetParam();

            rng.seed(sweep.seed);
            synth.reset(new Synth());
            synth->set_block_size(sweep.block_size);
            synth->set_sample_rate(sweep.sample_rate);
            synth->resume();
            driver.reset(new SynthDriver(*synth, sweep.sample_rate));

            ASSERT_TRUE(push(*synth, random_patch(rng)));
            synth->process_messages();

            std::uniform_int_distribution<int> note(0, 127);
            std::uniform_int_distribution<int> chord_size(1, 20);

            for (int i = chord_size(rng); i != 0; --i) {
                notes.push_back((Byte)note(rng));
            }
        }

        Integer samples(double const seconds) const
        {
            return (Integer)(seconds * GetParam().sample_rate);
        }

        /// The chord pressed in the first few milliseconds and held, with sweeps of the pitch
        /// wheel and of random MIDI controllers (unsupported numbers too).
        Performance press()
        {
            Performance performance;
            std::uniform_real_distribution<double> value(0.0, 1.0);
            std::uniform_int_distribution<Integer> early(0, samples(0.005));
            std::uniform_int_distribution<int> controller(0, 127);
            Integer const step = std::max((Integer)1, samples(0.002));

            performance.length = std::max(samples(HOLD), 3 * (Integer)GetParam().block_size);

            for (Byte const n : notes) {
                performance.add(early(rng), Action::NOTE_ON, n, value(rng));
            }

            for (Integer s = 0; s < performance.length; s += step) {
                performance.add(s, Action::PITCH_WHEEL, 0, value(rng));
                performance.add(s, Action::CONTROL_CHANGE, controller(rng), value(rng));
                performance.add(s, Action::AFTERTOUCH, notes[(std::size_t)s % notes.size()], value(rng));
            }

            performance.sort();

            return performance;
        }

        /// Every key of the chord let go at the start of the next block.
        Performance release()
        {
            Performance performance;
            std::uniform_real_distribution<double> velocity(0.0, 1.0);

            performance.length = 1;

            for (Byte const n : notes) {
                performance.add(0, Action::NOTE_OFF, n, velocity(rng));
            }

            return performance;
        }

        /// Renders silence (no events) for at least the given time.
        void render_for(double const seconds)
        {
            Performance nothing;
            nothing.length = std::max((Integer)1, samples(seconds));
            play(nothing, GetParam().block_size, *driver);
        }

        /// Renders past the longest release that the patch allows, plus two blocks.
        void render_releases()
        {
            double const block = (double)GetParam().block_size / GetParam().sample_rate;

            render_for(longest_release(*synth) + 2.0 * block + 0.002);
        }

        int sounding_voices() const
        {
            int count = 0;

            for (Integer i = 0; i != Synth::POLYPHONY; ++i) {
                count += synth->get_modulator(i).is_sounding() ? 1 : 0;
                count += synth->get_carrier(i).is_sounding() ? 1 : 0;
            }

            return count;
        }

        int sounding_pairs() const
        {
            int count = 0;

            for (Integer i = 0; i != Synth::POLYPHONY; ++i) {
                bool const is_sounding = (synth->get_modulator(i).is_sounding() || synth->get_carrier(i).is_sounding());
                count += is_sounding ? 1 : 0;
            }

            return count;
        }

        int distinct_notes() const
        {
            return (int)std::set<Byte>(notes.begin(), notes.end()).size();
        }

        void expect_all_voices_free_and_silent()
        {
            EXPECT_EQ(0, sounding_voices());

            for (Integer i = 0; i != Synth::POLYPHONY; ++i) {
                EXPECT_TRUE(synth->get_modulator(i).is_free_at(0.0)) << "modulator " << i;
                EXPECT_TRUE(synth->get_carrier(i).is_free_at(0.0)) << "carrier " << i;
            }

            EXPECT_TRUE(synth->get_bus().is_silent_in_last_round());
        }

        void expect_clean_output()
        {
            EXPECT_TRUE(driver->output.is_clean()) << driver->output.describe();
            EXPECT_EQ(0, driver->voices.not_finite) << driver->voices.describe();
        }

        std::mt19937_64 rng;
        std::unique_ptr<Synth> synth;
        std::unique_ptr<SynthDriver> driver;
        std::vector<Byte> notes;
};

}


TEST_P(Sweep, EveryVoiceFallsSilentAndFreeWhenItsReleaseEnds)
{
    SCOPED_TRACE(describe(GetParam()));

    play(press(), GetParam().block_size, *driver);
    play(release(), GetParam().block_size, *driver);
    render_releases();

    expect_all_voices_free_and_silent();
    expect_clean_output();
}


TEST_P(Sweep, DeactivatingWithKeysHeldLeavesNoVoiceBehind)
{
    SCOPED_TRACE(describe(GetParam()));

    play(press(), GetParam().block_size, *driver);
    EXPECT_EQ(std::min(distinct_notes(), (int)Synth::POLYPHONY), sounding_pairs());

    synth->suspend();
    synth->resume();

    EXPECT_EQ(0, sounding_voices());
    render_for(0.001);
    EXPECT_TRUE(synth->get_bus().is_silent_in_last_round());

    /* The held keys pressed again get their voices back, and let go of them again. */
    play(press(), GetParam().block_size, *driver);
    EXPECT_EQ(std::min(distinct_notes(), (int)Synth::POLYPHONY), sounding_pairs());

    play(release(), GetParam().block_size, *driver);
    render_releases();
    expect_all_voices_free_and_silent();
    expect_clean_output();
}


INSTANTIATE_TEST_SUITE_P(
    RandomPatches,
    Sweep,
    ::testing::ValuesIn(sweep_cases()),
    [](::testing::TestParamInfo<SweepCase> const& info) {
        return "rate_" + std::to_string((int)info.param.sample_rate) + "_block_" + std::to_string(info.param.block_size) + "_seed_" + std::to_string(info.param.seed);
    }
);


/*
A resonant filter whose frequency leaps between two values at every sample gains energy from
the leaps alone, with a near-silent input; a random patch found it. The voices must stay finite
and within any sane magnitude, because whatever they give the effects stays in their delay lines.
*/
TEST(SweepFinding, AResonantFilterLeapingEverySampleStaysFinite)
{
    Synth synth;
    SynthDriver driver(synth, 44100.0);
    Performance performance;

    synth.set_block_size(1);
    synth.set_sample_rate(44100.0);
    synth.resume();
    ASSERT_TRUE(push(synth, {
                                set_option(synth, Synth::MWAV, 0),
                                set_option(synth, Synth::MF2TYP, 3),
                                set_value(synth, Synth::MF2Q, 17.0),
                                set_value(synth, Synth::MAMP, 0.05),
                                assign(Synth::MF2FRQ, Synth::PITCH_WHEEL_CONTROLLER),
                            }));
    synth.process_messages();

    performance.length = 4410;
    performance.add(0, Action::NOTE_ON, 60, 1.0);

    for (Integer s = 0; s != performance.length; ++s) {
        performance.add(s, Action::PITCH_WHEEL, 0, s % 2 == 0 ? 0.21 : 0.85);
    }

    play(performance, 1, driver);

    EXPECT_EQ(0, driver.voices.not_finite) << driver.voices.describe();
    EXPECT_LT(driver.voices.peak, 1e9);
    EXPECT_TRUE(driver.output.is_clean()) << driver.output.describe();
}
