/*
 * Checks what the tables of standard and custom wavetables contain, how they are scaled and how
 * lookup() reads them. Table k holds the first k + 1 partials as one cycle of 2048 samples, and
 * lookup() chooses among the tables by d, the Nyquist frequency divided by the absolute frequency.
 * Position and table choice live in a WavetableState, which reset_state() prepares; a lookup reads
 * at the position plus a phase offset and then advances the position. Helpers turn tables and
 * played samples into spectra, where harmonics can be compared with a formula.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "dsp/wavetable.hpp"
#include "tests/support/spectrum.hpp"


namespace QUIRN
{

namespace
{

constexpr double SAMPLE_RATE = 44100.0;
constexpr double NYQUIST = SAMPLE_RATE / 2.0;
constexpr double PI = 3.141592653589793;


WavetableState make_state(
    double const sample_rate = SAMPLE_RATE,
    double const frequency = 440.0,
    double const start_time_offset = 0.0
)
{
    WavetableState state;
    Wavetable::reset_state(
        &state, 1.0 / sample_rate, sample_rate / 2.0, frequency, start_time_offset
    );

    return state;
}


std::vector<double> play(
    Wavetable const& wavetable,
    double const frequency,
    std::size_t const count,
    double const sample_rate = SAMPLE_RATE
)
{
    WavetableState state = make_state(sample_rate, frequency);
    std::vector<double> samples(count);

    for (std::size_t i = 0; i != count; ++i) {
        samples[i] = wavetable.lookup(&state, frequency, 0.0);
    }

    return samples;
}


/// One table of a wavetable, as a signal of 2048 samples.
std::vector<double> table_samples(Wavetable const& wavetable, Integer const table)
{
    std::vector<double> samples((std::size_t)Wavetable::SIZE);

    for (Integer j = 0; j != Wavetable::SIZE; ++j) {
        samples[(std::size_t)j] = wavetable.get_sample(table, j);
    }

    return samples;
}


/// Amplitude of harmonic h within one table (the table is one cycle).
double harmonic_in_table(std::vector<double> const& table, int const h)
{
    // With the table size passed as the sample rate, a frequency of h means h cycles per table,
    // which is harmonic h.
    return Spectrum::amplitude_at(table, (double)h, (double)Wavetable::SIZE);
}


double peak_of_table(Wavetable const& wavetable, Integer const table)
{
    return Spectrum::peak(table_samples(wavetable, table));
}


// The relative amplitude is a magnitude, so a waveform and its inverse share one formula, and
// signs are left to a separate test. It must be 1 for h = 1, since measured values are divided by
// the fundamental.
struct WaveformCase
{
        char const* name;
        Wavetable const* (*get)();
        Integer partials;
        /// Expected amplitude of harmonic h relative to the fundamental.
        double (*relative_amplitude)(int h);
};


double saw_relative(int const h)
{
    return 1.0 / h;
}
double soft_saw_relative(int const h)
{
    // The sawtooth's 1/h times 5/(h + 4), a factor that is 1 at the fundamental and falls from
    // there: harmonic 2 gets 5/12 instead of 1/2.
    return 5.0 / (h * (h + 4.0));
}
double triangle_relative(int const h)
{
    return h % 2 == 1 ? 1.0 / ((double)h * h) : 0.0;
}
double soft_triangle_relative(int const h)
{
    return triangle_relative(h) * 5.0 / (h + 4.0);
}
double square_relative(int const h)
{
    return h % 2 == 1 ? 1.0 / h : 0.0;
}
double soft_square_relative(int const h)
{
    return square_relative(h) * 5.0 / (h + 4.0);
}
double sine_relative(int const h)
{
    return h == 1 ? 1.0 : 0.0;
}


// The order matters: the position of a row is also the index under which StandardWaveforms::get()
// has to return the same wavetable.
WaveformCase const WAVEFORMS[] = {
    {"sine", StandardWaveforms::sine, 1, sine_relative},
    {"sawtooth", StandardWaveforms::sawtooth, 384, saw_relative},
    {"soft sawtooth", StandardWaveforms::soft_sawtooth, 192, soft_saw_relative},
    {"inverse sawtooth", StandardWaveforms::inverse_sawtooth, 384, saw_relative},
    {"soft inverse sawtooth", StandardWaveforms::soft_inverse_sawtooth, 192, soft_saw_relative},
    {"triangle", StandardWaveforms::triangle, 384, triangle_relative},
    {"soft triangle", StandardWaveforms::soft_triangle, 192, soft_triangle_relative},
    {"square", StandardWaveforms::square, 384, square_relative},
    {"soft square", StandardWaveforms::soft_square, 192, soft_square_relative},
};

}


TEST(StandardWaveforms, FullTablesHoldTheirHarmonicSeries)
{
    for (WaveformCase const& waveform : WAVEFORMS) {
        SCOPED_TRACE(waveform.name);
        Wavetable const& wavetable = *waveform.get();

        ASSERT_EQ(waveform.partials, wavetable.get_partials());
        ASSERT_EQ(&wavetable, StandardWaveforms::get(&waveform - WAVEFORMS));

        std::vector<double> const full = table_samples(wavetable, waveform.partials - 1);
        double const fundamental = harmonic_in_table(full, 1);

        // Must stay ascending, since the loop stops at the first harmonic the waveform lacks: 383
        // for the soft ones, 2 for the sine, whose row therefore checks only the partial count and
        // the index.
        for (int h : {2, 3, 4, 5, 10, 51, 100, 191, 192, 383, 384}) {
            if (h > waveform.partials) {
                break;
            }

            SCOPED_TRACE(h);
            EXPECT_NEAR(
                waveform.relative_amplitude(h),
                harmonic_in_table(full, h) / fundamental,
                1e-9
            );
        }
    }
}


TEST(StandardWaveforms, TableKHoldsExactlyTheFirstKPlusOnePartials)
{
    Wavetable const& saw = *StandardWaveforms::sawtooth();

    for (Integer k : {0, 1, 2, 48, 49, 190, 382}) {
        SCOPED_TRACE(k);
        std::vector<double> const table = table_samples(saw, k);
        double const fundamental = harmonic_in_table(table, 1);

        EXPECT_NEAR(1.0 / (k + 1.0), harmonic_in_table(table, (int)k + 1) / fundamental, 1e-9);
        // At k = 382 this is harmonic 384, which the wavetable does have one table further up, so
        // its absence shows that each tested table is cut at its own count.
        EXPECT_LT(harmonic_in_table(table, (int)k + 2) / fundamental, 1e-10);
    }
}


TEST(StandardWaveforms, SawtoothAndSquareAreSignedLikeTheirSeries)
{
    /* A quarter cycle in, the sawtooth rises and the inverse one falls. */
    EXPECT_GT(StandardWaveforms::sawtooth()->get_sample(383, 256), 0.0);
    EXPECT_LT(StandardWaveforms::inverse_sawtooth()->get_sample(383, 256), 0.0);
    EXPECT_DOUBLE_EQ(
        StandardWaveforms::sawtooth()->get_sample(383, 700),
        -StandardWaveforms::inverse_sawtooth()->get_sample(383, 700)
    );
    EXPECT_GT(StandardWaveforms::square()->get_sample(383, 512), 0.0);
    EXPECT_LT(StandardWaveforms::square()->get_sample(383, 1536), 0.0);
}


