#ifndef QUIRN__DSP__DELAY_HPP
#define QUIRN__DSP__DELAY_HPP

/// Delay line with an optional feedback producer:
///
///     ring[w + k] = in[k] + feedback[k]          (written first, each round)
///     out[k] = gain[k] x ring(r + k - time[k] x sample_rate)
///
/// with linear interpolation between ring samples and the ring position
/// wrapped in both directions. time: seconds, 0 to 3 (bounded by the
/// parameter's range, not here); gain: any value. Both may change per
/// sample; when one is constant in a round it is read once per render().
///
/// feedback[k] is the feedback producer's block of the previous round (it
/// lies after this delay in the chain, and may be the very producer whose
/// rendering asks for this delay's block), so a loop through it is one
/// block longer than the delay times along it. When the host shortens a block,
/// the feedback samples that the round has no room for are carried into the
/// next round instead of being dropped.
///
/// Ring samples below about -480 dB are stored as 0: a decaying feedback
/// tail then ends in silence instead of running on subnormal numbers, which
/// cost many times more than normal ones. A NaN or infinity is stored as 0
/// too, so that it cannot circle through the ring and the feedback loop.
///
/// The ring holds 3 seconds plus one block (plus one sample for the
/// interpolation), so that even the longest delay reads samples that the
/// round's own input has not yet overwritten.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "dsp/filter.hpp"
#include "dsp/math.hpp"
#include "dsp/param.hpp"
#include "dsp/signal_producer.hpp"


namespace QUIRN
{

template<class InputSignalProducerClass>
class Delay : public Filter<InputSignalProducerClass>
{
        friend class SignalProducer;

    public:
        static constexpr Seconds MAX_DELAY_TIME = 3.0;

        Delay(
            InputSignalProducerClass& input,
            FloatParam& gain_leader,
            FloatParam& time_leader
        );

        /// A fixed delay time in seconds.
        Delay(
            InputSignalProducerClass& input,
            FloatParam& gain_leader,
            Seconds const time
        );

        ~Delay() override;

        void set_sample_rate(Frequency const new_sample_rate) override;
        void set_block_size(Integer const new_block_size) override;
        void reset() override;

        FloatParam gain;
        FloatParam time;

        /// Its last rendered block is added into the ring each round; not
        /// owned; set by the owner after construction.
        SignalProducer* feedback_signal_producer;

    protected:
        Sample const* const* initialize_rendering(
            Integer const round,
            Integer const sample_count
        );

        void render(
            Integer const round,
            Integer const first_sample_index,
            Integer const last_sample_index,
            Sample** buffer
        );

    private:
        static constexpr Sample FLUSH_LIMIT = 1e-24;

        static Sample flush(Sample const sample) noexcept;

        static Sample read_ring(Sample const* const ring, int const size, Number const position) noexcept;

        void initialize_instance();

        Integer compute_delay_buffer_size() const noexcept;
        void reallocate_delay_buffer();
        void allocate_delay_buffer();
        void free_delay_buffer();

        void merge_inputs_into_delay_buffer(Integer const sample_count);
        void merge_feedback_into_delay_buffer(Integer const sample_count);
        void keep_unused_feedback(Integer const available, Integer const leftover);

        void apply_gain(
            Integer const first_sample_index,
            Integer const last_sample_index,
            Sample** buffer
        ) const noexcept;

        Sample const* const* feedback_signal_producer_buffer;
        Sample** delay_buffer;
        Sample const* gain_buffer;
        Sample const* time_buffer;
        Integer feedback_signal_producer_samples;
        Integer feedback_channels;
        Integer write_index;
        Integer delay_buffer_size;
        Number read_index;

        /*
        The ring's storage is kept when a smaller ring will do (a change of
        block size or sample rate need not allocate), and a reset clears
        only the leading samples that may have been written since the last
        clearing: 3 seconds of ring are far longer than what a host plays
        between two resets.
        */
        Integer delay_buffer_capacity;
        Integer delay_buffer_written;

