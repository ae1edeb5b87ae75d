/*
 * Drives a whole synthesizer through a test runner and checks what comes out: rendered samples,
 * voice states, controller values and the length of the message queue. A typical test sets
 * parameters, sends notes or controller changes, renders a stretch of audio and then measures its
 * peak, pitch or level at one frequency. Events are heard in the render that follows them, at
 * their own time offset, so the order of event and render calls is part of each scenario. A note
 * occupies a pair, a modulator and a carrier with the same index, and by default both sound at the
 * same level. No runner is shared between tests, so nothing carries over from one to the next.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

#include <gtest/gtest.h>

#include "synth/synth.hpp"
#include "tests/support/alloc_counter.hpp"
#include "tests/support/spectrum.hpp"
#include "tests/support/synth.hpp"


using namespace QUIRN;
using QUIRN::Testing::StereoSignal;
using QUIRN::Testing::SynthRunner;


namespace
{

constexpr double SAMPLE_RATE = 44100.0;

/* One voice at the defaults: AMP 0.75 x VOL 0.33, centred (sin(pi / 4) on each side). */
constexpr double ONE_VOICE_PEAK = 0.75 * 0.33 * 0.70710678118654752;


// The comparison is exact, so even the faintest residue counts as sound. NaN differs from 0.0 and
// therefore fails too, negative zero passes, and an empty vector counts as silent.
bool is_silent(std::vector<double> const& samples)
{
    for (double const sample : samples) {
        if (sample != 0.0) {
            return false;
        }
    }

    return true;
}


// Note 69 is the 440 Hz reference and 12 notes double the frequency, so note 60 is 440 x
// 2^(-9/12), about 261.63 Hz. Notes 0 and 127 check both ends of the table; the top one gets an
// absolute tolerance because its value is so large.
TEST(Synth, NoteFrequenciesFollowEqualTemperament)
{
    SynthRunner synth;

    EXPECT_DOUBLE_EQ(synth->get_note_frequency(69), 440.0);
    EXPECT_DOUBLE_EQ(synth->get_note_frequency(60), 440.0 * std::pow(2.0, -9.0 / 12.0));
    EXPECT_DOUBLE_EQ(synth->get_note_frequency(0), 8.175798915643707);
    EXPECT_NEAR(synth->get_note_frequency(127), 12543.853951415975, 1e-6);
}


TEST(Synth, WithoutNotesTheOutputIsSilentAndTheBusSkipsTheMix)
{
    SynthRunner synth;
    StereoSignal const signal = synth.render(4096);

    EXPECT_TRUE(is_silent(signal.left));
    EXPECT_TRUE(is_silent(signal.right));
    EXPECT_TRUE(synth->get_bus().is_silent_in_last_round());
}


// A round number identifies a block that is already rendered. Asking for the same round again must
// hand back the same buffers, even with another sample count, and must leave the queue alone;
// otherwise two consumers of one round would hear different audio.
TEST(Synth, TheSameRoundIsRenderedOnceAndTheQueueIsAppliedOnce)
{
    SynthRunner synth;
    Integer const round = synth.next_round();

    Sample const* const* const first = synth->generate_samples(round, 128);

    // Pushed between two calls for the same round, so this message has to wait: the queue still
    // holds 1 entry and MIX still reads 1.0 after the second call.
    synth->push_message(Synth::SET_PARAM, Synth::MIX, 0.0, 0);

    Sample const* const* const second = synth->generate_samples(round, 64);

    EXPECT_EQ(first, second);
    EXPECT_EQ(synth->get_message_queue_size(), 1u);
    EXPECT_DOUBLE_EQ(synth->get_param_ratio_atomic(Synth::MIX), 1.0);

    // A new round number is enough to apply the queue. The sample count of -1 shows that messages
    // are handled even when the call brings no usable block length.
    synth->generate_samples(synth.next_round(), -1);

    EXPECT_EQ(synth->get_message_queue_size(), 0u);
    EXPECT_DOUBLE_EQ(synth->get_param_ratio_atomic(Synth::MIX), 0.0);
}


// The two voices of the pair run in phase, so their peaks add up: 2 x 0.175 = 0.35 on each side.
// The first 4410 samples, a tenth of a second, are left out so that only the steady part is
// measured.
TEST(Synth, ANoteSoundsAtItsPitchOnBothVoicesOfItsPair)
{
    SynthRunner synth;

    synth->note_on(0.0, 0, 69, 1.0);

    StereoSignal const signal = synth.render(44100);
    std::vector<double> const left = signal.left_from(4410);

    EXPECT_NEAR(Spectrum::dominant_frequency(left, SAMPLE_RATE), 440.0, 0.1);
    EXPECT_NEAR(Spectrum::peak(left), 2.0 * ONE_VOICE_PEAK, 0.01);
    EXPECT_NEAR(Spectrum::peak(signal.right_from(4410)), 2.0 * ONE_VOICE_PEAK, 0.01);
    EXPECT_EQ(synth->get_modulator(0).get_state(), Synth::Modulator::ON);
    EXPECT_EQ(synth->get_carrier(0).get_state(), Synth::Carrier::ON);
}


