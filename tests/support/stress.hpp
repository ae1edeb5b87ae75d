#ifndef QUIRN__TESTS__SUPPORT__STRESS_HPP
#define QUIRN__TESTS__SUPPORT__STRESS_HPP

/*
Material for the tests and benchmarks that put the synthesizer under load: patches as lists of
queue messages (the heaviest one, random ones), scripted performances of timed notes,
controller sweeps and patch changes, and checks of rendered blocks. It uses the synthesizer's
public interface only, so the same material drives a Synth directly and the module through its
host.
*/

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "synth/synth.hpp"


namespace QUIRN::Stress
{

typedef std::vector<Synth::Message> Patch;


inline Synth::Message set_ratio(Synth::ParamId const param_id, double const ratio)
{
    return Synth::Message(Synth::SET_PARAM, param_id, ratio, 0);
}


inline Synth::Message assign(Synth::ParamId const param_id, Byte const controller_id)
{
    return Synth::Message(Synth::ASSIGN_CONTROLLER, param_id, 0.0, controller_id);
}


/// A continuous parameter's value in its own range, as the ratio that the queue carries.
inline Synth::Message set_value(Synth const& synth, Synth::ParamId const param_id, double const value)
{
    double const min = synth.float_param_ratio_to_display_value(param_id, 0.0);
    double const max = synth.get_param_max_value(param_id);

    return set_ratio(param_id, (value - min) / (max - min));
}


/// One of a discrete parameter's values (mode, waveform, filter type).
inline Synth::Message set_option(Synth const& synth, Synth::ParamId const param_id, int const option)
{
    return set_ratio(param_id, (double)option / synth.get_param_max_value(param_id));
}


inline Synth::ParamId id(int const param_id)
{
    return (Synth::ParamId)param_id;
}


/// Pushes every message of the patch; false when the queue dropped one.
inline bool push(Synth& synth, Patch const& patch)
{
    bool all_queued = true;

    for (Synth::Message const& message : patch) {
        all_queued = synth.push_message(message) && all_queued;
    }

    return all_queued;
}


/*
Every stage of both parts in use, the modulator driving its carrier's phase, frequency and
amplitude, per-voice envelopes and LFOs on the filters, the volumes and the panning (which make
the filters recompute their coefficients sample by sample), and every effect mixing.
*/
inline Patch heaviest_patch(Synth const& synth)
{
    Patch patch = {
        set_value(synth, Synth::MIX, 0.7),
        set_value(synth, Synth::PM, 1.0),
        set_value(synth, Synth::FM, 300.0),
        set_value(synth, Synth::AM, 0.5),
        set_option(synth, Synth::MWAV, 9),
        set_option(synth, Synth::CWAV, 9),
        set_value(synth, Synth::MFLD, 2.0),
        set_value(synth, Synth::CFLD, 1.5),
        set_option(synth, Synth::MF1TYP, 0),
        set_option(synth, Synth::CF1TYP, 2),
        set_option(synth, Synth::EF1TYP, 4),
        set_option(synth, Synth::MF2TYP, 1),
        set_option(synth, Synth::CF2TYP, 6),
        set_option(synth, Synth::EF2TYP, 1),
        set_value(synth, Synth::MF1FRQ, 3000.0),
        set_value(synth, Synth::CF1FRQ, 2000.0),
        set_value(synth, Synth::EF1FRQ, 1000.0),
        set_value(synth, Synth::EF1G, 6.0),
        set_value(synth, Synth::MF2FRQ, 200.0),
        set_value(synth, Synth::CF2FRQ, 5000.0),
        set_value(synth, Synth::CF2G, -6.0),
        set_value(synth, Synth::EF2FRQ, 40.0),
        set_value(synth, Synth::EOG, 0.3),
        set_value(synth, Synth::EDG, 0.2),
        set_value(synth, Synth::EEWET, 0.5),
        set_value(synth, Synth::EEDRY, 0.8),
        set_value(synth, Synth::EEDEL, 0.2),
        set_value(synth, Synth::EEDF, 6000.0),
        set_value(synth, Synth::EEWID, 0.5),
        set_value(synth, Synth::ERWET, 0.5),
        set_value(synth, Synth::ERDRY, 0.8),
        set_value(synth, Synth::ERDF, 8000.0),
        set_value(synth, Synth::ERWID, -0.5),
        set_value(synth, Synth::MPRT, 0.05),
        set_value(synth, Synth::CPRT, 0.05),
        set_value(synth, Synth::L1FRQ, 3.0),
        set_value(synth, Synth::L2FRQ, 0.7),
        set_value(synth, Synth::L3FRQ, 11.0),
        set_value(synth, Synth::L3AMT, 0.3),
        set_value(synth, Synth::F1AMT, 0.5),
        assign(Synth::CF1FRQ, Synth::ENVELOPE_1),
        assign(Synth::MF1FRQ, Synth::LFO_1),
        assign(Synth::CF2Q, Synth::LFO_3),
        assign(Synth::MVOL, Synth::ENVELOPE_3),
        assign(Synth::CVOL, Synth::ENVELOPE_2),
        assign(Synth::CPAN, Synth::LFO_2),
        assign(Synth::MPAN, Synth::VELOCITY_CONTROLLER),
        assign(Synth::MFIN, Synth::PITCH_WHEEL_CONTROLLER),
        assign(Synth::CFIN, Synth::PITCH_WHEEL_CONTROLLER),
        assign(Synth::EF1FRQ, Synth::FLEXIBLE_CONTROLLER_1),
        assign(Synth::F1IN, 1),
    };

    for (int harmonic = 0; harmonic != 10; ++harmonic) {
        patch.push_back(set_value(synth, id(Synth::MC1 + harmonic), 1.0 / (harmonic + 1.0)));
        patch.push_back(set_value(synth, id(Synth::CC1 + harmonic), 0.5 / (harmonic + 1.0)));
    }

    return patch;
}


/// How wild a random patch may be where the test needs bounds.
struct RandomPatchLimits
{
        /// Largest ratio of an envelope's release time (6 s at 1.0): the voices' release bound.
        double max_release_ratio = 0.1;

