/*
 * Renders noise and sines through a biquad filter and checks the samples against coefficients
 * recomputed here, against a second filter set up another way, or against the filter's own input.
 * MonoFilter joins a source, a type parameter and one filter; building it renders a settling
 * round, after which a test configures it, schedules ramps or events and renders numbered rounds.
 * Two tables of settings drive the steady-state checks and the pass, silence or gain checks. The
 * last part gives three filters common leader parameters and one coefficient cache, and checks
 * when an entry is stored, reused, avoided or dropped.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstddef>
#include <memory>
#include <random>
#include <vector>

#include "dsp/dsp.hpp"
#include "dsp/biquad_filter.hpp"
#include "tests/support/alloc_counter.hpp"
#include "tests/support/effects_input.hpp"
#include "tests/support/spectrum.hpp"

using namespace QUIRN;
using QUIRN::Testing::SignalSource;

namespace
{

using Biquad = BiquadFilter<SignalSource>;
using Type = Biquad::Type;

// Test inputs are whole multiples of this length, because run() turns an input length into a
// number of rounds by integer division.
constexpr Integer BLOCK_SIZE = 128;
// Far above the round numbers the tests render, which stay below 104, so the settling round is not
// mistaken for a measured one.
constexpr Integer SETTLING_ROUND = 1000000;


// Already divided by a0, so a0 counts as 1 and a sample is y = b0 x + b1 x1 + b2 x2 - a1 y1 - a2
// y2.
struct Coefficients
{
        double b0, b1, b2, a1, a2;
};


/// The cookbook coefficients as the filter is meant to compute them: with
/// the Math table sine and cosine and the iterated powers of ten.
Coefficients reference_coefficients(
    Type const type,
    double const f,
    double const q,
    double const g,
    double const sample_rate
)
{
    // Radians per sample: 24000 Hz at a rate of 96000 Hz is a quarter turn. At half the sample
    // rate s comes to about 0 and c to about -1, where the formulas degenerate; the bypass table
    // covers those settings instead of this function.
    double const w0 = f * Math::PI_DOUBLE / sample_rate;
    double const s = Math::sin(w0);
    double const c = Math::cos(w0);
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a0 = 1.0, a1 = 0.0, a2 = 0.0;

    switch (type) {
        case Biquad::LOW_PASS:
        case Biquad::HIGH_PASS: {
            // For these two types q is a resonance in decibels, not a quality factor: it is the
            // gain at the cutoff itself. With q = 12 the response there is 12 dB, and with q = 0
            // it is 0 dB, as the table below expects.
            double const alpha = (s / 2.0) * Math::pow_10_inv(q / 20.0);
            // The sign folds two formulas into one. Low-pass gets b0 = b2 = (1 - c) / 2 and b1 = 1
            // - c; high-pass gets b0 = b2 = (1 + c) / 2 and b1 = -(1 + c).
            double const sign = type == Biquad::LOW_PASS ? -1.0 : 1.0;
            b0 = b2 = (1.0 + sign * c) / 2.0;
            b1 = -sign * (1.0 + sign * c);
            a0 = 1.0 + alpha;
            a1 = -2.0 * c;
            a2 = 1.0 - alpha;
            break;
        }

        case Biquad::BAND_PASS:
        case Biquad::NOTCH: {
            // Here q is a plain quality factor and a divisor, so this function must not be called
            // with q = 0 for band-pass, notch or peaking. The response table keeps to 1 and above
            // for them.
            double const alpha = s / (2.0 * q);
            if (type == Biquad::BAND_PASS) {
                // With alpha on both ends of the numerator the band-pass peaks at 0 dB whatever
                // the q; q only sets the width.
                b0 = alpha;
                b1 = 0.0;
                b2 = -alpha;
            } else {
                b0 = 1.0;
                // The zeros lie on the unit circle exactly at the centre frequency, so in theory
                // nothing passes there. A test tone even slightly off centre would measure a
                // shallower notch.
                b1 = -2.0 * c;
                b2 = 1.0;
            }
            a0 = 1.0 + alpha;
            a1 = -2.0 * c;
            a2 = 1.0 - alpha;
            break;
        }

        case Biquad::PEAKING: {
            double const alpha = s / (2.0 * q);
            // Dividing by 40 instead of 20 gives the square root of the wanted gain. At the centre
            // the response is (alpha * a) / (alpha / a) = a * a, so g = 12 gives 10 ^ 0.6, about
            // 3.98, which is 12 dB.
            double const a = Math::pow_10(g / 40.0);
            b0 = 1.0 + alpha * a;
            b1 = -2.0 * c;
            b2 = 1.0 - alpha * a;
            a0 = 1.0 + alpha / a;
            a1 = -2.0 * c;
            a2 = 1.0 - alpha / a;
            break;
        }

        // Both shelves land here. Their slope is fixed by the square root of 2 in beta, so q plays
        // no part. At the corner frequency the gain is a, half of g in decibels: a +12 dB shelf
        // measures 6 dB there, and a -6 dB shelf measures -3 dB.
        default: {
            double const a = Math::pow_10(g / 40.0);
            double const beta = Math::pow_10(g / 80.0) * std::sqrt(2.0) * s;
            // Flipping the sign mirrors the shelf: it swaps which end of the spectrum gets the
            // gain and which stays at 0 dB.
            double const sign = type == Biquad::LOW_SHELF ? 1.0 : -1.0;
            b0 = a * ((a + 1.0) - sign * (a - 1.0) * c + beta);
            b1 = sign * 2.0 * a * ((a - 1.0) - sign * (a + 1.0) * c);
            b2 = a * ((a + 1.0) - sign * (a - 1.0) * c - beta);
            a0 = (a + 1.0) + sign * (a - 1.0) * c + beta;
            a1 = -sign * 2.0 * ((a - 1.0) + sign * (a + 1.0) * c);
            a2 = (a + 1.0) + sign * (a - 1.0) * c - beta;
            break;
        }
    }

    return Coefficients{b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0};
}


double magnitude_at(Coefficients const& k, double const frequency, double const sample_rate)
{
    // A delay of one sample at the given frequency. Putting it into the transfer function gives
    // the steady-state response, and its absolute value is the factor a sine's amplitude is
    // multiplied by.
    std::complex<double> const z1 = std::polar(1.0, -2.0 * Spectrum::PI * frequency / sample_rate);
    std::complex<double> const z2 = z1 * z1;

    return std::abs((k.b0 + k.b1 * z1 + k.b2 * z2) / (1.0 + k.a1 * z1 + k.a2 * z2));
}


/// A mono filter over a SignalSource with its own type parameter.
struct MonoFilter
{
        // Source and filter get the same block size and rate, since the filter pulls its input
        // from the source round by round. Settling comes last, so that what a test sets afterwards
        // starts from a filter that has already handled its reset event.
        explicit MonoFilter(double const sample_rate = 44100.0, Integer const block_size = BLOCK_SIZE)
            : source(1, {}),
              type("T"),
              filter("F", source, type)
        {
            filter.set_block_size(block_size);
            filter.set_sample_rate(sample_rate);
            source.set_block_size(block_size);
            source.set_sample_rate(sample_rate);
            settle();
        }

        /// A reset leaves a cancel event on every parameter, which makes the
        /// first round after it non-constant; one silent round handles it.
        void settle()
        {
            // With silent input the filter's memory stays at zero whatever the current
            // coefficients are. That lets this be called again after a reset, when the old
            // settings are still in force.
            source.set_signal({});
            SignalProducer::produce(&filter, SETTLING_ROUND, BLOCK_SIZE);
        }

        // Sets all four values at once without scheduling events, so the parameters stay constant
        // until a test adds a ramp.
        void configure(Type const t, double const f, double const q, double const g)
        {
            type.set_value(t);
            filter.frequency.set_value(f);
            filter.q.set_value(q);
            filter.gain.set_value(g);
        }

        // Returns channel 0 only. A tail shorter than a block would be dropped: 12288 samples make
        // 96 rounds. Filter state and parameter clocks carry over from earlier calls, so a second
        // run on the same object needs other round numbers through first_round.
        std::vector<double> run(std::vector<double> const& input, Integer const first_round = 0)
        {
            source.set_signal({input});

            return Testing::render_rounds(
                filter, (Integer)input.size() / BLOCK_SIZE, BLOCK_SIZE, first_round
            )[0];
        }

        // The filter is built from the source and the type and keeps reading both, so they are
        // declared before it: they are constructed earlier and destroyed later.
        SignalSource source;
        Biquad::TypeParam type;
        Biquad filter;
};


/// A whole number of cycles in the measured window avoids leakage.
double bin_frequency(double const frequency, double const sample_rate, std::size_t const count)
{
    // For 1000 Hz at 44100 Hz and 4096 samples: 1000 * 4096 / 44100 = 92.88, rounded to 93 cycles,
    // which is 1001.29 Hz.
    return std::round(frequency * (double)count / sample_rate) * sample_rate / (double)count;
}


// The same seed gives the same samples, so tests can build an input a second time instead of
// keeping it, and two filters can be fed alike.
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

}


// One steady-state measurement. The exact expectation comes from reference_coefficients(); the
// nominal decibels are written by hand, so they also catch an error that the filter and the
// reference formulas have in common.
struct ResponsePoint
{
        char const* label;
        Type type;
        double frequency;
        double q;
        double gain;
        double sample_rate;
        double test_frequency;
        double nominal_db; ///< what an equaliser of these settings should do
        double nominal_tolerance_db;
};

// Lets the test framework print a readable name for the row when a case fails.
std::ostream& operator<<(std::ostream& stream, ResponsePoint const& point)
{
    return stream << point.label << " at " << point.test_frequency << " Hz";
}


class BiquadFilterResponse : public ::testing::TestWithParam<ResponsePoint>
{
};


TEST_P(BiquadFilterResponse, SteadyStateGainFollowsTheCoefficientFormulas)
{
    ResponsePoint const& point = GetParam();
    constexpr std::size_t WINDOW = 4096;

    double const test_frequency = bin_frequency(point.test_frequency, point.sample_rate, WINDOW);
    // When the tone is meant to sit on the cutoff, the cutoff moves to the same rounded frequency.
    // Otherwise a 1000 Hz notch would be probed at 1001.29 Hz, beside its zero. The exact
    // comparison works because both numbers are literals from the table.
    double const filter_frequency = (point.frequency == point.test_frequency ? test_frequency : point.frequency);

    MonoFilter mono(point.sample_rate);
    mono.configure(point.type, filter_frequency, point.q, point.gain);

    // The first two windows, 8192 samples, give the filter time to ring out. Only the third is
    // measured, so the reading is the steady state and not the onset.
    std::vector<double> const output = mono.run(
        Spectrum::sine(3 * WINDOW, test_frequency, point.sample_rate)
    );
    double const measured = Spectrum::amplitude_at(
        output.data() + 2 * WINDOW, WINDOW, test_frequency, point.sample_rate
    );
    double const expected = magnitude_at(
        reference_coefficients(point.type, filter_frequency, point.q, point.gain, point.sample_rate),
        test_frequency,
        point.sample_rate
    );

    // The absolute part of the tolerance carries the notch row, where the expected amplitude is
    // close to zero and a relative tolerance alone would leave no room.
    EXPECT_NEAR(measured, expected, 1e-6 + expected * 1e-6);
    EXPECT_NEAR(Spectrum::to_db(measured), point.nominal_db, point.nominal_tolerance_db);
}


// Nominal values apply at the rounded test frequency. 100 Hz becomes 9 cycles per window, 96.9 Hz,
// so the 1 kHz high-pass is expected at -40.5 dB instead of about -40. The low-pass at 10 kHz
// falls below -40 dB because the digital response bends down towards the Nyquist frequency. The
// notch row accepts anything from -100 to -20 dB.
INSTANTIATE_TEST_SUITE_P(
    AllSevenTypes,
    BiquadFilterResponse,
    ::testing::Values(
        ResponsePoint{"LP 1k, 0 dB resonance", Biquad::LOW_PASS, 1000.0, 0.0, 0.0, 44100.0, 100.0, 0.0, 0.05},
        ResponsePoint{"LP 1k, 0 dB resonance", Biquad::LOW_PASS, 1000.0, 0.0, 0.0, 44100.0, 1000.0, 0.0, 0.05},
        ResponsePoint{"LP 1k, 0 dB resonance", Biquad::LOW_PASS, 1000.0, 0.0, 0.0, 44100.0, 10000.0, -43.3, 0.5},
        ResponsePoint{"LP 1k, 12 dB resonance", Biquad::LOW_PASS, 1000.0, 12.0, 0.0, 44100.0, 1000.0, 12.0, 0.05},
        ResponsePoint{"LP 5k at 96 kHz", Biquad::LOW_PASS, 5000.0, 3.0, 0.0, 96000.0, 5000.0, 3.0, 0.05},
        ResponsePoint{"HP 1k, 0 dB resonance", Biquad::HIGH_PASS, 1000.0, 0.0, 0.0, 44100.0, 10000.0, 0.0, 0.05},
        ResponsePoint{"HP 1k, 0 dB resonance", Biquad::HIGH_PASS, 1000.0, 0.0, 0.0, 44100.0, 1000.0, 0.0, 0.05},
        ResponsePoint{"HP 1k, 0 dB resonance", Biquad::HIGH_PASS, 1000.0, 0.0, 0.0, 44100.0, 100.0, -40.5, 0.3},
        ResponsePoint{"HP 24k at 96 kHz", Biquad::HIGH_PASS, 24000.0, 0.0, 0.0, 96000.0, 24000.0, 0.0, 0.05},
        ResponsePoint{"BP 1k, Q 2", Biquad::BAND_PASS, 1000.0, 2.0, 0.0, 44100.0, 1000.0, 0.0, 0.05},
        ResponsePoint{"BP 1k, Q 2", Biquad::BAND_PASS, 1000.0, 2.0, 0.0, 44100.0, 100.0, -26.0, 1.0},
        ResponsePoint{"Notch 1k, Q 1", Biquad::NOTCH, 1000.0, 1.0, 0.0, 44100.0, 1000.0, -60.0, 40.0},
        ResponsePoint{"Notch 1k, Q 1", Biquad::NOTCH, 1000.0, 1.0, 0.0, 44100.0, 20.0, 0.0, 0.05},
        ResponsePoint{"Bell 1k, Q 1, +12 dB", Biquad::PEAKING, 1000.0, 1.0, 12.0, 44100.0, 1000.0, 12.0, 0.05},
        ResponsePoint{"Bell 1k, Q 1, +12 dB", Biquad::PEAKING, 1000.0, 1.0, 12.0, 44100.0, 18000.0, 0.0, 0.3},
        ResponsePoint{"Bell 3k, Q 4, -18 dB", Biquad::PEAKING, 3000.0, 4.0, -18.0, 48000.0, 3000.0, -18.0, 0.05},
        ResponsePoint{"LS 200, +12 dB", Biquad::LOW_SHELF, 200.0, 0.0, 12.0, 44100.0, 20.0, 12.0, 0.2},
        ResponsePoint{"LS 200, +12 dB", Biquad::LOW_SHELF, 200.0, 0.0, 12.0, 44100.0, 200.0, 6.0, 0.1},
        ResponsePoint{"LS 200, +12 dB", Biquad::LOW_SHELF, 200.0, 0.0, 12.0, 44100.0, 10000.0, 0.0, 0.05},
        ResponsePoint{"HS 4k, -6 dB", Biquad::HIGH_SHELF, 4000.0, 0.0, -6.0, 44100.0, 4000.0, -3.0, 0.1},
        ResponsePoint{"HS 4k, -6 dB", Biquad::HIGH_SHELF, 4000.0, 0.0, -6.0, 44100.0, 20000.0, -6.0, 0.1},
        ResponsePoint{"HS 4k, -6 dB", Biquad::HIGH_SHELF, 4000.0, 0.0, -6.0, 44100.0, 100.0, 0.0, 0.05}
    )
);


TEST(BiquadFilter, ShelvesIgnoreQAndPassBandTypesIgnoreGain)
{
    std::vector<double> const input = noise(8 * BLOCK_SIZE, 3);

    // The flags say whether changing that one setting must change the output. False is the
    // stricter claim: the output has to stay identical to the last bit.
    struct Case
    {
            Type type;
            bool q_matters;
            bool gain_matters;
    };

    for (Case const& c : {
             Case{Biquad::LOW_PASS, true, false},
             Case{Biquad::BAND_PASS, true, false},
             Case{Biquad::PEAKING, true, true},
             Case{Biquad::LOW_SHELF, false, true},
             Case{Biquad::HIGH_SHELF, false, true}}) {
        SCOPED_TRACE(::testing::Message() << "type=" << (int)c.type);

        // Three fresh filters with the same zero state and the same input, so a difference can
        // only come from the one setting that was changed: q from 2 to 5, or gain from 6 to -9 dB.
        MonoFilter reference, other_q, other_gain;
        reference.configure(c.type, 2000.0, 2.0, 6.0);
        other_q.configure(c.type, 2000.0, 5.0, 6.0);
        other_gain.configure(c.type, 2000.0, 2.0, -9.0);

        std::vector<double> const expected = reference.run(input);

        EXPECT_EQ(other_q.run(input) != expected, c.q_matters);
        EXPECT_EQ(other_gain.run(input) != expected, c.gain_matters);
    }
}


// The ways a filter with constant settings may answer: hand on its input block, give zeros,
// multiply by one factor, or really filter.
enum class Expectation { NO_OP,
                         SILENT,
                         GAIN,
                         FILTERED };

struct BypassCase
{
        char const* label;
        Type type;
        double frequency;
        double q;
        double gain;
        double sample_rate;
        Expectation expectation;
        double factor; ///< for GAIN: the expected multiplier
};

std::ostream& operator<<(std::ostream& stream, BypassCase const& c)
{
    return stream << c.label << " at " << c.sample_rate << " Hz";
}


class BiquadFilterBypass : public ::testing::TestWithParam<BypassCase>
{
};


TEST_P(BiquadFilterBypass, ConstantSettingsPassSilenceOrScaleTheInput)
{
    BypassCase const& c = GetParam();
    MonoFilter mono(c.sample_rate);
    mono.configure(c.type, c.frequency, c.q, c.gain);

    std::vector<double> const input = noise(4 * BLOCK_SIZE, 11);
    mono.source.set_signal({input});

    // Rendered round by round instead of through run(), because the block pointers themselves are
    // compared, and run() returns copies.
    for (Integer round = 0; round != 4; ++round) {
        SCOPED_TRACE(::testing::Message() << "round=" << round);

        Sample const* const* const output = SignalProducer::produce(&mono.filter, round, BLOCK_SIZE);
        Integer count = 0;
        // Read after the filter has rendered, since it is the filter that makes the source render
        // this round.
        Sample const* const* const input_block = mono.source.get_last_rendered_block(count);

        ASSERT_EQ(count, BLOCK_SIZE);

        switch (c.expectation) {
            case Expectation::NO_OP:
                // Compares pointers, not samples: a pass-through must return the source's own
                // block without copying it.
                EXPECT_EQ(output, input_block);
                break;

            case Expectation::SILENT:
                for (Integer i = 0; i != BLOCK_SIZE; ++i) {
                    ASSERT_EQ(output[0][i], 0.0) << "sample " << i;
                }
                break;

            case Expectation::GAIN:
                for (Integer i = 0; i != BLOCK_SIZE; ++i) {
                    ASSERT_DOUBLE_EQ(output[0][i], input_block[0][i] * c.factor) << "sample " << i;
                }
                break;

            case Expectation::FILTERED: {
                // A really filtered block needs memory other than the source's, samples that
                // differ from the input, and an audible level. The last check keeps plain silence
                // from passing as filtered.
                EXPECT_NE(output, input_block);
                double difference = 0.0;
                for (Integer i = 0; i != BLOCK_SIZE; ++i) {
                    difference += std::fabs(output[0][i] - input_block[0][i]);
                }
                EXPECT_GT(difference, 0.01);
                EXPECT_GT(Spectrum::rms(output[0], (std::size_t)BLOCK_SIZE), 0.01);
                break;
            }
        }
    }
}


// The limit is not the same for every type. At 96 kHz, where the Nyquist frequency is 48 kHz, a
// low-pass or high shelf at 24 kHz already passes its input, while a high-pass or low shelf at 24
// kHz still filters. A band-pass with Q 0 passes but a notch with Q 0 is silent, and a bell with Q
// 0 is pure gain: +24 dB is 10 ^ (24 / 20) = 10 ^ 1.2.
INSTANTIATE_TEST_SUITE_P(
    EdgeSettings,
    BiquadFilterBypass,
    ::testing::Values(
        BypassCase{"defaults (LP 24k)", Biquad::LOW_PASS, 24000.0, 1.0, 0.0, 44100.0, Expectation::NO_OP, 1.0},
        BypassCase{"defaults (LP 24k)", Biquad::LOW_PASS, 24000.0, 1.0, 0.0, 48000.0, Expectation::NO_OP, 1.0},
        BypassCase{"defaults (LP 24k)", Biquad::LOW_PASS, 24000.0, 1.0, 0.0, 96000.0, Expectation::NO_OP, 1.0},
        BypassCase{"LP at Nyquist", Biquad::LOW_PASS, 22050.0, 1.0, 0.0, 44100.0, Expectation::NO_OP, 1.0},
        BypassCase{"HP 24k", Biquad::HIGH_PASS, 24000.0, 1.0, 0.0, 44100.0, Expectation::SILENT, 0.0},
        BypassCase{"HP 24k", Biquad::HIGH_PASS, 24000.0, 1.0, 0.0, 48000.0, Expectation::SILENT, 0.0},
        BypassCase{"HP 24k", Biquad::HIGH_PASS, 24000.0, 1.0, 0.0, 96000.0, Expectation::FILTERED, 0.0},
        BypassCase{"BP with Q 0", Biquad::BAND_PASS, 1000.0, 0.0, 0.0, 44100.0, Expectation::NO_OP, 1.0},
        BypassCase{"BP at the limit", Biquad::BAND_PASS, 22050.0, 1.0, 0.0, 44100.0, Expectation::SILENT, 0.0},
        BypassCase{"Notch with Q 0", Biquad::NOTCH, 1000.0, 0.0, 0.0, 44100.0, Expectation::SILENT, 0.0},
        BypassCase{"Notch with Q 0 at the limit", Biquad::NOTCH, 24000.0, 0.0, 0.0, 48000.0, Expectation::NO_OP, 1.0},
        BypassCase{"Bell with gain 0", Biquad::PEAKING, 1000.0, 1.0, 0.0, 44100.0, Expectation::NO_OP, 1.0},
        BypassCase{"Bell at the limit", Biquad::PEAKING, 24000.0, 1.0, 12.0, 44100.0, Expectation::NO_OP, 1.0},
        BypassCase{"Bell with Q 0, +24 dB", Biquad::PEAKING, 1000.0, 0.0, 24.0, 44100.0, Expectation::GAIN, Math::pow_10(1.2)},
        BypassCase{"LS at Nyquist, -12 dB", Biquad::LOW_SHELF, 22050.0, 1.0, -12.0, 44100.0, Expectation::GAIN, Math::pow_10(-0.6)},
        BypassCase{"LS 24k, +6 dB", Biquad::LOW_SHELF, 24000.0, 1.0, 6.0, 96000.0, Expectation::FILTERED, 0.0},
        BypassCase{"HS at the limit", Biquad::HIGH_SHELF, 24000.0, 1.0, -12.0, 96000.0, Expectation::NO_OP, 1.0}
    )
);


// Explains the factors in the table above: the result is about 15.62, where the true power is
// about 15.85. A factor taken from std::pow would be off by more than one percent and fail the
// GAIN cases.
TEST(BiquadFilter, TwentyFourDecibelsOfPureGainAreTheIteratedPowerOfTen)
{
    /* (1 + 1.2 ln 10 / 256) ^ 256: a little below 10 ^ 1.2. */
    double const expected = std::pow(1.0 + 1.2 * std::log(10.0) / 256.0, 256.0);

    EXPECT_NEAR(Math::pow_10(1.2), expected, 1e-12);
    EXPECT_LT(Math::pow_10(1.2), std::pow(10.0, 1.2));
}


