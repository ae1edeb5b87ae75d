/*
What the module plays: notes at their pitch, the pitch wheel and the MIDI controllers through
host parameter changes, both sample sizes, and the host's odd blocks.
*/
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/plugin.hpp"
#include "tests/support/spectrum.hpp"


using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace QUIRN;
using namespace QUIRN::PluginTesting;


namespace
{

// Each test starts its own instrument, feeds it events and parameter points, and measures the
// samples that come back. A Schedule is the usual way in: render hands it the first sample of a
// block, and it fills the event and parameter lists with offsets counted from that sample. Other
// tests call process themselves where the shape of the call is the point, such as a zero-sample
// block or absent buffers. Pitch is judged only after a settling time, while silence and
// sample-for-sample equality are checked exactly.
constexpr std::size_t LENGTH = 16384;
// Samples skipped before a pitch is measured, so that the attack and any glide after a parameter
// change do not blur the result.
constexpr std::size_t SETTLE = 4096;

/* Both parts' fine detune (-1200 to +1200 cents) follow the pitch wheel (128 / 256). */
std::string const FINE_BY_PITCH_WHEEL = "[quirn]\r\nMFINctl = 0.5\r\nCFINctl = 0.5\r\n";

/* ... or follow MIDI controller 1 (1 / 256), or 7 (7 / 256). */
std::string const FINE_BY_CC1 = "[quirn]\r\nMFINctl = 0.00390625\r\nCFINctl = 0.00390625\r\n";
std::string const FINE_BY_CC7 = "[quirn]\r\nMFINctl = 0.02734375\r\nCFINctl = 0.02734375\r\n";


double steady_frequency(std::vector<double> const& samples)
{
    // Only the settled part is analysed; callers must therefore pass clearly more than SETTLE
    // samples.
    return Spectrum::dominant_frequency(tail(samples, SETTLE), SAMPLE_RATE);
}


/// A note 69 at sample 0 and one host parameter point at sample 0 of the first block.
Schedule note_with_parameter(ParamID const id, double const value)
{
    // Captured by copy: the schedule is called after this function has returned, when references
    // to id and value would dangle.
    return [=](int32 first, Host::EventList& events, Host::ParameterChanges& changes) {
        if (first == 0) {
            changes.add(id, 0, value);
            // Note 69 is 440 Hz, so a bend of 1200 cents up or down must land on 880 or 220 Hz.
            events.add_note_on(0, 69, 1.0f);
        }
    };
}

}


// The test parameter is the MIDI note number.
class NotePitch : public ::testing::TestWithParam<int>
{
};


TEST_P(NotePitch, SoundsAtItsEqualTemperedFrequency)
{
    auto instrument = start_instrument();
    int const note = GetParam();
    std::vector<std::vector<double>> const out = render(*instrument, LENGTH, BLOCK_SIZE, note_at(0, (int16)note));
    double const expected = note_frequency(note);

    // A fatal check, because a level or a frequency computed from non-finite samples would mean
    // nothing.
    ASSERT_TRUE(Spectrum::all_finite(out[0]));
    ASSERT_TRUE(Spectrum::all_finite(out[1]));
    EXPECT_GT(Spectrum::rms(tail(out[0], SETTLE)), 0.01);
    // 0.3 % is about 5 cents, or 1.32 Hz at 440 Hz. A neighbouring semitone is almost 6 % away and
    // cannot pass.
    EXPECT_NEAR(expected, steady_frequency(out[0]), expected * 0.003);
    EXPECT_NEAR(expected, steady_frequency(out[1]), expected * 0.003);
}


// From 110 Hz (note 45) to 1760 Hz (note 93), four octaves.
INSTANTIATE_TEST_SUITE_P(AcrossTheKeyboard, NotePitch, ::testing::Values(45, 57, 60, 69, 81, 93));