        /// Chance that a parameter gets a controller.
        double controller_probability = 0.35;
};


/// Envelope n's (0 to 5) release time parameter.
inline Synth::ParamId envelope_release(int const n)
{
    return id(Synth::N1REL + 10 * n);
}


inline bool is_envelope_release(Synth::ParamId const param_id)
{
    return param_id >= Synth::N1AMT && param_id <= Synth::N6FIN && (param_id - Synth::N1AMT) % 10 == Synth::N1REL - Synth::N1AMT;
}


/*
Any controller identifier that a message can carry, weighted towards the meaningful ones: none,
MIDI controllers (also unsupported numbers, which the synthesizer must ignore), pitch wheel,
note, velocity, flexible controllers, LFOs and envelopes, and now and then a byte past the last
identifier.
*/
inline Byte random_controller(std::mt19937_64& rng)
{
    std::uniform_int_distribution<int> kind(0, 19);
    int const k = kind(rng);

    if (k == 0) {
        return Synth::NO_CONTROLLER;
    }

    if (k <= 5) {
        return (Byte)std::uniform_int_distribution<int>(1, 127)(rng);
    }

    if (k == 19) {
        return (Byte)std::uniform_int_distribution<int>(155, 255)(rng);
    }

    return (Byte)std::uniform_int_distribution<int>(128, 154)(rng);
}


/// Every parameter at a random ratio, and about a third of them under a random controller.
inline Patch random_patch(std::mt19937_64& rng, RandomPatchLimits const& limits = RandomPatchLimits())
{
    std::uniform_real_distribution<double> ratio(0.0, 1.0);
    std::bernoulli_distribution has_controller(limits.controller_probability);
    Patch patch;

    for (int i = 0; i != Synth::PARAM_ID_COUNT; ++i) {
        Synth::ParamId const param_id = id(i);

        if (is_envelope_release(param_id)) {
            /* A controlled release time would make the release bound depend on the sweep. */
            patch.push_back(set_ratio(param_id, ratio(rng) * limits.max_release_ratio));
            patch.push_back(assign(param_id, Synth::NO_CONTROLLER));

            continue;
        }

        patch.push_back(set_ratio(param_id, ratio(rng)));
        patch.push_back(assign(param_id, has_controller(rng) ? random_controller(rng) : 0));
    }

    /* A few values outside 0..1 and not-a-number ratios, which the queue's consumer clamps. */
    std::uniform_int_distribution<int> any_param(0, Synth::PARAM_ID_COUNT - 1);
    double const odd_ratios[] = {-0.5, 1.5, std::nan("")};

    for (double const odd : odd_ratios) {
        Synth::ParamId const param_id = id(any_param(rng));

        if (!is_envelope_release(param_id)) {
            patch.push_back(set_ratio(param_id, odd));
        }
    }

    return patch;
}


/// The longest release that a patch made within the limits can give a voice, in seconds.
inline double longest_release(Synth const& synth)
{
    double longest = 0.0;

    for (int n = 0; n != Synth::ENVELOPES; ++n) {
        Synth::ParamId const param_id = envelope_release(n);

        longest = std::max(
            longest,
            synth.float_param_ratio_to_display_value(param_id, synth.get_param_ratio_atomic(param_id))
        );
    }

    return longest;
}


/// The patch text of a list of messages, as the module's state (later lines win).
inline std::string patch_text(Patch const& patch)
{
    std::string text = "[quirn]\r\n";
    char line[128];

    for (Synth::Message const& message : patch) {
        std::string const name = Synth::get_param_name(message.param_id);
        double const value = message.type == Synth::SET_PARAM
            ? message.number_param
            : (double)message.byte_param / 256.0;

        if (name.empty() || !std::isfinite(value)) {
            continue;
        }

        std::snprintf(
            line,
            sizeof(line),
            message.type == Synth::SET_PARAM ? "%s = %.15f\r\n" : "%sctl = %.15f\r\n",
            name.c_str(),
            value
        );
        text += line;
    }

    return text;
}


/// One timed thing that happens to the instrument.
struct Action
{
        enum Kind {
            NOTE_ON,
            NOTE_OFF,
            AFTERTOUCH,
            PITCH_WHEEL,
            CONTROL_CHANGE,