// Samples 0 to 49 must be exactly zero. Sample 50 is where the sine starts, at its own zero, so it
// proves nothing either way and is skipped; sample 51 is the first that can show the note.
TEST(Synth, ANoteStartsAtTheSampleOfItsTimeOffset)
{
    SynthRunner synth;

    synth->note_on(synth.at_sample(50), 0, 81, 1.0);

    StereoSignal const signal = synth.render(128);

    for (int i = 0; i != 50; ++i) {
        ASSERT_EQ(signal.left[(std::size_t)i], 0.0) << i;
    }

    /* A sine starts at 0 and rises: the sample after the start is already positive. */
    EXPECT_GT(signal.left[51], 0.0);
}


TEST(Synth, EffectTailsSoundOnAfterTheVoicesHaveStopped)
{
    SynthRunner synth;

    // With only the wet signal let through, whatever is heard has passed through the echo, and the
    // dry note cannot be mistaken for its repeat.
    synth.set_value(Synth::EEWET, 1.0);
    synth.set_value(Synth::EEDRY, 0.0);
    synth.set_value(Synth::EEDEL, 0.1);
    synth->note_on(0.0, 0, 69, 1.0);
    synth.render(2205);
    synth->note_off(0.0, 0, 69, 0.0);

    StereoSignal const signal = synth.render(22050);

    // The bus reports silence while the output is still sounding, so its flag covers the voices
    // alone. Using it as a reason to skip the effects would cut off their tails.
    EXPECT_FALSE(synth->get_modulator(0).is_sounding());
    EXPECT_TRUE(synth->get_bus().is_silent_in_last_round());
    EXPECT_GT(Spectrum::peak(signal.left_from(4410)), 0.01) << "the echo repeats the note";
}


TEST(Synth, EachNoteGlidesFromTheNotePlayedBeforeIt)
{
    SynthRunner synth;

    // MIX 0 mutes the modulator, which has no portamento set here; its steady pitch would
    // otherwise disturb the count of zero crossings of the gliding carrier.
    synth.set_value(Synth::MIX, 0.0);
    synth.set_value(Synth::CPRT, 0.3);

    synth->note_on(0.0, 0, 69, 1.0);

    std::vector<double> const first = synth.render(4410).left;

    synth->note_off(0.0, 0, 69, 0.0);
    // One short render carries the first voice past its stop, so that the second note is the only
    // one heard in the next measurement.
    synth.render(128);
    synth->note_on(0.0, 0, 81, 1.0);

    std::vector<double> const second = synth.render(22050).left;

    EXPECT_NEAR(
        Spectrum::zero_crossing_frequency(first.data(), 4410, SAMPLE_RATE), 440.0, 2.0
    ) << "the first note ever played glides from itself";
    // A glide of 0.3 s takes 13230 samples. The first 2205 are a sixth of it, where the pitch has
    // barely left 440 Hz, while the window starting at sample 15000 lies behind the end of the
    // glide and must show the full 880 Hz.
    EXPECT_LT(Spectrum::zero_crossing_frequency(second.data(), 2205, SAMPLE_RATE), 500.0);
    EXPECT_NEAR(
        Spectrum::zero_crossing_frequency(second.data() + 15000, 4410, SAMPLE_RATE), 880.0, 2.0
    );
}


