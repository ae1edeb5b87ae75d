/*
 * Plays impulses, noise and sine tones through the echo, the reverb and the whole effects chain,
 * and compares the rendered samples with positions and levels worked out by hand. A fixture places
 * a SignalSource in front of the effect under test; a test sets parameters, hands the source its
 * signal, then renders round after round, counting the rounds up from 0. Parameter changes and
 * ramps made between two rounds take part from the next one. The delay lines keep their contents
 * from round to round, so tests that compare settings build a new fixture for each of them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

#include "dsp/dsp.hpp"
#include "synth/effects.hpp"
#include "tests/support/alloc_counter.hpp"
#include "tests/support/effects_input.hpp"
#include "tests/support/spectrum.hpp"

using namespace QUIRN;
using QUIRN::Testing::SignalSource;

namespace
{

constexpr Integer BLOCK_SIZE = 128;
constexpr double SAMPLE_RATE = 44100.0;

using Signal = std::vector<std::vector<double>>;


// Rounds up, so the rendered blocks cover at least the time asked for: 0.5 s is 22050 samples or
// 172.3 blocks, which gives 173 blocks and 22144 samples.
Integer blocks_for(double const seconds)
{
    return (Integer)std::ceil(seconds * SAMPLE_RATE / (double)BLOCK_SIZE);
}


// The same seed gives the same samples within one build, so a test can create its input twice and
// compare against it. The standard fixes the output of mt19937 but not that of the distribution,
// so no expected value may be copied from one standard library to another.
std::vector<double> noise(std::size_t const count, unsigned const seed)
{
    std::mt19937 generator(seed);
    std::uniform_real_distribution<double> distribution(-1.0, 1.0);
    std::vector<double> samples(count);

    for (double& sample : samples) {
        sample = distribution(generator);
    }

    return samples;
}


/// A stereo impulse at sample 0, on both channels or on one of them.
Signal stereo_impulse(double const left = 1.0, double const right = 1.0)
{
    return Signal{
        std::vector<double>{left},
        std::vector<double>{right},
    };
}


// The value keeps its sign although peaks() selects by magnitude, so an echo with flipped polarity
// fails the comparison in expect_peaks().
struct Peak
{
        std::size_t position;
        double value;
};


/// Samples whose magnitude exceeds the threshold and both neighbours'.
std::vector<Peak> peaks(std::vector<double> const& samples, double const threshold)
{
    std::vector<Peak> result;

    for (std::size_t i = 0; i != samples.size(); ++i) {
        double const magnitude = std::fabs(samples[i]);
        // Outside the signal the neighbours count as silence, so the first and the last sample can
        // be peaks too.
        double const before = i == 0 ? 0.0 : std::fabs(samples[i - 1]);
        double const after = i + 1 == samples.size() ? 0.0 : std::fabs(samples[i + 1]);

        // Equal neighbours do not rule each other out: two adjacent samples of the same magnitude
        // above the threshold give two peaks.
        if (magnitude > threshold && magnitude >= before && magnitude >= after) {
            result.push_back(Peak{i, samples[i]});
        }
    }

    return result;
}


// The threshold has to lie below the weakest expected peak and above everything else in the
// signal, because an additional peak fails the test just as a missing one does.
void expect_peaks(
    std::vector<double> const& samples,
    std::vector<Peak> const& expected,
    double const threshold,
    double const tolerance
)
{
    std::vector<Peak> const found = peaks(samples, threshold);

    // A different count leaves this function at once, which keeps found[i] in range below; the
    // calling test goes on.
    ASSERT_EQ(found.size(), expected.size());

    for (std::size_t i = 0; i != expected.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "peak " << i);
        EXPECT_EQ(found[i].position, expected[i].position);
        EXPECT_NEAR(found[i].value, expected[i].value, tolerance);
    }
}


/// Settings that make an effect's repeats easy to read: no damping, an
/// input high-pass filter that hardly touches an impulse, only the effect.
template<class EffectClass>
void make_transparent(EffectClass& effect)
{
    // Tests call this first and then override single settings, such as the width or the damping; a
    // later call would undo them.
    effect.wet.set_value(1.0);
    effect.dry.set_value(0.0);
    effect.damping_frequency.set_value(24000.0);
    effect.high_pass_frequency.set_value(1.0);
    effect.width.set_value(0.0);
}


// Holds one effect and its input, both set up for the same block size and sample rate. Tests
// either call run() or set the source's signal and produce the rounds themselves when something
// must change on the way.
template<class EffectClass>
struct EffectFixture
{
        explicit EffectFixture(double const sample_rate = SAMPLE_RATE, Integer const block_size = BLOCK_SIZE)
            : source(2, {}),
              effect("X", source),
              block_size(block_size)
        {
            /* The input is not a child of the effect: it is set up on its own. */
            source.set_block_size(block_size);
            source.set_sample_rate(sample_rate);
            effect.set_block_size(block_size);
            effect.set_sample_rate(sample_rate);
        }

        Signal run(Signal const& input, Integer const blocks, Integer const first_round = 0)
        {
            source.set_signal(input);

            return Testing::render_rounds(effect, blocks, block_size, first_round);
        }

        // Must stay declared before the effect: members are constructed in the order of
        // declaration, and the effect is constructed with a reference to the source.
        SignalSource source;
        EffectClass effect;
        Integer const block_size;
};

