#ifndef QUIRN__DSP__BIQUAD_FILTER_HPP
#define QUIRN__DSP__BIQUAD_FILTER_HPP

/// Multi-channel second-order filter in direct form I:
///
///     y[n] = b0 x[n] + b1 x[n-1] + b2 x[n-2] - a1 y[n-1] - a2 y[n-2]
///
/// with the audio equaliser cookbook coefficients (already divided by a0) of
/// seven response types: low-pass, high-pass, band-pass, notch, peaking, low
/// shelf and high shelf.
///
/// Parameters and units:
///  - frequency: cutoff, centre or corner frequency, Hz (1 to 24000);
///  - q: a resonance in dB for low-pass and high-pass, a linear Q for
///    band-pass, notch and peaking (0 to 30); the shelves ignore it;
///  - gain: dB (-48 to 24), used by peaking and the shelves.
///
/// Per round versus per sample: when every parameter that the type uses is
/// constant for the block, one coefficient set is computed per round (stored
/// at index 0 of the coefficient arrays); otherwise one set per sample,
/// stored at the sample's index in the block. Sines, cosines and powers of
/// ten come from the Math tables, which the response is meant to follow.
///
/// Depending on the settings a round is either a no-op (the input's block is
/// handed on and the state is left alone), silent (zeros, state kept), or
/// filtered. The 16 voices of one filter slot may share one coefficient
/// computation per round through a BiquadFilterSharedCache.

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "dsp/filter.hpp"
#include "dsp/math.hpp"
#include "dsp/param.hpp"
#include "dsp/signal_producer.hpp"


namespace QUIRN
{

/// One round's coefficients of the first filter of a slot, read by the other
/// filters of the slot in the same round. The arrays belong to the filter
/// that stored the entry; an entry is valid only for the round stored with
/// it, and every filter that uses the cache invalidates it when its arrays
/// are reallocated, its sample rate changes, it is reset or destroyed (so a
/// cache must outlive the filters that are given it).
class BiquadFilterSharedCache
{
    public:
        static constexpr Integer NO_ROUND = -1;

        BiquadFilterSharedCache() noexcept
            : round(NO_ROUND),
              b0_buffer(nullptr),
              b1_buffer(nullptr),
              b2_buffer(nullptr),
              a1_buffer(nullptr),
              a2_buffer(nullptr),
              are_coefficients_constant(false),
              is_silent(false),
              is_no_op(false)
        {
        }

        void invalidate() noexcept
        {
            round = NO_ROUND;
            b0_buffer = nullptr;
            b1_buffer = nullptr;
            b2_buffer = nullptr;
            a1_buffer = nullptr;
            a2_buffer = nullptr;
            are_coefficients_constant = false;
            is_silent = false;
            is_no_op = false;
        }

        bool is_valid_for(Integer const current_round) const noexcept
        {
            return round != NO_ROUND && round == current_round;
        }

        Integer round;
        Sample const* b0_buffer;
        Sample const* b1_buffer;
        Sample const* b2_buffer;
        Sample const* a1_buffer;
        Sample const* a2_buffer;
        bool are_coefficients_constant;
        bool is_silent;
        bool is_no_op;
};


template<class InputSignalProducerClass>
class BiquadFilter : public Filter<InputSignalProducerClass>
{
        friend class SignalProducer;

    public:
        typedef Byte Type;

        static constexpr Type LOW_PASS = 0;
        static constexpr Type HIGH_PASS = 1;
        static constexpr Type BAND_PASS = 2;
        static constexpr Type NOTCH = 3;
        static constexpr Type PEAKING = 4;
        static constexpr Type LOW_SHELF = 5;
        static constexpr Type HIGH_SHELF = 6;

        static constexpr Frequency FREQUENCY_MIN = 1.0;
        static constexpr Frequency FREQUENCY_MAX = 24000.0;
        static constexpr Frequency FREQUENCY_DEFAULT = 24000.0;
        static constexpr Number Q_MIN = 0.0;
        static constexpr Number Q_MAX = 30.0;
        static constexpr Number Q_DEFAULT = 1.0;
        static constexpr Number GAIN_MIN = -48.0;
        static constexpr Number GAIN_MAX = 24.0;
        static constexpr Number GAIN_DEFAULT = 0.0;

        class TypeParam : public Param<Type>
        {
            public:
                explicit TypeParam(std::string const& name)
                    : Param<Type>(name, LOW_PASS, HIGH_SHELF, LOW_PASS)
                {
                }
        };

        BiquadFilter(
            std::string const& name,
            InputSignalProducerClass& input,
            TypeParam& type,
            BiquadFilterSharedCache* shared_cache = nullptr
        );

        BiquadFilter(
            InputSignalProducerClass& input,
            TypeParam& type,
            FloatParam& frequency_leader,
            FloatParam& q_leader,
            FloatParam& gain_leader,
            BiquadFilterSharedCache* shared_cache = nullptr
        );

        virtual ~BiquadFilter() override;

        virtual void set_sample_rate(Frequency const new_sample_rate) override;
        virtual void set_block_size(Integer const new_block_size) override;
        virtual void reset() override;