TEST(StandardWaveforms, EachIsNormalisedByThePeakOverAllItsTables)
{
    // The peak table is the one that holds the largest sample of the whole wavetable. One factor
    // serves all tables, so others may stay below 1: the square peaks with its fundamental alone,
    // and its full table is lower.
    struct PeakCase
    {
            char const* name;
            Wavetable const* wavetable;
            Integer peak_table;
            bool full_table_is_below_peak;
    };

    PeakCase const cases[] = {
        {"sine", StandardWaveforms::sine(), 0, false},
        {"square", StandardWaveforms::square(), 0, true},
        {"sawtooth", StandardWaveforms::sawtooth(), 340, true},
        {"triangle", StandardWaveforms::triangle(), 383, false},
    };

    for (PeakCase const& c : cases) {
        SCOPED_TRACE(c.name);
        Integer const full = c.wavetable->get_partials() - 1;

        EXPECT_DOUBLE_EQ(1.0, peak_of_table(*c.wavetable, c.peak_table));

        if (c.full_table_is_below_peak) {
            EXPECT_LT(peak_of_table(*c.wavetable, full), 0.999);
        } else {
            EXPECT_DOUBLE_EQ(1.0, peak_of_table(*c.wavetable, full));
        }

        for (Integer k = 0; k <= full; ++k) {
            ASSERT_LE(peak_of_table(*c.wavetable, k), 1.0) << k;
        }
    }

    /* The sine's peak is sample 512 itself, so its factor is exactly 1. */
    EXPECT_EQ(1.0, StandardWaveforms::sine()->get_sample(0, 512));
    // The constant is 2 pi / 2048, so sample 256 is the sine of pi/4. The comparison is exact, so
    // the table has to round the same way.
    EXPECT_EQ(std::sin(256 * 0.0030679615757712823), StandardWaveforms::sine()->get_sample(0, 256));
}