TEST(Synth, MixScalesTheModulatorsWhichStillModulateTheirCarriers)
{
    struct MixCase
    {
            double mix;
            double phase_modulation;
            // A negative value means that the fundamental is not checked: phase modulation moves
            // part of its energy into overtones, so the case has no simple expected level.
            double expected_fundamental;
            bool has_overtone;
    };

    // The carrier keeps its full level while MIX scales just the modulator, so 0.5 gives 1 + 0.5 =
    // 1.5 voices. The tiny nonzero MIX must sound like zero. The last row mutes the modulator and
    // still expects an overtone, which fails if a muted modulator is no longer rendered for its
    // carrier.
    MixCase const cases[] = {
        {1.0, 0.0, 2.0 * ONE_VOICE_PEAK, false},
        {0.5, 0.0, 1.5 * ONE_VOICE_PEAK, false},
        {0.0, 0.0, ONE_VOICE_PEAK, false},
        {0.0000005, 0.0, ONE_VOICE_PEAK, false},
        {0.0, 1.0, -1.0, true},
    };

    for (MixCase const& test_case : cases) {
        SCOPED_TRACE(::testing::Message() << "MIX=" << test_case.mix << " PM=" << test_case.phase_modulation);

        SynthRunner synth;

        synth.set_value(Synth::MIX, test_case.mix);
        synth.set_value(Synth::PM, test_case.phase_modulation);
        synth->note_on(0.0, 0, 69, 1.0);

        /* 441 cycles of 440 Hz in 44100 samples: Goertzel is exact at 440 and 880 Hz. */
        std::vector<double> const left = synth.render(44100 + 4410).left_from(4410);
        double const fundamental = Spectrum::amplitude_at(left.data(), 44100, 440.0, SAMPLE_RATE);
        double const overtone = Spectrum::amplitude_at(left.data(), 44100, 880.0, SAMPLE_RATE);

        if (test_case.expected_fundamental >= 0.0) {
            EXPECT_NEAR(fundamental, test_case.expected_fundamental, 0.005);
        }

        if (test_case.has_overtone) {
            EXPECT_GT(overtone, 0.01);
        } else {
            EXPECT_LT(overtone, 0.001);
        }
    }
}


// At 2 Hz the LFO completes two cycles in the rendered second, so MIX passes through both 0 and 1.
// The quietest window then holds the carrier alone, about 0.175, and the loudest holds both
// voices, about 0.35.
TEST(Synth, MixDrivenByAnLfoScalesTheModulatorsSampleBySample)
{
    SynthRunner synth;

    synth.set_value(Synth::L1FRQ, 2.0);
    synth.assign(Synth::MIX, Synth::LFO_1);
    synth->note_on(0.0, 0, 69, 1.0);

    std::vector<double> const left = synth.render(44100).left;
    // Both start values lie on the far side of the expected range, so the first window replaces
    // them.
    double lowest = 1.0;
    double highest = 0.0;

    /* 441 samples are 4.41 cycles of 440 Hz: near enough to one window's peak. */
    for (std::size_t first = 0; first + 441 <= left.size(); first += 441) {
        double const peak = Spectrum::peak(std::vector<double>(
            left.begin() + (std::ptrdiff_t)first, left.begin() + (std::ptrdiff_t)(first + 441)
        ));

        lowest = std::min(lowest, peak);
        highest = std::max(highest, peak);
    }

    EXPECT_NEAR(lowest, ONE_VOICE_PEAK, 0.01);
    EXPECT_NEAR(highest, 2.0 * ONE_VOICE_PEAK, 0.01);
}


#if defined(__SSE__) || defined(__x86_64__)
TEST(Synth, RenderingGivesTheHostItsFloatingPointModeBack)
{
    SynthRunner synth;
    // The mask clears the flush-to-zero bit (0x8000) and the denormals-are-zero bit (0x0040), so
    // the test starts from a mode in which denormals are kept. A renderer that switches them on
    // for speed and does not restore the old value is then noticed.
    unsigned int const host_mode = _mm_getcsr() & ~0x8040u;

    _mm_setcsr(host_mode);
    synth->note_on(0.0, 0, 69, 1.0);
    synth.render(1024);

    // The whole control register is compared, which includes the exception flags that arithmetic
    // sets along the way. Restoring the two mode bits alone would not be enough if rendering
    // raised a new flag.
    EXPECT_EQ(_mm_getcsr(), host_mode);
}
#endif


// A lone sine at 440 Hz has nothing at 880 Hz. MIX 0 removes the modulator's own sound, so energy
// found there must come from the carrier being modulated. The finite check matters because both
// settings feed one signal into the computation of another.
TEST(Synth, FrequencyAndAmplitudeModulationChangeTheCarriersSpectrum)
{
    struct ModulationCase
    {
            Synth::ParamId param_id;
            double value;
    };

    ModulationCase const cases[] = {
        {Synth::FM, 1000.0},
        {Synth::AM, 1.0},
    };

    for (ModulationCase const& test_case : cases) {
        SCOPED_TRACE(Synth::get_param_name(test_case.param_id));

        SynthRunner synth;

        synth.set_value(Synth::MIX, 0.0);
        synth.set_value(test_case.param_id, test_case.value);
        synth->note_on(0.0, 0, 69, 1.0);

        std::vector<double> const left = synth.render(44100 + 4410).left_from(4410);

        EXPECT_GT(Spectrum::amplitude_at(left.data(), 44100, 880.0, SAMPLE_RATE), 0.005);
        EXPECT_TRUE(Spectrum::all_finite(left));
    }
}