using EchoFixture = EffectFixture<Echo<SignalSource>>;
using ReverbFixture = EffectFixture<Reverb<SignalSource>>;

}


/* Echo */

TEST(Echo, ImpulseRepeatsHalveAndEverySecondPairComesOneBlockLater)
{
    struct Setting
    {
            double sample_rate;
            Integer block_size;
    };

    for (Setting const& setting : {Setting{44100.0, 128}, Setting{48000.0, 64}, Setting{96000.0, 512}}) {
        SCOPED_TRACE(::testing::Message() << "rate " << setting.sample_rate << " block " << setting.block_size);

        EchoFixture echo(setting.sample_rate, setting.block_size);
        make_transparent(echo.effect);
        echo.effect.feedback.set_value(0.5);
        echo.effect.delay_time.set_value(0.25);

        // The cast comes before the division, so this is an integer division that rounds down:
        // 70560 / 128 = 551 blocks, or 70528 samples. That ends after the sixth repeat and before
        // the seventh, which at about 0.0078 would still exceed the threshold of 0.005.
        Integer const blocks = (Integer)(1.6 * setting.sample_rate) / setting.block_size;
        Signal const output = echo.run(stereo_impulse(), blocks);

        std::size_t const d = (std::size_t)(0.25 * setting.sample_rate);
        std::size_t const b = (std::size_t)setting.block_size;
        // Two interleaved series, one starting at d and the other at 2d, each coming back after 2d
        // + b samples at a quarter of its level. The extra b is the block by which the feedback
        // lags. At 44100 Hz with blocks of 128, the positions are 11025, 22050, 33203, 44228,
        // 55381 and 66406.
        std::vector<Peak> const expected = {
            {d, 0.5},
            {2 * d, 0.25},
            {3 * d + b, 0.125},
            {4 * d + b, 0.0625},
            {5 * d + 2 * b, 0.03125},
            {6 * d + 2 * b, 0.015625},
        };

        for (std::size_t c = 0; c != 2; ++c) {
            SCOPED_TRACE(::testing::Message() << "channel " << c);
            expect_peaks(output[c], expected, 0.005, 0.001);
        }
    }
}


TEST(Echo, FullWidthPlacesRepeatsAlternatelyRightAndLeft)
{
    EchoFixture echo;
    make_transparent(echo.effect);
    echo.effect.feedback.set_value(0.5);
    echo.effect.delay_time.set_value(0.1);
    echo.effect.width.set_value(1.0);

    // Renders 173 blocks or 22144 samples, which leaves two repeats on each side: the third one on
    // the right would come at 5 x 4410 + 2 x 128 = 22306.
    Signal const output = echo.run(stereo_impulse(), blocks_for(0.5));

    std::size_t const d = 4410;
    std::size_t const b = BLOCK_SIZE;

    /* Panned fully, a comb filter puts both channels (1 + 1) on one side. */
    expect_peaks(output[1], {{d, 1.0}, {3 * d + b, 0.25}}, 0.01, 0.002);
    expect_peaks(output[0], {{2 * d, 0.5}, {4 * d + b, 0.125}}, 0.01, 0.002);
}