TEST(Wavetable, AllZeroCoefficientsStaySilentAndAreNotNormalised)
{
    double const zeros[10] = {};
    Wavetable custom(zeros, 10);

    for (Integer k = 0; k != 10; ++k) {
        EXPECT_EQ(0.0, peak_of_table(custom, k)) << k;
    }

    // The peak over all tables is 0 here, and scaling by its inverse would turn the samples into
    // NaN.
    custom.normalize();
    EXPECT_EQ(0.0, peak_of_table(custom, 9));

    WavetableState state = make_state();
    EXPECT_EQ(0.0, custom.lookup(&state, 440.0, 100.0));
}


TEST(Wavetable, UpdatedCoefficientsAreNotRescaled)
{
    double const zeros[10] = {};
    double const ones[10] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    Wavetable custom(zeros, 10);

    custom.update_coefficients(ones);

    // Ten equal sines add up to a peak of about 7.6, nine to about 6.9. Normalised tables would
    // stay within 1, and harmonic 10 would lose its amplitude of 1.
    EXPECT_NEAR(7.6, peak_of_table(custom, 9), 0.05);
    EXPECT_NEAR(6.9, peak_of_table(custom, 8), 0.05);
    EXPECT_NEAR(1.0, harmonic_in_table(table_samples(custom, 9), 10), 1e-12);

    double const first_only[10] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // A second update replaces the first: with partials 2 to 10 at zero, even the last table is a
    // plain sine.
    custom.update_coefficients(first_only);

    EXPECT_DOUBLE_EQ(1.0, peak_of_table(custom, 9));
    EXPECT_EQ(1.0, custom.get_sample(9, 512));
}


TEST(WavetableLookup, NearZeroFrequencyGivesOneAndHoldsThePosition)
{
    Wavetable const& saw = *StandardWaveforms::sawtooth();

    // These count as zero, while 0.0000001 already plays in the test of very low frequencies. The
    // phase offset of 17 must have no effect.
    for (double frequency : {0.0, 0.00000009, -0.00000009}) {
        SCOPED_TRACE(frequency);
        WavetableState state = make_state();
        state.sample_index = 123.5;

        EXPECT_EQ(1.0, saw.lookup(&state, frequency, 17.0));
        EXPECT_EQ(123.5, state.sample_index);
    }
}


TEST(WavetableLookup, AboveNyquistOrNanIsSilentAndHoldsThePosition)
{
    Wavetable const& saw = *StandardWaveforms::sawtooth();

    for (
        double frequency : {
            // The limit itself still plays: the blending test looks up NYQUIST and gets table 0.
            // An infinite or NaN step added to the position would spoil it, so the position is
            // checked as well as the sample.
            NYQUIST + 0.001,
            -NYQUIST - 0.001,
            std::numeric_limits<double>::infinity(),
            std::numeric_limits<double>::quiet_NaN(),
        }
    ) {
        SCOPED_TRACE(frequency);
        WavetableState state = make_state();
        state.sample_index = 99.0;

        EXPECT_EQ(0.0, saw.lookup(&state, frequency, 0.0));
        EXPECT_EQ(99.0, state.sample_index);
    }
}


TEST(WavetableLookup, AdvancesByFrequencyTimesScaleAndRunsBackwardsWhenNegative)
{
    Wavetable const& sine = *StandardWaveforms::sine();
    WavetableState state = make_state();
    double const step = 440.0 * 2048.0 / SAMPLE_RATE;

    sine.lookup(&state, 440.0, 0.0);
    EXPECT_NEAR(step, state.sample_index, 1e-12);

    // The first backward step returns from 20.43 to about 0, the second passes below it and wraps
    // to 2048 - 20.43 = 2027.57.
    sine.lookup(&state, -440.0, 0.0);
    sine.lookup(&state, -440.0, 0.0);
    EXPECT_NEAR(2048.0 - step, state.sample_index, 1e-9);
}