TEST(Synth, SplitModesSendTheSplitNoteAndAboveToTheCarrier)
{
    for (int mode = Synth::SPLIT_AT_C3; mode <= Synth::SPLIT_AT_C4; ++mode) {
        SCOPED_TRACE(::testing::Message() << "mode=" << mode);

        SynthRunner synth;
        // The mode number maps directly to the split note: 13, the split at C4, gives 13 + 47 =
        // 60. Renumbering the modes breaks this sum.
        Midi::Note const split_note = (Midi::Note)(mode + 47);

        synth.set_option(Synth::MODE, mode);
        synth.set_value(Synth::MIX, 0.0);

        // One note below the split must start only the modulator of pair 0, and the carrier of
        // that pair stays off. The split note itself then takes pair 1 and starts only its
        // carrier, so the boundary belongs to the upper part.
        synth->note_on(0.0, 0, (Midi::Note)(split_note - 1), 1.0);

        EXPECT_EQ(synth->get_modulator(0).get_state(), Synth::Modulator::ON);
        EXPECT_EQ(synth->get_carrier(0).get_state(), Synth::Carrier::OFF);
        EXPECT_TRUE(is_silent(synth.render(2048).left)) << "MIX 0 mutes the modulator";

        synth->note_on(0.0, 0, split_note, 1.0);

        EXPECT_EQ(synth->get_modulator(1).get_state(), Synth::Modulator::OFF);
        EXPECT_EQ(synth->get_carrier(1).get_state(), Synth::Carrier::ON);

        std::vector<double> const left = synth.render(8192).left_from(2048);

        // One percent is well below a semitone, which is about six percent, so a carrier playing a
        // neighbouring note would fail.
        EXPECT_NEAR(
            Spectrum::dominant_frequency(left, SAMPLE_RATE),
            synth->get_note_frequency(split_note),
            synth->get_note_frequency(split_note) * 0.01
        );
    }
}


// The mode is looked up for each note as it starts. With the controller at 1.0, notes 59 and 60
// fall on different sides of the split; once it drops to 0.0, note 61 gets both voices of its pair
// although it lies above the old split.
TEST(Synth, ModeBoundToAMidiControllerIsReadAtTheNoteOn)
{
    SynthRunner synth;

    synth.assign(Synth::MODE, 1);
    synth->control_change(0.0, 0, 1, 1.0); /* 13: split at C4 */
    synth->note_on(0.0, 0, 59, 1.0);
    synth->note_on(0.0, 0, 60, 1.0);

    EXPECT_EQ(synth->get_modulator(0).get_state(), Synth::Modulator::ON);
    EXPECT_EQ(synth->get_carrier(0).get_state(), Synth::Carrier::OFF);
    EXPECT_EQ(synth->get_modulator(1).get_state(), Synth::Modulator::OFF);
    EXPECT_EQ(synth->get_carrier(1).get_state(), Synth::Carrier::ON);

    synth->control_change(0.0, 0, 1, 0.0); /* mix and mod */
    synth->note_on(0.0, 0, 61, 1.0);

    EXPECT_EQ(synth->get_modulator(2).get_state(), Synth::Modulator::ON);
    EXPECT_EQ(synth->get_carrier(2).get_state(), Synth::Carrier::ON);
}


// Notes 40 to 55 fill pairs 0 to 15. The seventeenth, note 56 with velocity 0.66, finds no pair
// but still moves the note and velocity controllers. The previous note stays 55, since a dropped
// note must not become the start of a later glide.
TEST(Synth, SixteenPairsAreTakenInOrderAndTheSeventeenthNoteIsDropped)
{
    SynthRunner synth;

    for (int i = 0; i != 17; ++i) {
        synth->note_on(0.0, 0, (Midi::Note)(40 + i), 0.5 + (double)i / 100.0);
    }

    for (int i = 0; i != 16; ++i) {
        EXPECT_EQ(synth->get_modulator(i).get_note(), 40 + i) << i;
        EXPECT_EQ(synth->get_carrier(i).get_state(), Synth::Carrier::ON) << i;
    }

    EXPECT_DOUBLE_EQ(synth->get_note_controller().get_value(), 56.0 / 127.0);
    EXPECT_DOUBLE_EQ(synth->get_velocity_controller().get_value(), 0.66);
    EXPECT_EQ(synth->get_previous_note(), 55);

    // The dropped note owns no pair, so its note-off must not release a pair that plays something
    // else.
    synth->note_off(0.0, 0, 56, 0.0);

    for (int i = 0; i != 16; ++i) {
        EXPECT_EQ(synth->get_modulator(i).get_state(), Synth::Modulator::ON) << i;
    }
}


