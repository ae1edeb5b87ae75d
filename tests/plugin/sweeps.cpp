/*
The built module, loaded as a host loads it, under random patches (every parameter at a random
ratio, random controllers on a third of them, given as the processor's state), random chords
and sweeps of the pitch wheel and the MIDI controllers as host parameter changes, at every
sample rate that hosts use, odd and even block sizes and both sample sizes: every sample is
finite and within the limit, every note ends in silence when its release is over, and
deactivating with keys held leaves nothing sounding.
*/
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/plugin.hpp"
#include "tests/support/stress_host.hpp"


using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace QUIRN;
using namespace QUIRN::Stress;


namespace
{

/// A level that counts as silence once the effects' tails are over (-100 dB).
constexpr double SILENCE = 0.00001;

/// Long enough for the effects' filters and the distortions' anti-aliasing to settle.
constexpr double EFFECTS_SETTLE = 0.25;

constexpr double HOLD = 0.08;


struct SweepCase
{
        std::uint64_t seed;
        double sample_rate;
        int32 block_size;
        int32 sample_size;
};


std::string describe(SweepCase const& sweep)
{
    return "seed " + std::to_string(sweep.seed) + ", sample rate " + std::to_string((int)sweep.sample_rate) + ", block size " + std::to_string(sweep.block_size) + (sweep.sample_size == kSample64 ? ", 64-bit" : ", 32-bit");
}


std::vector<SweepCase> sweep_cases()
{
    int32 const block_sizes[] = {61, 128, 1000, 4096};
    std::vector<SweepCase> cases = {{20270200, 44100.0, 1, kSample32}};
    std::uint64_t seed = 20270201;

    for (double const sample_rate : sample_rates()) {
        for (int32 const block_size : block_sizes) {
            int32 const sample_size = seed % 2 == 0 ? kSample64 : kSample32;

            cases.push_back(SweepCase{seed++, sample_rate, block_size, sample_size});
        }
    }

    return cases;
}


/// The names and ranges of the parameters come from a synthesizer of this program's own.
Synth const& reference_synth()
{
    static Synth const* const synth = new Synth();

    return *synth;
}


/*
A random patch whose echo and reverb only pass their input on and whose effects filters have
a Q of 0.5: their tails are then short, so silence after the last release can be measured.
The volumes and amplitudes are in their upper half, so that most patches are heard.
*/
Patch random_patch_with_short_tails(std::mt19937_64& rng)
{
    Patch patch = random_patch(rng);
    std::uniform_real_distribution<double> loud(0.5, 1.0);

    for (Synth::ParamId const level : {Synth::MVOL, Synth::CVOL, Synth::MAMP, Synth::CAMP}) {
        patch.push_back(set_ratio(level, loud(rng)));
    }

    Synth::ParamId const quiet_tails[] = {
        Synth::EEWET, Synth::ERWET, Synth::EEDRY, Synth::ERDRY, Synth::EF1Q, Synth::EF2Q};
    double const ratios[] = {0.0, 0.0, 1.0, 1.0, 0.5 / 30.0, 0.5 / 30.0};

    for (std::size_t i = 0; i != 6; ++i) {
        patch.push_back(assign(quiet_tails[i], Synth::NO_CONTROLLER));
        patch.push_back(set_ratio(quiet_tails[i], ratios[i]));
    }

    return patch;
}


/// The longest release that the patch gives a voice, in seconds (the last value wins).
double longest_release(Patch const& patch)
{
    double release_ratios[Synth::ENVELOPES] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    Synth const& synth = reference_synth();

    for (int n = 0; n != Synth::ENVELOPES; ++n) {
        release_ratios[n] = synth.get_param_default_ratio(envelope_release(n));
    }

    for (Synth::Message const& message : patch) {
        for (int n = 0; n != Synth::ENVELOPES; ++n) {
            if (message.type == Synth::SET_PARAM && message.param_id == envelope_release(n)) {
                release_ratios[n] = message.number_param;
            }
        }
    }

    double longest = 0.0;

    for (int n = 0; n != Synth::ENVELOPES; ++n) {
        longest = std::max(
            longest, synth.float_param_ratio_to_display_value(envelope_release(n), release_ratios[n])
        );
    }

    return longest;
}


class ModuleSweep : public ::testing::TestWithParam<SweepCase>
{
    protected:
        void SetUp() override
        {
            SweepCase const& sweep = GetParam();

            rng.seed(sweep.seed);
            patch = random_patch_with_short_tails(rng);
            instrument = PluginTesting::start_instrument(
                sweep.sample_size, patch_text(patch), sweep.block_size
            );
            restart(); /* with the rate of the sweep */

            std::uniform_int_distribution<int> note(0, 127);
            std::uniform_int_distribution<int> chord_size(1, 20);
            std::uniform_real_distribution<double> velocity(0.05, 1.0);

            for (int i = chord_size(rng); i != 0; --i) {
                notes.push_back((Byte)note(rng));
                velocities.push_back(velocity(rng));
            }

            driver.reset(new HostDriver(
                [this](int32 count, Host::EventList& events, Host::ParameterChanges& changes, Integer first, OutputCheck& output) {
                    ASSERT_EQ(kResultOk, instrument->process(count, &events, &changes));
                    record(count, first, output);
                },
                nullptr
            ));
        }