TEST(BiquadFilter, PerSampleCoefficientsEqualConstantOnesForEqualValues)
{
    std::vector<double> const input = noise(6 * BLOCK_SIZE, 21);

    // Counting through the types relies on their values being consecutive, with LOW_PASS first and
    // HIGH_SHELF last.
    for (Type type = Biquad::LOW_PASS; type <= Biquad::HIGH_SHELF; ++type) {
        SCOPED_TRACE(::testing::Message() << "type=" << (int)type);

        MonoFilter constant, per_sample;
        constant.configure(type, 1500.0, 3.0, 5.0);
        per_sample.configure(type, 1500.0, 3.0, 5.0);

        /* A ramp to the value it already has keeps every parameter
        non-constant for the rounds it lasts, without changing a value. */
        double const duration = 6.0 * BLOCK_SIZE / 44100.0;
        // The ramps last 768 samples, the full length of the input, so no round falls back to
        // constant coefficients. Since the comparison is exact, both ways of computing them must
        // do the same arithmetic.
        per_sample.filter.frequency.schedule_linear_ramp(duration, 1500.0);
        per_sample.filter.q.schedule_linear_ramp(duration, 3.0);
        per_sample.filter.gain.schedule_linear_ramp(duration, 5.0);

        EXPECT_EQ(per_sample.run(input), constant.run(input));
    }
}