// A note is identified by channel and number together. Repeating it on the same channel takes no
// new pair, though the velocity controller still follows to 0.25. On channel 1 the same number is
// a separate note, and its note-off must release pair 1 and leave pair 0 playing.
TEST(Synth, ARepeatedNoteIsIgnoredButAnotherChannelGetsItsOwnPair)
{
    SynthRunner synth;

    synth->note_on(0.0, 0, 60, 1.0);
    synth->note_on(0.0, 0, 60, 0.25);

    EXPECT_EQ(synth->get_modulator(1).get_state(), Synth::Modulator::OFF);
    EXPECT_DOUBLE_EQ(synth->get_velocity_controller().get_value(), 0.25);

    synth->note_on(0.0, 1, 60, 1.0);

    EXPECT_EQ(synth->get_modulator(1).get_state(), Synth::Modulator::ON);
    EXPECT_EQ(synth->get_modulator(1).get_note(), 60);

    synth->note_off(0.0, 1, 60, 0.0);

    EXPECT_EQ(synth->get_modulator(0).get_state(), Synth::Modulator::ON);
    EXPECT_EQ(synth->get_modulator(1).get_state(), Synth::Modulator::OFF);
}


// The search goes on from the last pair taken instead of starting over at 0. Notes 60 to 65 fill
// pairs 0 to 5, so after pair 3 is freed the next note still goes to pair 6.
TEST(Synth, AFreedPairIsTakenOnlyWhenTheSearchReachesIt)
{
    SynthRunner synth;

    for (int i = 0; i != 6; ++i) {
        synth->note_on(0.0, 0, (Midi::Note)(60 + i), 1.0);
    }

    synth->note_off(0.0, 0, 63, 0.0); /* pair 3; no envelope: it stops at once */
    synth.render(256);
    synth->note_on(0.0, 0, 70, 1.0);

    EXPECT_EQ(synth->get_modulator(6).get_note(), 70);
    EXPECT_EQ(synth->get_modulator(3).get_state(), Synth::Modulator::OFF);

    // Nine of these notes, 80 to 88, fill pairs 7 to 15. The tenth, 89, wraps round, passes the
    // busy pairs 0 to 2 and lands in pair 3.
    for (int i = 0; i != 10; ++i) {
        synth->note_on(0.0, 0, (Midi::Note)(80 + i), 1.0);
    }

    EXPECT_EQ(synth->get_modulator(15).get_note(), 88);
    EXPECT_EQ(synth->get_modulator(3).get_note(), 89) << "the search wraps round to the free pair";
}


// The release of 0.5 s lasts 22050 samples. After 128 of them pair 0 is still busy and the new
// note is dropped; 23000 samples later it is free. The second attempt also shows that a dropped
// note is not remembered as held, or it would be ignored as a repeat.
TEST(Synth, AReleasingPairStaysBusyUntilItsStopEvent)
{
    SynthRunner synth;

    synth.assign(Synth::CVOL, Synth::ENVELOPE_1);
    synth.set_value(Synth::N1REL, 0.5);

    for (int i = 0; i != 16; ++i) {
        synth->note_on(0.0, 0, (Midi::Note)(40 + i), 1.0);
    }

    synth->note_off(0.0, 0, 40, 0.0);
    synth.render(128);
    synth->note_on(0.0, 0, 90, 1.0);

    EXPECT_EQ(synth->get_modulator(0).get_note(), 40) << "still in its release";

    synth.render(23000);
    synth->note_on(0.0, 0, 90, 1.0);

    EXPECT_EQ(synth->get_modulator(0).get_note(), 90);
}


// Aftertouch starts no voice and leaves the velocity controller at its initial 0.5. A previous
// note of 128, one above the highest valid note, means that nothing has been played yet.
TEST(Synth, AftertouchOnlyMovesTheNoteController)
{
    SynthRunner synth;

    synth->aftertouch(0.0, 0, 100, 0.9);

    EXPECT_DOUBLE_EQ(synth->get_note_controller().get_value(), 100.0 / 127.0);
    EXPECT_DOUBLE_EQ(synth->get_velocity_controller().get_value(), 0.5);
    EXPECT_EQ(synth->get_modulator(0).get_state(), Synth::Modulator::OFF);
    EXPECT_EQ(synth->get_previous_note(), 128);
}


// An unsupported number must be ignored on input and give a null pointer on lookup, so callers
// have to check the result. Number 200 lies beyond the MIDI data range of 0 to 127 and must not be
// used as an index.
TEST(Synth, ControlChangesReachOnlySupportedControllers)
{
    SynthRunner synth;

    for (Byte const number : {(Byte)6, (Byte)32, (Byte)120, (Byte)200}) {
        synth->control_change(0.0, 0, number, 0.9);
        EXPECT_EQ(synth->get_midi_controller(number), nullptr);
    }

    synth->control_change(0.001, 0, 7, 0.75);

    MidiController const* const controller = synth->get_midi_controller(7);

    ASSERT_NE(controller, nullptr);
    EXPECT_DOUBLE_EQ(controller->get_value(), 0.75);
    // The event stays queued with its offset until a block is rendered. The controller's value is
    // already 0.75 by then, so value and event list have to be read as two separate things.
    ASSERT_EQ(controller->get_events().length(), 1);
    EXPECT_DOUBLE_EQ(controller->get_events().front().time_offset, 0.001);

    synth.render(128);

    EXPECT_TRUE(controller->get_events().is_empty()) << "a block's changes are dropped after it";
}