TEST(Echo, RaisingTheWetLevelPlaysWhatCameDuringDryOnlyRounds)
{
    EchoFixture echo;
    make_transparent(echo.effect);
    echo.effect.wet.set_value(0.0);
    echo.effect.dry.set_value(0.5);
    echo.effect.delay_time.set_value(0.25);
    echo.effect.feedback.set_value(0.5);

    std::vector<double> const left = noise(BLOCK_SIZE, 3);
    echo.source.set_signal({left, left});

    // Round 0 takes in the whole burst while the wet level is 0. Its output is not collected, so
    // index 0 of wet_output is sample 128 of the performance.
    SignalProducer::produce(&echo.effect, 0, BLOCK_SIZE);

    /* Raise the wet level later: the noise burst received meanwhile echoes. */
    std::vector<double> wet_output;
    for (Integer round = 1; round != blocks_for(0.3); ++round) {
        // The switch comes at sample 1280, long after the burst has ended and long before its echo
        // at sample 11025, so what is heard then can only come from the delay line.
        if (round == 10) {
            echo.effect.wet.set_value(1.0);
            echo.effect.dry.set_value(0.0);
        }
        Sample const* const* const block = SignalProducer::produce(&echo.effect, round, BLOCK_SIZE);
        wet_output.insert(wet_output.end(), block[0], block[0] + BLOCK_SIZE);
    }

    // The echo of sample 0 is due at 0.25 s = 11025 samples; without the uncollected first block
    // that is index 10897. The 103 collected blocks hold 13184 samples, enough for the whole
    // burst.
    std::size_t const echo_start = 11025 - BLOCK_SIZE;
    std::vector<double> const burst(wet_output.begin() + (long)echo_start, wet_output.begin() + (long)echo_start + BLOCK_SIZE);

    for (std::size_t i = 0; i != burst.size(); ++i) {
        ASSERT_NEAR(burst[i], 0.5 * left[i], 0.01) << "sample " << i;
    }
}


TEST(Echo, TwoSegmentsRenderTheSameAsOne)
{
    Signal const input = {noise(30 * BLOCK_SIZE, 17), noise(30 * BLOCK_SIZE, 18)};
    EchoFixture whole, split;

    for (EchoFixture* echo : {&whole, &split}) {
        echo->effect.delay_time.set_value(0.01);
        echo->effect.feedback.set_value(0.7);
        echo->effect.damping_frequency.set_value(5000.0);
        echo->effect.width.set_value(-0.4);
        echo->effect.dry.set_value(0.8);
        // The ramp covers 20 of the 30 rounds, so the comparison includes rounds with a varying
        // wet level as well as rounds after the ramp.
        echo->effect.wet.schedule_linear_ramp(20.0 * BLOCK_SIZE / SAMPLE_RATE, 0.9);
    }

    /* Events of no meaning to the echo split every round at sample 50. */
    for (Integer round = 0; round != 30; ++round) {
        // Times count from the start of the performance, since nothing has been rendered yet: the
        // event of round 3 is due at sample 3 x 128 + 50 = 434.
        split.effect.schedule(7, ((double)round * BLOCK_SIZE + 50.0) / SAMPLE_RATE);
    }

    // Compares the samples exactly, without a tolerance: filter states, ramps and delay positions
    // must carry over the split at sample 50 without even a rounding difference.
    EXPECT_EQ(split.run(input, 30), whole.run(input, 30));
}


TEST(Echo, DampingFilterSoftensEveryRepeat)
{
    EchoFixture echo;
    make_transparent(echo.effect);
    echo.effect.feedback.set_value(0.9);
    echo.effect.delay_time.set_value(0.05);
    echo.effect.damping_frequency.set_value(2000.0);
    echo.effect.damping_gain.set_value(-12.0);

    std::size_t const d = 2205;
    // The tone lasts half the delay time, so its repeats do not overlap and each can be measured
    // in a window of its own, at d and at 2d. The block of extra lag does not matter here, as it
    // first shows in the third repeat.
    std::vector<double> const input = Spectrum::sine(d / 2, 8000.0, SAMPLE_RATE);
    Signal const output = echo.run({input, input}, blocks_for(0.2));

    /* Each pass through the shelf takes about 12 dB off at 8 kHz. */
    double const first = Spectrum::rms(output[0].data() + d, d / 2);
    double const second = Spectrum::rms(output[0].data() + 2 * d, d / 2);

    // The feedback of 0.9 costs about 0.9 dB and the shelf 12 dB, so each repeat should be about
    // 12.9 dB below the one before, give or take 1 dB.
    EXPECT_NEAR(Spectrum::to_db(first / Spectrum::rms(input)), Spectrum::to_db(0.9) - 12.0, 1.0);
    EXPECT_NEAR(Spectrum::to_db(second / first), Spectrum::to_db(0.9) - 12.0, 1.0);
}


/* Reverb */

TEST(Reverb, TuningsAreWholeSamplesAt44100Hz)
{
    Integer const expected[] = {1557, 1617, 1491, 1422, 1277, 1356, 1188, 1116};

    for (Integer i = 0; i != Reverb<SignalSource>::COMB_FILTERS; ++i) {
        double const samples = Reverb<SignalSource>::TUNINGS[i] * 44100.0;

        EXPECT_NEAR(samples, (double)expected[i], 1e-9) << "comb " << i;
    }
}