            /// Queue patch number `number` of the performance before the block that holds `sample`.
            PATCH,
        };

        Integer sample;
        Kind kind;
        Byte number;
        double value;
};


struct Performance
{
        std::vector<Action> actions;
        std::vector<Patch> patches;
        Integer length = 0;

        void add(Integer const sample, Action::Kind const kind, int const number, double const value)
        {
            actions.push_back(Action{sample, kind, (Byte)number, value});
        }

        void add_patch(Integer const sample, Patch const& patch)
        {
            add(sample, Action::PATCH, (int)patches.size(), 0.0);
            patches.push_back(patch);
        }

        /// Actions at the same sample keep the order in which they were added.
        void sort()
        {
            /* Not std::stable_sort: its temporary buffer comes from the nothrow operator new. */
            std::vector<std::pair<Integer, std::size_t>> order;
            std::vector<Action> sorted;

            order.reserve(actions.size());
            sorted.reserve(actions.size());

            for (std::size_t i = 0; i != actions.size(); ++i) {
                order.emplace_back(actions[i].sample, i);
            }

            std::sort(order.begin(), order.end());

            for (std::pair<Integer, std::size_t> const& entry : order) {
                sorted.push_back(actions[entry.second]);
            }

            actions.swap(sorted);
        }
};


/// Sixteen notes three semitones apart from 36: across every split point of the modes.
inline void add_chord(Performance& performance, Integer const at, int const lowest, double const velocity)
{
    for (int i = 0; i != 16; ++i) {
        performance.add(at + i % 3, Action::NOTE_ON, lowest + 3 * i, velocity);
    }
}


inline void release_chord(Performance& performance, Integer const at, int const lowest)
{
    for (int i = 0; i != 16; ++i) {
        performance.add(at + i % 5, Action::NOTE_OFF, lowest + 3 * i, 0.5);
    }
}


/*
A session of the given length in operating mode `mode`: a 16-note chord, pitch-wheel and
controller sweeps, aftertouch, patch changes through the queue (new values, new controller
assignments, the mode itself moved onto a MIDI controller and back), a second chord over the
first one's release and a last release.
*/
inline Performance realtime_session(Synth const& synth, int const mode, Integer const length)
{
    Performance performance;
    performance.length = length;

    performance.add_patch(0, {set_option(synth, Synth::MODE, mode)});
    add_chord(performance, 0, 36, 0.9);

    for (Integer s = 0; s < length; s += 32) {
        double const phase = (double)s / (double)length;

        performance.add(s, Action::PITCH_WHEEL, 0, 0.5 + 0.5 * std::sin(6.283 * 3.0 * phase));
        performance.add(s + 7, Action::CONTROL_CHANGE, 1, phase);
        performance.add(s + 11, Action::CONTROL_CHANGE, 7, 1.0 - phase);
        performance.add(s + 13, Action::CONTROL_CHANGE, 74, 0.5 + 0.4 * std::cos(6.283 * phase));

        if (s % 256 == 0) {
            performance.add(s + 17, Action::AFTERTOUCH, 36 + 3 * (int)((s / 256) % 16), phase);
        }
    }

    performance.add_patch(length / 4, {
                                          set_value(synth, Synth::MF1FRQ, 700.0),
                                          set_value(synth, Synth::EEDEL, 0.05),
                                          set_value(synth, Synth::N1REL, 0.02),
                                          set_value(synth, Synth::N2REL, 0.03),
                                          set_value(synth, Synth::N3REL, 0.02),
                                          assign(Synth::CF1FRQ, 1),
                                          assign(Synth::CF1Q, 74),
                                          assign(Synth::EF2FRQ, Synth::LFO_4),
                                          assign(Synth::EDG, Synth::FLEXIBLE_CONTROLLER_2),
                                          assign(Synth::F2IN, 7),
                                          assign(Synth::L4FRQ, Synth::LFO_5),
                                          assign(Synth::MAMP, Synth::ENVELOPE_4),
                                          assign(Synth::CAMP, Synth::ENVELOPE_5),
                                          assign(Synth::MFLD, Synth::NOTE_CONTROLLER),
                                          assign(Synth::MODE, 2),
                                          assign(Synth::CWAV, Synth::VELOCITY_CONTROLLER),
                                      });

    performance.add(length / 2, Action::CONTROL_CHANGE, 2, (double)mode / 13.0);
    release_chord(performance, length / 2, 36);
    add_chord(performance, length / 2 + 40, 37, 0.6);

    performance.add_patch(2 * length / 3, {
                                              assign(Synth::MODE, Synth::NO_CONTROLLER),
                                              set_option(synth, Synth::MODE, mode),
                                              assign(Synth::CF1FRQ, Synth::ENVELOPE_1),
                                              assign(Synth::CWAV, Synth::NO_CONTROLLER),
                                              set_option(synth, Synth::CWAV, 3),
                                              set_option(synth, Synth::EF1TYP, 6),
                                              set_value(synth, Synth::ERRS, 0.9),
                                          });

    release_chord(performance, 5 * length / 6, 37);
    performance.sort();

    return performance;
}


/*
Plays a performance block by block on a driver that has: begin_block(first, count),
note_on/note_off/aftertouch(sample, note, value), pitch_wheel(sample, value),
control_change(sample, controller, value), queue(patch) and end_block(first, count), where
sample is the position within the block.
*/
template<class Driver>
void play(Performance const& performance, Integer const block_size, Driver& driver)
{
    std::size_t next = 0;
    std::size_t const count = performance.actions.size();

    for (Integer first = 0; first < performance.length; first += block_size) {
        Integer const size = std::min(block_size, performance.length - first);
        Integer const end = first + size;

        /* Patches go into the queue before the block that they belong to. */
        for (std::size_t i = next; i != count && performance.actions[i].sample < end; ++i) {
            Action const& action = performance.actions[i];

            if (action.kind == Action::PATCH) {
                driver.queue(performance.patches[action.number]);
            }
        }

        driver.begin_block(first, size);

        for (; next != count && performance.actions[next].sample < end; ++next) {
            Action const& action = performance.actions[next];
            Integer const at = std::max(action.sample, first) - first;

            switch (action.kind) {
                case Action::NOTE_ON:
                    driver.note_on(at, action.number, action.value);
                    break;
                case Action::NOTE_OFF:
                    driver.note_off(at, action.number, action.value);
                    break;
                case Action::AFTERTOUCH:
                    driver.aftertouch(at, action.number, action.value);
                    break;
                case Action::PITCH_WHEEL:
                    driver.pitch_wheel(at, action.value);
                    break;
                case Action::CONTROL_CHANGE:
                    driver.control_change(at, action.number, action.value);
                    break;
                case Action::PATCH:
                    break;
            }
        }

        driver.end_block(first, size);
    }
}


/// What a rendering did that it should not have: counts, and the first sample of each fault.
struct OutputCheck
{
        Integer samples = 0;
        Integer not_finite = 0;
        Integer out_of_range = 0;
        Integer first_bad_sample = -1;