// Channels go up to 15 and notes up to 127; anything above is dropped before it can reach a
// controller or a voice. Values are clamped to 0 to 1 instead. NaN needs its own handling, because
// every ordered comparison with it is false, and a velocity of NaN must come out as 0.
TEST(Synth, MidiInputOutsideItsRangeIsIgnoredOrClamped)
{
    double const nan = std::numeric_limits<double>::quiet_NaN();
    SynthRunner synth;

    synth->note_on(0.0, 16, 60, 1.0);
    synth->note_on(0.0, 255, 60, 1.0);
    synth->note_on(0.0, 0, 128, 1.0);
    synth->note_on(0.0, 0, 255, 1.0);
    synth->note_off(0.0, 200, 60, 1.0);
    synth->aftertouch(0.0, 0, 200, 1.0);

    EXPECT_EQ(synth->get_modulator(0).get_state(), Synth::Modulator::OFF);
    EXPECT_DOUBLE_EQ(synth->get_note_controller().get_value(), 0.5);

    synth->note_on(0.0, 0, 60, nan);
    EXPECT_DOUBLE_EQ(synth->get_velocity_controller().get_value(), 0.0);

    synth->note_on(0.0, 0, 61, 7.0);
    EXPECT_DOUBLE_EQ(synth->get_velocity_controller().get_value(), 1.0);

    synth->pitch_wheel_change(0.0, 0, -3.0);
    EXPECT_DOUBLE_EQ(synth->get_pitch_wheel().get_value(), 0.0);

    synth->pitch_wheel_change(0.0, 0, nan);
    EXPECT_DOUBLE_EQ(synth->get_pitch_wheel().get_value(), 0.0);

    synth->control_change(0.0, 0, 1, 2.0);
    EXPECT_DOUBLE_EQ(synth->get_midi_controller(1)->get_value(), 1.0);

    EXPECT_TRUE(Spectrum::all_finite(synth.render(1024).left));
}


// A reset has to clear the voices, the pending controller events and the record of held notes
// together. If the record survived, the next press of note 60 would be taken for a repeat and stay
// silent.
TEST(Synth, SuspendAndResumeSilenceEverythingAndForgetHeldNotes)
{
    SynthRunner synth;

    synth->note_on(0.0, 0, 60, 1.0);
    synth->pitch_wheel_change(0.0, 0, 0.25);
    synth.render(1024);

    synth->suspend();
    synth->resume();

    EXPECT_EQ(synth->get_modulator(0).get_state(), Synth::Modulator::OFF);
    EXPECT_TRUE(synth->get_pitch_wheel().get_events().is_empty());
    EXPECT_TRUE(is_silent(synth.render(1024).left));

    /* The key is still held on the keyboard: pressing it again must sound. */
    synth->note_on(0.0, 0, 60, 1.0);

    EXPECT_GT(Spectrum::peak(synth.render(2048).left), 0.1);

    /* A late note-off of a note from before the reset must not release this one. */
    synth->note_on(0.0, 0, 64, 1.0);
    synth->suspend();
    synth->resume();
    synth->note_on(0.0, 0, 67, 1.0);
    synth->note_off(0.0, 0, 64, 0.0);

    // Note 67 is the only one started since the reset, so a modulator that is ON here must be the
    // one playing it. It would be OFF if the late note-off for 64 had been matched to a pair
    // through an old record.
    EXPECT_EQ(synth->get_modulator(synth->get_next_voice()).get_state(), Synth::Modulator::ON);
}


