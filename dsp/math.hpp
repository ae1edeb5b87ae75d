#ifndef QUIRN__DSP__MATH_HPP
#define QUIRN__DSP__MATH_HPP

/// Shared lookup tables and the fast approximations that the per-sample
/// loops use instead of the standard sin, cos, exp and pow:
///
///  - sin(x), cos(x): linear interpolation in a 2048 entry sine table;
///  - exp(x) ~ (1 + x / 256) ^ 256, pow_10(x) ~ (1 + x ln(10) / 256) ^ 256,
///    pow_10_inv(x) ~ (1 - x ln(10) / 256) ^ 256, by eight squarings;
///  - distort(level, x), randomize(level, x): x in [0, 1] moved by level
///    in [0, 1] toward a tanh curve or a fixed random table;
///  - lookup(), lookup_periodic(): linear table reads, clamped or wrapped.
///
/// The approximations are deliberate: the engine's sound is defined by them.
/// Every reader stays inside its table whatever it is given: positions are
/// clamped or wrapped in floating point before any integer conversion, and a
/// non-finite position counts as 0. For ordinary arguments the results are
/// exactly those of the plain formulas.
///
/// There is one instance, Math::math, built during static initialisation and
/// only read afterwards, from any thread.

#include <algorithm>
#include <cmath>
#include <cstdint>


namespace QUIRN
{

class Math
{
    public:
        static constexpr int SIN_TABLE_SIZE = 2048;
        static constexpr int SIN_TABLE_MASK = SIN_TABLE_SIZE - 1;
        static constexpr int RANDOMS = 512;
        static constexpr int DISTORTION_TABLE_SIZE = 512;

        static constexpr double PI = 3.141592653589793238;
        static constexpr double PI_DOUBLE = 2.0 * PI;
        static constexpr double PI_HALF = 1.5707963267948966;
        static constexpr double LN_OF_2 = 0.6931471805599453;
        static constexpr double LN_OF_10 = 2.302585092994046;

        /// 2048 / (2 pi): radians to sine table positions.
        static constexpr double SINE_SCALE = 325.94932345220167;

        static Math const math;

        Math() noexcept;

        double sin_impl(double const x) const noexcept;

        static double sin(double const x) noexcept;
        static double cos(double const x) noexcept;

        static double iterate_exp(double const x, double const scale) noexcept;
        static double exp(double const x) noexcept;
        static double pow_10(double const x) noexcept;
        static double pow_10_inv(double const x) noexcept;

        static double detune(double const frequency, double const cents) noexcept;

        /// What detune() multiplies the frequency by, for reuse while the cents stay put.
        static double detuning_ratio(double const cents) noexcept;

        static double combine(double const weight, double const a, double const b) noexcept;

        static double distort(double const level, double const x) noexcept;
        static double randomize(double const level, double const x) noexcept;

        static double lookup(
            double const* const table,
            int const max_index,
            double const x
        ) noexcept;

        static double lookup_periodic(
            double const* const table,
            int const size,
            double const x
        ) noexcept;

        double const* get_sines() const noexcept;
        double const* get_randoms() const noexcept;
        double const* get_distortion() const noexcept;

    private:
        static constexpr double SIN_SCALE_INV = PI_DOUBLE / (double)SIN_TABLE_SIZE;
        static constexpr double EXP_SCALE = 1.0 / 256.0;
        static constexpr double POW_10_SCALE = 0.008994473019507992;
        static constexpr double POW_10_INV_SCALE = -0.008994473019507992;
        static constexpr double CENTS_TO_OCTAVES = 0.0008333333333333334;

        static constexpr double LEVEL_THRESHOLD = 0.0001;

        /*
        Magnitudes from here on cannot be truncated to a 32-bit int, so
        positions beyond it are brought back into range in floating point
        first. Below it the plain integer formulas are used, which keeps
        ordinary results exactly as they always were.
        */
        static constexpr double SAFE_INT_LIMIT = 1073741824.0;

        void init_sines() noexcept;
        void init_randoms() noexcept;
        void init_distortion() noexcept;

        static double finite_or_zero(double const x) noexcept;

        static double apply_curve(
            double const* const table,
            double const level,
            double const x
        ) noexcept;

