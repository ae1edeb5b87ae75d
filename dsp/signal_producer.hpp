#ifndef QUIRN__DSP__SIGNAL_PRODUCER_HPP
#define QUIRN__DSP__SIGNAL_PRODUCER_HPP

/// Block rendering with sample-accurate events.
///
/// Every source, processor and parameter is a SignalProducer: it owns one
/// block of `channels` x `block_size` doubles, keeps a time-ordered queue of
/// events, and is rendered one block at a time through the static template
/// SignalProducer::produce<T>(). produce() calls T's own non-virtual
/// initialize_rendering(), handle_event() and render() members, so nothing is
/// dispatched virtually per block or per sample. A producer renders at most
/// once per round (the block counter value handed to produce()) and gives the
/// same block to every consumer that asks for it in that round.
///
/// Concrete producers define any of these three members as public members
/// (or befriend SignalProducer) to replace the do-nothing base versions:
///
///     Sample const* const* initialize_rendering(Integer round, Integer sample_count);
///     void handle_event(Event const& event);
///     void render(Integer round, Integer first_sample_index, Integer last_sample_index, Sample** buffer);
///
/// Time is in seconds. Event times are on the producer's own clock
/// (`current_time`), which starts again at 0 whenever a block ends with an
/// empty queue.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>


namespace QUIRN
{

typedef std::int64_t Integer;
typedef double Number;
typedef double Sample;
typedef double Seconds;
typedef double Frequency;
typedef unsigned char Byte;


/// Growable first-in first-out array. Both indices return to 0 whenever the
/// queue empties, so a queue that is drained every block keeps reusing its
/// first slots; the storage grows when every slot is in use and never shrinks.
template<class Item>
class Queue
{
    public:
        static constexpr Integer RESERVED_ITEMS = 32;

        Queue()
            : next_push(0),
              next_pop(0),
              size(0)
        {
            items.reserve((std::size_t)RESERVED_ITEMS);
        }

        Queue(Queue<Item> const& queue) = default;
        Queue(Queue<Item>&& queue) = default;
        Queue<Item>& operator=(Queue<Item> const& queue) = default;
        Queue<Item>& operator=(Queue<Item>&& queue) = default;

        bool is_empty() const noexcept
        {
            return next_push == next_pop;
        }

        void push(Item const& item)
        {
            if (next_push < size) {
                items[(std::size_t)next_push] = item;
            } else {
                /*
                Growing is the only allocation a queue may do while
                rendering; std::vector doubles its capacity, so it happens
                rarely and the storage is kept for reuse.
                */
                items.push_back(item);
                ++size;
            }

            ++next_push;
        }

        void pop() noexcept
        {
            if (is_empty()) {
                return;
            }

            ++next_pop;

            if (is_empty()) {
                clear();
            }
        }

        /// The first pending item; only meaningful when the queue is not empty.
        Item& front() noexcept
        {
            return items[(std::size_t)next_pop];
        }

        Item const& front() const noexcept
        {
            return items[(std::size_t)next_pop];
        }

        /// The last pending item; only meaningful when the queue is not empty.
        Item& back() noexcept
        {
            return items[(std::size_t)(next_push - 1)];
        }

        Item const& back() const noexcept
        {
            return items[(std::size_t)(next_push - 1)];
        }

        Integer length() const noexcept
        {
            return next_push - next_pop;
        }

        /// Drops the item at the given absolute slot index and every item
        /// behind it. Indices outside the pending range are clamped to it.
        void drop(Integer index) noexcept
        {
            next_push = std::max(next_pop, std::min(index, next_push));

            if (is_empty()) {
                clear();
            }
        }

        void clear() noexcept
        {
            next_push = 0;
            next_pop = 0;
        }

        /// Absolute slot index of the first pending item (for drop()).
        Integer get_next_pop() const noexcept
        {
            return next_pop;
        }

        /// The item at an absolute slot index between get_next_pop() and
        /// get_next_pop() + length() - 1.
        Item const& at(Integer index) const noexcept
        {
            return items[(std::size_t)index];
        }

        /// Number of slots in use so far (never shrinks).
        Integer get_size() const noexcept
        {
            return size;
        }

    private:
        std::vector<Item> items;
        Integer next_push;
        Integer next_pop;
        Integer size;
};


class SignalProducer
{
    public:
        /// Timed event record; type 0 is the cancel event of every producer,
        /// the other types belong to each producer class.
        class Event
        {
            public:
                typedef std::uint8_t Type;