// The note is started both before and after the reset, so the LFO has already been in use when it
// is stopped. If it stayed stopped, the pan would stand still and the balance would be the same in
// each window.
TEST(Synth, LfosRunAgainAfterResume)
{
    SynthRunner synth;

    synth.set_value(Synth::L1FRQ, 20.0);
    synth.assign(Synth::CPAN, Synth::LFO_1);
    synth->note_on(0.0, 0, 69, 1.0);

    synth->suspend();
    synth->resume();
    synth->note_on(0.0, 0, 69, 1.0);

    StereoSignal const signal = synth.render(44100);
    double lowest_balance = 1.0;
    double highest_balance = 0.0;

    /* Panned back and forth: the share of the left side moves between 10 ms windows. */
    for (std::size_t first = 4410; first + 441 <= signal.size(); first += 441) {
        std::vector<double> const left(signal.left.begin() + (std::ptrdiff_t)first, signal.left.begin() + (std::ptrdiff_t)(first + 441));
        std::vector<double> const right(signal.right.begin() + (std::ptrdiff_t)first, signal.right.begin() + (std::ptrdiff_t)(first + 441));
        double const left_rms = Spectrum::rms(left);
        // A balance of 0.5 means centred. At 20 Hz one LFO cycle lasts 50 ms, so about five
        // windows of 10 ms sample each swing. The modulator is not panned and keeps both sides
        // sounding, which also keeps the divisor above zero.
        double const balance = left_rms / (left_rms + Spectrum::rms(right));

        lowest_balance = std::min(lowest_balance, balance);
        highest_balance = std::max(highest_balance, balance);
    }

    EXPECT_GT(highest_balance - lowest_balance, 0.2);
}


TEST(Synth, AnIdleLfoKeepsTimeWhenTheHostBlocksAreShorterThanTheBlockSize)
{
    /*
    The same second of silence, then the same note, rendered in 64-sample rounds: once with a
    block size of 64 and once of 128. An LFO that no voice pulled while idle must have moved by
    the rounds' length, not by the block size, so the two notes come out the same.
    */
    auto const render_note = [](Integer const block_size) {
        constexpr Integer ROUND_LENGTH = 64;
        SynthRunner synth(SAMPLE_RATE, block_size);
        StereoSignal idle;
        StereoSignal note;

        // The idle second is 689 rounds of 64 samples, so at 2.3 Hz the LFO stands near 2.3 cycles
        // when the note starts. Moving by 128 per round instead would bring it to 4.6 cycles, a
        // clearly different phase, and the two notes would differ. A whole number of cycles could
        // hide this.
        synth.set_value(Synth::L1FRQ, 2.3);
        synth.assign(Synth::CAMP, Synth::LFO_1);
        synth.set_ratio(Synth::MIX, 0.0);

        for (Integer i = 0; i != (Integer)SAMPLE_RATE / ROUND_LENGTH; ++i) {
            synth.append_block(idle, ROUND_LENGTH);
        }

        synth->note_on(0.0, 0, 69, 1.0);

        for (Integer i = 0; i != (Integer)SAMPLE_RATE / ROUND_LENGTH; ++i) {
            synth.append_block(note, ROUND_LENGTH);
        }

        return note;
    };

    StereoSignal const whole_blocks = render_note(64);
    StereoSignal const short_rounds = render_note(128);
    double largest_difference = 0.0;

    ASSERT_EQ(whole_blocks.size(), short_rounds.size());

    for (std::size_t i = 0; i != whole_blocks.size(); ++i) {
        largest_difference = std::max(
            largest_difference, std::fabs(whole_blocks.left[i] - short_rounds.left[i])
        );
    }

    EXPECT_LT(largest_difference, 1e-9);
}


// Sixteen channels are used because the same note repeated on one channel would be ignored. With
// equal pitch, 32 square voices add up to far more than 2.8 on each side, so the peak must equal
// the limit exactly.
TEST(Synth, TheOutputIsLimitedTo2Point8)
{
    SynthRunner synth;

    synth.set_value(Synth::MVOL, 1.0);
    synth.set_value(Synth::CVOL, 1.0);
    synth.set_value(Synth::MAMP, 1.0);
    synth.set_value(Synth::CAMP, 1.0);
    synth.set_option(Synth::MWAV, Synth::Modulator::OscillatorType::SQUARE);
    synth.set_option(Synth::CWAV, Synth::Modulator::OscillatorType::SQUARE);

    for (int channel = 0; channel != 16; ++channel) {
        synth->note_on(0.0, (Midi::Channel)channel, 36, 1.0);
    }

    StereoSignal const signal = synth.render(8192);

    EXPECT_DOUBLE_EQ(Spectrum::peak(signal.left), 2.8);
    EXPECT_DOUBLE_EQ(Spectrum::peak(signal.right), 2.8);
}


// The limit itself passes unchanged and infinities go to the nearest limit. NaN of either sign
// must become 0.0: a clamp built from plain comparisons could let it through, and an unclamped NaN
// would fail here because it equals nothing.
TEST(Synth, TheOutputClampTurnsNonNumbersIntoSilence)
{
    double const nan = std::numeric_limits<double>::quiet_NaN();
    double const infinity = std::numeric_limits<double>::infinity();

    struct ClampCase
    {
            double in;
            double out;
    };

    ClampCase const cases[] = {
        {0.0, 0.0},
        {1.0, 1.0},
        {-2.79, -2.79},
        {2.8, 2.8},
        {-2.8, -2.8},
        {3.0, 2.8},
        {-5.0, -2.8},
        {infinity, 2.8},
        {-infinity, -2.8},
        {nan, 0.0},
        {-nan, 0.0},
    };

    for (ClampCase const& test_case : cases) {
        EXPECT_EQ(Synth::clamp_output(test_case.in), test_case.out) << test_case.in;
    }
}