TEST(Reverb, ImpulseGivesEightFirstEchoesThenEachCombsSecondOneBlockLater)
{
    ReverbFixture reverb;
    make_transparent(reverb.effect);
    reverb.effect.room_size.set_value(0.5);

    Signal const output = reverb.run(stereo_impulse(), blocks_for(0.09));

    std::vector<Peak> expected;
    for (Integer i = 0; i != 8; ++i) {
        // Rounded rather than truncated: the product may fall a hair below the whole number, and a
        // plain cast would then place the echo one sample early.
        std::size_t const d = (std::size_t)std::round(Reverb<SignalSource>::TUNINGS[i] * SAMPLE_RATE);
        expected.push_back(Peak{d, 0.5});
        expected.push_back(Peak{2 * d + BLOCK_SIZE, 0.25});
    }
    // The tunings are not in ascending order, while peaks() reports positions from left to right.
    std::sort(
        expected.begin(),
        expected.end(),
        [](Peak const& a, Peak const& b) { return a.position < b.position; }
    );
    /* Third echoes (0.125) start at 3 x 1116 + 256 samples. */
    expected.erase(
        std::remove_if(expected.begin(), expected.end(), [](Peak const& p) { return p.position >= 3604; }),
        expected.end()
    );

    for (std::size_t c = 0; c != 2; ++c) {
        SCOPED_TRACE(::testing::Message() << "channel " << c);
        // The cut at 3600 lies between the last second echo, at 2 x 1617 + 128 = 3362, and the
        // first third echo at 3604, whose level of 0.125 would pass the threshold of 0.1.
        std::vector<double> const early(output[c].begin(), output[c].begin() + 3600);
        /* The high-pass filter's slow tail, repeated by eight combs, takes a little off. */
        expect_peaks(early, expected, 0.1, 0.005);
    }
}


TEST(Reverb, FullWidthPutsEvenCombsRightAndOddCombsLeft)
{
    ReverbFixture reverb;
    make_transparent(reverb.effect);
    reverb.effect.room_size.set_value(0.5);
    reverb.effect.width.set_value(1.0);

    // The 14 blocks hold 1792 samples: enough for the longest comb at 1617, and too short for a
    // second echo, the first of which comes at 2 x 1116 + 128 = 2360.
    Signal const output = reverb.run(stereo_impulse(), blocks_for(0.04));

    for (Integer i = 0; i != 8; ++i) {
        SCOPED_TRACE(::testing::Message() << "comb " << i);
        std::size_t const d = (std::size_t)std::round(Reverb<SignalSource>::TUNINGS[i] * SAMPLE_RATE);
        bool const is_even = (i % 2) == 0;

        /* Both input channels (1 + 1) land on one side, at half level. */
        EXPECT_NEAR(output[is_even ? 1 : 0][d], 1.0, 0.002);
        EXPECT_NEAR(output[is_even ? 0 : 1][d], 0.0, 0.002);
    }
}


TEST(Reverb, LargerRoomsDecaySlower)
{
    // Starting from 0 also makes the smallest room prove that it still has a tail in the second
    // half of the second.
    double previous_tail = 0.0;

    for (double room_size : {0.3, 0.6, 0.9}) {
        SCOPED_TRACE(::testing::Message() << "room size " << room_size);

        ReverbFixture reverb;
        make_transparent(reverb.effect);
        reverb.effect.room_size.set_value(room_size);

        // The seeds are the same for every room size, so the tails differ by the room size alone.
        // The input is over after one block, and the level is taken from 0.5 s onwards.
        Signal const output = reverb.run({noise(BLOCK_SIZE, 9), noise(BLOCK_SIZE, 10)}, blocks_for(1.0));
        double const tail = Spectrum::rms(output[0].data() + 22050, 22050);

        EXPECT_GT(tail, previous_tail);
        EXPECT_TRUE(Spectrum::all_finite(output[0]));
        previous_tail = tail;
    }
}


TEST(Reverb, VaryingRoomSizeChangesTheGainsSampleBySample)
{
    ReverbFixture constant;
    ReverbFixture swept;

    for (ReverbFixture* reverb : {&constant, &swept}) {
        make_transparent(reverb->effect);
        reverb->effect.room_size.set_value(0.5);
    }

    Signal const input = {noise(BLOCK_SIZE, 11), noise(BLOCK_SIZE, 12)};
    constant.source.set_signal(input);
    swept.source.set_signal(input);

    // Both effects are rendered in step here instead of through run(), because the ramp has to be
    // scheduled between two rounds.
    std::vector<double> a[2], b[2];

    for (Integer round = 0; round != blocks_for(0.1); ++round) {
        /*
        A sweep that starts after the first echoes have passed (the ramp is
        scheduled on the idle leader, so it starts with the next round).
        */
        if (round == 16) {
            swept.effect.room_size.schedule_linear_ramp(1500.0 / SAMPLE_RATE, 0.9);
        }

        Sample const* const* const block_a = SignalProducer::produce(&constant.effect, round, BLOCK_SIZE);
        Sample const* const* const block_b = SignalProducer::produce(&swept.effect, round, BLOCK_SIZE);

        for (int c = 0; c != 2; ++c) {
            a[c].insert(a[c].end(), block_a[c], block_a[c] + BLOCK_SIZE);
            b[c].insert(b[c].end(), block_b[c], block_b[c] + BLOCK_SIZE);
        }
    }

    // Searches the left channel for the first sample that is not exactly equal. If the ramp had no
    // effect, the search would stop at the end of the signal, sample 4480, and fail the upper
    // limit of 2048 + 1500 = 3548.
    std::size_t first_difference = 0;
    while (first_difference != a[0].size() && a[0][first_difference] == b[0][first_difference]) {
        ++first_difference;
    }

    /* Identical until the ramp starts, then different within the ramp. */
    EXPECT_GE(first_difference, 16u * BLOCK_SIZE);
    EXPECT_LT(first_difference, 16u * BLOCK_SIZE + 1500u);
}