                explicit Event(Type const type) noexcept
                    : time_offset(0.0),
                      int_param(0),
                      number_param_1(0.0),
                      number_param_2(0.0),
                      type(type)
                {
                }

                Event(
                    Type const type,
                    Seconds const time_offset,
                    Integer const int_param,
                    Number const number_param_1,
                    Number const number_param_2
                ) noexcept
                    : time_offset(time_offset),
                      int_param(int_param),
                      number_param_1(number_param_1),
                      number_param_2(number_param_2),
                      type(type)
                {
                }

                Event(Event const& event) = default;
                Event& operator=(Event const& event) = default;

                Seconds time_offset;
                Integer int_param;
                Number number_param_1;
                Number number_param_2;
                Type type;
        };

        static constexpr Event::Type CANCEL_EVENT = 0;

        static constexpr Integer DEFAULT_BLOCK_SIZE = 128;
        static constexpr Frequency DEFAULT_SAMPLE_RATE = 44100.0;

        /*
        Event times and sample clock values are computed along different
        paths (offsets added to the clock in one block, compared with clock
        values computed from a later block's start), so the same instant may
        come out a few ulps apart. An event this close after a sample's clock
        value (in samples) still lands on that sample instead of the next.
        */
        static constexpr Number EVENT_TIME_TOLERANCE_IN_SAMPLES = 0.000001;

        template<class SignalProducerClass>
        static Sample const* const* produce(
            SignalProducerClass* signal_producer,
            Integer round,
            Integer sample_count = -1
        );

        explicit SignalProducer(
            Integer const channels,
            Integer const number_of_children = 0
        );

        virtual ~SignalProducer();

        SignalProducer(SignalProducer const& signal_producer) = delete;
        SignalProducer(SignalProducer&& signal_producer) = delete;
        SignalProducer& operator=(SignalProducer const& signal_producer) = delete;
        SignalProducer& operator=(SignalProducer&& signal_producer) = delete;

        virtual void set_sample_rate(Frequency const new_sample_rate);
        virtual void set_block_size(Integer const new_block_size);
        virtual void reset();

        Integer get_channels() const noexcept;
        Frequency get_sample_rate() const noexcept;
        Integer get_block_size() const noexcept;

        Seconds sample_count_to_time_offset(Integer const sample_count) const noexcept;

        void schedule(
            Event::Type const type,
            Seconds const time_offset = 0.0,
            Integer const int_param = 0,
            Number const number_param_1 = 0.0,
            Number const number_param_2 = 0.0
        );

        void cancel_events(Seconds const time_offset = 0.0);

        bool has_events_after(Seconds const time) const noexcept;
        Seconds get_last_event_time_offset() const noexcept;
        bool has_upcoming_events(Integer const sample_count) const noexcept;

        bool is_time_offset_before_sample_count(
            Seconds const time_offset,
            Integer const sample_count
        ) const noexcept;

        Integer sample_count_or_block_size(Integer const sample_count) const noexcept;

        Sample const* const* get_last_rendered_block(Integer& sample_count) const noexcept;

        /*
        Do-nothing defaults; produce<T>() calls T's own versions when T
        defines them.
        */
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

        void handle_event(Event const& event) noexcept;

        void register_child(SignalProducer& signal_producer);

    protected:
        /// Clears what was written into the block since it was last cleared.
        void clear_buffer() noexcept;

        /// Cancels every event from now on, as reset() does.
        void cancel_for_reset();

        Sample** allocate_buffer() const;
        Sample** reallocate_buffer(Sample** old_buffer) const;
        Sample** free_buffer(Sample** old_buffer) const;

        void render_silence(
            Integer const round,
            Integer const first_sample_index,
            Integer const last_sample_index,
            Sample** buffer
        ) noexcept;

        /// True when an event due at the given time is due by the clock value.
        bool is_due(Seconds const event_time, Seconds const clock) const noexcept;

        Integer const channels;

        Queue<Event> events;

        Sample** buffer;

        Integer last_sample_count;
        Integer block_size;

        /*
        Samples per channel that the block's storage holds (the largest block
        size so far, so that a smaller block size needs no new storage), and
        how many leading samples of each channel may be non-zero.
        */
        Integer buffer_capacity;
        Integer written_samples;