TEST(BiquadFilter, TwoSegmentsRenderTheSameAsOne)
{
    std::vector<double> const input = noise(4 * BLOCK_SIZE, 31);

    // In the second pass the ramp covers three of the four rounds, so the last one also splits a
    // round that is constant again.
    for (bool const is_per_sample : {false, true}) {
        SCOPED_TRACE(is_per_sample ? "per-sample coefficients" : "constant coefficients");

        MonoFilter whole, split;

        for (MonoFilter* mono : {&whole, &split}) {
            mono->configure(Biquad::PEAKING, 900.0, 2.0, 8.0);

            if (is_per_sample) {
                mono->filter.frequency.schedule_linear_ramp(3.0 * BLOCK_SIZE / 44100.0, 4000.0);
            }
        }

        /* An event of no meaning to the filter splits each round at sample 37. */
        for (Integer round = 0; round != 4; ++round) {
            // The events fall on samples 37, 165, 293 and 421. The second segment of a round must
            // take up the filter memory where the first left it, and read per-sample coefficients
            // from sample 37 on, not from the start of the block.
            split.filter.schedule(7, ((double)round * BLOCK_SIZE + 37.0) / 44100.0);
        }

        EXPECT_EQ(split.run(input), whole.run(input));
    }
}


TEST(BiquadFilter, SweptCutoffUsesOneCoefficientSetPerSample)
{
    MonoFilter mono;
    mono.configure(Biquad::LOW_PASS, 500.0, 6.0, 0.0);
    // The ramp covers 256 samples, the first two of the three rounds, so the change from
    // per-sample to constant coefficients is tested as well.
    mono.filter.frequency.schedule_linear_ramp(2.0 * BLOCK_SIZE / 44100.0, 8000.0);

    std::vector<double> const input = noise(3 * BLOCK_SIZE, 8);
    mono.source.set_signal({input});

    std::vector<double> frequencies;
    std::vector<double> output;

    for (Integer round = 0; round != 3; ++round) {
        Sample const* const* const block = SignalProducer::produce(&mono.filter, round, BLOCK_SIZE);
        // Asked for the same round right after the filter, to get the frequency values that round
        // was filtered with.
        Sample const* const frequency_block = FloatParam::produce(&mono.filter.frequency, round, BLOCK_SIZE)[0];

        output.insert(output.end(), block[0], block[0] + BLOCK_SIZE);

        for (Integer i = 0; i != BLOCK_SIZE; ++i) {
            /* The third round is constant again: its values are the target. */
            frequencies.push_back(round < 2 ? frequency_block[i] : 8000.0);
        }
    }

    EXPECT_LT(frequencies[1], frequencies[200]);
    EXPECT_DOUBLE_EQ(frequencies[2 * BLOCK_SIZE], 8000.0);

    // Starts at zero because the settled filter has only seen silence.
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;

    for (std::size_t i = 0; i != input.size(); ++i) {
        Coefficients const k = reference_coefficients(Biquad::LOW_PASS, frequencies[i], 6.0, 0.0, 44100.0);
        // Older inputs and outputs are weighted with the coefficients of the current sample, not
        // with those in force when they were stored. Keeping intermediate sums as state instead
        // would give other values during a sweep.
        double const y = k.b0 * input[i] + k.b1 * x1 + k.b2 * x2 - k.a1 * y1 - k.a2 * y2;

        // The older value has to be saved before the newer one overwrites it.
        x2 = x1;
        x1 = input[i];
        y2 = y1;
        y1 = y;

        ASSERT_NEAR(output[i], y, 1e-12) << "sample " << i;
    }
}