TEST(WavetableLookup, ChoosesTablesByTheBlendingRule)
{
    struct BlendCase
    {
            double frequency;
            bool blends;
            Integer fewer;
            Integer more;
            double weight;
    };

    // With n = floor(d), table n - 1 holds all partials that fit and table n - 2 one fewer; the
    // weight is the fraction of d and belongs to the table with fewer. So d = 50.11 gives tables
    // 48 and 49 and a weight of 0.11. Below d = 2 only table 0 is left: 15000 Hz, with d = 1.47,
    // does not blend.
    BlendCase const cases[] = {
        /* d = 22050 / 440 = 50 + 5/44: the 49 and 50 partial tables. */
        {440.0, true, 48, 49, 5.0 / 44.0},
        /* d = 3 exactly: the pure 3-partial table. */
        {7350.0, true, 1, 2, 0.0},
        /* Just above: d just below 3, nearly all of the 1-partial table. */
        {7350.001, true, 0, 1, 1.0 - 0.001 * 3.0 / 7350.0},
        /* d = 1: the fundamental alone. */
        {NYQUIST, false, 0, 0, 0.0},
        {15000.0, false, 0, 0, 0.0},
        /* Capped by the partial count: the two top tables, weight frac(d). */
        {22050.0 / 1000.25, true, 382, 383, 0.25},
    };

    Wavetable const& saw = *StandardWaveforms::sawtooth();

    for (BlendCase const& c : cases) {
        SCOPED_TRACE(c.frequency);

        for (double sign : {1.0, -1.0}) {
            WavetableState state = make_state();
            saw.lookup(&state, sign * c.frequency, 0.0);

            EXPECT_EQ(c.blends, state.needs_table_interpolation);
            EXPECT_EQ(c.fewer, state.table_indices[0]);

            if (c.blends) {
                EXPECT_EQ(c.more, state.table_indices[1]);
                EXPECT_NEAR(c.weight, state.table_weight, 1e-9);
            }
        }
    }

    /* A single-partial wavetable never blends. */
    WavetableState state = make_state();
    StandardWaveforms::sine()->lookup(&state, 20.0, 0.0);
    EXPECT_FALSE(state.needs_table_interpolation);
    EXPECT_EQ(0, state.table_indices[0]);
}


TEST(WavetableLookup, VeryLowFrequenciesStayInsideThePartialCount)
{
    Wavetable const& square = *StandardWaveforms::square();
    // At this sample rate d reaches 5e299 / 1e-7 = 5e306, far beyond any integer index, so the cap
    // at 384 partials has to apply before d becomes an index.
    WavetableState state = make_state(1e300);

    for (double frequency : {0.0000001, 0.000001, 1e-3}) {
        SCOPED_TRACE(frequency);
        double const sample = square.lookup(&state, frequency, 0.0);

        EXPECT_TRUE(std::isfinite(sample));
        EXPECT_EQ(383, state.table_indices[1]);
    }
}


TEST(WavetableLookup, BlendsFromTheFullTableTowardTheOneWithAPartialFewer)
{
    /*
    At 440 Hz the weight 5/44 lies on the 49-partial table, so harmonic 50
    plays at 39/44 of its level: measured against harmonic 49.
    */
    std::vector<double> const samples = play(*StandardWaveforms::sawtooth(), 440.0, 44100);
    double const h49 = Spectrum::amplitude_at(samples, 49 * 440.0, SAMPLE_RATE);
    double const h50 = Spectrum::amplitude_at(samples, 50 * 440.0, SAMPLE_RATE);

    // Harmonic 49 is in both tables and keeps its level, so the ratio is 39/44 times the
    // sawtooth's own 49/50, about 0.869.
    EXPECT_NEAR((39.0 / 44.0) * (49.0 / 50.0), h50 / h49, 0.01);
}