        Frequency sample_rate;
        Frequency nyquist_frequency;
        Seconds sampling_period;
        Seconds current_time;

    private:
        static Integer clamp_channels(Integer const channels) noexcept;

        /// Clock value of a sample, always computed from the block's start
        /// (never accumulated) so that every comparison sees the same value.
        Seconds sample_count_to_clock(
            Seconds const block_start_time,
            Integer const sample_index
        ) const noexcept;

        /// First sample index after `first` whose clock value reaches the
        /// event's time; may be beyond the block.
        Integer find_event_sample_index(
            Seconds const block_start_time,
            Integer const first_sample_index,
            Seconds const event_time,
            Integer const sample_count
        ) const noexcept;

        Integer last_round;
        Sample const* const* cached_buffer;

        std::vector<SignalProducer*> children;
};


inline SignalProducer::SignalProducer(
    Integer const channels,
    Integer const number_of_children
)
    : channels(clamp_channels(channels)),
      events(),
      buffer(nullptr),
      last_sample_count(0),
      block_size(DEFAULT_BLOCK_SIZE),
      buffer_capacity(DEFAULT_BLOCK_SIZE),
      written_samples(0),
      sample_rate(DEFAULT_SAMPLE_RATE),
      nyquist_frequency(DEFAULT_SAMPLE_RATE / 2.0),
      sampling_period(1.0 / DEFAULT_SAMPLE_RATE),
      current_time(0.0),
      last_round(-1),
      cached_buffer(nullptr),
      children()
{
    children.reserve((std::size_t)std::max((Integer)0, number_of_children));
    buffer = allocate_buffer();
}


inline SignalProducer::~SignalProducer()
{
    buffer = free_buffer(buffer);
    cached_buffer = nullptr;
}


inline Integer SignalProducer::clamp_channels(Integer const channels) noexcept
{
    return channels < 0 ? 0 : channels;
}


inline Seconds SignalProducer::sample_count_to_clock(
    Seconds const block_start_time,
    Integer const sample_index
) const noexcept
{
    return block_start_time + (Seconds)sample_index * sampling_period;
}


inline void SignalProducer::set_sample_rate(Frequency const new_sample_rate)
{
    sample_rate = new_sample_rate;
    sampling_period = 1.0 / new_sample_rate;
    nyquist_frequency = new_sample_rate / 2.0;

    for (SignalProducer* child : children) {
        child->set_sample_rate(new_sample_rate);
    }
}


inline void SignalProducer::set_block_size(Integer const new_block_size)
{
    if (new_block_size == block_size) {
        return;
    }

    block_size = new_block_size;

    if (block_size > buffer_capacity) {
        buffer_capacity = block_size;
        buffer = reallocate_buffer(buffer);
        written_samples = 0;
    } else {
        clear_buffer();
    }

    last_sample_count = 0;
    last_round = -1;
    cached_buffer = nullptr;

    for (SignalProducer* child : children) {
        child->set_block_size(new_block_size);
    }
}


inline void SignalProducer::reset()
{
    cancel_for_reset();
    clear_buffer();

    for (SignalProducer* child : children) {
        child->reset();
    }
}


inline void SignalProducer::cancel_for_reset()
{
    /*
    A cancel event that is still pending ends everything after it already,
    so another one would change nothing; a producer that nothing renders
    (whose clock runs on while its events wait) would otherwise collect one
    more on every reset, and its queue would grow without end.
    */
    if (
        !events.is_empty() && events.back().type == CANCEL_EVENT && events.back().time_offset < current_time
    ) {
        return;
    }

    cancel_events(0.0);
}


inline void SignalProducer::clear_buffer() noexcept
{
    if (buffer != nullptr) {
        for (Integer c = 0; c != channels; ++c) {
            std::fill_n(buffer[c], (std::size_t)written_samples, 0.0);
        }
    }

    written_samples = 0;
}


inline Integer SignalProducer::get_channels() const noexcept
{
    return channels;
}


inline Frequency SignalProducer::get_sample_rate() const noexcept
{
    return sample_rate;
}


inline Integer SignalProducer::get_block_size() const noexcept
{
    return block_size;
}


inline Seconds SignalProducer::sample_count_to_time_offset(
    Integer const sample_count
) const noexcept
{
    return (Seconds)sample_count * sampling_period + current_time;
}


inline void SignalProducer::schedule(
    Event::Type const type,
    Seconds const time_offset,
    Integer const int_param,
    Number const number_param_1,
    Number const number_param_2
)
{
    events.push(
        Event(
            type,
            current_time + time_offset,
            int_param,
            number_param_1,
            number_param_2
        )
    );
}


inline void SignalProducer::cancel_events(Seconds const time_offset)
{
    Seconds const cancel_time = current_time + time_offset;
    Integer const end = events.get_next_pop() + events.length();

    for (Integer i = events.get_next_pop(); i != end; ++i) {
        if (events.at(i).time_offset >= cancel_time) {
            events.drop(i);
            break;
        }
    }

    events.push(Event(CANCEL_EVENT, cancel_time, 0, 0.0, 0.0));
}


inline bool SignalProducer::has_events_after(Seconds const time) const noexcept
{
    return !events.is_empty() && events.back().time_offset > time;
}


inline Seconds SignalProducer::get_last_event_time_offset() const noexcept
{
    if (events.is_empty()) {
        return 0.0;
    }

    return events.back().time_offset - current_time;
}


inline bool SignalProducer::has_upcoming_events(
    Integer const sample_count
) const noexcept
{
    return !events.is_empty() && is_due(events.front().time_offset, (Seconds)sample_count * sampling_period + current_time);
}


inline bool SignalProducer::is_time_offset_before_sample_count(
    Seconds const time_offset,
    Integer const sample_count
) const noexcept
{
    return is_due(
        time_offset, (Seconds)sample_count * sampling_period + current_time
    );
}


inline Integer SignalProducer::sample_count_or_block_size(
    Integer const sample_count
) const noexcept
{
    return sample_count == -1 ? block_size : sample_count;
}


inline Sample const* const* SignalProducer::get_last_rendered_block(
    Integer& sample_count
) const noexcept
{
    sample_count = cached_buffer == nullptr ? 0 : last_sample_count;

    return cached_buffer;
}


inline Sample const* const* SignalProducer::initialize_rendering(
    Integer const round,
    Integer const sample_count
) noexcept
{
    (void)round;
    (void)sample_count;

    return nullptr;
}


inline void SignalProducer::render(
    Integer const round,
    Integer const first_sample_index,
    Integer const last_sample_index,
    Sample** buffer
) noexcept
{
    (void)round;
    (void)first_sample_index;
    (void)last_sample_index;
    (void)buffer;
}


inline void SignalProducer::handle_event(Event const& event) noexcept
{
    (void)event;
}


inline void SignalProducer::register_child(SignalProducer& signal_producer)
{
    children.push_back(&signal_producer);
}


inline Sample** SignalProducer::allocate_buffer() const
{
    if (channels <= 0) {
        return nullptr;
    }

    std::size_t const size = (std::size_t)std::max((Integer)0, buffer_capacity);
    Sample** new_buffer = new Sample*[(std::size_t)channels];

    for (Integer c = 0; c != channels; ++c) {
        new_buffer[c] = new Sample[size]();
    }

    return new_buffer;
}


inline Sample** SignalProducer::reallocate_buffer(Sample** old_buffer) const
{
    free_buffer(old_buffer);

    return allocate_buffer();
}


inline Sample** SignalProducer::free_buffer(Sample** old_buffer) const
{
    if (old_buffer == nullptr) {
        return nullptr;
    }

    for (Integer c = 0; c != channels; ++c) {
        delete[] old_buffer[c];
    }

    delete[] old_buffer;

    return nullptr;
}


inline void SignalProducer::render_silence(
    Integer const round,
    Integer const first_sample_index,
    Integer const last_sample_index,
    Sample** buffer
) noexcept
{
    (void)round;

    if (first_sample_index >= last_sample_index || buffer == nullptr) {
        return;
    }

    for (Integer c = 0; c != channels; ++c) {
        std::fill(
            buffer[c] + first_sample_index, buffer[c] + last_sample_index, 0.0
        );
    }
}


inline bool SignalProducer::is_due(
    Seconds const event_time,
    Seconds const clock
) const noexcept
{
    /*
    Written as "not later than" so that an event with a NaN time is handled
    at once instead of blocking the queue forever.
    */
    return !(
        event_time > clock + EVENT_TIME_TOLERANCE_IN_SAMPLES * sampling_period
    );
}


inline Integer SignalProducer::find_event_sample_index(
    Seconds const block_start_time,
    Integer const first_sample_index,
    Seconds const event_time,
    Integer const sample_count
) const noexcept
{
    /*
    The estimate is corrected against the very clock values that the loop
    in produce() compares events with (block start + index x sampling
    period), so an event lands on the first sample whose clock value
    reaches it, whatever rounding the multiplication by the sample rate did.
    The distance is clamped in floating point, before any integer
    conversion, since far future (or infinite) times must not overflow.
    */
    Number const gap = ((event_time - sample_count_to_clock(block_start_time, first_sample_index)) * sample_rate);
    Number const limit = (Number)(sample_count - first_sample_index + 2);
    Integer index = first_sample_index + (Integer)std::ceil(std::min(limit, std::max(1.0, gap)));

    if (index > sample_count + 1) {
        return index;
    }

    while (
        index - 1 > first_sample_index && is_due(event_time, sample_count_to_clock(block_start_time, index - 1))
    ) {
        --index;
    }

    while (
        index <= sample_count && !is_due(event_time, sample_count_to_clock(block_start_time, index))
    ) {
        ++index;
    }

    return index;
}


template<class SignalProducerClass>
Sample const* const* SignalProducer::produce(
    SignalProducerClass* signal_producer,
    Integer const round,
    Integer const sample_count
)
{
    SignalProducer& base = *signal_producer;

    if (base.channels <= 0) {
        return nullptr;
    }

    if (round == base.last_round) {
        return base.cached_buffer;
    }

    Seconds const block_start_time = base.current_time;

    /*
    A count outside the block would write past the end of the buffer, so
    it is clamped to what the buffer holds.
    */
    Integer const n = std::max(
        (Integer)0,
        std::min(base.block_size, base.sample_count_or_block_size(sample_count))
    );

    base.last_round = round;
    base.written_samples = std::max(base.written_samples, n);

    /*
    A producer that is asked for its block again while its own
    initialize_rendering() is still running (for example an LFO that
    modulates one of its own parameters) gets the block of its previous
    round: last_round already equals round, so the early return above hands
    out cached_buffer, which must therefore never be null here. For the
    same reason last_sample_count keeps the previous round's count until
    the new block takes cached_buffer's place: a delay line fed back from a
    producer that is still rendering (a comb filter's damping filter) must
    never take the old samples for a block of the new length.
    */
    if (base.cached_buffer == nullptr) {
        base.cached_buffer = base.buffer;
    }

    Sample const* const* const pass_through = (signal_producer->initialize_rendering(round, n)
    );

    base.last_sample_count = n;

    if (pass_through != nullptr) {
        base.cached_buffer = pass_through;

        return pass_through;
    }

    Sample** const buffer = base.buffer;
    base.cached_buffer = buffer;

    Seconds const block_end_time = base.sample_count_to_clock(block_start_time, n);

    if (
        base.events.is_empty() || !base.is_due(base.events.front().time_offset, block_end_time)
    ) {
        signal_producer->render(round, 0, n, buffer);
        base.current_time = block_end_time;

        if (base.events.is_empty()) {
            base.current_time = 0.0;
        }

        return buffer;
    }

    if (n == 0) {
        return buffer;
    }

    Integer first_sample_index = 0;
    Seconds clock = block_start_time;

    while (true) {
        if (base.events.is_empty()) {
            signal_producer->render(round, first_sample_index, n, buffer);
            base.current_time = 0.0;

            return buffer;
        }

        while (base.is_due(base.events.front().time_offset, clock)) {
            /*
            The event is copied because handle_event() may schedule new
            events, which may reallocate the queue's storage.
            */
            Event const event = base.events.front();

            base.current_time = clock;
            signal_producer->handle_event(event);
            base.events.pop();

            if (base.events.is_empty()) {
                signal_producer->render(round, first_sample_index, n, buffer);
                base.current_time = 0.0;

                return buffer;
            }
        }

        Integer const event_sample_index = base.find_event_sample_index(
            block_start_time,
            first_sample_index,
            base.events.front().time_offset,
            n
        );
        Integer const last_sample_index = std::min(event_sample_index, n);

        signal_producer->render(
            round, first_sample_index, last_sample_index, buffer
        );

        clock = base.sample_count_to_clock(block_start_time, last_sample_index);
        base.current_time = clock;

        if (event_sample_index >= n) {
            break;
        }

        first_sample_index = last_sample_index;
    }

    if (base.events.is_empty()) {
        base.current_time = 0.0;
    }

    return buffer;
}

}

#endif