TEST(BiquadFilter, VaryingFrequencyReachingTheLimitGivesZeroOrUnfilteredSamples)
{
    /* Band-pass turns to zero coefficients at the limit, notch to pass. */
    for (Type type : {Biquad::BAND_PASS, Biquad::NOTCH}) {
        SCOPED_TRACE(::testing::Message() << "type=" << (int)type);

        MonoFilter mono;
        mono.configure(type, 1000.0, 2.0, 0.0);
        // The ramp ends at sample 64 on 22050 Hz, half the sample rate, so the second half of the
        // block runs at the limit. The notch must then return the input exactly, with nothing left
        // of the earlier samples it remembers.
        mono.filter.frequency.schedule_linear_ramp(64.0 / 44100.0, 22050.0);

        std::vector<double> const input = noise(BLOCK_SIZE, 4);
        std::vector<double> const output = mono.run(input);

        for (Integer i = 64; i != BLOCK_SIZE; ++i) {
            ASSERT_EQ(output[(std::size_t)i], type == Biquad::NOTCH ? input[(std::size_t)i] : 0.0)
                << "sample " << i;
        }
    }
}


// Two special cases meet here: a notch at the limit passes and a notch with Q 0 is silent. With
// constant values the limit wins; with per-sample values the zero Q wins.
TEST(BiquadFilter, NotchWithQZeroAtTheLimitPassesWhenConstantAndZeroesWhenVarying)
{
    std::vector<double> const input = noise(BLOCK_SIZE, 6);

    MonoFilter constant;
    constant.configure(Biquad::NOTCH, 22050.0, 0.0, 0.0);
    EXPECT_EQ(constant.run(input), input);

    MonoFilter varying;
    varying.configure(Biquad::NOTCH, 22050.0, 0.0, 0.0);
    // A ramp from 0 to 0 over the whole block changes no value but forces the per-sample path.
    varying.filter.q.schedule_linear_ramp(BLOCK_SIZE / 44100.0, 0.0);
    EXPECT_EQ(varying.run(input), std::vector<double>(BLOCK_SIZE, 0.0));
}