TEST(Sound, IsSilentWithoutNotes)
{
    auto instrument = start_instrument();
    std::vector<std::vector<double>> const out = render(*instrument, 4096, BLOCK_SIZE, nullptr);

    // Exactly zero, not merely quiet: an idle instrument may not leak noise or an offset.
    EXPECT_EQ(0.0, Spectrum::peak(out[0]));
    EXPECT_EQ(0.0, Spectrum::peak(out[1]));
}


TEST(Sound, StartsAtTheNotesSampleOffset)
{
    auto instrument = start_instrument();
    std::vector<std::vector<double>> const out = render(*instrument, 2048, BLOCK_SIZE, note_at(300, 69));
    // Samples 0 to 299. Sample 300 is the first that may differ from zero.
    std::vector<double> const before(out[0].begin(), out[0].begin() + 300);

    EXPECT_EQ(0.0, Spectrum::peak(before));
    EXPECT_GT(Spectrum::peak(tail(out[0], 300)), 0.0);
}


TEST(Sound, ThirtyTwoBitOutputIsTheSixtyFourBitOutputRounded)
{
    auto wide = start_instrument(kSample64);
    auto narrow = start_instrument(kSample32);
    // Three notes at different offsets of the first block, so both sample sizes must also split
    // the block at the same places.
    Schedule const chord = [](int32 first, Host::EventList& events, Host::ParameterChanges&) {
        if (first == 0) {
            events.add_note_on(0, 60, 0.8f);
            events.add_note_on(17, 64, 0.6f);
            events.add_note_on(100, 67, 1.0f);
        }
    };
    std::vector<std::vector<double>> const out64 = render(*wide, 8192, BLOCK_SIZE, chord);
    std::vector<std::vector<double>> const out32 = render(*narrow, 8192, BLOCK_SIZE, chord);
    std::size_t mismatches = 0;

    for (std::size_t c = 0; c != 2; ++c) {
        for (std::size_t i = 0; i != out64[c].size(); ++i) {
            // The comparison adds 0 or 1. Widening the float back to double is exact, so one
            // differing bit in the rounded value counts, and so does a NaN, which is unequal even
            // to itself. Counting gives one failure instead of up to 16384.
            mismatches += (double)(float)out64[c][i] != out32[c][i];
        }
    }

    // Two silent outputs would match as well, so the chord must be heard.
    EXPECT_GT(Spectrum::peak(out64[0]), 0.01);
    EXPECT_EQ(0u, mismatches);
}


// One host parameter point played against a patch that binds the fine detune. The id is the host's
// number: a MIDI controller has its own number, but the pitch wheel is 129 here while the patch
// text writes it as 128 / 256.
struct BendCase
{
        char const* description;
        std::string patch;
        ParamID id;
        double value;
        double expected_frequency;
};


class HostParameter : public ::testing::TestWithParam<BendCase>
{
};


TEST_P(HostParameter, ReachesTheParameterBoundToItsController)
{
    BendCase const& c = GetParam();
    auto instrument = start_instrument(kSample32, c.patch);
    std::vector<std::vector<double>> const out = render(
        *instrument, LENGTH, BLOCK_SIZE, note_with_parameter(c.id, c.value)
    );

    EXPECT_NEAR(c.expected_frequency, steady_frequency(out[0]), c.expected_frequency * 0.003);
}