        void restart()
        {
            instrument->stop();
            ASSERT_TRUE(instrument->start(GetParam().sample_rate, GetParam().block_size, GetParam().sample_size))
                << instrument->error();
        }

        void record(int32 const count, Integer const first, OutputCheck& output)
        {
            Host::OutputBuffers const& buffers = instrument->output();
            bool const is_64_bit = GetParam().sample_size == kSample64;

            if (is_64_bit) {
                double const* const channels[2] = {buffers.left64.data(), buffers.right64.data()};
                output.check(channels, first, count);
            } else {
                float const* const channels[2] = {buffers.left32.data(), buffers.right32.data()};
                output.check(channels, first, count);
            }

            for (std::size_t i = 0; i != (std::size_t)count; ++i) {
                double const left = is_64_bit ? buffers.left64[i] : (double)buffers.left32[i];
                double const right = is_64_bit ? buffers.right64[i] : (double)buffers.right32[i];

                block_peak = std::max(block_peak, std::max(std::fabs(left), std::fabs(right)));

                if (first + (Integer)i >= energy_from) {
                    energy += left * left + right * right;
                }
            }
        }

        Integer samples(double const seconds) const
        {
            return (Integer)(seconds * GetParam().sample_rate);
        }

        /// The chord pressed in the first few milliseconds and held, with sweeps of the pitch
        /// wheel and of random MIDI controllers (host parameters that do not exist too).
        Performance press()
        {
            Performance performance;
            std::uniform_real_distribution<double> value(0.0, 1.0);
            std::uniform_int_distribution<Integer> early(0, samples(0.005));
            std::uniform_int_distribution<int> controller(0, 127);
            Integer const step = std::max((Integer)1, samples(0.002));

            performance.length = std::max(samples(HOLD), 3 * (Integer)GetParam().block_size);

            for (std::size_t i = 0; i != notes.size(); ++i) {
                performance.add(early(rng), Action::NOTE_ON, notes[i], velocities[i]);
            }

            for (Integer s = 0; s < performance.length; s += step) {
                performance.add(s, Action::PITCH_WHEEL, 0, value(rng));
                performance.add(s, Action::CONTROL_CHANGE, controller(rng), value(rng));
                performance.add(s, Action::AFTERTOUCH, notes[(std::size_t)s % notes.size()], value(rng));
            }

            performance.sort();

            return performance;
        }

