#ifndef QUIRN__DSP__WAVETABLE_HPP
#define QUIRN__DSP__WAVETABLE_HPP

/// Band-limited periodic waveforms as sums of sine partials.
///
/// A Wavetable of N partials stores N tables of SIZE samples: table k holds
/// the sum of partials 1 to k + 1, sample j being
///
///     sum over h = 1 .. k + 1 of c[h - 1] * sin(h * j * 2 pi / SIZE).
///
/// lookup() picks, per output sample, the table with the most partials that
/// still lie at or below the Nyquist frequency and blends it with the table
/// that has one partial fewer: with d = nyquist / |frequency| between the
/// integers m and m + 1, the result is B + (d - m) * (A - B), where B is the
/// m-partial and A the (m - 1)-partial table. No partial above half the
/// sample rate is ever played, so no oversampling is needed.
///
/// Positions are in table samples (one cycle is SIZE of them); frequencies
/// in Hz, signed (negative runs the wave backwards). Audio-rate reads
/// interpolate linearly; below nyquist / 4096 (about 5.4 Hz at 44.1 kHz) a
/// three-point Lagrange parabola keeps very slow waves smooth.
///
/// Everything per sample is one division, one or two table interpolations
/// and one blend; nothing allocates or calls a library function. At a
/// frequency that stays constant for a run of samples, stride() works out
/// the division, the tables and the blend once, and read() does the rest.

#include <cmath>
#include <cstddef>

/*
Included first: the partials are sums of the shared sine table, so it must
be built before the standard waveforms when the module loads.
*/
#include "dsp/math.hpp"
#include "dsp/signal_producer.hpp"


/* The reads of every sample must never cost a call, whatever the compiler's inlining budget. */
#if defined(__GNUC__)
#define QUIRN_ALWAYS_INLINE __attribute__((always_inline)) inline
#else
#define QUIRN_ALWAYS_INLINE inline
#endif


namespace QUIRN
{

/// Per-oscillator read position and the work fields of Wavetable::lookup().
/// Wavetable::reset_state() fills it before the first lookup.
class WavetableState
{
    public:
        WavetableState() noexcept
            : scale(0.0),
              sample_index(0.0),
              table_weight(0.0),
              nyquist_frequency(0.0),
              interpolation_limit(0.0),
              table_indices{0, 0},
              needs_table_interpolation(false)
        {
        }

        /// SIZE * sampling period: table samples advanced per output sample
        /// and per hertz.
        Number scale;

        /// Read position in table samples, kept in [0, SIZE].
        Number sample_index;

        /// Share of the table with fewer partials in a blend.
        Number table_weight;

        Frequency nyquist_frequency;

        /// Below this frequency the Lagrange interpolation is used.
        Frequency interpolation_limit;

        /// The table with fewer partials, then the one with more.
        Integer table_indices[2];

        bool needs_table_interpolation;
};


class Wavetable
{
    public:
        static constexpr Integer SIZE = 2048;
        static constexpr Integer MASK = 2047;
        static constexpr Number SIZE_FLOAT = 2048.0;

        /// coefficients[h - 1] is the amplitude of harmonic h; partials is at
        /// least 1 (smaller counts are raised to 1, with a zero coefficient).
        Wavetable(Number const* coefficients, Integer const partials);
        ~Wavetable();

        Wavetable(Wavetable const& wavetable) = delete;
        Wavetable(Wavetable&& wavetable) = delete;
        Wavetable& operator=(Wavetable const& wavetable) = delete;
        Wavetable& operator=(Wavetable&& wavetable) = delete;

        /// Rewrites every table from new coefficients (as many as at
        /// construction); does not normalise.
        void update_coefficients(Number const* coefficients) noexcept;

        /// Scales every table by 1 / (the peak over all tables), so that the
        /// tables keep their levels relative to each other. An all-zero
        /// wavetable stays all zero.
        void normalize() noexcept;