TEST(BiquadFilter, SilentRoundKeepsTheStateOfTheLastAudibleSamples)
{
    std::vector<double> const input = noise(3 * BLOCK_SIZE, 9);
    // The input without its middle block. Since the silent round leaves the filter's memory alone,
    // the third block must sound as if it directly followed the first.
    std::vector<double> first_and_third(input.begin(), input.begin() + BLOCK_SIZE);
    first_and_third.insert(first_and_third.end(), input.begin() + 2 * BLOCK_SIZE, input.end());

    MonoFilter interrupted;
    interrupted.configure(Biquad::HIGH_PASS, 300.0, 3.0, 0.0);
    interrupted.source.set_signal({input});

    std::vector<double> output_a;

    for (Integer round = 0; round != 3; ++round) {
        /* The middle round is silent: a high-pass at the Nyquist frequency. */
        interrupted.filter.frequency.set_value(round == 1 ? 22050.0 : 300.0);
        Sample const* const* const block = SignalProducer::produce(&interrupted.filter, round, BLOCK_SIZE);

        if (round == 1) {
            for (Integer i = 0; i != BLOCK_SIZE; ++i) {
                ASSERT_EQ(block[0][i], 0.0);
            }
        } else {
            output_a.insert(output_a.end(), block[0], block[0] + BLOCK_SIZE);
        }
    }

    MonoFilter uninterrupted;
    uninterrupted.configure(Biquad::HIGH_PASS, 300.0, 3.0, 0.0);

    EXPECT_EQ(output_a, uninterrupted.run(first_and_third));
}