// A value v detunes note 69 by (2v - 1) * 1200 cents: 0.75 gives +600 cents, and 440 * 2^0.5 =
// 622.25 Hz. The value 7.0 must act as 1.0. Id 263 is 256 + 7, so an id cut to one byte would be
// taken for CC 7 and give 880 Hz instead of 440.
INSTANTIATE_TEST_SUITE_P(
    PitchWheelAndControllers,
    HostParameter,
    ::testing::Values(
        BendCase{"wheel up", FINE_BY_PITCH_WHEEL, 129, 1.0, 880.0},
        BendCase{"wheel down", FINE_BY_PITCH_WHEEL, 129, 0.0, 220.0},
        BendCase{"wheel centred", FINE_BY_PITCH_WHEEL, 129, 0.5, 440.0},
        BendCase{"CC 1 up", FINE_BY_CC1, 1, 1.0, 880.0},
        BendCase{"CC 1 at three quarters", FINE_BY_CC1, 1, 0.75, 622.253967},
        BendCase{"CC 1 above the range is clamped", FINE_BY_CC1, 1, 7.0, 880.0},
        BendCase{"CC 1 not a number counts as 0", FINE_BY_CC1, 1, std::numeric_limits<double>::quiet_NaN(), 220.0},
        /* A bound parameter keeps its own value until its controller first moves. */
        BendCase{"id 263 is not CC 7", FINE_BY_CC7, 263, 1.0, 440.0},
        BendCase{"CC 7 itself", FINE_BY_CC7, 7, 1.0, 880.0},
        BendCase{"an unsupported controller does nothing", FINE_BY_CC7, 6, 1.0, 440.0}
    ),
    [](::testing::TestParamInfo<BendCase> const& info) {
        std::string name;
        for (char const* p = info.param.description; *p != '\0'; ++p) {
            // GoogleTest accepts only letters, digits and underscores in these names, so "CC 1 up"
            // becomes "CC_1_up". Descriptions must stay distinct after this replacement. The cast
            // matters because isalnum is undefined for negative char values.
            name += std::isalnum((unsigned char)*p) ? *p : '_';
        }
        return name;
    }
);


TEST(Sound, ParameterPointsTakeEffectAtTheirSamples)
{
    auto instrument = start_instrument(kSample32, FINE_BY_CC1);
    Schedule const schedule = [](int32 first, Host::EventList& events, Host::ParameterChanges& changes) {
        if (first == 0) {
            events.add_note_on(0, 69, 1.0f);
            changes.add(1, 0, 0.5);
        } else if (first == 8192) {
            // Three points within one block, at samples 8192, 8292 and 8392. The last must win:
            // stopping at the first would leave 440 Hz, at the second 220 Hz. This branch runs
            // only if BLOCK_SIZE divides 8192, and the offsets need blocks longer than 200
            // samples.
            changes.add(1, 0, 0.5);
            changes.add(1, 100, 0.0);
            changes.add(1, 200, 1.0);
        }
    };
    std::vector<std::vector<double>> const out = render(*instrument, 32768, BLOCK_SIZE, schedule);
    // Samples 4096 to 8191: settled, and wholly before the second set of points.
    std::vector<double> const first_half(out[0].begin() + SETTLE, out[0].begin() + 8192);

    EXPECT_NEAR(440.0, Spectrum::dominant_frequency(first_half, SAMPLE_RATE), 1.5);
    EXPECT_NEAR(880.0, Spectrum::dominant_frequency(tail(out[0], 8192 + SETTLE), SAMPLE_RATE), 3.0);
}


TEST(Sound, NotesOutsideTheMidiRangeAreIgnored)
{
    auto instrument = start_instrument();
    Schedule const schedule = [](int32 first, Host::EventList& events, Host::ParameterChanges&) {
        if (first == 0) {
            // Cut to seven bits, 200, -1 and 128 would turn into the playable notes 72, 127 and 0,
            // and the output would not be silent.
            events.add_note_on(0, 200, 1.0f);
            events.add_note_on(0, -1, 1.0f);
            events.add_note_on(0, 128, 1.0f);
            events.add_poly_pressure(10, 300, 1.0f);
            events.add_note_off(20, -5, 1.0f);
        }
    };
    std::vector<std::vector<double>> const out = render(*instrument, 4096, BLOCK_SIZE, schedule);

    EXPECT_EQ(0.0, Spectrum::peak(out[0]));
}