        FloatParam frequency;
        FloatParam q;
        FloatParam gain;

    protected:
        Sample const* const* initialize_rendering(
            Integer const round,
            Integer const sample_count
        ) noexcept;

        void render(
            Integer const round,
            Integer const first_sample_index,
            Integer const last_sample_index,
            Sample** buffer
        ) noexcept;

    private:
        /// Magnitudes below this count as 0 for Q and for peaking gains.
        static constexpr Number THRESHOLD = 0.000001;

        /*
        State magnitudes below this (about -480 dB) are flushed to 0 at the
        end of each rendered stretch, so that a decaying tail never runs on
        subnormal numbers, which cost many times more than normal ones.
        */
        static constexpr Sample STATE_FLUSH_LIMIT = 1e-24;

        /*
        Coefficients that change from sample to sample can pump energy into a
        resonant filter until it overflows, although every single set of them
        is stable. No sound comes near this magnitude (the output is clamped to
        2.8), so a filter that reaches it, or that is fed a value that is not a
        number, starts again from rest instead of handing infinities and NaNs
        to every stage after it.
        */
        static constexpr Sample RUNAWAY_LIMIT = 1e9;

        static constexpr Number SQRT_OF_2 = 1.4142135623730951;

        /// The outcome of a type's decision for a round or for one sample.
        enum class Outcome {
            NO_OP = 0,    ///< hand on the input (per sample: b0 = 1, the rest 0)
            SILENT = 1,   ///< output zeros (per sample: all coefficients 0)
            COMPUTED = 2, ///< the coefficients have been written
        };

        /// Which parameters a type reads; the others only keep in step.
        struct Relevance
        {
                bool frequency;
                bool q;
                bool gain;
        };

        void initialize_instance();
        void allocate_buffers();
        void free_buffers() noexcept;
        void update_frequency_limits() noexcept;
        void invalidate_shared_cache() noexcept;

        bool is_no_op_round(Integer const round, Integer const sample_count) noexcept;

        template<Type type>
        bool initialize_type_rendering(Integer const round, Integer const sample_count) noexcept;

        template<Type type>
        static constexpr Relevance relevance_of() noexcept;

        template<Type type, bool is_per_sample>
        Outcome decide(
            Frequency const frequency_value,
            Number const q_value,
            Number const gain_value,
            Integer const index
        ) noexcept;

        void advance_param(FloatParam& param, Integer const round, Integer const sample_count) noexcept;
        void advance_params(Integer const round, Integer const sample_count) noexcept;

        void store_coefficients(
            Integer const index,
            Number const b0,
            Number const b1,
            Number const b2,
            Number const a0,
            Number const a1,
            Number const a2
        ) noexcept;

        void copy_previous_coefficient_samples(Integer const index) noexcept;
        void store_pass_coefficient_samples(Integer const index) noexcept;
        void store_zero_coefficient_samples(Integer const index) noexcept;
        void store_gain_coefficient_samples(Integer const index, Number const gain_value) noexcept;
        void store_low_pass_coefficient_samples(Integer const index, Frequency const frequency_value, Number const q_value) noexcept;
        void store_high_pass_coefficient_samples(Integer const index, Frequency const frequency_value, Number const q_value) noexcept;
        void store_band_pass_coefficient_samples(Integer const index, Frequency const frequency_value, Number const q_value) noexcept;
        void store_notch_coefficient_samples(Integer const index, Frequency const frequency_value, Number const q_value) noexcept;
        void store_peaking_coefficient_samples(Integer const index, Frequency const frequency_value, Number const q_value, Number const gain_value) noexcept;
        void store_low_shelf_coefficient_samples(Integer const index, Frequency const frequency_value, Number const gain_value) noexcept;
        void store_high_shelf_coefficient_samples(Integer const index, Frequency const frequency_value, Number const gain_value) noexcept;

        template<bool are_constant>
        void render_channel(
            Integer const channel,
            Integer const first_sample_index,
            Integer const last_sample_index,
            Sample** buffer
        ) noexcept;

        /// The last two inputs and outputs of one channel, hoisted into locals.
        struct History
        {
                Sample x1;
                Sample x2;
                Sample y1;
                Sample y2;

                /// Shifts in the sample x and its output y; answers y.
                Sample advance(Sample const x, Sample const y) noexcept
                {
                    x2 = x1;
                    x1 = x;
                    y2 = y1;
                    y1 = y;

                    return y;
                }
        };

        /// One set of coefficients, already divided by a0.
        struct Coefficients
        {
                Sample b0;
                Sample b1;
                Sample b2;
                Sample a1;
                Sample a2;

                Sample apply(History const& history, Sample const x) const noexcept
                {
                    return (
                        b0 * x + b1 * history.x1 + b2 * history.x2 - a1 * history.y1 - a2 * history.y2
                    );
                }
        };

        History load_history(Integer const c) const noexcept;
        void store_history(Integer const c, History const& history) noexcept;
        Coefficients constant_coefficients() const noexcept;