TEST(Reverb, TailOnlyDecaysWhenTheHostChangesItsBlockSize)
{
    /*
    Each comb filter feeds its delay line from its own damping filter, which
    is still being rendered when the delay line takes the feedback: a stale
    sample fed back there would return long after the input has stopped.
    */
    /* Phases of (block size, rounds), played in turn and then again from the first. */
    struct Phase
    {
            Integer size;
            Integer rounds;
    };
    struct Pattern
    {
            char const* label;
            std::vector<Phase> phases;
    };

    // The second pattern changes size at sample 3840, within the input of 4410 samples, stays at
    // 64 for 88320 samples, and its last phase outlasts the test. The ragged one repeats every 721
    // samples, so its block boundaries keep moving relative to the delay times.
    Pattern const patterns[] = {
        {"constant", {{128, 1}}},
        {"halved for two seconds during the input", {{128, 30}, {64, 1380}, {128, 1000000}}},
        {"ragged", {{128, 1}, {64, 1}, {128, 1}, {37, 1}, {1, 3}, {128, 2}, {100, 1}, {5, 1}}},
    };
    Integer const input_length = 4410;
    std::size_t const window = 2205;

    for (Pattern const& pattern : patterns) {
        SCOPED_TRACE(pattern.label);

        // The fixture announces blocks of 128 samples, the largest size in the patterns; the
        // rounds below may be shorter but not longer than that.
        ReverbFixture reverb;
        make_transparent(reverb.effect);
        reverb.effect.room_size.set_value(0.5);
        reverb.effect.high_pass_frequency.set_value(20.0);
        reverb.source.set_signal({noise(input_length, 13), noise(input_length, 14)});

        std::vector<double> output[2];

        std::size_t phase = 0;
        Integer rounds_in_phase = 0;

        // Counts samples instead of rounds, because rounds differ in length: each pattern plays
        // for at least 3 s, whatever its block sizes.
        for (Integer round = 0; output[0].size() < 3 * (std::size_t)SAMPLE_RATE; ++round) {
            // Moves on before the round is rendered, once the current phase has had all its
            // rounds; after the last phase the pattern starts over.
            if (rounds_in_phase == pattern.phases[phase].rounds) {
                phase = (phase + 1) % pattern.phases.size();
                rounds_in_phase = 0;
            }

            ++rounds_in_phase;
            Integer const size = pattern.phases[phase].size;
            Sample const* const* const block = SignalProducer::produce(&reverb.effect, round, size);

            for (int c = 0; c != 2; ++c) {
                output[c].insert(output[c].end(), block[c], block[c] + size);
            }
        }

        for (int c = 0; c != 2; ++c) {
            SCOPED_TRACE(::testing::Message() << "channel " << c);

            /*
            From one window after the input, longer than every comb's loop;
            the level of the eight summed combs falls by half a loop's gain
            or more from one window to the next.
            */
            double previous_level = HUGE_VAL;

            std::size_t const end = output[c].size();

            // Starts at sample 4410 + 2205 = 6615 and takes whole windows only; a remainder at the
            // end is not measured, as a shorter window would not compare with the others.
            for (std::size_t start = input_length + window; start + window <= end; start += window) {
                double const level = Spectrum::rms(output[c].data() + start, window);

                ASSERT_LE(level, previous_level) << "window at sample " << start;
                previous_level = level;
            }

            EXPECT_LT(previous_level, 1e-12);
        }
    }
}


/* Dry and wet levels, for both effects */