TEST(Sound, LongHostBlocksRenderLikeShortOnes)
{
    /* The set-up promises 250-sample blocks; a host that sends 1000 gets them in chunks. */
    auto chunked = start_instrument(kSample64, "", 250);
    auto reference = start_instrument(kSample64, "", 250);
    Host::EventList events;
    Host::ParameterChanges changes;
    std::vector<double> long_block;
    std::vector<double> short_blocks;

    for (int b = 0; b != 4; ++b) {
        // Without this the note would be sent again in every block.
        events.clear();
        if (b == 0) {
            // Sample 600 falls in the third chunk of 250 (500 to 749) at offset 100, and sample
            // 900 in the fourth at offset 150. The reference below sends its events at just those
            // places.
            events.add_note_on(600, 69, 1.0f);
            events.add_note_off(900, 69, 0.0f);
        }
        chunked->process(1000, &events, &changes);
        // Copied after every call, since the next one renders into the same buffers.
        long_block.insert(
            long_block.end(), chunked->output().left64.begin(), chunked->output().left64.begin() + 1000
        );
    }

    for (int b = 0; b != 16; ++b) {
        events.clear();
        if (b == 2) {
            events.add_note_on(100, 69, 1.0f);
        } else if (b == 3) {
            events.add_note_off(150, 69, 0.0f);
        }
        reference->process(250, &events, &changes);
        short_blocks.insert(
            short_blocks.end(), reference->output().left64.begin(), reference->output().left64.begin() + 250
        );
    }

    ASSERT_EQ(long_block.size(), short_blocks.size());
    EXPECT_GT(Spectrum::peak(long_block), 0.01);
    // Bit for bit: 4 * 1000 and 16 * 250 samples, with chunk borders at the same positions.
    EXPECT_EQ(long_block, short_blocks);
}


TEST(Sound, AZeroSampleBlockDeliversItsEventsWithoutRendering)
{
    auto instrument = start_instrument();
    Host::EventList events;

    events.add_note_on(0, 69, 1.0f);
    EXPECT_EQ(kResultOk, instrument->process(0, &events, nullptr));

    // No events are passed here, so the pitch below can only come from the note given with the
    // empty block.
    std::vector<std::vector<double>> const out = render(*instrument, LENGTH, BLOCK_SIZE, nullptr);

    EXPECT_NEAR(440.0, steady_frequency(out[0]), 1.5);
}


TEST(Sound, ToleratesMissingOutputs)
{
    auto instrument = start_instrument();
    Host::EventList events;
    events.add_note_on(0, 69, 1.0f);

    // ProcessData starts with no output buses, so the first call has nowhere to write. The event
    // list is not cleared, so every call below delivers the note-on again.
    ProcessData data;
    data.symbolicSampleSize = kSample32;
    data.numSamples = BLOCK_SIZE;
    data.inputEvents = &events;
    EXPECT_EQ(kResultOk, instrument->processor()->process(data));

    AudioBusBuffers bus;
    // A bus of two channels whose buffer pointers are both null.
    float* channels[2] = {nullptr, nullptr};
    bus.numChannels = 2;
    bus.channelBuffers32 = channels;
    data.numOutputs = 1;
    data.outputs = &bus;
    EXPECT_EQ(kResultOk, instrument->processor()->process(data));

    // Now the array of channel pointers itself is null.
    bus.channelBuffers32 = nullptr;
    EXPECT_EQ(kResultOk, instrument->processor()->process(data));

    float left[BLOCK_SIZE];
    channels[0] = left;
    bus.channelBuffers32 = channels;
    // One real channel: the second pointer is still null and must not be followed.
    bus.numChannels = 1;
    EXPECT_EQ(kResultOk, instrument->processor()->process(data));
    EXPECT_TRUE(std::isfinite(left[BLOCK_SIZE - 1]));
}


