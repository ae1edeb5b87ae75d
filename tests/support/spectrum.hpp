#ifndef QUIRN__TESTS__SUPPORT__SPECTRUM_HPP
#define QUIRN__TESTS__SUPPORT__SPECTRUM_HPP

/// Small signal-measuring toolkit for tests: levels, zero-crossing frequency,
/// single-frequency amplitudes (Goertzel) and a radix-2 magnitude spectrum.
///
/// Amplitudes are peak amplitudes: a sine of peak A at the measured
/// frequency reads as A. Every function takes a pointer and a count, and has
/// a std::vector overload; nothing here keeps state.
///
/// Exact measurements: when the signal holds a whole number of cycles of the
/// frequency (frequency = k * sample_rate / count), the rectangular versions
/// (amplitude_at, magnitude_spectrum) have no leakage at all. For other
/// frequencies use the Hann-windowed versions, which trade a wider peak for
/// a leakage floor that falls fast away from it.

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <limits>
#include <vector>


namespace QUIRN
{

namespace Spectrum
{

constexpr double PI = 3.14159265358979323846;


/// Largest absolute sample value (0 for no samples).
inline double peak(double const* samples, std::size_t const count)
{
    double result = 0.0;

    for (std::size_t i = 0; i != count; ++i) {
        result = std::max(result, std::fabs(samples[i]));
    }

    return result;
}


/// Root mean square (0 for no samples).
inline double rms(double const* samples, std::size_t const count)
{
    if (count == 0) {
        return 0.0;
    }

    double sum = 0.0;

    for (std::size_t i = 0; i != count; ++i) {
        sum += samples[i] * samples[i];
    }

    return std::sqrt(sum / (double)count);
}


/// Arithmetic mean, the DC level (0 for no samples).
inline double mean(double const* samples, std::size_t const count)
{
    if (count == 0) {
        return 0.0;
    }

    double sum = 0.0;

    for (std::size_t i = 0; i != count; ++i) {
        sum += samples[i];
    }

    return sum / (double)count;
}


/// True when no sample is NaN or infinite.
inline bool all_finite(double const* samples, std::size_t const count)
{
    for (std::size_t i = 0; i != count; ++i) {
        if (!std::isfinite(samples[i])) {
            return false;
        }
    }

    return true;
}


/// Ratio to decibels; 0 gives -infinity.
inline double to_db(double const ratio)
{
    return ratio > 0.0 ? 20.0 * std::log10(ratio) : -std::numeric_limits<double>::infinity();
}


/// Number of upward zero crossings (from below 0 to 0 or above).
inline std::size_t count_upward_zero_crossings(
    double const* samples,
    std::size_t const count
)
{
    std::size_t crossings = 0;

    for (std::size_t i = 1; i < count; ++i) {
        if (samples[i - 1] < 0.0 && samples[i] >= 0.0) {
            ++crossings;
        }
    }

    return crossings;
}


/// Frequency from the times of the first and last upward zero crossing,
/// each located by linear interpolation between its two samples. Meant for
/// signals with one upward crossing per cycle (sine, saw, square, ...).
/// Returns 0 when there are fewer than two crossings.
inline double zero_crossing_frequency(
    double const* samples,
    std::size_t const count,
    double const sample_rate
)
{
    double first_crossing = -1.0;
    double last_crossing = -1.0;
    std::size_t crossings = 0;

    for (std::size_t i = 1; i < count; ++i) {
        double const a = samples[i - 1];
        double const b = samples[i];

        if (a < 0.0 && b >= 0.0) {
            double const position = (double)(i - 1) + a / (a - b);

            if (crossings == 0) {
                first_crossing = position;
            }

            last_crossing = position;
            ++crossings;
        }
    }

    if (crossings < 2 || last_crossing <= first_crossing) {
        return 0.0;
    }

    return (double)(crossings - 1) * sample_rate / (last_crossing - first_crossing);
}


/// Hann window value of sample i of count.
inline double hann(std::size_t const i, std::size_t const count)
{
    if (count < 2) {
        return 1.0;
    }

    return 0.5 - 0.5 * std::cos(2.0 * PI * (double)i / (double)count);
}


/// Peak amplitude of the component at one frequency (Goertzel, rectangular
/// window). Exact when the frequency completes a whole number of cycles in
/// the signal.
inline double amplitude_at(
    double const* samples,
    std::size_t const count,
    double const frequency,
    double const sample_rate
)
{
    if (count == 0) {
        return 0.0;
    }

    double const omega = 2.0 * PI * frequency / sample_rate;
    double const coefficient = 2.0 * std::cos(omega);
    double s1 = 0.0;
    double s2 = 0.0;

    for (std::size_t i = 0; i != count; ++i) {
        double const s0 = samples[i] + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }

    double const real = s1 - s2 * std::cos(omega);
    double const imaginary = s2 * std::sin(omega);
    double const magnitude = std::sqrt(real * real + imaginary * imaginary);
    bool const is_dc_or_nyquist = (std::fabs(std::sin(omega)) < 1e-12);

    return magnitude * (is_dc_or_nyquist ? 1.0 : 2.0) / (double)count;
}


/// Like amplitude_at, through a Hann window (for frequencies that do not
/// fit a whole number of cycles).
inline double windowed_amplitude_at(
    double const* samples,
    std::size_t const count,
    double const frequency,
    double const sample_rate
)
{
    if (count == 0) {
        return 0.0;
    }

    double const omega = 2.0 * PI * frequency / sample_rate;
    std::complex<double> sum(0.0, 0.0);
    double window_sum = 0.0;

    for (std::size_t i = 0; i != count; ++i) {
        double const w = hann(i, count);
        sum += samples[i] * w * std::polar(1.0, -omega * (double)i);
        window_sum += w;
    }

    bool const is_dc_or_nyquist = std::fabs(std::sin(omega)) < 1e-12;

    return std::abs(sum) * (is_dc_or_nyquist ? 1.0 : 2.0) / window_sum;
}


/// In-place iterative radix-2 FFT; the size must be a power of two.
inline void fft(std::vector<std::complex<double>>& data)
{
    std::size_t const n = data.size();

    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;

        for (; (j & bit) != 0; bit >>= 1) {
            j ^= bit;
        }

        j ^= bit;

        if (i < j) {
            std::swap(data[i], data[j]);
        }
    }