TEST(WavetableLookup, LinearAtAudioRatesLagrangeBelowTheInterpolationLimit)
{
    Wavetable const& sine = *StandardWaveforms::sine();
    double const limit = NYQUIST / 4096.0;

    WavetableState fast = make_state();
    EXPECT_EQ(1.0, sine.lookup(&fast, 440.0, 512.0));

    // Sample 512 is the sine's peak of 1, which tells the interpolators apart: linear reading
    // returns it, while the parabola used below the limit yields sample 513 for position 512. The
    // limit itself still reads linearly.
    WavetableState slow = make_state();
    EXPECT_EQ(sine.get_sample(0, 513), sine.lookup(&slow, limit * 0.99, 512.0));

    WavetableState at_limit = make_state();
    EXPECT_EQ(1.0, sine.lookup(&at_limit, limit, 512.0));

    /* Halfway between samples the parabola passes through the midpoint. */
    WavetableState half = make_state();
    double const a = sine.get_sample(0, 100);
    double const b = sine.get_sample(0, 101);
    double const c = sine.get_sample(0, 102);
    // The weights -1/8, 3/4 and 3/8 belong to the parabola through samples 100, 101 and 102 taken
    // at 101.5, again one sample past the requested position.
    EXPECT_NEAR(
        -a * 0.125 + b * 0.75 + c * 0.375,
        sine.lookup(&half, 1.0, 100.5),
        1e-15
    );
}


TEST(WavetableLookup, PositionsWrapAroundInBothDirections)
{
    Wavetable const& sine = *StandardWaveforms::sine();
    double const last = sine.get_sample(0, 2047);
    double const first = sine.get_sample(0, 0);

    WavetableState state = make_state();
    // Half a sample before the start lies between the last sample and the first, so the right
    // neighbour has to come from index 0.
    EXPECT_DOUBLE_EQ(last + 0.5 * (first - last), sine.lookup(&state, 440.0, -0.5));

    WavetableState a = make_state();
    WavetableState b = make_state();
    EXPECT_EQ(sine.lookup(&a, 440.0, 0.25), sine.lookup(&b, 440.0, 2048.25));

    /* Whole turns of any size and sign read the same samples. */
    for (double turns : {1.0, 3.0, -1.0, -7.0, 1000.0, -1000000.0}) {
        SCOPED_TRACE(turns);
        WavetableState x = make_state();
        WavetableState y = make_state();

        EXPECT_EQ(
            sine.lookup(&x, 440.0, 300.375),
            sine.lookup(&y, 440.0, 300.375 + 2048.0 * turns)
        );
    }
}


TEST(WavetableLookup, ExtremeAndNonFinitePhasesStayInsideTheTable)
{
    Wavetable const& saw = *StandardWaveforms::sawtooth();
    // The finite values strain different steps: 9.3e18 is just past the signed 64-bit range,
    // 4503599627370497 is 2^52 + 1, where doubles have no fraction left, and -1e-300 plus 2048
    // rounds to 2048, one past the last index.
    double const offsets[] = {
        1e300,
        -1e300,
        9.3e18,
        -9.3e18,
        4503599627370497.0,
        -1e-300,
        std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN(),
    };

    for (double offset : offsets) {
        SCOPED_TRACE(offset);

        // 440 Hz reads linearly, while 1 Hz lies below the limit of about 5.38 Hz and uses the
        // parabola, so both paths meet each offset.
        for (double frequency : {440.0, 1.0}) {
            WavetableState state = make_state();
            double const sample = saw.lookup(&state, frequency, offset);

            EXPECT_TRUE(std::isfinite(sample));
            EXPECT_LE(std::fabs(sample), 1.0);
            EXPECT_TRUE(std::isfinite(state.sample_index));
        }
    }

    /* A non-finite phase reads like no phase at all. */
    WavetableState a = make_state();
    WavetableState b = make_state();
    a.sample_index = b.sample_index = 321.0;
    EXPECT_EQ(
        saw.lookup(&a, 440.0, 0.0),
        saw.lookup(&b, 440.0, std::numeric_limits<double>::quiet_NaN())
    );
}


TEST(WavetableResetState, StartsWhereAWaveStartedEarlierWouldBe)
{
    WavetableState state;
    Wavetable::reset_state(&state, 1.0 / 48000.0, 24000.0, 100.0, 0.001);

    // A frequency times the scale is the step in table samples. Starting 0.001 s into a 100 Hz
    // wave means a tenth of a cycle, or 204.8 samples.
    EXPECT_DOUBLE_EQ(2048.0 / 48000.0, state.scale);
    EXPECT_DOUBLE_EQ(2048.0 * 100.0 * 0.001, state.sample_index);
    EXPECT_EQ(24000.0, state.nyquist_frequency);
    EXPECT_DOUBLE_EQ(24000.0 / 4096.0, state.interpolation_limit);

    Wavetable::reset_state(
        &state, 1.0 / 48000.0, 24000.0, std::numeric_limits<double>::infinity(), 0.001
    );
    EXPECT_EQ(0.0, state.sample_index);

    EXPECT_EQ(512.0, Wavetable::scale_phase_offset(0.25));
    EXPECT_EQ(2047.5, StandardWaveforms::sine()->wrap_around(-0.5));
    EXPECT_EQ(0.25, StandardWaveforms::sine()->wrap_around(2048.25));
}