        Performance release()
        {
            Performance performance;

            performance.length = 1;

            for (Byte const n : notes) {
                performance.add(0, Action::NOTE_OFF, n, 0.5);
            }

            return performance;
        }

        /// Renders without events for at least the given time; the peak of its last 10 ms.
        double render_for(double const seconds)
        {
            Performance nothing;
            Integer const length = std::max((Integer)1, samples(seconds));
            Integer const tail = std::min(length, std::max((Integer)1, samples(0.01)));

            nothing.length = length - tail;

            if (nothing.length > 0) {
                play(nothing, GetParam().block_size, *driver);
            }

            nothing.length = tail;
            block_peak = 0.0;
            play(nothing, GetParam().block_size, *driver);

            return block_peak;
        }

        /// Renders past the longest release of the patch and the effects' tails.
        double peak_after_releases()
        {
            double const block = (double)GetParam().block_size / GetParam().sample_rate;

            return render_for(longest_release(patch) + 2.0 * block + EFFECTS_SETTLE);
        }

        /*
        The root mean square of what the performance renders after its first block: in that
        block the parameters that follow flexible controllers still glide from wherever they
        were when the host deactivated.
        */
        double play_and_measure(Performance const& performance)
        {
            Integer const block_size = GetParam().block_size;

            energy = 0.0;
            energy_from = block_size;
            play(performance, block_size, *driver);
            energy_from = 0;

            return std::sqrt(energy / (2.0 * (double)(performance.length - block_size)));
        }

        std::mt19937_64 rng;
        Patch patch;
        std::unique_ptr<Host::Instrument> instrument;
        std::unique_ptr<HostDriver> driver;
        std::vector<Byte> notes;
        std::vector<double> velocities;
        double block_peak = 0.0;
        double energy = 0.0;
        Integer energy_from = 0;
};

}


TEST_P(ModuleSweep, EveryNoteEndsInSilenceWhenItsReleaseIsOver)
{
    SCOPED_TRACE(describe(GetParam()));

    play(press(), GetParam().block_size, *driver);
    play(release(), GetParam().block_size, *driver);

    EXPECT_LT(peak_after_releases(), SILENCE);
    EXPECT_TRUE(driver->output.is_clean()) << driver->output.describe();
}


/*
The controllers keep their values across deactivation, so the chord is first played to the end
once: both measured presses then start from the same controller values, one after a restart
with no key down and one after a restart with every key of the chord held. Their levels need not
match (an envelope setting that follows an LFO is read when a note starts, and the LFO's last
value is from before the restart), but a key left stuck would silence its second press.
*/
TEST_P(ModuleSweep, DeactivatingWithKeysHeldLeavesNothingSounding)
{
    SCOPED_TRACE(describe(GetParam()));

    Performance const held = press();

    play(held, GetParam().block_size, *driver);
    play(release(), GetParam().block_size, *driver);
    peak_after_releases();

    restart();
    double const level_without_held_keys = play_and_measure(held);

    restart();

    /* Everything was reset: not even an effect's tail is left. */
    EXPECT_LT(render_for(0.02), 1e-9);

    /* The keys that were held when the host deactivated sound again, and stop again. */
    double const level_after_held_keys = play_and_measure(held);

    if (level_without_held_keys > 0.0001) {
        EXPECT_GT(level_after_held_keys, 0.01 * level_without_held_keys);
    }

    play(release(), GetParam().block_size, *driver);
    EXPECT_LT(peak_after_releases(), SILENCE);
    EXPECT_TRUE(driver->output.is_clean()) << driver->output.describe();
}


INSTANTIATE_TEST_SUITE_P(
    RandomPatches,
    ModuleSweep,
    ::testing::ValuesIn(sweep_cases()),
    [](::testing::TestParamInfo<SweepCase> const& info) {
        return "rate_" + std::to_string((int)info.param.sample_rate) + "_block_" + std::to_string(info.param.block_size) + "_seed_" + std::to_string(info.param.seed);
    }
);