namespace
{

// The echo holds its comb filters as members and the reverb through pointers in an array; these
// overloads hide the difference from the tests that are written once for both effects.
SignalProducer const& first_comb_filter(Echo<SignalSource> const& echo)
{
    return echo.comb_filter_1;
}

SignalProducer const& first_comb_filter(Reverb<SignalSource> const& reverb)
{
    return *reverb.comb_filters[0];
}


/// How many samples the effect's first comb filter rendered in its last round.
template<class EffectClass>
Integer comb_filter_samples(EffectClass const& effect)
{
    // Starts at a value that no rendered block can have, so a count that was never filled in
    // matches neither 0 nor BLOCK_SIZE.
    Integer count = -1;
    first_comb_filter(effect).get_last_rendered_block(count);

    return count;
}


// Base of the tests that run once for the echo and once for the reverb. The effect keeps its
// default settings here, so each test changes only what it is about.
template<class EffectClass>
class DryWet : public ::testing::Test
{
    protected:
        DryWet()
        {
            fixture.source.set_signal({noise(40 * BLOCK_SIZE, 1), noise(40 * BLOCK_SIZE, 2)});
        }

        // Gives the block which the source rendered last, so it has to be called after the effect
        // has produced the round in question.
        Sample const* const* input_block() const
        {
            Integer count = 0;

            return fixture.source.get_last_rendered_block(count);
        }

        EffectFixture<EffectClass> fixture;
};

using TimeBasedEffects = ::testing::Types<Echo<SignalSource>, Reverb<SignalSource>>;
TYPED_TEST_SUITE(DryWet, TimeBasedEffects);

}


TYPED_TEST(DryWet, DefaultsHandOnTheInputBlockAndLeaveTheDelayLinesStill)
{
    for (Integer round = 0; round != 4; ++round) {
        // The base class depends on the template parameter, so its members are found only through
        // this->.
        Sample const* const* const output = SignalProducer::produce(&this->fixture.effect, round, BLOCK_SIZE);

        // Compares addresses, not samples: with default levels the effect must return the source's
        // own buffers instead of a copy.
        EXPECT_EQ(output, this->input_block()) << "round " << round;
    }

    EXPECT_EQ(comb_filter_samples(this->fixture.effect), 0);
}


TYPED_TEST(DryWet, DryOnlyScalesTheInputAndKeepsTheCombFiltersRunning)
{
    this->fixture.effect.dry.set_value(0.5);

    for (Integer round = 0; round != 4; ++round) {
        Sample const* const* const output = SignalProducer::produce(&this->fixture.effect, round, BLOCK_SIZE);
        Sample const* const* const input = this->input_block();

        for (int c = 0; c != 2; ++c) {
            for (Integer i = 0; i != BLOCK_SIZE; ++i) {
                // Exact equality is possible because multiplying by 0.5 only changes the exponent
                // of such a number and rounds nothing.
                ASSERT_EQ(output[c][i], 0.5 * input[c][i]);
            }
        }

        // The comb filters must render even though nothing of them is heard, or raising the wet
        // level later would find an empty delay line.
        EXPECT_EQ(comb_filter_samples(this->fixture.effect), BLOCK_SIZE);
    }
}


TYPED_TEST(DryWet, VaryingWetLevelTurnsOffTheBypass)
{
    /* A ramp to 0 keeps the level 0 but makes it vary within the round. */
    this->fixture.effect.wet.schedule_linear_ramp(2.0 * BLOCK_SIZE / SAMPLE_RATE, 0.0);

    Sample const* const* const output = SignalProducer::produce(&this->fixture.effect, 0, BLOCK_SIZE);
    Sample const* const* const input = this->input_block();

    // The samples are the same as the input's, as the loop below checks, so only the address of
    // the block shows that it was mixed rather than handed on.
    EXPECT_NE(output, input);
    EXPECT_EQ(comb_filter_samples(this->fixture.effect), BLOCK_SIZE);

    for (int c = 0; c != 2; ++c) {
        for (Integer i = 0; i != BLOCK_SIZE; ++i) {
            ASSERT_DOUBLE_EQ(output[c][i], input[c][i]);
        }
    }
}


TYPED_TEST(DryWet, LevelsMixLinearly)
{
    Signal const input = {noise(40 * BLOCK_SIZE, 6), noise(40 * BLOCK_SIZE, 7)};

    // Each call builds a new effect, so both renderings start with empty delay lines and differ
    // only in their levels.
    auto render = [&](double const wet, double const dry) {
        EffectFixture<TypeParam> fixture;
        fixture.effect.damping_frequency.set_value(3000.0);
        fixture.effect.width.set_value(0.3);
        fixture.effect.wet.set_value(wet);
        fixture.effect.dry.set_value(dry);

        return fixture.run(input, 40);
    };

    Signal const wet_only = render(1.0, 0.0);
    Signal const mixed = render(0.5, 0.25);

    for (std::size_t c = 0; c != 2; ++c) {
        for (std::size_t i = 0; i != mixed[c].size(); ++i) {
            // The wet-only rendering serves as the reference: where it gives 0.4 and the input is
            // 0.8, the mix must be 0.5 x 0.4 + 0.25 x 0.8 = 0.4. The tolerance leaves room for
            // rounding only.
            ASSERT_NEAR(mixed[c][i], 0.5 * wet_only[c][i] + 0.25 * input[c][i], 1e-12)
                << "channel " << c << " sample " << i;
        }
    }
}