TEST(Sound, ClearsTheSilenceFlagsOfWhatItWrites)
{
    auto instrument = start_instrument();
    float left[BLOCK_SIZE];
    float right[BLOCK_SIZE];
    float* channels[2] = {left, right};
    AudioBusBuffers bus;
    ProcessData data;
    Host::EventList events;

    events.add_note_on(0, 69, 1.0f);
    bus.numChannels = 2;
    bus.channelBuffers32 = channels;
    // One bit per channel, so 3 marks both as silent. A host may skip flagged channels, so flags
    // left set could mute the note.
    bus.silenceFlags = 3;
    data.symbolicSampleSize = kSample32;
    data.numSamples = BLOCK_SIZE;
    data.numOutputs = 1;
    data.outputs = &bus;
    data.inputEvents = &events;

    EXPECT_EQ(kResultOk, instrument->processor()->process(data));
    EXPECT_EQ(0u, bus.silenceFlags);
}


TEST(Sound, SurvivesMoreEventsThanItMadeRoomFor)
{
    auto instrument = start_instrument();
    Host::EventList events;

    // 12000 events in a single block. The offsets start again at 0 after BLOCK_SIZE - 1, so they
    // need not arrive in time order.
    for (int i = 0; i != 6000; ++i) {
        events.add_note_on(i % BLOCK_SIZE, (int16)(i % 128), 1.0f);
        events.add_note_off(i % BLOCK_SIZE, (int16)(i % 128), 0.0f);
    }

    EXPECT_EQ(kResultOk, instrument->process(BLOCK_SIZE, &events, nullptr));

    // The instrument must still render usable samples after the flood, not just return from it.
    std::vector<std::vector<double>> const out = render(*instrument, 4096, BLOCK_SIZE, nullptr);
    EXPECT_TRUE(Spectrum::all_finite(out[0]));
}


TEST(Sound, EventsAtTheSameSampleKeepTheirOrder)
{
    /* Off-then-on at one sample restarts the note; on-then-off leaves it released. */
    for (bool const off_first : {true, false}) {
        SCOPED_TRACE(off_first ? "note-off first" : "note-on first");
        // A new instrument for each order, so that no voice carries over.
        auto instrument = start_instrument();
        Schedule const schedule = [=](int32 first, Host::EventList& events, Host::ParameterChanges&) {
            if (first == 0) {
                events.add_note_on(0, 69, 1.0f);
            } else if (first == 10 * BLOCK_SIZE) {
                // Both events have offset 5, so only their position in the list tells them apart.
                // Any sorting by time has to be stable.
                if (off_first) {
                    events.add_note_off(5, 69, 0.0f);
                    events.add_note_on(5, 69, 1.0f);
                } else {
                    events.add_note_on(5, 69, 1.0f);
                    events.add_note_off(5, 69, 0.0f);
                }
            }
        };
        std::vector<std::vector<double>> const out = render(*instrument, 88200, BLOCK_SIZE, schedule);
        // Measured long after the events, when a released note has faded out and a held one still
        // sounds.
        double const level = Spectrum::rms(tail(out[0], 66150));

        if (off_first) {
            EXPECT_GT(level, 0.01);
        } else {
            EXPECT_LT(level, 0.000001);
        }
    }
}


TEST(Sound, ANoteOffIsNotLostInAFloodOfEvents)
{
    auto instrument = start_instrument();
    Schedule const schedule = [](int32 first, Host::EventList& events, Host::ParameterChanges&) {
        if (first == 0) {
            events.add_note_on(0, 69, 1.0f);
        } else if (first == BLOCK_SIZE) {
            // 50 pressure events at each offset from 0 to 99, all ahead of the note-off in both
            // time and list order. If a full queue simply dropped what came last, the note would
            // sound on.
            for (int i = 0; i != 5000; ++i) {
                events.add_poly_pressure(i % 100, 69, 0.5f);
            }
            events.add_note_off(200, 69, 0.0f);
        }
    };
    std::vector<std::vector<double>> const out = render(*instrument, 88200, BLOCK_SIZE, schedule);

    EXPECT_GT(Spectrum::peak(out[0]), 0.01);
    EXPECT_EQ(0.0, Spectrum::peak(tail(out[0], 44100)));
}