        /*
    A not-a-number reaches the output as the negative limit, and a stage that it has poisoned
    keeps producing it; so does a loud tail, though, so this is only reported.
    */
        Integer longest_pinned_run = 0;
        double peak = 0.0;

        template<class SampleType>
        void check(SampleType const* const* channels, Integer const first, Integer const count)
        {
            for (Integer c = 0; c != 2; ++c) {
                for (Integer i = 0; i != count; ++i) {
                    double const x = (double)channels[c][i];

                    if (!std::isfinite(x)) {
                        ++not_finite;
                        note_bad(first + i);

                        continue;
                    }

                    if (x > Synth::OUTPUT_LIMIT || x < -Synth::OUTPUT_LIMIT) {
                        ++out_of_range;
                        note_bad(first + i);
                    }

                    if ((float)x == (float)-Synth::OUTPUT_LIMIT) {
                        longest_pinned_run = std::max(longest_pinned_run, ++pinned_run[c]);
                    } else {
                        pinned_run[c] = 0;
                    }

                    peak = std::max(peak, std::fabs(x));
                }
            }

            samples += count;
        }

        bool is_clean() const
        {
            return not_finite == 0 && out_of_range == 0;
        }

        std::string describe() const
        {
            char text[256];

            std::snprintf(
                text,
                sizeof(text),
                "%lld samples: %lld not finite, %lld out of range (first bad at sample %lld), "
                "longest run at the negative limit %lld samples, peak %g",
                (long long)samples,
                (long long)not_finite,
                (long long)out_of_range,
                (long long)first_bad_sample,
                (long long)longest_pinned_run,
                peak
            );

            return text;
        }