/* The chain */

namespace
{

// The counterpart of EffectFixture for the whole chain. Here too the source has to be declared
// before the object that is constructed with a reference to it.
struct ChainFixture
{
        ChainFixture()
            : source(2, {}),
              effects("E", source)
        {
            effects.set_block_size(BLOCK_SIZE);
            effects.set_sample_rate(SAMPLE_RATE);
        }

        SignalSource source;
        Effects::Effects<SignalSource> effects;
};

}


TEST(Effects, StagesAreNamedAfterTheChainsPrefix)
{
    ChainFixture chain;

    // A name is the chain's prefix, then the stage's, then the parameter's: in EF2FRQ these are E,
    // F2 and FRQ. The two filter types carry their filter's prefix although they are members of
    // the chain itself.
    EXPECT_EQ(chain.effects.overdrive.gain.get_name(), "EOG");
    EXPECT_EQ(chain.effects.distortion.gain.get_name(), "EDG");
    EXPECT_EQ(chain.effects.filter_1_type.get_name(), "EF1TYP");
    EXPECT_EQ(chain.effects.filter_2.frequency.get_name(), "EF2FRQ");
    EXPECT_EQ(chain.effects.echo.delay_time.get_name(), "EEDEL");
    EXPECT_EQ(chain.effects.echo.dry.get_name(), "EEDRY");
    EXPECT_EQ(chain.effects.reverb.room_size.get_name(), "ERRS");
    EXPECT_EQ(chain.effects.reverb.wet.get_name(), "ERWET");
    EXPECT_EQ(chain.effects.echo.high_pass_filter_type.get_value(), 1);
    EXPECT_EQ(chain.effects.reverb.high_pass_filter_type.get_value(), 1);
}


TEST(Effects, DefaultsHandOnTheInputAndLeaveEveryDelayLineStill)
{
    ChainFixture chain;
    chain.source.set_signal({noise(8 * BLOCK_SIZE, 13), noise(8 * BLOCK_SIZE, 14)});

    /*
    The first round after construction handles the cancel events of the
    initial reset, which keeps the parameters from being constant.
    */
    SignalProducer::produce(&chain.effects, 0, BLOCK_SIZE);

    for (Integer round = 1; round != 8; ++round) {
        Sample const* const* const output = SignalProducer::produce(&chain.effects, round, BLOCK_SIZE);
        Integer count = 0;

        // The same address has to come through all the stages, so a single stage that copies its
        // input fails this.
        EXPECT_EQ(output, chain.source.get_last_rendered_block(count)) << "round " << round;
    }

    Integer count = -1;
    chain.effects.echo.comb_filter_1.get_last_rendered_block(count);
    EXPECT_EQ(count, 0);
    chain.effects.reverb.comb_filters[0]->get_last_rendered_block(count);
    EXPECT_EQ(count, 0);
}


TEST(Effects, EveryStageShapesTheOutput)
{
    Signal const input = {Spectrum::sine(16 * BLOCK_SIZE, 440.0, SAMPLE_RATE, 0.5), Spectrum::sine(16 * BLOCK_SIZE, 660.0, SAMPLE_RATE, 0.5)};

    // One change which should be audible on its own. The lambdas capture nothing, so they convert
    // to plain function pointers.
    struct Stage
    {
            char const* label;
            void (*apply)(Effects::Effects<SignalSource>&);
    };

    for (Stage const& stage : {
             Stage{"overdrive", [](Effects::Effects<SignalSource>& e) { e.overdrive.gain.set_value(1.0); }},
             Stage{"distortion", [](Effects::Effects<SignalSource>& e) { e.distortion.gain.set_value(1.0); }},
             Stage{"filter 1", [](Effects::Effects<SignalSource>& e) { e.filter_1.frequency.set_value(200.0); }},
             Stage{"filter 2", [](Effects::Effects<SignalSource>& e) { e.filter_2_type.set_value(1); e.filter_2.frequency.set_value(2000.0); }},
             Stage{"echo", [](Effects::Effects<SignalSource>& e) { e.echo.wet.set_value(1.0); e.echo.delay_time.set_value(0.001); }},
             Stage{"reverb", [](Effects::Effects<SignalSource>& e) { e.reverb.wet.set_value(1.0); }}}) {
        SCOPED_TRACE(stage.label);

        // A new chain for every stage keeps the others at their defaults, where they pass the
        // signal on, so a difference must come from the stage named in the trace.
        ChainFixture chain;
        stage.apply(chain.effects);
        chain.source.set_signal(input);

        Signal const output = Testing::render_rounds(chain.effects, 16, BLOCK_SIZE);
        double difference = 0.0;

        // Skips the first 1024 samples, because the reverb's first echoes arrive only between
        // samples 1116 and 1617, and then takes the mean absolute difference over the remaining
        // 1024.
        for (std::size_t i = 8 * BLOCK_SIZE; i != output[0].size(); ++i) {
            difference += std::fabs(output[0][i] - input[0][i]);
        }

        EXPECT_GT(difference / (8.0 * BLOCK_SIZE), 0.01);
    }
}