        static void reset_state(
            WavetableState* state,
            Seconds const sampling_period,
            Frequency const nyquist_frequency,
            Frequency const frequency,
            Seconds const start_time_offset
        ) noexcept;

        /// Phase in cycles to table samples.
        static Number scale_phase_offset(Number const phase) noexcept;

        /// x reduced into [0, SIZE].
        Number wrap_around(Number const x) const noexcept;

        /// How read() turns a frequency into samples.
        enum class Reading {
            /// Close to 0 Hz: a constant 1, the position stands still.
            ONE,

            /// Above the Nyquist frequency or not a number: silence, the
            /// position stands still.
            SILENCE,

            LINEAR,
            LAGRANGE,
        };

        /// What lookup() derives from the frequency alone, for a run of
        /// samples at that frequency.
        class Stride
        {
            public:
                /// The tables with fewer and with more partials (the same one
                /// when there is no blend).
                Number const* fewer;
                Number const* more;

                /// Share of the table with fewer partials in a blend.
                Number weight;

                /// Table samples to advance per output sample.
                Number increment;

                Reading reading;
                bool blends;
        };

        /// The next sample (about -1 to 1 for a normalised table); advances
        /// the state by one output sample. phase_offset is in table samples.
        Number lookup(
            WavetableState* state,
            Frequency const frequency,
            Number const phase_offset
        ) const noexcept;

        /// Works out what lookup() needs per frequency, leaving in the state
        /// the tables and the blend as lookup() does.
        Stride stride(WavetableState* state, Frequency const frequency) const noexcept;

        /// The next sample at the frequency that the stride was worked out
        /// for: the same as lookup() at that frequency.
        static Number read(
            WavetableState* state,
            Stride const& stride,
            Number const phase_offset
        ) noexcept;

        /// read() for a stride of the given reading (LINEAR or LAGRANGE) and
        /// blend, for loops that choose them once.
        template<Reading reading, bool blends>
        QUIRN_ALWAYS_INLINE static Number read_table(
            WavetableState* state,
            Stride const& stride,
            Number const phase_offset
        ) noexcept;

        Integer get_partials() const noexcept;

        /// Sample j of table k (both are wrapped into range, for tests and
        /// measurements).
        Number get_sample(Integer const table_index, Integer const sample_index) const noexcept;

    private:
        static_assert(
            SIZE == Math::SIN_TABLE_SIZE,
            "Wavetable: the partials are read from the shared sine table"
        );

        static Number floor_of(Number const x) noexcept;

        /// The integer part of floor(position) reduced modulo SIZE, and the
        /// fraction position - floor(position). The reduction happens in
        /// floating point, before any integer conversion, so that positions
        /// of any magnitude and sign land inside the table; a non-finite
        /// position reads as position 0.
        QUIRN_ALWAYS_INLINE static void split_position(
            Number const position,
            Integer& index,
            Number& fraction
        ) noexcept;

        QUIRN_ALWAYS_INLINE static Number wrap_around_table(Number const x) noexcept;

        QUIRN_ALWAYS_INLINE static Number interpolate_linear(
            Number const* const table,
            Integer const index,
            Number const fraction
        ) noexcept;

        QUIRN_ALWAYS_INLINE static Number interpolate_lagrange(
            Number const* const table,
            Integer const index,
            Number const fraction
        ) noexcept;