TEST(BiquadFilter, SilentRoundStillAdvancesTheFrequencyClock)
{
    MonoFilter mono;
    mono.configure(Biquad::HIGH_PASS, 22050.0, 1.0, 0.0);

    /* Due at sample 192: in the second round at sample 64, unless the silent
    first round forgot to advance the parameter's clock. */
    mono.filter.frequency.schedule_value(192.0 / 44100.0, 1000.0);

    std::vector<double> const output = mono.run(noise(2 * BLOCK_SIZE, 10));

    // 192 = 128 + 64: the silent first round and the first half of the second. A clock that stood
    // still during round one would put the change at sample 320, beyond this input.
    for (std::size_t i = 0; i != 192; ++i) {
        ASSERT_EQ(output[i], 0.0) << "sample " << i;
    }

    EXPECT_NE(output[192], 0.0);
    EXPECT_GT(Spectrum::rms(std::vector<double>(output.begin() + 192, output.end())), 0.1);
}


TEST(BiquadFilter, ResetClearsStateButKeepsSettings)
{
    std::vector<double> const input = noise(4 * BLOCK_SIZE, 12);

    MonoFilter used;
    used.configure(Biquad::PEAKING, 800.0, 2.0, 9.0);
    used.run(input);
    // The settings are not configured again after the reset, so equal output also proves that they
    // survived it. The settling round then uses up the cancel event the reset left behind.
    used.filter.reset();
    used.settle();

    MonoFilter fresh;
    fresh.configure(Biquad::PEAKING, 800.0, 2.0, 9.0);

    // The used filter has already rendered rounds 0 to 3, so it continues at 100 and not with
    // numbers it has seen.
    EXPECT_EQ(used.run(input, 100), fresh.run(input));
}


TEST(BiquadFilter, StereoChannelsAreFilteredIndependently)
{
    SignalSource source(2, {noise(2 * BLOCK_SIZE, 1), noise(2 * BLOCK_SIZE, 2)});
    Biquad::TypeParam type("T");
    // This filter is not settled, so the reset event makes its first round non-constant. The
    // result still has to match the settled mono filters, as equal values give equal samples on
    // both paths. Type, q and gain keep their defaults, which the mono filters set explicitly.
    Biquad stereo("S", source, type);
    stereo.frequency.set_value(700.0);

    std::vector<std::vector<double>> const output = Testing::render_rounds(stereo, 2, BLOCK_SIZE);

    for (int c = 0; c != 2; ++c) {
        MonoFilter mono;
        mono.configure(Biquad::LOW_PASS, 700.0, 1.0, 0.0);

        // Seeds 1 and 2 build the input of each channel again.
        EXPECT_EQ(output[(std::size_t)c], mono.run(noise(2 * BLOCK_SIZE, (unsigned)c + 1)));
    }
}