    private:
        void note_bad(Integer const sample)
        {
            if (first_bad_sample < 0) {
                first_bad_sample = sample;
            }
        }

        Integer pinned_run[2] = {0, 0};
};


/// Plays a performance on a synthesizer as the processor would, and checks what it renders:
/// the clamped output, and the bus that the voices are mixed into.
class SynthDriver
{
    public:
        SynthDriver(Synth& synth, double const sample_rate)
            : synth(synth),
              sample_rate(sample_rate)
        {
        }

        void queue(Patch const& patch) { dropped_messages += push(synth, patch) ? 0 : 1; }
        void begin_block(Integer, Integer) {}

        void note_on(Integer const at, Byte const note, double const velocity)
        {
            synth.note_on(offset(at), 0, note, velocity);
        }

        void note_off(Integer const at, Byte const note, double const velocity)
        {
            synth.note_off(offset(at), 0, note, velocity);
        }

        void aftertouch(Integer const at, Byte const note, double const pressure)
        {
            synth.aftertouch(offset(at), 0, note, pressure);
        }

        void pitch_wheel(Integer const at, double const value)
        {
            synth.pitch_wheel_change(offset(at), 0, value);
        }

        void control_change(Integer const at, Byte const controller, double const value)
        {
            synth.control_change(offset(at), 0, controller, value);
        }

        void end_block(Integer const first, Integer const count)
        {
            Sample const* const* const block = synth.generate_samples(round, count);

            output.check(block, first, count);
            round = (round + 1) & 0x7FFF;

            /* The clamp hides a not-a-number of the voices; the bus shows it. */
            Integer bus_count = 0;
            Sample const* const* const bus = synth.get_bus().get_last_rendered_block(bus_count);

            if (bus != nullptr) {
                voices.check(bus, first, bus_count);
            }
        }

        OutputCheck output;
        OutputCheck voices;
        int dropped_messages = 0;

    private:
        double offset(Integer const at) const { return (double)at / sample_rate; }

        Synth& synth;
        double const sample_rate;
        Integer round = 0;
};


/// Sample rates that hosts use, from the lowest to the highest that the module supports.
inline std::vector<double> const& sample_rates()
{
    static std::vector<double> const rates = {22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0};

    return rates;
}

}

#endif