        Integer const partials;
        Number** samples;
};


inline Wavetable::Wavetable(Number const* coefficients, Integer const partials)
    : partials(partials < 1 ? 1 : partials),
      samples(nullptr)
{
    samples = new Number*[(std::size_t)this->partials];

    for (Integer k = 0; k != this->partials; ++k) {
        samples[k] = new Number[(std::size_t)SIZE]();
    }

    if (partials >= 1) {
        update_coefficients(coefficients);
    }

    normalize();
}


inline Wavetable::~Wavetable()
{
    for (Integer k = 0; k != partials; ++k) {
        delete[] samples[k];
    }

    delete[] samples;
    samples = nullptr;
}


inline void Wavetable::update_coefficients(Number const* coefficients) noexcept
{
    Number const* const sines = Math::math.get_sines();
    Number* const first = samples[0];

    for (Integer j = 0; j != SIZE; ++j) {
        first[j] = coefficients[0] * sines[j];
    }

    /* Each partial sum is the previous one plus one more harmonic. */
    for (Integer k = 1; k != partials; ++k) {
        Number const* const previous = samples[k - 1];
        Number* const table = samples[k];
        Number const coefficient = coefficients[k];
        Integer const harmonic = k + 1;

        for (Integer j = 0; j != SIZE; ++j) {
            table[j] = previous[j] + coefficient * sines[(harmonic * j) & MASK];
        }
    }
}


inline void Wavetable::normalize() noexcept
{
    Number peak = 0.0;

    for (Integer k = 0; k != partials; ++k) {
        for (Integer j = 0; j != SIZE; ++j) {
            peak = std::fmax(peak, std::fabs(samples[k][j]));
        }
    }

    /* A silent wavetable has nothing to scale, and 1 / 0 would poison it. */
    if (!(peak > 0.0) || !std::isfinite(peak)) {
        return;
    }

    Number const scale = 1.0 / peak;

    for (Integer k = 0; k != partials; ++k) {
        for (Integer j = 0; j != SIZE; ++j) {
            samples[k][j] *= scale;
        }
    }
}


inline void Wavetable::reset_state(
    WavetableState* state,
    Seconds const sampling_period,
    Frequency const nyquist_frequency,
    Frequency const frequency,
    Seconds const start_time_offset
) noexcept
{
    Number const sample_index = SIZE_FLOAT * frequency * start_time_offset;

    state->scale = SIZE_FLOAT * sampling_period;
    state->sample_index = std::isfinite(sample_index) ? sample_index : 0.0;
    state->nyquist_frequency = nyquist_frequency;
    state->interpolation_limit = nyquist_frequency * 0.000244140625;
}


inline Number Wavetable::scale_phase_offset(Number const phase) noexcept
{
    return phase * SIZE_FLOAT;
}


inline Number Wavetable::floor_of(Number const x) noexcept
{
    /*
    Every double of magnitude 2^52 or more is already whole; below that the
    truncation fits a 64-bit integer.
    */
    constexpr Number WHOLE_NUMBERS_ONLY = 4503599627370496.0;

    if (!(std::fabs(x) < WHOLE_NUMBERS_ONLY)) {
        return x;
    }

    Number const truncated = (Number)(Integer)x;

    return truncated > x ? truncated - 1.0 : truncated;
}


inline Number Wavetable::wrap_around(Number const x) const noexcept
{
    return wrap_around_table(x);
}


QUIRN_ALWAYS_INLINE Number Wavetable::wrap_around_table(Number const x) noexcept
{
    /* The position mostly stays in range, where the reduction is x itself. */
    if (x >= 0.0 && x < SIZE_FLOAT) {
        return x;
    }

    return x - SIZE_FLOAT * floor_of(x * (1.0 / SIZE_FLOAT));
}


QUIRN_ALWAYS_INLINE void Wavetable::split_position(
    Number const position,
    Integer& index,
    Number& fraction
) noexcept
{
    /* In range, the truncation is the floor and the reduction changes nothing. */
    if (position >= 0.0 && position < SIZE_FLOAT) {
        index = (Integer)position;
        fraction = position - (Number)index;

        return;
    }

    if (!std::isfinite(position)) {
        index = 0;
        fraction = 0.0;

        return;
    }

    Number const whole = floor_of(position);

    /*
    whole is an integer, so both the division by the power of two and the
    subtraction are exact: this is floor(position) mod SIZE in [0, SIZE - 1]
    for every finite position, without overflowing an integer conversion.
    */
    Number const reduced = whole - SIZE_FLOAT * floor_of(whole * (1.0 / SIZE_FLOAT));

    index = (Integer)reduced & MASK;
    fraction = position - whole;
}


inline Number Wavetable::lookup(
    WavetableState* state,
    Frequency const frequency,
    Number const phase_offset
) const noexcept
{
    return read(state, stride(state, frequency), phase_offset);
}


inline Wavetable::Stride Wavetable::stride(
    WavetableState* state,
    Frequency const frequency
) const noexcept
{
    Frequency const abs_frequency = std::fabs(frequency);
    Stride stride;

    stride.fewer = samples[0];
    stride.more = samples[0];
    stride.weight = 0.0;
    stride.increment = frequency * state->scale;
    stride.blends = false;

    if (abs_frequency < 0.0000001) {
        stride.reading = Reading::ONE;

        return stride;
    }

    /* A NaN frequency is silenced like one above the Nyquist frequency. */
    if (!(abs_frequency <= state->nyquist_frequency)) {
        stride.reading = Reading::SILENCE;

        return stride;
    }

    stride.reading = (abs_frequency >= state->interpolation_limit ? Reading::LINEAR : Reading::LAGRANGE);

    if (partials == 1) {
        state->table_indices[0] = 0;
        state->needs_table_interpolation = false;

        return stride;
    }

    Number const d = state->nyquist_frequency / abs_frequency;

    /* Compared in floating point: d is huge for very low frequencies. */
    Integer const max_partials = d >= (Number)partials ? partials : (Integer)d;

    if (max_partials >= 2) {
        state->table_indices[0] = max_partials - 2;
        state->table_indices[1] = max_partials - 1;
        state->table_weight = d - floor_of(d);
        state->needs_table_interpolation = true;
        stride.fewer = samples[max_partials - 2];
        stride.more = samples[max_partials - 1];
        stride.weight = state->table_weight;
        stride.blends = true;
    } else {
        state->table_indices[0] = 0;
        state->needs_table_interpolation = false;
    }

    return stride;
}


inline Number Wavetable::read(
    WavetableState* state,
    Stride const& stride,
    Number const phase_offset
) noexcept
{
    switch (stride.reading) {
        case Reading::ONE:
            return 1.0;

        case Reading::SILENCE:
            return 0.0;

        case Reading::LINEAR:
            return (
                stride.blends
                    ? read_table<Reading::LINEAR, true>(state, stride, phase_offset)
                    : read_table<Reading::LINEAR, false>(state, stride, phase_offset)
            );

        default:
            return (
                stride.blends
                    ? read_table<Reading::LAGRANGE, true>(state, stride, phase_offset)
                    : read_table<Reading::LAGRANGE, false>(state, stride, phase_offset)
            );
    }
}


template<Wavetable::Reading reading, bool blends>
QUIRN_ALWAYS_INLINE Number Wavetable::read_table(
    WavetableState* state,
    Stride const& stride,
    Number const phase_offset
) noexcept
{
    static_assert(reading == Reading::LINEAR || reading == Reading::LAGRANGE);

    Number const offset = std::isfinite(phase_offset) ? phase_offset : 0.0;
    Number const position = state->sample_index + offset;
    Integer index;
    Number fraction;

    state->sample_index = wrap_around_table(state->sample_index + stride.increment);
    split_position(position, index, fraction);

    if constexpr (reading == Reading::LINEAR) {
        if constexpr (blends) {
            Number const fewer = interpolate_linear(stride.fewer, index, fraction);
            Number const more = interpolate_linear(stride.more, index, fraction);

            return more + stride.weight * (fewer - more);
        } else {
            return interpolate_linear(stride.fewer, index, fraction);
        }
    } else {
        if constexpr (blends) {
            Number const fewer = interpolate_lagrange(stride.fewer, index, fraction);
            Number const more = interpolate_lagrange(stride.more, index, fraction);

            return more + stride.weight * (fewer - more);
        } else {
            return interpolate_lagrange(stride.fewer, index, fraction);
        }
    }
}


QUIRN_ALWAYS_INLINE Number Wavetable::interpolate_linear(
    Number const* const table,
    Integer const index,
    Number const fraction
) noexcept
{
    Number const a = table[index];
    Number const b = table[(index + 1) & MASK];

    return a + fraction * (b - a);
}


QUIRN_ALWAYS_INLINE Number Wavetable::interpolate_lagrange(
    Number const* const table,
    Integer const index,
    Number const fraction
) noexcept
{
    /*
    The parabola through samples i, i + 1 and i + 2, evaluated at i + 1 + f:
    the slow path reads one table sample later than the linear one.
    */
    Number const f2 = fraction * fraction;

    return (
        table[index] * (f2 - fraction) * 0.5 + table[(index + 1) & MASK] * (1.0 - f2) + table[(index + 2) & MASK] * (f2 + fraction) * 0.5
    );
}


inline Integer Wavetable::get_partials() const noexcept
{
    return partials;
}


inline Number Wavetable::get_sample(
    Integer const table_index,
    Integer const sample_index
) const noexcept
{
    Integer const k = table_index < 0 ? 0 : (table_index >= partials ? partials - 1 : table_index);

    return samples[k][sample_index & MASK];
}


/// The nine standard waveforms, built once per process; their numbers are
/// the oscillator's waveform numbers 0 to 8.
class StandardWaveforms
{
    public:
        static constexpr Integer PARTIALS = 384;
        static constexpr Integer SOFT_PARTIALS = 192;
        static constexpr Integer COUNT = 9;

