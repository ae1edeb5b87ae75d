/*
 * Measures what it costs to pull blocks of sound through SignalProducer::produce(): with scheduled
 * events, and through a Delay and a CombFilter wired into feedback loops. A separate benchmark
 * times Math::sin(). The two small producers defined here are test material, one feeding the
 * effects and one reacting to events. Setup happens before the timed loop, while events and
 * parameter ramps are scheduled inside it and so count towards the measured time.
 */
#include <benchmark/benchmark.h>

#include <cmath>

#include "dsp/dsp.hpp"


using namespace QUIRN;


namespace
{

/// Constant stereo signal of a given level.
class LevelSource : public SignalProducer
{
        // SignalProducer::produce() is given the concrete class as its template argument and needs
        // this friendship to reach the protected render().
        friend class QUIRN::SignalProducer;

    public:
        explicit LevelSource(Sample const level)
            : SignalProducer(2),
              level(level)
        {
        }

    protected:
        void render(Integer const round, Integer const first, Integer const last, Sample** buffer)
        {
            (void)round;

            for (Integer c = 0; c != channels; ++c) {
                for (Integer i = first; i != last; ++i) {
                    // The sign follows the index in the buffer: a level of 0.5 gives -0.5 at even
                    // and 0.5 at odd samples, alike in both channels.
                    buffer[c][i] = (i & 1) ? level : -level;
                }
            }
        }

    private:
        Sample const level;
};


/// Counts samples; splits the block around every event it is given.
class EventCounter : public SignalProducer
{
        friend class QUIRN::SignalProducer;

    public:
        EventCounter()
            : SignalProducer(1)
        {
        }

        Number value = 0.0;

    protected:
        void handle_event(Event const& event) noexcept
        {
            // The value stays until the next event, so what render() writes after an event carries
            // that event's number.
            value = event.number_param_1;
        }

        void render(Integer const round, Integer const first, Integer const last, Sample** buffer)
        {
            (void)round;

            for (Integer i = first; i != last; ++i) {
                buffer[0][i] = value;
            }
        }
};

}


/* produce() with the given number of events per 128-sample block. */
static void produce_with_events(benchmark::State& state)
{
    EventCounter producer;
    Integer const events_per_block = state.range(0);
    Integer round = 0;

    for (auto _ : state) {
        for (Integer e = 0; e != events_per_block; ++e) {
            // Spreads the events evenly: 8 of them land at samples 0, 16, 32 and so on up to 112.
            // With 0 events the loop body never runs, so nothing is divided by zero.
            Integer const sample_offset = e * 128 / events_per_block;
            producer.schedule(1, (Seconds)sample_offset / 44100.0, 0, (Number)e, 0.0);
        }

        benchmark::DoNotOptimize(SignalProducer::produce<EventCounter>(&producer, round));
        // Wraps from 32767 to 0, so the round is never negative and two iterations in a row never
        // share one.
        round = (round + 1) & 0x7fff;
    }
}

BENCHMARK(produce_with_events)->Arg(0)->Arg(1)->Arg(8)->Arg(32);


/*
A delay in a feedback loop over a loud and over a vanishing input: the
decaying tail must cost no more than the loud signal.
*/
static void delay_feedback_loop(
    benchmark::State& state,
    Sample const level,
    bool const varying_time
)
{
    FloatParam gain_leader("G", 0.0, 1.0, 0.9);
    FloatParam time_leader("T", 0.0, 3.0, 0.0101);
    LevelSource source(level);
    Delay<LevelSource> delay(source, gain_leader, time_leader);
    // Set after construction, since the delay must exist before it can be its own feedback source.
    delay.feedback_signal_producer = &delay;
    Integer round = 0;

    for (auto _ : state) {
        // Once the last ramp has run out, a new one heads for the other end: from 0.0101 down to
        // 0.0099, then back up. The threshold 0.01 lies halfway between them.
        if (varying_time && time_leader.get_last_event_time_offset() <= 0.0) {
            time_leader.schedule_linear_ramp(0.1, time_leader.get_value() > 0.01 ? 0.0099 : 0.0101);
        }

        benchmark::DoNotOptimize(SignalProducer::produce<Delay<LevelSource>>(&delay, round));
        round = (round + 1) & 0x7fff;
    }
}

BENCHMARK_CAPTURE(delay_feedback_loop, loud_constant_time, 0.5, false);
// 1e-310 is below the smallest normal double, about 2.2e-308.
BENCHMARK_CAPTURE(delay_feedback_loop, subnormal_constant_time, 1e-310, false);
BENCHMARK_CAPTURE(delay_feedback_loop, loud_varying_time, 0.5, true);


static void comb_filter(
    benchmark::State& state,
    Number const panning,
    bool const varying_panning,
    Number const damping_gain
)
{
    FloatParam panning_leader("P", -1.0, 1.0, panning);
    FloatParam gain_leader("G", 0.0, 1.0, 0.8);
    FloatParam time_leader("T", 0.0, 3.0, 0.03);
    FloatParam frequency_leader("F", 1.0, 24000.0, 4000.0);
    FloatParam damping_gain_leader("DG", -48.0, 24.0, damping_gain);
    LevelSource source(0.5);
    CombFilter<LevelSource> comb(
        source,
        CombFilter<LevelSource>::NORMAL,
        panning_leader,
        gain_leader,
        time_leader,
        frequency_leader,
        damping_gain_leader
    );
    // The shelf filter's output goes back into the delay, which puts the damping inside the loop.
    comb.delay.feedback_signal_producer = &comb.high_shelf_filter;
    Integer round = 0;

    for (auto _ : state) {
        if (varying_panning && panning_leader.get_last_event_time_offset() <= 0.0) {
            // Swings between 0.3 and -0.3. The starting value must not be 0, or negating it would
            // move nothing.
            panning_leader.schedule_linear_ramp(0.1, -panning_leader.get_value());
        }

        benchmark::DoNotOptimize(SignalProducer::produce<CombFilter<LevelSource>>(&comb, round));
        round = (round + 1) & 0x7fff;
    }
}

BENCHMARK_CAPTURE(comb_filter, constant_panning_damped, 0.3, false, -6.0);
BENCHMARK_CAPTURE(comb_filter, varying_panning_damped, 0.3, true, -6.0);
BENCHMARK_CAPTURE(comb_filter, constant_panning_undamped, 0.3, false, 0.0);


static void math_table_sine(benchmark::State& state)
{
    Number x = 0.0;

    for (auto _ : state) {
        Number sum = 0.0;

        for (int i = 0; i != 128; ++i) {
            sum += Math::sin(x);
            x += 0.0123;
        }

        benchmark::DoNotOptimize(sum);

        // Tested once per 128 sines, which advance x by about 1.57, so x restarts after some 636
        // iterations and stays below 1002.
        if (x > 1000.0) {
            x = 0.0;
        }
    }
}

BENCHMARK(math_table_sine);