TEST(BiquadFilter, RandomSettingsNeverProduceNonFiniteOrRunawaySamples)
{
    std::mt19937 generator(2027);
    std::uniform_int_distribution<int> type_distribution(0, 6);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    double const sample_rates[] = {22050.0, 44100.0, 48000.0, 96000.0, 192000.0};

    for (int trial = 0; trial != 60; ++trial) {
        double const sample_rate = sample_rates[trial % 5];
        Type const type = (Type)type_distribution(generator);
        SCOPED_TRACE(::testing::Message() << "trial=" << trial << " type=" << (int)type << " rate=" << sample_rate);

        MonoFilter mono(sample_rate);
        // Draws from 1 to 24000 Hz, Q 0 to 30 and -48 to 24 dB. At the 22050 Hz rate many of these
        // frequencies lie above the Nyquist frequency, which is intended here.
        mono.configure(type, 1.0 + 23999.0 * unit(generator), 30.0 * unit(generator), -48.0 + 72.0 * unit(generator));
        mono.filter.frequency.schedule_linear_ramp(
            4.0 * BLOCK_SIZE / sample_rate, 1.0 + 23999.0 * unit(generator)
        );
        // The Q ramp ends one round before the frequency ramp, and the remaining 12 of the 16
        // rounds run on constant values, so an unstable filter has time to grow.
        mono.filter.q.schedule_linear_ramp(3.0 * BLOCK_SIZE / sample_rate, 30.0 * unit(generator));

        std::vector<double> const output = mono.run(noise(16 * BLOCK_SIZE, (unsigned)trial));

        ASSERT_TRUE(Spectrum::all_finite(output));
        // A wide bound: the highest resonance, 30 dB, is a factor of about 32, so only real
        // instability should come near 1000.
        ASSERT_LT(Spectrum::peak(output), 1000.0);
    }
}


TEST(BiquadFilter, RenderingAllocatesNothing)
{
    MonoFilter mono;
    mono.configure(Biquad::LOW_SHELF, 300.0, 1.0, 6.0);
    mono.source.set_signal({noise(64 * BLOCK_SIZE, 13)});
    mono.filter.frequency.schedule_linear_ramp(8.0 * BLOCK_SIZE / 44100.0, 3000.0);

    // Created after the signal and the ramp are set up, so that only rendering is counted. The
    // first 8 rounds use the ramp and the other 56 are constant.
    Testing::CountAllocations counter;

    for (Integer round = 0; round != 64; ++round) {
        SignalProducer::produce(&mono.filter, round, BLOCK_SIZE);
    }

    EXPECT_EQ(counter.counts().allocations, 0);
}


/* Shared coefficient cache */

namespace
{

/// One filter slot: leaders shared by `voices` follower filters that use one
/// cache, each over its own input.
struct FilterSlot
{
        static constexpr int VOICES = 3;

        FilterSlot()
            : type("T"),
              frequency("FRQ", 1.0, 24000.0, 24000.0),
              q("Q", 0.0, 30.0, 1.0),
              gain("G", -48.0, 24.0, 0.0)
        {
            for (int v = 0; v != VOICES; ++v) {
                // The voices get the same noise, so their outputs can be compared directly and a
                // difference points to the coefficients. The unique_ptr keeps a source at its
                // address when the vector grows, as the filter built on it needs.
                sources.push_back(std::make_unique<SignalSource>(1, std::vector<std::vector<double>>{noise(64 * BLOCK_SIZE, 77)}));
                filters.push_back(
                    std::make_unique<Biquad>(*sources.back(), type, frequency, q, gain, &cache)
                );
            }

            settle();
        }

        // Each voice is settled separately because it has parameters of its own beside the shared
        // leaders. The noise is put back afterwards for the test's rounds.
        void settle()
        {
            for (int v = 0; v != VOICES; ++v) {
                sources[(std::size_t)v]->set_signal({});
                SignalProducer::produce(filters[(std::size_t)v].get(), SETTLING_ROUND, BLOCK_SIZE);
                sources[(std::size_t)v]->set_signal({noise(64 * BLOCK_SIZE, 77)});
            }
        }

        // Returns a copy, so a block can be compared with later ones.
        std::vector<double> render(int const voice, Integer const round)
        {
            Sample const* const* const block = SignalProducer::produce(filters[(std::size_t)voice].get(), round, BLOCK_SIZE);

            return std::vector<double>(block[0], block[0] + BLOCK_SIZE);
        }

        Biquad::TypeParam type;
        FloatParam frequency;
        FloatParam q;
        FloatParam gain;
        // Declared before the filters, so it is destroyed after them: they hold a pointer to it,
        // and resetting a filter writes to it.
        BiquadFilterSharedCache cache;
        std::vector<std::unique_ptr<SignalSource>> sources;
        std::vector<std::unique_ptr<Biquad>> filters;
};

}


TEST(BiquadFilterSharedCache, StartsEmpty)
{
    BiquadFilterSharedCache const cache;

    // The tests count rounds from 0, so -1 matches none of them and a new cache cannot pass for a
    // filled one.
    EXPECT_EQ(cache.round, -1);
    EXPECT_EQ(cache.b0_buffer, nullptr);
    EXPECT_FALSE(cache.is_no_op);
    EXPECT_FALSE(cache.is_silent);
    EXPECT_FALSE(cache.are_coefficients_constant);
}