    for (std::size_t length = 2; length <= n; length <<= 1) {
        double const angle = -2.0 * PI / (double)length;

        for (std::size_t start = 0; start < n; start += length) {
            for (std::size_t k = 0; k != length / 2; ++k) {
                std::complex<double> const w = std::polar(1.0, angle * (double)k);
                std::complex<double> const a = data[start + k];
                std::complex<double> const b = data[start + k + length / 2] * w;
                data[start + k] = a + b;
                data[start + k + length / 2] = a - b;
            }
        }
    }
}


/// Smallest power of two at or above n (1 for 0).
inline std::size_t next_power_of_two(std::size_t const n)
{
    std::size_t result = 1;

    while (result < n) {
        result <<= 1;
    }

    return result;
}


/// Peak amplitude per bin, bins 0 to N/2, where N is count rounded up to a
/// power of two (the signal is zero-padded). Bin b is the frequency
/// b * sample_rate / N. With `windowed` a Hann window is applied and
/// compensated, so a sine centred on a bin still reads as its amplitude.
inline std::vector<double> magnitude_spectrum(
    double const* samples,
    std::size_t const count,
    bool const windowed = false
)
{
    std::size_t const n = next_power_of_two(count);
    std::vector<std::complex<double>> data(n, std::complex<double>(0.0, 0.0));
    double window_sum = 0.0;

    for (std::size_t i = 0; i != count; ++i) {
        double const w = windowed ? hann(i, count) : 1.0;
        data[i] = std::complex<double>(samples[i] * w, 0.0);
        window_sum += w;
    }

    fft(data);

    std::vector<double> result(n / 2 + 1, 0.0);

    if (window_sum <= 0.0) {
        return result;
    }

    for (std::size_t b = 0; b != result.size(); ++b) {
        double const scale = (b == 0 || b == n / 2) ? 1.0 : 2.0;
        result[b] = std::abs(data[b]) * scale / window_sum;
    }

    return result;
}


/// Frequency of the strongest component above DC, from a Hann-windowed
/// spectrum refined by a parabola through the log magnitudes of the peak
/// bin and its neighbours. Good to a small fraction of a bin.
inline double dominant_frequency(
    double const* samples,
    std::size_t const count,
    double const sample_rate
)
{
    std::vector<double> const spectrum = magnitude_spectrum(samples, count, true);
    std::size_t const n = (spectrum.size() - 1) * 2;

    if (spectrum.size() < 3) {
        return 0.0;
    }

    std::size_t best = 1;

    for (std::size_t b = 2; b + 1 < spectrum.size(); ++b) {
        if (spectrum[b] > spectrum[best]) {
            best = b;
        }
    }

    double offset = 0.0;

    if (best + 1 < spectrum.size() && spectrum[best] > 0.0) {
        double const tiny = 1e-300;
        double const a = std::log(spectrum[best - 1] + tiny);
        double const b = std::log(spectrum[best] + tiny);
        double const c = std::log(spectrum[best + 1] + tiny);
        double const denominator = a - 2.0 * b + c;

        if (denominator != 0.0) {
            offset = 0.5 * (a - c) / denominator;
        }
    }

    return ((double)best + offset) * sample_rate / (double)n;
}


/// Frequency of bin b of a spectrum from magnitude_spectrum().
inline double bin_frequency(
    std::size_t const bin,
    std::vector<double> const& spectrum,
    double const sample_rate
)
{
    return (double)bin * sample_rate / (double)((spectrum.size() - 1) * 2);
}


/// A sine of the given peak amplitude, frequency and starting phase (in
/// cycles), sampled count times.
inline std::vector<double> sine(
    std::size_t const count,
    double const frequency,
    double const sample_rate,
    double const amplitude = 1.0,
    double const phase = 0.0
)
{
    std::vector<double> result(count);

    for (std::size_t i = 0; i != count; ++i) {
        result[i] = amplitude * std::sin(2.0 * PI * (frequency * (double)i / sample_rate + phase));
    }

    return result;
}


// std::vector overloads.

inline double peak(std::vector<double> const& s)
{
    return peak(s.data(), s.size());
}
inline double rms(std::vector<double> const& s)
{
    return rms(s.data(), s.size());
}
inline double mean(std::vector<double> const& s)
{
    return mean(s.data(), s.size());
}
inline bool all_finite(std::vector<double> const& s)
{
    return all_finite(s.data(), s.size());
}

inline std::size_t count_upward_zero_crossings(std::vector<double> const& s)
{
    return count_upward_zero_crossings(s.data(), s.size());
}

inline double zero_crossing_frequency(std::vector<double> const& s, double const sample_rate)
{
    return zero_crossing_frequency(s.data(), s.size(), sample_rate);
}

inline double amplitude_at(
    std::vector<double> const& s,
    double const frequency,
    double const sample_rate
)
{
    return amplitude_at(s.data(), s.size(), frequency, sample_rate);
}

inline double windowed_amplitude_at(
    std::vector<double> const& s,
    double const frequency,
    double const sample_rate
)
{
    return windowed_amplitude_at(s.data(), s.size(), frequency, sample_rate);
}

inline std::vector<double> magnitude_spectrum(
    std::vector<double> const& s,
    bool const windowed = false
)
{
    return magnitude_spectrum(s.data(), s.size(), windowed);
}

inline double dominant_frequency(std::vector<double> const& s, double const sample_rate)
{
    return dominant_frequency(s.data(), s.size(), sample_rate);
}


/// Energy of every bin above DC that is not a multiple of fundamental_bin
/// (aliases, noise) relative to the energy of the multiples (the harmonics),
/// in dB. Rectangular window: the fundamental must complete a whole number
/// of cycles (fundamental_bin of them) in a power-of-two count of samples.
inline double alias_to_harmonic_db(
    std::vector<double> const& s,
    std::size_t const fundamental_bin
)
{
    std::vector<double> const spectrum = magnitude_spectrum(s);
    double harmonics = 0.0;
    double aliases = 0.0;

    for (std::size_t b = 1; b != spectrum.size(); ++b) {
        (b % fundamental_bin == 0 ? harmonics : aliases) += spectrum[b] * spectrum[b];
    }

    return 10.0 * std::log10(aliases / harmonics);
}

}

}

#endif