TEST(Effects, RandomSettingsStayFiniteAndBounded)
{
    // With a fixed seed every run tries the same settings. The draws are consumed in order, so
    // adding or moving one below changes all the settings that come after it.
    std::mt19937 generator(99);
    std::uniform_real_distribution<double> unit(0.0, 1.0);

    for (int trial = 0; trial != 12; ++trial) {
        SCOPED_TRACE(::testing::Message() << "trial " << trial);

        ChainFixture chain;
        Effects::Effects<SignalSource>& e = chain.effects;
        // Trials 0, 3, 6 and 9 render in blocks of 37 samples, below the 128 that the chain was
        // set up for.
        Integer const block_size = trial % 3 == 0 ? 37 : BLOCK_SIZE;

        e.set_sample_rate(trial % 2 == 0 ? 48000.0 : 96000.0);
        e.overdrive.gain.set_ratio(unit(generator));
        e.distortion.gain.set_ratio(unit(generator));
        e.filter_1_type.set_ratio(unit(generator));
        e.filter_1.frequency.set_ratio(unit(generator));
        e.filter_1.q.set_ratio(unit(generator));
        e.filter_1.gain.set_ratio(unit(generator));
        e.filter_2_type.set_ratio(unit(generator));
        e.filter_2.frequency.set_ratio(unit(generator));
        e.filter_2.q.set_ratio(unit(generator));
        e.filter_2.gain.set_ratio(unit(generator));
        e.echo.delay_time.set_ratio(0.05 * unit(generator));
        e.echo.feedback.set_ratio(unit(generator));
        e.echo.damping_frequency.set_ratio(unit(generator));
        e.echo.damping_gain.set_ratio(unit(generator));
        e.echo.width.set_ratio(unit(generator));
        e.echo.wet.set_ratio(unit(generator));
        e.reverb.room_size.set_ratio(unit(generator));
        e.reverb.damping_frequency.set_ratio(unit(generator));
        e.reverb.width.set_ratio(unit(generator));
        e.reverb.wet.set_ratio(unit(generator));
        e.reverb.dry.set_ratio(unit(generator));

        // The input covers about half of the rendering, so the feedback loops also run on their
        // own. Offsetting the second seed by 100 keeps the two channels different in all 12
        // trials.
        chain.source.set_signal({noise(20000, (unsigned)trial), noise(20000, (unsigned)trial + 100)});

        Signal const output = Testing::render_rounds(e, 40000 / block_size, block_size);

        for (std::size_t c = 0; c != 2; ++c) {
            ASSERT_TRUE(Spectrum::all_finite(output[c]));
            // A generous limit: drive, resonance and feedback may add up to a loud signal, but a
            // loop that keeps growing should run into it.
            ASSERT_LT(Spectrum::peak(output[c]), 1000.0);
        }
    }
}


TEST(Effects, RenderingAllocatesNothing)
{
    ChainFixture chain;
    Effects::Effects<SignalSource>& e = chain.effects;
    e.overdrive.gain.set_value(0.5);
    e.filter_1.frequency.set_value(3000.0);
    e.echo.wet.set_value(0.5);
    e.reverb.wet.set_value(0.5);
    // The ramp lasts 4410 samples or about 34 of the 64 rounds, so both varying and constant
    // rendering are covered.
    e.echo.width.schedule_linear_ramp(0.1, 0.8);
    chain.source.set_signal({noise(64 * BLOCK_SIZE, 15), noise(64 * BLOCK_SIZE, 16)});

    // Created after the set-up, whose vectors do allocate. There is no warm-up round in between,
    // so even the first round must do with the memory that was reserved before.
    Testing::CountAllocations counter;

    for (Integer round = 0; round != 64; ++round) {
        SignalProducer::produce(&e, round, BLOCK_SIZE);
    }

    EXPECT_EQ(counter.counts().allocations, 0);
}