namespace
{

struct NoteCase
{
        double sample_rate;
        /// The note plays k cycles in COUNT samples: every partial lands on a
        /// bin, and k is odd, so a partial folded back from above the Nyquist
        /// frequency would land between the harmonics.
        std::size_t k;
};

// A power of two, so an odd k shares no factor with it: a partial m just above Nyquist folds to
// bin COUNT - m * k, which is no multiple of k unless k is 1.
constexpr std::size_t COUNT = 16384;

}


class StandardWaveformNotes : public ::testing::TestWithParam<NoteCase>
{
};


TEST_P(StandardWaveformNotes, HaveNoPartialAboveNyquist)
{
    NoteCase const note = GetParam();
    double const frequency = (double)note.k * note.sample_rate / (double)COUNT;

    for (WaveformCase const& waveform : WAVEFORMS) {
        SCOPED_TRACE(waveform.name);
        SCOPED_TRACE(frequency);

        std::vector<double> const samples = play(
            *waveform.get(), frequency, COUNT, note.sample_rate
        );
        ASSERT_TRUE(Spectrum::all_finite(samples));

        std::vector<double> const spectrum = Spectrum::magnitude_spectrum(samples);
        double const fundamental = spectrum[note.k];
        double worst = 0.0;
        double harmonic_energy = 0.0;
        double total_energy = 0.0;

        // Bin 0, the constant part, is skipped, since b % k == 0 would count it as a harmonic.
        for (std::size_t b = 1; b != spectrum.size(); ++b) {
            total_energy += spectrum[b] * spectrum[b];

            if (b % note.k == 0) {
                harmonic_energy += spectrum[b] * spectrum[b];
            } else {
                worst = std::max(worst, spectrum[b]);
            }
        }

        EXPECT_GT(fundamental, 0.3);
        /*
        A folded partial would stand at its own level (-50 dB or more); what
        the linear interpolation leaves between the harmonics stays below
        -75 dB.
        */
        EXPECT_LT(Spectrum::to_db(worst / fundamental), -70.0);
        EXPECT_GT(harmonic_energy / total_energy, 0.99999);
    }
}


// Each k has to be odd and below 8192, half of COUNT; above that the note itself would pass the
// Nyquist frequency and be silent.
INSTANTIATE_TEST_SUITE_P(
    LowMiddleAndHighNotes,
    StandardWaveformNotes,
    ::testing::Values(
        NoteCase{44100.0, 21},   /* 56.5 Hz */
        NoteCase{44100.0, 163},  /* 438.7 Hz */
        NoteCase{44100.0, 1307}, /* 3518 Hz */
        NoteCase{44100.0, 4001}, /* 10769 Hz */
        NoteCase{44100.0, 8189}, /* just below Nyquist */
        NoteCase{96000.0, 7},    /* 41 Hz */
        NoteCase{96000.0, 2001}  /* 11724 Hz */
    )
);


TEST(StandardWaveformNotes, HighestPartialsStopAtNyquistWhilePlaying)
{
    /* 3518 Hz: d = 6.27, so partials 1 to 6 play (the 6th at 21108 Hz). */
    double const frequency = 1307.0 * SAMPLE_RATE / (double)COUNT;
    std::vector<double> const samples = play(*StandardWaveforms::sawtooth(), frequency, COUNT);
    std::vector<double> const spectrum = Spectrum::magnitude_spectrum(samples);

    // The 6-partial table has a weight of 1 - 0.27, so partial 6 stands at about 0.73 / 6 = 0.12
    // of the fundamental.
    EXPECT_GT(spectrum[6 * 1307] / spectrum[1307], 0.1);
    // 7 * 1307 = 9149 lies above bin 8192, so a seventh partial would show up at 16384 - 9149 =
    // 7235.
    EXPECT_LT(spectrum[7 * 1307 > COUNT / 2 ? COUNT - 7 * 1307 : 7 * 1307], 1e-5);
}

}