TEST(Synth, RandomPatchesNotesSampleRatesAndBlockSizesNeverMakeANonNumber)
{
    // The fixed seed makes the generator produce the same sequence in each run, so a failing trial
    // can be repeated.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> ratio(0.0, 1.0);
    // Reaches beyond 127 on purpose, so that some assignments use numbers outside the MIDI data
    // range.
    std::uniform_int_distribution<int> controller(0, 160);
    std::uniform_int_distribution<int> note(0, 127);
    double const sample_rates[] = {22050.0, 44100.0, 48000.0, 96000.0};
    Integer const block_sizes[] = {1, 37, 128, 512};

    for (int trial = 0; trial != 8; ++trial) {
        double const sample_rate = sample_rates[trial % 4];
        // Dividing by 2 shifts the block sizes against the rates: trials 0 and 1 use blocks of 1
        // at 22050 and 44100 Hz, trials 2 and 3 blocks of 37 at 48000 and 96000 Hz. Over 8 trials
        // each rate and each size occurs twice, but not in every combination.
        Integer const block_size = block_sizes[(trial / 2) % 4];

        SCOPED_TRACE(
            ::testing::Message() << "trial=" << trial << " rate=" << sample_rate
                                 << " block=" << block_size
        );

        SynthRunner synth(sample_rate, block_size);

        for (int id = 0; id != Synth::PARAM_ID_COUNT; ++id) {
            synth->push_message(Synth::SET_PARAM, (Synth::ParamId)id, ratio(random), 0);

            if (ratio(random) < 0.2) {
                synth->push_message(
                    Synth::ASSIGN_CONTROLLER, (Synth::ParamId)id, 0.0, (Byte)controller(random)
                );
            }
        }

        // The queue is emptied here, before the first note, so the random patch is complete when
        // playing starts.
        synth->process_messages();

        Integer const blocks = (Integer)(sample_rate * 0.5) / block_size + 1;
        StereoSignal signal;

        for (Integer block = 0; block != blocks; ++block) {
            if (block % 5 == 0) {
                synth->note_on(synth.at_sample(block_size / 2), 0, (Midi::Note)note(random), ratio(random));
                synth->control_change(0.0, 0, (Byte)(1 + block % 31), ratio(random));
                synth->pitch_wheel_change(0.0, 0, ratio(random));
            }

            if (block % 7 == 3) {
                synth->note_off(0.0, 0, (Midi::Note)note(random), ratio(random));
            }

            synth.append_block(signal, block_size);
        }

        // The result is gathered in one flag, so a bad trial reports one failure and not one for
        // each sample.
        bool is_within_limits = true;

        for (std::size_t i = 0; i != signal.size(); ++i) {
            double const left = signal.left[i];
            double const right = signal.right[i];

            is_within_limits = (is_within_limits && std::fabs(left) <= 2.8 && std::fabs(right) <= 2.8 && std::isfinite(left) && std::isfinite(right));
        }

        EXPECT_TRUE(is_within_limits);
    }
}


TEST(Synth, RenderingAllocatesNothing)
{
    SynthRunner synth;

    synth.set_value(Synth::EEWET, 0.5);
    synth.set_value(Synth::ERWET, 0.5);
    synth.set_value(Synth::PM, 1.0);
    synth.assign(Synth::CFLD, Synth::LFO_1);
    synth.assign(Synth::CVOL, Synth::ENVELOPE_1);

    for (int i = 0; i != 16; ++i) {
        synth->note_on(0.0, 0, (Midi::Note)(40 + i), 1.0);
    }

    // Rendering once before counting leaves out work that is done only on first use; the test is
    // about steady playing with all 16 pairs busy and both effects on.
    synth.render(4096);

    Testing::AllocationCounts counts;

    {
        Testing::CountAllocations counter;

        for (int block = 0; block != 64; ++block) {
            synth->control_change(0.0, 0, 1, (double)block / 64.0);
            synth->generate_samples(synth.next_round(), 128);
        }

        // The counts are copied out while the counter still exists, and the checks stand outside
        // its scope so that allocations made by the test framework are not counted.
        counts = counter.counts();
    }

    EXPECT_EQ(counts.allocations, 0);
    EXPECT_EQ(counts.frees, 0);
}

}