        /*
        Feedback samples of an earlier round that did not fit into the round
        in which they arrived (the host gave a shorter block), to be added
        first in the next round; at most one block per channel.
        */
        Sample** feedback_carry;
        Integer feedback_carry_size;
        Integer feedback_carry_capacity;
        Integer feedback_carry_samples;
};


template<class InputSignalProducerClass>
Delay<InputSignalProducerClass>::Delay(
    InputSignalProducerClass& input,
    FloatParam& gain_leader,
    FloatParam& time_leader
)
    : Filter<InputSignalProducerClass>(input, 2),
      gain(gain_leader),
      time(time_leader),
      feedback_signal_producer(nullptr)
{
    initialize_instance();
}


template<class InputSignalProducerClass>
Delay<InputSignalProducerClass>::Delay(
    InputSignalProducerClass& input,
    FloatParam& gain_leader,
    Seconds const time
)
    : Filter<InputSignalProducerClass>(input, 2),
      gain(gain_leader),
      time("", 0.0, MAX_DELAY_TIME, time),
      feedback_signal_producer(nullptr)
{
    initialize_instance();
}


template<class InputSignalProducerClass>
void Delay<InputSignalProducerClass>::initialize_instance()
{
    feedback_signal_producer_buffer = nullptr;
    delay_buffer = nullptr;
    gain_buffer = nullptr;
    time_buffer = nullptr;
    feedback_signal_producer_samples = 0;
    feedback_channels = 0;
    write_index = 0;
    delay_buffer_size = 0;
    read_index = 0.0;
    delay_buffer_capacity = 0;
    delay_buffer_written = 0;
    feedback_carry = nullptr;
    feedback_carry_size = 0;
    feedback_carry_capacity = 0;
    feedback_carry_samples = 0;

    this->register_child(gain);
    this->register_child(time);

    reallocate_delay_buffer();
}


template<class InputSignalProducerClass>
Sample Delay<InputSignalProducerClass>::flush(Sample const sample) noexcept
{
    return std::fabs(sample) >= FLUSH_LIMIT && std::isfinite(sample) ? sample : 0.0;
}


template<class InputSignalProducerClass>
Delay<InputSignalProducerClass>::~Delay()
{
    free_delay_buffer();
}


template<class InputSignalProducerClass>
void Delay<InputSignalProducerClass>::set_sample_rate(Frequency const new_sample_rate)
{
    SignalProducer::set_sample_rate(new_sample_rate);
    reallocate_delay_buffer();
}


template<class InputSignalProducerClass>
void Delay<InputSignalProducerClass>::set_block_size(Integer const new_block_size)
{
    SignalProducer::set_block_size(new_block_size);
    reallocate_delay_buffer();
}


template<class InputSignalProducerClass>
void Delay<InputSignalProducerClass>::reset()
{
    SignalProducer::reset();

    if (delay_buffer != nullptr) {
        for (Integer c = 0; c != this->channels; ++c) {
            std::fill_n(delay_buffer[c], (std::size_t)delay_buffer_written, 0.0);
        }
    }

    delay_buffer_written = 0;
    write_index = 0;
    read_index = 0.0;
    feedback_carry_samples = 0;
}


template<class InputSignalProducerClass>
Integer Delay<InputSignalProducerClass>::compute_delay_buffer_size() const noexcept
{
    Number longest_delay = MAX_DELAY_TIME * this->sample_rate;

    /* Nonsense sample rates must neither overflow nor allocate the world. */
    if (!(longest_delay >= 0.0)) {
        longest_delay = 0.0;
    } else if (longest_delay > 1073741824.0) {
        longest_delay = 1073741824.0;
    }

    Integer const block_size = std::max((Integer)1, this->block_size);

    return (Integer)longest_delay + 1 + block_size;
}


template<class InputSignalProducerClass>
void Delay<InputSignalProducerClass>::reallocate_delay_buffer()
{
    Integer const new_size = compute_delay_buffer_size();
    Integer const new_carry_size = std::max((Integer)0, this->block_size);

    if (new_size == delay_buffer_size && new_carry_size == feedback_carry_size) {
        return;
    }

    delay_buffer_size = new_size;
    feedback_carry_size = new_carry_size;

    if (new_size <= delay_buffer_capacity && new_carry_size <= feedback_carry_capacity) {
        reset();

        return;
    }

    free_delay_buffer();
    delay_buffer_capacity = std::max(new_size, delay_buffer_capacity);
    feedback_carry_capacity = std::max(new_carry_size, feedback_carry_capacity);
    allocate_delay_buffer();
}


template<class InputSignalProducerClass>
void Delay<InputSignalProducerClass>::allocate_delay_buffer()
{
    if (this->channels > 0) {
        delay_buffer = new Sample*[(std::size_t)this->channels];
        feedback_carry = new Sample*[(std::size_t)this->channels];

        for (Integer c = 0; c != this->channels; ++c) {
            delay_buffer[c] = new Sample[(std::size_t)delay_buffer_capacity]();
            feedback_carry[c] = new Sample[(std::size_t)feedback_carry_capacity]();
        }
    }

    delay_buffer_written = 0;
    reset();
}


template<class InputSignalProducerClass>
void Delay<InputSignalProducerClass>::free_delay_buffer()
{
    delay_buffer = this->free_buffer(delay_buffer);
    feedback_carry = this->free_buffer(feedback_carry);
}


template<class InputSignalProducerClass>
Sample const* const* Delay<InputSignalProducerClass>::initialize_rendering(
    Integer const round,
    Integer const sample_count
)
{
    this->input_buffer = SignalProducer::produce<InputSignalProducerClass>(
        &this->input, round, sample_count
    );

    feedback_signal_producer_buffer = nullptr;
    feedback_signal_producer_samples = 0;
    feedback_channels = 0;

    if (feedback_signal_producer != nullptr) {
        feedback_signal_producer_buffer = (feedback_signal_producer->get_last_rendered_block(
            feedback_signal_producer_samples
        )
        );

        if (feedback_signal_producer_buffer == nullptr) {
            feedback_signal_producer_samples = 0;
        } else {
            feedback_channels = std::min(
                this->channels, feedback_signal_producer->get_channels()
            );
        }
    }

    read_index = (Number)write_index;
    merge_inputs_into_delay_buffer(sample_count);

    gain_buffer = FloatParam::produce_if_not_constant<FloatParam>(
        &gain, round, sample_count
    );
    time_buffer = FloatParam::produce_if_not_constant<FloatParam>(
        &time, round, sample_count
    );

    return nullptr;
}


template<class InputSignalProducerClass>
void Delay<InputSignalProducerClass>::merge_inputs_into_delay_buffer(
    Integer const sample_count
)
{
    Integer const size = delay_buffer_size;

    for (Integer c = 0; c != this->channels; ++c) {
        Sample const* const input = this->input_buffer[c];
        Sample* const ring = delay_buffer[c];
        Integer position = write_index;

        for (Integer k = 0; k != sample_count; ++k) {
            ring[position] = flush(input[k]);

            if (++position == size) {
                position = 0;
            }
        }
    }

    merge_feedback_into_delay_buffer(sample_count);

    Integer const next_write_index = write_index + sample_count;

    /* Past the end, the round wrapped around: then the whole ring may hold samples. */
    delay_buffer_written = std::max(delay_buffer_written, std::min(next_write_index, size));
    write_index = next_write_index < size ? next_write_index : next_write_index % size;
}


template<class InputSignalProducerClass>
void Delay<InputSignalProducerClass>::merge_feedback_into_delay_buffer(
    Integer const sample_count
)
{
    /*
    The feedback arrives as one stream: first what was carried over from
    earlier rounds, then the feedback producer's latest block. As much of
    it as this round has room for is added at the round's positions, the
    rest is kept for the next round. With equal block sizes nothing is ever
    carried.
    */
    Integer const fresh = std::max(
        (Integer)0, std::min(feedback_signal_producer_samples, feedback_carry_size)
    );
    Integer const carried = feedback_carry_samples;
    Integer const available = carried + fresh;
    Integer const used = std::min(available, sample_count);
    Integer const from_carry = std::min(carried, used);
    Integer const size = delay_buffer_size;

    if (available == 0) {
        return;
    }

    for (Integer c = 0; c != this->channels; ++c) {
        Sample* const ring = delay_buffer[c];
        Sample const* const carry = feedback_carry[c];
        Integer position = write_index;
        Integer k = 0;

        for (; k != from_carry; ++k) {
            ring[position] = flush(ring[position] + carry[k]);

            if (++position == size) {
                position = 0;
            }
        }

        if (c >= feedback_channels) {
            continue;
        }

        Sample const* const feedback = feedback_signal_producer_buffer[c];

        for (; k != used; ++k) {
            ring[position] = flush(ring[position] + feedback[k - carried]);

            if (++position == size) {
                position = 0;
            }
        }
    }

    keep_unused_feedback(available, std::min(available - used, feedback_carry_size));
}


template<class InputSignalProducerClass>
void Delay<InputSignalProducerClass>::keep_unused_feedback(
    Integer const available,
    Integer const leftover
)
{
    Integer const carried = feedback_carry_samples;
    Integer const start = available - leftover;

    /* Source index >= destination index: copying forward is safe in place. */
    for (Integer c = 0; c != this->channels; ++c) {
        Sample* const carry = feedback_carry[c];
        bool const has_feedback = c < feedback_channels;

        for (Integer j = 0; j != leftover; ++j) {
            Integer const index = start + j;

            if (index < carried) {
                carry[j] = carry[index];
            } else {
                carry[j] = (has_feedback ? feedback_signal_producer_buffer[c][index - carried] : 0.0);
            }
        }
    }

    feedback_carry_samples = leftover;
}


template<class InputSignalProducerClass>
void Delay<InputSignalProducerClass>::render(
    Integer const round,
    Integer const first_sample_index,
    Integer const last_sample_index,
    Sample** buffer
)
{
    (void)round;

    int const size = (int)delay_buffer_size;
    Number const sample_rate = this->sample_rate;

    for (Integer c = 0; c != this->channels; ++c) {
        Sample const* const ring = delay_buffer[c];
        Sample* const out = buffer[c];

        if (time_buffer == nullptr) {
            Number position = read_index - time.get_value() * sample_rate;

            for (Integer k = first_sample_index; k != last_sample_index; ++k) {
                out[k] = read_ring(ring, size, position);
                position += 1.0;
            }
        } else {
            Number position = read_index;

            for (Integer k = first_sample_index; k != last_sample_index; ++k) {
                out[k] = read_ring(ring, size, position - time_buffer[k] * sample_rate);
                position += 1.0;
            }
        }
    }

    apply_gain(first_sample_index, last_sample_index, buffer);

    read_index += (Number)(last_sample_index - first_sample_index);
}


/*
Math::lookup_periodic() without its library floor(), which plain x86-64 cannot inline: within
one turn of the ring either side of 0 (every read of a delay shorter than the ring), the floor
is the truncation, one less for a negative fraction. Zeros (whose sign the floor keeps) and
anything farther take the general lookup, so every value equals the general lookup's.
*/
template<class InputSignalProducerClass>
Sample Delay<InputSignalProducerClass>::read_ring(
    Sample const* const ring,
    int const size,
    Number const position
) noexcept
{
    Number const turn = (Number)size;

    if (!(position > -turn && position < turn && position != 0.0)) {
        return Math::lookup_periodic(ring, size, position);
    }

    std::int64_t i = (std::int64_t)position;
    Number floor = (Number)i;

    if (floor > position) {
        floor -= 1.0;
        --i;
    }

    Number const weight = position - floor;

    if (i < 0) {
        i += (std::int64_t)size;
    }

    Sample const current = ring[i];
    Sample const next = i + 1 == (std::int64_t)size ? ring[0] : ring[i + 1];

    return current + weight * (next - current);
}


template<class InputSignalProducerClass>
void Delay<InputSignalProducerClass>::apply_gain(
    Integer const first_sample_index,
    Integer const last_sample_index,
    Sample** buffer
) const noexcept
{
    if (gain_buffer == nullptr) {
        Number const gain_value = gain.get_value();

        for (Integer c = 0; c != this->channels; ++c) {
            Sample* const out = buffer[c];

            for (Integer k = first_sample_index; k != last_sample_index; ++k) {
                out[k] *= gain_value;
            }
        }
    } else {
        for (Integer c = 0; c != this->channels; ++c) {
            Sample* const out = buffer[c];

            for (Integer k = first_sample_index; k != last_sample_index; ++k) {
                out[k] *= gain_buffer[k];
            }
        }
    }
}

}

#endif