        void render_two_channels_constant(
            Integer const first_sample_index,
            Integer const last_sample_index,
            Sample** buffer
        ) noexcept;

        static Sample flush(Sample const value) noexcept;

        TypeParam& type_param;
        BiquadFilterSharedCache* const shared_cache;

        Sample* b0_buffer;
        Sample* b1_buffer;
        Sample* b2_buffer;
        Sample* a1_buffer;
        Sample* a2_buffer;

        /* The arrays that render() reads: the own ones or the cache's. */
        Sample const* b0_in_use;
        Sample const* b1_in_use;
        Sample const* b2_in_use;
        Sample const* a1_in_use;
        Sample const* a2_in_use;

        Sample* x_n_m1;
        Sample* x_n_m2;
        Sample* y_n_m1;
        Sample* y_n_m2;

        Number w0_scale;
        Frequency frequency_limit;

        bool is_silent;
        bool are_coefficients_constant;
        bool can_use_shared_coefficients;
};


template<class InputSignalProducerClass>
BiquadFilter<InputSignalProducerClass>::BiquadFilter(
    std::string const& name,
    InputSignalProducerClass& input,
    TypeParam& type,
    BiquadFilterSharedCache* shared_cache
)
    : Filter<InputSignalProducerClass>(input, 3),
      frequency(name + "FRQ", FREQUENCY_MIN, FREQUENCY_MAX, FREQUENCY_DEFAULT),
      q(name + "Q", Q_MIN, Q_MAX, Q_DEFAULT),
      gain(name + "G", GAIN_MIN, GAIN_MAX, GAIN_DEFAULT),
      type_param(type),
      shared_cache(shared_cache)
{
    initialize_instance();
}


template<class InputSignalProducerClass>
BiquadFilter<InputSignalProducerClass>::BiquadFilter(
    InputSignalProducerClass& input,
    TypeParam& type,
    FloatParam& frequency_leader,
    FloatParam& q_leader,
    FloatParam& gain_leader,
    BiquadFilterSharedCache* shared_cache
)
    : Filter<InputSignalProducerClass>(input, 3),
      frequency(frequency_leader),
      q(q_leader),
      gain(gain_leader),
      type_param(type),
      shared_cache(shared_cache)
{
    initialize_instance();
}


template<class InputSignalProducerClass>
void BiquadFilter<InputSignalProducerClass>::initialize_instance()
{
    this->register_child(frequency);
    this->register_child(q);
    this->register_child(gain);

    b0_buffer = b1_buffer = b2_buffer = a1_buffer = a2_buffer = nullptr;
    allocate_buffers();

    std::size_t const channels = (std::size_t)std::max((Integer)0, this->channels);

    x_n_m1 = new Sample[channels]();
    x_n_m2 = new Sample[channels]();
    y_n_m1 = new Sample[channels]();
    y_n_m2 = new Sample[channels]();

    is_silent = false;
    are_coefficients_constant = false;
    can_use_shared_coefficients = false;

    reset();
    update_frequency_limits();
}


template<class InputSignalProducerClass>
BiquadFilter<InputSignalProducerClass>::~BiquadFilter()
{
    invalidate_shared_cache();
    free_buffers();

    delete[] x_n_m1;
    delete[] x_n_m2;
    delete[] y_n_m1;
    delete[] y_n_m2;

    x_n_m1 = x_n_m2 = y_n_m1 = y_n_m2 = nullptr;
}


template<class InputSignalProducerClass>
void BiquadFilter<InputSignalProducerClass>::allocate_buffers()
{
    std::size_t const size = (std::size_t)std::max((Integer)1, this->block_size);

    b0_buffer = new Sample[size]();
    b1_buffer = new Sample[size]();
    b2_buffer = new Sample[size]();
    a1_buffer = new Sample[size]();
    a2_buffer = new Sample[size]();

    b0_in_use = b0_buffer;
    b1_in_use = b1_buffer;
    b2_in_use = b2_buffer;
    a1_in_use = a1_buffer;
    a2_in_use = a2_buffer;
}


template<class InputSignalProducerClass>
void BiquadFilter<InputSignalProducerClass>::free_buffers() noexcept
{
    delete[] b0_buffer;
    delete[] b1_buffer;
    delete[] b2_buffer;
    delete[] a1_buffer;
    delete[] a2_buffer;

    b0_buffer = b1_buffer = b2_buffer = a1_buffer = a2_buffer = nullptr;
    b0_in_use = b1_in_use = b2_in_use = a1_in_use = a2_in_use = nullptr;
}


template<class InputSignalProducerClass>
void BiquadFilter<InputSignalProducerClass>::update_frequency_limits() noexcept
{
    frequency_limit = std::min(this->nyquist_frequency, frequency.get_max_value());
    w0_scale = Math::PI_DOUBLE / this->sample_rate;
}


template<class InputSignalProducerClass>
void BiquadFilter<InputSignalProducerClass>::invalidate_shared_cache() noexcept
{
    /*
    Whatever filter of the slot stored the entry, its coefficients were
    computed for settings that no longer hold (sample rate, block size) or
    for a round that a reset makes meaningless, so any entry is dropped.
    */
    if (shared_cache != nullptr) {
        shared_cache->invalidate();
    }
}


template<class InputSignalProducerClass>
void BiquadFilter<InputSignalProducerClass>::set_sample_rate(
    Frequency const new_sample_rate
)
{
    Filter<InputSignalProducerClass>::set_sample_rate(new_sample_rate);

    invalidate_shared_cache();
    update_frequency_limits();
}


template<class InputSignalProducerClass>
void BiquadFilter<InputSignalProducerClass>::set_block_size(
    Integer const new_block_size
)
{
    if (new_block_size == this->block_size) {
        return;
    }

    Filter<InputSignalProducerClass>::set_block_size(new_block_size);

    invalidate_shared_cache();
    free_buffers();
    allocate_buffers();
}


template<class InputSignalProducerClass>
void BiquadFilter<InputSignalProducerClass>::reset()
{
    Filter<InputSignalProducerClass>::reset();

    invalidate_shared_cache();

    std::size_t const channels = (std::size_t)std::max((Integer)0, this->channels);

    std::fill_n(x_n_m1, channels, 0.0);
    std::fill_n(x_n_m2, channels, 0.0);
    std::fill_n(y_n_m1, channels, 0.0);
    std::fill_n(y_n_m2, channels, 0.0);
}


template<class InputSignalProducerClass>
Sample const* const* BiquadFilter<InputSignalProducerClass>::initialize_rendering(
    Integer const round,
    Integer const sample_count
) noexcept
{
    can_use_shared_coefficients = shared_cache != nullptr;

    if (can_use_shared_coefficients && shared_cache->is_valid_for(round)) {
        this->input_buffer = SignalProducer::produce<InputSignalProducerClass>(
            &this->input, round, sample_count
        );

        /*
        The parameters are followers of the same leaders as those of the
        filter that stored the entry, so only the ones that run an envelope
        of their own (per voice, possibly on a parameter that the type
        ignores) need rendering to keep time; the others just keep in step.
        */
        advance_params(round, sample_count);

        if (shared_cache->is_no_op) {
            return this->input_buffer;
        }

        is_silent = shared_cache->is_silent;
        are_coefficients_constant = shared_cache->are_coefficients_constant;

        b0_in_use = shared_cache->b0_buffer;
        b1_in_use = shared_cache->b1_buffer;
        b2_in_use = shared_cache->b2_buffer;
        a1_in_use = shared_cache->a1_buffer;
        a2_in_use = shared_cache->a2_buffer;

        return nullptr;
    }

    is_silent = false;

    b0_in_use = b0_buffer;
    b1_in_use = b1_buffer;
    b2_in_use = b2_buffer;
    a1_in_use = a1_buffer;
    a2_in_use = a2_buffer;

    bool const is_no_op = is_no_op_round(round, sample_count);

    this->input_buffer = SignalProducer::produce<InputSignalProducerClass>(
        &this->input, round, sample_count
    );

    if (can_use_shared_coefficients) {
        shared_cache->round = round;
        shared_cache->b0_buffer = b0_buffer;
        shared_cache->b1_buffer = b1_buffer;
        shared_cache->b2_buffer = b2_buffer;
        shared_cache->a1_buffer = a1_buffer;
        shared_cache->a2_buffer = a2_buffer;
        shared_cache->are_coefficients_constant = are_coefficients_constant;
        shared_cache->is_silent = is_silent;
        shared_cache->is_no_op = is_no_op;
    }

    if (is_no_op) {
        advance_params(round, sample_count);

        return this->input_buffer;
    }

    return nullptr;
}


template<class InputSignalProducerClass>
bool BiquadFilter<InputSignalProducerClass>::is_no_op_round(
    Integer const round,
    Integer const sample_count
) noexcept
{
    switch (type_param.get_value()) {
        case LOW_PASS:
            return initialize_type_rendering<LOW_PASS>(round, sample_count);
        case HIGH_PASS:
            return initialize_type_rendering<HIGH_PASS>(round, sample_count);
        case BAND_PASS:
            return initialize_type_rendering<BAND_PASS>(round, sample_count);
        case NOTCH:
            return initialize_type_rendering<NOTCH>(round, sample_count);
        case PEAKING:
            return initialize_type_rendering<PEAKING>(round, sample_count);
        case LOW_SHELF:
            return initialize_type_rendering<LOW_SHELF>(round, sample_count);
        case HIGH_SHELF:
            return initialize_type_rendering<HIGH_SHELF>(round, sample_count);
        default:
            return true;
    }
}


template<class InputSignalProducerClass>
template<typename BiquadFilter<InputSignalProducerClass>::Type type>
constexpr typename BiquadFilter<InputSignalProducerClass>::Relevance
BiquadFilter<InputSignalProducerClass>::relevance_of() noexcept
{
    if constexpr (type == PEAKING) {
        return Relevance{true, true, true};
    } else if constexpr (type == LOW_SHELF || type == HIGH_SHELF) {
        return Relevance{true, false, true};
    } else {
        return Relevance{true, true, false};
    }
}


template<class InputSignalProducerClass>
template<typename BiquadFilter<InputSignalProducerClass>::Type type>
bool BiquadFilter<InputSignalProducerClass>::initialize_type_rendering(
    Integer const round,
    Integer const sample_count
) noexcept
{
    constexpr Relevance relevance = relevance_of<type>();

    /*
    Every relevance test is evaluated (not short-circuited), since the
    constantness test is memoised per round and its order does not matter,
    but its result must be known for each relevant parameter.
    */
    bool const is_frequency_constant = frequency.is_constant_in_next_round(round, sample_count);
    bool const is_q_constant = !relevance.q || q.is_constant_in_next_round(round, sample_count);
    bool const is_gain_constant = !relevance.gain || gain.is_constant_in_next_round(round, sample_count);

    are_coefficients_constant = is_frequency_constant && is_q_constant && is_gain_constant;

    /* Envelopes run per voice, so their values cannot be shared. */
    if (
        frequency.get_envelope() != nullptr || (relevance.q && q.get_envelope() != nullptr) || (relevance.gain && gain.get_envelope() != nullptr)
    ) {
        can_use_shared_coefficients = false;
    }

    if constexpr (!relevance.q) {
        FloatParam::produce_if_not_constant<FloatParam>(&q, round, sample_count);
    }

    if constexpr (!relevance.gain) {
        FloatParam::produce_if_not_constant<FloatParam>(&gain, round, sample_count);
    }

    if (are_coefficients_constant) {
        Frequency const frequency_value = frequency.get_value();
        Number const q_value = relevance.q ? q.get_value() : 0.0;
        Number const gain_value = relevance.gain ? gain.get_value() : 0.0;

        frequency.skip_round(round, sample_count);

        if constexpr (relevance.q) {
            q.skip_round(round, sample_count);
        }

        if constexpr (relevance.gain) {
            gain.skip_round(round, sample_count);
        }

        Outcome const outcome = decide<type, false>(frequency_value, q_value, gain_value, 0);

        if (outcome == Outcome::SILENT) {
            is_silent = true;
        }

        return outcome == Outcome::NO_OP;
    }

    Sample const* const frequency_buffer = (FloatParam::produce<FloatParam>(&frequency, round, sample_count)[0]
    );
    Sample const* const q_buffer = (relevance.q ? FloatParam::produce<FloatParam>(&q, round, sample_count)[0] : nullptr);
    Sample const* const gain_buffer = (relevance.gain ? FloatParam::produce<FloatParam>(&gain, round, sample_count)[0] : nullptr);

    /*
    The coefficients depend on nothing but the three values (the limits stay put within a
    round), so a sample whose values equal those of the one before it (a controller resting
    within the block, a parameter that the type ignores) reuses its coefficients. Not a number
    equals nothing, so the first sample is always computed.
    */
    Number const none = std::numeric_limits<Number>::quiet_NaN();
    Frequency previous_frequency = none;
    Number previous_q = none;
    Number previous_gain = none;

    for (Integer i = 0; i != sample_count; ++i) {
        Frequency const frequency_value = frequency_buffer[i];
        Number const q_value = relevance.q ? q_buffer[i] : 0.0;
        Number const gain_value = relevance.gain ? gain_buffer[i] : 0.0;

        if (
            frequency_value == previous_frequency && q_value == previous_q && gain_value == previous_gain
        ) {
            copy_previous_coefficient_samples(i);

            continue;
        }

        decide<type, true>(frequency_value, q_value, gain_value, i);

        previous_frequency = frequency_value;
        previous_q = q_value;
        previous_gain = gain_value;
    }

    return false;
}


template<class InputSignalProducerClass>
template<typename BiquadFilter<InputSignalProducerClass>::Type type, bool is_per_sample>
typename BiquadFilter<InputSignalProducerClass>::Outcome
BiquadFilter<InputSignalProducerClass>::decide(
    Frequency const f,
    Number const q_value,
    Number const g,
    Integer const i
) noexcept
{
    /*
    The per-sample form cannot hand on the input or go silent for a single
    sample, so it writes the pass (b0 = 1) or zero coefficients instead.
    */
    Outcome const no_op = is_per_sample ? Outcome::COMPUTED : Outcome::NO_OP;
    Outcome const silent = is_per_sample ? Outcome::COMPUTED : Outcome::SILENT;

    if constexpr (type == LOW_PASS) {
        if (f >= frequency_limit) {
            if (is_per_sample)
                store_pass_coefficient_samples(i);

            return no_op;
        }

        store_low_pass_coefficient_samples(i, f, q_value);
    } else if constexpr (type == HIGH_PASS) {
        if (f >= this->nyquist_frequency) {
            if (is_per_sample)
                store_zero_coefficient_samples(i);

            return silent;
        }

        store_high_pass_coefficient_samples(i, f, q_value);
    } else if constexpr (type == BAND_PASS) {
        if (q_value < THRESHOLD) {
            if (is_per_sample)
                store_pass_coefficient_samples(i);

            return no_op;
        }

        if (f >= frequency_limit) {
            if (is_per_sample)
                store_zero_coefficient_samples(i);

            return silent;
        }

        store_band_pass_coefficient_samples(i, f, q_value);
    } else if constexpr (type == NOTCH) {
        /* Constant coefficients test the frequency first, per sample the Q. */
        if constexpr (is_per_sample) {
            if (q_value < THRESHOLD) {
                store_zero_coefficient_samples(i);

                return silent;
            }

            if (f >= frequency_limit) {
                store_pass_coefficient_samples(i);

                return no_op;
            }
        } else {
            if (f >= frequency_limit) {
                return no_op;
            }

            if (q_value < THRESHOLD) {
                return silent;
            }
        }

        store_notch_coefficient_samples(i, f, q_value);
    } else if constexpr (type == PEAKING) {
        if (std::fabs(g) < THRESHOLD || f >= frequency_limit) {
            if (is_per_sample)
                store_pass_coefficient_samples(i);

            return no_op;
        }

        if (q_value < THRESHOLD) {
            store_gain_coefficient_samples(i, g);
        } else {
            store_peaking_coefficient_samples(i, f, q_value, g);
        }
    } else if constexpr (type == LOW_SHELF) {
        if (f >= this->nyquist_frequency) {
            store_gain_coefficient_samples(i, g);
        } else {
            store_low_shelf_coefficient_samples(i, f, g);
        }
    } else {
        static_assert(type == HIGH_SHELF, "BiquadFilter: unknown filter type");

        if (f >= frequency_limit) {
            if (is_per_sample)
                store_pass_coefficient_samples(i);

            return no_op;
        }

        store_high_shelf_coefficient_samples(i, f, g);
    }

    return Outcome::COMPUTED;
}


template<class InputSignalProducerClass>
void BiquadFilter<InputSignalProducerClass>::advance_param(
    FloatParam& param,
    Integer const round,
    Integer const sample_count
) noexcept
{
    /*
    A parameter that runs an envelope of its own (a follower whose leader
    has one) is rendered, so that its stages are handled at their samples;
    skip_round() would only move its clock and handle them late.
    */
    if (param.get_envelope() != nullptr) {
        FloatParam::produce_if_not_constant<FloatParam>(&param, round, sample_count);
    } else {
        param.skip_round(round, sample_count);
    }
}


template<class InputSignalProducerClass>
void BiquadFilter<InputSignalProducerClass>::advance_params(
    Integer const round,
    Integer const sample_count
) noexcept
{
    advance_param(frequency, round, sample_count);
    advance_param(q, round, sample_count);
    advance_param(gain, round, sample_count);
}


template<class InputSignalProducerClass>
void BiquadFilter<InputSignalProducerClass>::store_coefficients(
    Integer const index,
    Number const b0,
    Number const b1,
    Number const b2,
    Number const a0,
    Number const a1,
    Number const a2
) noexcept
{
    Number const a0_inv = 1.0 / a0;

    b0_buffer[index] = b0 * a0_inv;
    b1_buffer[index] = b1 * a0_inv;
    b2_buffer[index] = b2 * a0_inv;
    a1_buffer[index] = a1 * a0_inv;
    a2_buffer[index] = a2 * a0_inv;
}


template<class InputSignalProducerClass>
void BiquadFilter<InputSignalProducerClass>::copy_previous_coefficient_samples(
    Integer const index
) noexcept
{
    b0_buffer[index] = b0_buffer[index - 1];
    b1_buffer[index] = b1_buffer[index - 1];
    b2_buffer[index] = b2_buffer[index - 1];
    a1_buffer[index] = a1_buffer[index - 1];
    a2_buffer[index] = a2_buffer[index - 1];
}


template<class InputSignalProducerClass>
void BiquadFilter<InputSignalProducerClass>::store_pass_coefficient_samples(
    Integer const index
) noexcept
{
    b0_buffer[index] = 1.0;
    b1_buffer[index] = b2_buffer[index] = a1_buffer[index] = a2_buffer[index] = 0.0;
}


template<class InputSignalProducerClass>
void BiquadFilter<InputSignalProducerClass>::store_zero_coefficient_samples(
    Integer const index
) noexcept
{
    b0_buffer[index] = b1_buffer[index] = b2_buffer[index] = 0.0;
    a1_buffer[index] = a2_buffer[index] = 0.0;
}


template<class InputSignalProducerClass>
void BiquadFilter<InputSignalProducerClass>::store_gain_coefficient_samples(
    Integer const index,
    Number const gain_value
) noexcept
{
    b0_buffer[index] = Math::pow_10(gain_value / 20.0);
    b1_buffer[index] = b2_buffer[index] = a1_buffer[index] = a2_buffer[index] = 0.0;
}


template<class InputSignalProducerClass>
void BiquadFilter<InputSignalProducerClass>::store_low_pass_coefficient_samples(
    Integer const index,
    Frequency const frequency_value,
    Number const q_value
) noexcept
{
    Number const w0 = frequency_value * w0_scale;
    Number const s = Math::sin(w0);
    Number const c = Math::cos(w0);
    Number const alpha = (s / 2.0) * Math::pow_10_inv(q_value / 20.0);
    Number const b1 = 1.0 - c;
    Number const b0_b2 = b1 / 2.0;

    store_coefficients(index, b0_b2, b1, b0_b2, 1.0 + alpha, -2.0 * c, 1.0 - alpha);
}


template<class InputSignalProducerClass>
void BiquadFilter<InputSignalProducerClass>::store_high_pass_coefficient_samples(
    Integer const index,
    Frequency const frequency_value,
    Number const q_value
) noexcept
{
    Number const w0 = frequency_value * w0_scale;
    Number const s = Math::sin(w0);
    Number const c = Math::cos(w0);
    Number const alpha = (s / 2.0) * Math::pow_10_inv(q_value / 20.0);
    Number const one_plus_c = 1.0 + c;
    Number const b0_b2 = one_plus_c / 2.0;

    store_coefficients(index, b0_b2, -one_plus_c, b0_b2, 1.0 + alpha, -2.0 * c, 1.0 - alpha);
}


template<class InputSignalProducerClass>
void BiquadFilter<InputSignalProducerClass>::store_band_pass_coefficient_samples(
    Integer const index,
    Frequency const frequency_value,
    Number const q_value
) noexcept
{
    Number const w0 = frequency_value * w0_scale;
    Number const s = Math::sin(w0);
    Number const c = Math::cos(w0);
    Number const alpha = s / (2.0 * q_value);

    store_coefficients(index, alpha, 0.0, -alpha, 1.0 + alpha, -2.0 * c, 1.0 - alpha);
}


template<class InputSignalProducerClass>
void BiquadFilter<InputSignalProducerClass>::store_notch_coefficient_samples(
    Integer const index,
    Frequency const frequency_value,
    Number const q_value
) noexcept
{
    Number const w0 = frequency_value * w0_scale;
    Number const s = Math::sin(w0);
    Number const c = Math::cos(w0);
    Number const alpha = s / (2.0 * q_value);
    Number const minus_2_c = -2.0 * c;

    store_coefficients(index, 1.0, minus_2_c, 1.0, 1.0 + alpha, minus_2_c, 1.0 - alpha);
}


template<class InputSignalProducerClass>
void BiquadFilter<InputSignalProducerClass>::store_peaking_coefficient_samples(
    Integer const index,
    Frequency const frequency_value,
    Number const q_value,
    Number const gain_value
) noexcept
{
    Number const w0 = frequency_value * w0_scale;
    Number const s = Math::sin(w0);
    Number const c = Math::cos(w0);
    Number const alpha = s / (2.0 * q_value);
    Number const a = Math::pow_10(gain_value / 40.0);
    Number const alpha_times_a = alpha * a;
    Number const alpha_over_a = alpha / a;
    Number const minus_2_c = -2.0 * c;

    store_coefficients(
        index,
        1.0 + alpha_times_a,
        minus_2_c,
        1.0 - alpha_times_a,
        1.0 + alpha_over_a,
        minus_2_c,
        1.0 - alpha_over_a
    );
}


template<class InputSignalProducerClass>
void BiquadFilter<InputSignalProducerClass>::store_low_shelf_coefficient_samples(
    Integer const index,
    Frequency const frequency_value,
    Number const gain_value
) noexcept
{
    Number const w0 = frequency_value * w0_scale;
    Number const s = Math::sin(w0);
    Number const c = Math::cos(w0);
    Number const a = Math::pow_10(gain_value / 40.0);
    Number const beta = Math::pow_10(gain_value / 80.0) * SQRT_OF_2 * s;
    Number const a_plus_1 = a + 1.0;
    Number const a_minus_1 = a - 1.0;
    Number const a_minus_1_c = a_minus_1 * c;
    Number const a_plus_1_c = a_plus_1 * c;

    store_coefficients(
        index,
        a * (a_plus_1 - a_minus_1_c + beta),
        2.0 * a * (a_minus_1 - a_plus_1_c),
        a * (a_plus_1 - a_minus_1_c - beta),
        a_plus_1 + a_minus_1_c + beta,
        -2.0 * (a_minus_1 + a_plus_1_c),
        a_plus_1 + a_minus_1_c - beta
    );
}


template<class InputSignalProducerClass>
void BiquadFilter<InputSignalProducerClass>::store_high_shelf_coefficient_samples(
    Integer const index,
    Frequency const frequency_value,
    Number const gain_value
) noexcept
{
    Number const w0 = frequency_value * w0_scale;
    Number const s = Math::sin(w0);
    Number const c = Math::cos(w0);
    Number const a = Math::pow_10(gain_value / 40.0);
    Number const beta = Math::pow_10(gain_value / 80.0) * SQRT_OF_2 * s;
    Number const a_plus_1 = a + 1.0;
    Number const a_minus_1 = a - 1.0;
    Number const a_minus_1_c = a_minus_1 * c;
    Number const a_plus_1_c = a_plus_1 * c;

    store_coefficients(
        index,
        a * (a_plus_1 + a_minus_1_c + beta),
        -2.0 * a * (a_minus_1 + a_plus_1_c),
        a * (a_plus_1 + a_minus_1_c - beta),
        a_plus_1 - a_minus_1_c + beta,
        2.0 * (a_minus_1 - a_plus_1_c),
        a_plus_1 - a_minus_1_c - beta
    );
}


template<class InputSignalProducerClass>
void BiquadFilter<InputSignalProducerClass>::render(
    Integer const round,
    Integer const first_sample_index,
    Integer const last_sample_index,
    Sample** buffer
) noexcept
{
    if (is_silent) {
        this->render_silence(round, first_sample_index, last_sample_index, buffer);

        return;
    }

    if (are_coefficients_constant && this->channels == 2) {
        render_two_channels_constant(first_sample_index, last_sample_index, buffer);

        return;
    }

    for (Integer c = 0; c != this->channels; ++c) {
        if (are_coefficients_constant) {
            render_channel<true>(c, first_sample_index, last_sample_index, buffer);
        } else {
            render_channel<false>(c, first_sample_index, last_sample_index, buffer);
        }
    }
}


template<class InputSignalProducerClass>
template<bool are_constant>
void BiquadFilter<InputSignalProducerClass>::render_channel(
    Integer const c,
    Integer const first_sample_index,
    Integer const last_sample_index,
    Sample** buffer
) noexcept
{
    if (first_sample_index >= last_sample_index) {
        return;
    }

    Sample const* const x_buffer = this->input_buffer[c];
    Sample* const y_buffer = buffer[c];
    History history = load_history(c);

    if constexpr (are_constant) {
        Coefficients const coefficients = constant_coefficients();

        for (Integer j = first_sample_index; j != last_sample_index; ++j) {
            Sample const x = x_buffer[j];

            y_buffer[j] = history.advance(x, coefficients.apply(history, x));
        }
    } else {
        for (Integer j = first_sample_index; j != last_sample_index; ++j) {
            Sample const x = x_buffer[j];
            Coefficients const coefficients = {
                b0_in_use[j], b1_in_use[j], b2_in_use[j], a1_in_use[j], a2_in_use[j]};
            Sample const y = coefficients.apply(history, x);

            if (!(std::fabs(y) < RUNAWAY_LIMIT)) {
                y_buffer[j] = 0.0;
                history = History{0.0, 0.0, 0.0, 0.0};

                continue;
            }

            y_buffer[j] = history.advance(x, y);
        }
    }

    store_history(c, history);
}


/*
The same recursion as render_channel<true>() for a stereo signal, both channels in one loop: each
sample waits for the one before it in its own channel, so two independent channels side by side
take little longer than one.
*/
template<class InputSignalProducerClass>
void BiquadFilter<InputSignalProducerClass>::render_two_channels_constant(
    Integer const first_sample_index,
    Integer const last_sample_index,
    Sample** buffer
) noexcept
{
    if (first_sample_index >= last_sample_index) {
        return;
    }

    Coefficients const coefficients = constant_coefficients();
    Sample const* const left_in = this->input_buffer[0];
    Sample const* const right_in = this->input_buffer[1];
    Sample* const left_out = buffer[0];
    Sample* const right_out = buffer[1];
    History left = load_history(0);
    History right = load_history(1);

    for (Integer j = first_sample_index; j != last_sample_index; ++j) {
        Sample const left_x = left_in[j];
        Sample const right_x = right_in[j];

        left_out[j] = left.advance(left_x, coefficients.apply(left, left_x));
        right_out[j] = right.advance(right_x, coefficients.apply(right, right_x));
    }

    store_history(0, left);
    store_history(1, right);
}


template<class InputSignalProducerClass>
typename BiquadFilter<InputSignalProducerClass>::History
BiquadFilter<InputSignalProducerClass>::load_history(Integer const c) const noexcept
{
    return History{x_n_m1[c], x_n_m2[c], y_n_m1[c], y_n_m2[c]};
}


template<class InputSignalProducerClass>
void BiquadFilter<InputSignalProducerClass>::store_history(
    Integer const c,
    History const& history
) noexcept
{
    x_n_m1[c] = flush(history.x1);
    x_n_m2[c] = flush(history.x2);
    y_n_m1[c] = flush(history.y1);
    y_n_m2[c] = flush(history.y2);
}


template<class InputSignalProducerClass>
typename BiquadFilter<InputSignalProducerClass>::Coefficients
BiquadFilter<InputSignalProducerClass>::constant_coefficients() const noexcept
{
    return Coefficients{b0_in_use[0], b1_in_use[0], b2_in_use[0], a1_in_use[0], a2_in_use[0]};
}

template<class InputSignalProducerClass>
Sample BiquadFilter<InputSignalProducerClass>::flush(Sample const value) noexcept
{
    Sample const magnitude = std::fabs(value);

    return (magnitude < STATE_FLUSH_LIMIT || !(magnitude < RUNAWAY_LIMIT)) ? 0.0 : value;
}

}

#endif