TEST(BiquadFilterSharedCache, VoicesOfOneSlotShareTheFirstVoicesCoefficientsWithinARound)
{
    FilterSlot slot;
    slot.frequency.set_value(1000.0);

    std::vector<double> const first = slot.render(0, 0);
    EXPECT_EQ(slot.cache.round, 0);

    /*
    Nothing changes a leader within a round in the engine; doing it here
    shows whether the second voice computed coefficients of its own.
    */
    slot.frequency.set_value(5000.0);
    // Equal only if voice 1 took the stored 1000 Hz coefficients: input and starting state are the
    // same as for voice 0, but the leader now stands at 5000 Hz.
    EXPECT_EQ(slot.render(1, 0), first);

    /*
    The next round computes afresh, whichever voice comes first: here the
    third voice, at 5000 Hz; the first voice then reuses that set although
    the leader went back to 1000 Hz, just like a filter of its own that saw
    1000 Hz in the first round and 5000 Hz in the second.
    */
    slot.render(2, 1);
    EXPECT_EQ(slot.cache.round, 1);
    slot.frequency.set_value(1000.0);
    std::vector<double> const reused = slot.render(0, 1);

    // Repeats what voice 0 went through, including the filter memory left by round 0, which a
    // filter rendering round 1 alone would lack.
    MonoFilter reference;
    reference.configure(Biquad::LOW_PASS, 1000.0, 1.0, 0.0);
    reference.source.set_signal({noise(64 * BLOCK_SIZE, 77)});
    SignalProducer::produce(&reference.filter, 0, BLOCK_SIZE);
    reference.filter.frequency.set_value(5000.0);
    Sample const* const* const expected = SignalProducer::produce(&reference.filter, 1, BLOCK_SIZE);

    EXPECT_EQ(reused, std::vector<double>(expected[0], expected[0] + BLOCK_SIZE));
}


TEST(BiquadFilterSharedCache, NoOpRoundHandsEachVoiceItsOwnInput)
{
    FilterSlot slot;

    for (int v = 0; v != FilterSlot::VOICES; ++v) {
        Sample const* const* const output = SignalProducer::produce(slot.filters[(std::size_t)v].get(), 0, BLOCK_SIZE);
        Integer count = 0;

        // The cache may share the decision to pass the input, but not the block: each voice has to
        // return its own source's memory, not that of the voice that stored the entry.
        EXPECT_EQ(output, slot.sources[(std::size_t)v]->get_last_rendered_block(count));
    }

    EXPECT_TRUE(slot.cache.is_no_op);
}


TEST(BiquadFilterSharedCache, EnvelopeOnARelevantParameterStopsSharing)
{
    FilterSlot slot;
    Envelope envelope("N1");
    slot.frequency.set_envelope(&envelope);

    /* With an envelope on the leader each voice has its own value. */
    slot.filters[0]->frequency.set_value(1000.0);
    slot.filters[1]->frequency.set_value(3000.0);

    // The inputs are the same noise, so the blocks differ only because each voice used its own
    // cutoff, 1000 or 3000 Hz.
    EXPECT_NE(slot.render(0, 0), slot.render(1, 0));
    EXPECT_NE(slot.cache.round, 0);
}


TEST(BiquadFilterSharedCache, EnvelopeOnTheUnusedParameterKeepsTimeOnEveryVoice)
{
    FilterSlot slot;
    Envelope envelope("N1");
    slot.frequency.set_value(2000.0);
    slot.gain.set_envelope(&envelope);

    // The type is left at low-pass, which ignores gain, so an envelope there need not stop
    // sharing. Each voice starts its own envelope at the same time.
    for (int v = 0; v != FilterSlot::VOICES; ++v) {
        slot.filters[(std::size_t)v]->gain.start_envelope(0.0);
    }

    for (Integer round = 0; round != 40; ++round) {
        for (int v = 0; v != FilterSlot::VOICES; ++v) {
            slot.render(v, round);
        }

        SCOPED_TRACE(::testing::Message() << "round=" << round);
        EXPECT_EQ(slot.cache.round, round);
        // Voice 0 renders first and stores the entry; the others reuse it. They must still move
        // their gain envelope on, or their values would fall behind voice 0 round by round.
        EXPECT_EQ(slot.filters[1]->gain.get_value(), slot.filters[0]->gain.get_value());
        EXPECT_EQ(slot.filters[2]->gain.get_value(), slot.filters[0]->gain.get_value());
    }

    /* The envelope has moved the gain away from where it started. */
    EXPECT_NE(slot.filters[2]->gain.get_value(), -48.0);
}


TEST(BiquadFilterSharedCache, EntryIsDroppedWhenItsArraysBecomeStale)
{
    struct Change
    {
            char const* label;
            // The lambdas capture nothing, so they convert to plain function pointers. The block
            // size case changes the size and puts it back, so the later rounds still fit
            // BLOCK_SIZE.
            void (*apply)(Biquad&);
    };

    for (Change const& change : {
             Change{"reset", [](Biquad& f) { f.reset(); }},
             Change{"block size", [](Biquad& f) { f.set_block_size(256); f.set_block_size(BLOCK_SIZE); }},
             Change{"sample rate", [](Biquad& f) { f.set_sample_rate(48000.0); }}}) {
        SCOPED_TRACE(change.label);

        FilterSlot slot;
        slot.frequency.set_value(1000.0);
        slot.render(0, 7);
        ASSERT_EQ(slot.cache.round, 7);

        // Applied to voice 0 because it rendered round 7 and stored the entry; the cached pointer
        // must not outlive a change to that voice's arrays.
        change.apply(*slot.filters[0]);
        EXPECT_EQ(slot.cache.round, -1);
        EXPECT_EQ(slot.cache.b0_buffer, nullptr);

        /* The same round value again (a restarted counter) computes anew. */
        slot.frequency.set_value(6000.0);
        // Voice 1 has not rendered round 7 yet. Had the entry stayed, its round number would match
        // and the voice would use the 1000 Hz coefficients instead of the new 6000 Hz ones.
        std::vector<double> const after = slot.render(1, 7);

        FilterSlot fresh;
        fresh.frequency.set_value(6000.0);
        // The change touched voice 0 only, so the comparison takes its sample rate from voice 1,
        // the voice being compared.
        for (auto& filter : fresh.filters) {
            filter->set_sample_rate(slot.filters[1]->get_sample_rate());
        }
        EXPECT_EQ(after, fresh.render(1, 7));
    }
}