        static StandardWaveforms const standard_waveforms;

        static Wavetable const* sine() noexcept;
        static Wavetable const* sawtooth() noexcept;
        static Wavetable const* soft_sawtooth() noexcept;
        static Wavetable const* inverse_sawtooth() noexcept;
        static Wavetable const* soft_inverse_sawtooth() noexcept;
        static Wavetable const* triangle() noexcept;
        static Wavetable const* soft_triangle() noexcept;
        static Wavetable const* square() noexcept;
        static Wavetable const* soft_square() noexcept;

        /// Waveform number 0 to 8 (clamped into range).
        static Wavetable const* get(Integer const waveform) noexcept;

        StandardWaveforms();
        ~StandardWaveforms();

        StandardWaveforms(StandardWaveforms const& other) = delete;
        StandardWaveforms(StandardWaveforms&& other) = delete;
        StandardWaveforms& operator=(StandardWaveforms const& other) = delete;
        StandardWaveforms& operator=(StandardWaveforms&& other) = delete;

    private:
        enum Index {
            SINE = 0,
            SAWTOOTH = 1,
            SOFT_SAWTOOTH = 2,
            INVERSE_SAWTOOTH = 3,
            SOFT_INVERSE_SAWTOOTH = 4,
            TRIANGLE = 5,
            SOFT_TRIANGLE = 6,
            SQUARE = 7,
            SOFT_SQUARE = 8,
        };