        double sines[SIN_TABLE_SIZE];
        double randoms[RANDOMS];
        double distortion[DISTORTION_TABLE_SIZE];
};


/*
Defined right after the class so that it is initialised before any static
of a header that includes this one.
*/
inline Math const Math::math;


inline Math::Math() noexcept
{
    init_sines();
    init_randoms();
    init_distortion();
}


inline void Math::init_sines() noexcept
{
    sines[0] = 0.0;

    for (int i = 1; i != SIN_TABLE_SIZE; ++i) {
        sines[i] = std::sin((double)i * SIN_SCALE_INV);
    }
}


inline void Math::init_randoms() noexcept
{
    /* 16-bit multiply-with-carry generator; the same table on every load. */
    constexpr std::int64_t multiplier = 32718;
    std::int64_t x = 5893;
    std::int64_t c = 49642;

    for (int i = 0; i != RANDOMS; ++i) {
        std::int64_t const t = multiplier * x + c;

        x = t & 0xffff;
        c = t >> 16;

        randoms[i] = (double)x / 65536.0;
    }
}


inline void Math::init_distortion() noexcept
{
    /*
    Sampled with a step of 1/511 in the input while distort() reads the
    table at 512 x: the curve is deliberately read slightly faster than it
    was sampled.
    */
    for (int i = 0; i != DISTORTION_TABLE_SIZE; ++i) {
        distortion[i] = (std::tanh(8.0 * ((double)i * 2.0 / 511.0 - 1.0)) + 1.0
                        ) /
            2.0;
    }
}


inline double Math::finite_or_zero(double const x) noexcept
{
    return std::isfinite(x) ? x : 0.0;
}


inline double Math::sin_impl(double const x) const noexcept
{
    double s = x * SINE_SCALE;

    if (!(s >= 0.0 && s < SAFE_INT_LIMIT)) {
        /*
        Negative, huge or non-finite: wrap onto one period with a
        floor-based modulo, which is exact and keeps the sine periodic in
        both directions.
        */
        s = finite_or_zero(s);
        s -= (double)SIN_TABLE_SIZE * std::floor(s / (double)SIN_TABLE_SIZE);

        if (!(s >= 0.0 && s < (double)SIN_TABLE_SIZE)) {
            s = 0.0;
        }
    }

    int const i = (int)s;
    double const f = s - (double)i;
    double const a = sines[i & SIN_TABLE_MASK];
    double const b = sines[(i + 1) & SIN_TABLE_MASK];

    return a + f * (b - a);
}


inline double Math::sin(double const x) noexcept
{
    return math.sin_impl(x);
}


inline double Math::cos(double const x) noexcept
{
    return math.sin_impl(finite_or_zero(x) + PI_HALF);
}


inline double Math::iterate_exp(double const x, double const scale) noexcept
{
    double y = 1.0 + x * scale;

    y *= y;
    y *= y;
    y *= y;
    y *= y;
    y *= y;
    y *= y;
    y *= y;
    y *= y;

    return y;
}


inline double Math::exp(double const x) noexcept
{
    return iterate_exp(x, EXP_SCALE);
}


inline double Math::pow_10(double const x) noexcept
{
    return iterate_exp(x, POW_10_SCALE);
}


inline double Math::pow_10_inv(double const x) noexcept
{
    return iterate_exp(x, POW_10_INV_SCALE);
}


inline double Math::detune(double const frequency, double const cents) noexcept
{
    return frequency * detuning_ratio(cents);
}


inline double Math::detuning_ratio(double const cents) noexcept
{
    return std::exp(cents * CENTS_TO_OCTAVES * LN_OF_2);
}


inline double Math::combine(
    double const weight,
    double const a,
    double const b
) noexcept
{
    return b + (a - b) * weight;
}


inline double Math::distort(double const level, double const x) noexcept
{
    return apply_curve(math.distortion, level, x);
}


inline double Math::randomize(double const level, double const x) noexcept
{
    return apply_curve(math.randoms, level, x);
}


inline double Math::apply_curve(
    double const* const table,
    double const level,
    double const x
) noexcept
{
    if (level < LEVEL_THRESHOLD) {
        return x;
    }

    /*
    The curves are defined on [0, 1]; outside it the nearest end holds. Only
    the table read is clamped: the mix moves x itself toward the curve, so
    an input slightly above 1 (an LFO waveform's overshoot) stays above the
    curve's end at levels below 1.
    */
    double const finite_x = finite_or_zero(x);
    double const safe_x = std::min(std::max(finite_x, 0.0), 1.0);
    double const s = 512.0 * safe_x;
    int const i = (int)s;

    double t;

    if (i > 510) {
        t = table[511];
    } else {
        t = table[i] + (s - std::floor(s)) * (table[i + 1] - table[i]);
    }

    return combine(level, t, finite_x);
}


inline double Math::lookup(
    double const* const table,
    int const max_index,
    double const x
) noexcept
{
    /*
    Compared in floating point before truncating, so that huge positions
    cannot overflow the conversion; below 0 the first entry holds.
    */
    double const safe_x = std::max(finite_or_zero(x), 0.0);

    if (safe_x >= (double)max_index) {
        return table[max_index];
    }

    int const i = (int)safe_x;

    return table[i] + (safe_x - std::floor(safe_x)) * (table[i + 1] - table[i]);
}


inline double Math::lookup_periodic(
    double const* const table,
    int const size,
    double const x
) noexcept
{
    if (size <= 0) {
        return 0.0;
    }

    double position = finite_or_zero(x);

    if (!(position > -SAFE_INT_LIMIT && position < SAFE_INT_LIMIT)) {
        position -= (double)size * std::floor(position / (double)size);

        if (!(position >= 0.0 && position < (double)size)) {
            position = 0.0;
        }
    }

    double const f = std::floor(position);
    double const w = position - f;

    /* 64-bit arithmetic: the wrap of a negative index must not overflow. */
    std::int64_t i = (std::int64_t)f;
    std::int64_t const n = (std::int64_t)size;

    if (i < 0) {
        i = i - n * (i / n - 1);
    }

    if (i >= n) {
        i %= n;
    }

    double const current = table[i];
    double const next = i + 1 == n ? table[0] : table[i + 1];

    return current + w * (next - current);
}


inline double const* Math::get_sines() const noexcept
{
    return sines;
}


inline double const* Math::get_randoms() const noexcept
{
    return randoms;
}


inline double const* Math::get_distortion() const noexcept
{
    return distortion;
}

}

#endif