        /// The soft waveforms weight harmonic h by 5 / (h + 4).
        static void soften(Number const* plain, Number* soft) noexcept;

        Wavetable* wavetables[COUNT];
};


inline StandardWaveforms::StandardWaveforms()
{
    constexpr Number TWO_OVER_PI = 0.6366197723675814;
    constexpr Number PI = 3.141592653589793;
    constexpr Number HALF_PI = 1.5707963267948966;

    Number sawtooth_coefficients[PARTIALS];
    Number inverse_sawtooth_coefficients[PARTIALS];
    Number triangle_coefficients[PARTIALS];
    Number square_coefficients[PARTIALS];

    for (Integer i = 0; i != PARTIALS; ++i) {
        Integer const h = i + 1;
        Number const h_float = (Number)h;
        Number const h_pi = h_float * PI;
        Number const sign = (h & 1) != 0 ? 1.0 : -1.0;

        sawtooth_coefficients[i] = TWO_OVER_PI * sign / h_float;
        inverse_sawtooth_coefficients[i] = -sawtooth_coefficients[i];
        triangle_coefficients[i] = 8.0 * std::sin(h_float * HALF_PI) / (h_pi * h_pi);
        square_coefficients[i] = (h & 1) != 0 ? 2.0 * TWO_OVER_PI / h_float : 0.0;
    }

    Number soft_sawtooth_coefficients[SOFT_PARTIALS];
    Number soft_inverse_sawtooth_coefficients[SOFT_PARTIALS];
    Number soft_triangle_coefficients[SOFT_PARTIALS];
    Number soft_square_coefficients[SOFT_PARTIALS];

    soften(sawtooth_coefficients, soft_sawtooth_coefficients);
    soften(inverse_sawtooth_coefficients, soft_inverse_sawtooth_coefficients);
    soften(triangle_coefficients, soft_triangle_coefficients);
    soften(square_coefficients, soft_square_coefficients);

    Number const sine_coefficients[1] = {1.0};

    wavetables[SINE] = new Wavetable(sine_coefficients, 1);
    wavetables[SAWTOOTH] = new Wavetable(sawtooth_coefficients, PARTIALS);
    wavetables[SOFT_SAWTOOTH] = new Wavetable(soft_sawtooth_coefficients, SOFT_PARTIALS);
    wavetables[INVERSE_SAWTOOTH] = new Wavetable(inverse_sawtooth_coefficients, PARTIALS);
    wavetables[SOFT_INVERSE_SAWTOOTH] = new Wavetable(
        soft_inverse_sawtooth_coefficients, SOFT_PARTIALS
    );
    wavetables[TRIANGLE] = new Wavetable(triangle_coefficients, PARTIALS);
    wavetables[SOFT_TRIANGLE] = new Wavetable(soft_triangle_coefficients, SOFT_PARTIALS);
    wavetables[SQUARE] = new Wavetable(square_coefficients, PARTIALS);
    wavetables[SOFT_SQUARE] = new Wavetable(soft_square_coefficients, SOFT_PARTIALS);
}


inline StandardWaveforms::~StandardWaveforms()
{
    for (Integer i = 0; i != COUNT; ++i) {
        delete wavetables[i];
        wavetables[i] = nullptr;
    }
}


inline void StandardWaveforms::soften(Number const* plain, Number* soft) noexcept
{
    for (Integer i = 0; i != SOFT_PARTIALS; ++i) {
        Number const h = (Number)(i + 1);

        soft[i] = plain[i] * 5.0 / (h + 4.0);
    }
}


inline StandardWaveforms const StandardWaveforms::standard_waveforms;


inline Wavetable const* StandardWaveforms::sine() noexcept
{
    return standard_waveforms.wavetables[SINE];
}


inline Wavetable const* StandardWaveforms::sawtooth() noexcept
{
    return standard_waveforms.wavetables[SAWTOOTH];
}


inline Wavetable const* StandardWaveforms::soft_sawtooth() noexcept
{
    return standard_waveforms.wavetables[SOFT_SAWTOOTH];
}


inline Wavetable const* StandardWaveforms::inverse_sawtooth() noexcept
{
    return standard_waveforms.wavetables[INVERSE_SAWTOOTH];
}


inline Wavetable const* StandardWaveforms::soft_inverse_sawtooth() noexcept
{
    return standard_waveforms.wavetables[SOFT_INVERSE_SAWTOOTH];
}


inline Wavetable const* StandardWaveforms::triangle() noexcept
{
    return standard_waveforms.wavetables[TRIANGLE];
}


inline Wavetable const* StandardWaveforms::soft_triangle() noexcept
{
    return standard_waveforms.wavetables[SOFT_TRIANGLE];
}


inline Wavetable const* StandardWaveforms::square() noexcept
{
    return standard_waveforms.wavetables[SQUARE];
}


inline Wavetable const* StandardWaveforms::soft_square() noexcept
{
    return standard_waveforms.wavetables[SOFT_SQUARE];
}


inline Wavetable const* StandardWaveforms::get(Integer const waveform) noexcept
{
    Integer const index = waveform < 0 ? 0 : (waveform >= COUNT ? COUNT - 1 : waveform);

    return standard_waveforms.wavetables[index];
}

}

#endif
