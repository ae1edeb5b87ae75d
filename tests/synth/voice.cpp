/*
 * Checks one voice on its own, without the surrounding synthesizer, and then several voices that
 * share a set of parameters. The fixture owns all that a voice refers to, the note table,
 * parameters and filter caches, and the tests change those parameters directly before they start a
 * note. Sound is obtained by asking the voice for one block after another under rising round
 * numbers. State changes at the call of note-on or note-off, but the sound follows only when
 * blocks are rendered, so several tests render a little after a note-off before they go on. The
 * later part repeats this with a group of voices to show that sharing does not let one voice
 * affect another.
 */
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "synth/voice.hpp"
#include "tests/support/spectrum.hpp"
#include "tests/support/synth.hpp"


using namespace QUIRN;
using QUIRN::Testing::StereoSignal;


namespace
{

typedef Voice<SignalProducer> ModulatorVoice;

constexpr double SAMPLE_RATE = 44100.0;
constexpr Integer BLOCK_SIZE = 128;


/// A modulator-kind voice with its own parameter leaders and note frequency table.
class VoiceTest : public ::testing::Test
{
    protected:
        VoiceTest()
            : params("M"),
              placeholder("", 0.0, 0.0, 0.0),
              round(0)
        {
            // The table has to be filled before a note is started, because the voice looks up its
            // pitches there. Note 57 gives 440 x 2^(-1) = 220 Hz.
            for (int note = 0; note != 128; ++note) {
                frequencies[note] = 440.0 * std::pow(2.0, ((double)note - 69.0) / 12.0);
            }

            voice.reset(
                new ModulatorVoice(
                    frequencies, 128, params, &filter_1_cache, &filter_2_cache, nullptr, placeholder, placeholder, placeholder
                )
            );
            voice->set_block_size(BLOCK_SIZE);
            voice->set_sample_rate(SAMPLE_RATE);
        }

        static void set(FloatParam& param, double const value)
        {
            param.set_value(value);
        }

        // Renders whole blocks, so the result can be longer than requested: 22050 samples take 173
        // blocks and return 22144. The round number goes on from the previous call, so that each
        // block is a new one and playback continues where it stopped.
        StereoSignal render(std::size_t const sample_count)
        {
            StereoSignal signal;

            while (signal.size() < sample_count) {
                Sample const* const* const block = SignalProducer::produce<ModulatorVoice>(
                    voice.get(), round++, BLOCK_SIZE
                );

                signal.left.insert(signal.left.end(), block[0], block[0] + BLOCK_SIZE);
                signal.right.insert(signal.right.end(), block[1], block[1] + BLOCK_SIZE);
            }

            return signal;
        }

        // There is no bounds check; first + count must not exceed the number of samples.
        static std::vector<double> slice(std::vector<double> const& samples, std::size_t first, std::size_t count)
        {
            return std::vector<double>(
                samples.begin() + (std::ptrdiff_t)first,
                samples.begin() + (std::ptrdiff_t)(first + count)
            );
        }

        Frequency frequencies[128];
        ModulatorVoice::Params params;
        BiquadFilterSharedCache filter_1_cache;
        BiquadFilterSharedCache filter_2_cache;
        FloatParam placeholder;
        // Declared after the table, parameters, caches and placeholder, so it is destroyed before
        // them. The voice keeps using the parameters after its construction, which is how the
        // tests can change them between notes.
        std::unique_ptr<ModulatorVoice> voice;
        Integer round;
};


// Up to 1 the sensitivity blends from no effect to the plain velocity, and from 1 to 2 on to its
// fourth power. For velocity 0.5 that gives 0.75 at sensitivity 0.5, 0.5 at 1, 0.28125 at 1.5 and
// 0.0625 at 2.
TEST_F(VoiceTest, VelocitySensitivityBlendsTowardsTheFourthPower)
{
    struct VelocityCase
    {
            double sensitivity;
            double velocity;
            double expected_factor;
    };

    VelocityCase const cases[] = {
        {0.0, 0.0, 1.0},
        {0.0, 0.5, 1.0},
        {0.0, 1.0, 1.0},
        {1.0, 0.0, 0.0},
        {1.0, 0.5, 0.5},
        {1.0, 1.0, 1.0},
        {2.0, 0.0, 0.0},
        {2.0, 0.5, 0.0625},
        {2.0, 1.0, 1.0},
        {0.5, 0.0, 0.5},
        {0.5, 0.5, 0.75},
        {1.5, 0.5, 0.5 + (0.0625 - 0.5) * 0.5},
    };

    for (VelocityCase const& test_case : cases) {
        SCOPED_TRACE(
            ::testing::Message() << "VS=" << test_case.sensitivity << " velocity=" << test_case.velocity
        );

        set(params.velocity_sensitivity, test_case.sensitivity);
        voice->note_on(0.0, 60, test_case.velocity, 60);

        EXPECT_DOUBLE_EQ(voice->get_velocity_factor(), test_case.expected_factor);

        // No render is needed here: the voice has no envelope and turns OFF at the call, so the
        // next note-on is accepted and computes a new factor.
        voice->note_off(0.0, 60, 0.0);
    }
}


TEST_F(VoiceTest, WidthPansNotesAcrossTheKeyboard)
{
    struct PanningCase
    {
            double width;
            double detune;
            int note;
            double expected;
    };

    // The position is (note + detune / 100) / 63.5 - 1, multiplied by the width, so a negative
    // width swaps the sides. Detune counts: note 120 raised by 1200 cents would stand at 132,
    // beyond the keyboard, and is held at 1.0.
    PanningCase const cases[] = {
        {1.0, 0.0, 0, -1.0},
        {1.0, 0.0, 127, 1.0},
        {1.0, 0.0, 64, 64.0 / 63.5 - 1.0},
        {0.5, 0.0, 127, 0.5},
        {-1.0, 0.0, 0, 1.0},
        {0.0, 0.0, 0, 0.0},
        {1.0, 1200.0, 120, 1.0},
        {1.0, -100.0, 1, -1.0},
    };

    for (PanningCase const& test_case : cases) {
        SCOPED_TRACE(
            ::testing::Message() << "WID=" << test_case.width << " DTN=" << test_case.detune
                                 << " note=" << test_case.note
        );

        set(params.width, test_case.width);
        set(params.detune, test_case.detune);
        voice->note_on(0.0, (Midi::Note)test_case.note, 1.0, 60);

        EXPECT_NEAR(voice->get_note_panning(), test_case.expected, 1e-12);

        // The number given here often differs from the note being played, so the loop relies on
        // the voice stopping at a note-off whatever its number.
        voice->note_off(0.0, 60, 0.0);
    }
}


TEST_F(VoiceTest, EqualPowerPanningKeepsTheLevelAndClampsAtTheSides)
{
    struct PanCase
    {
            double pan;
            double width;
            double expected_left;
            double expected_right;
    };

    double const centre = std::sqrt(0.5);

    // The pan from -1 to 1 becomes an angle from 0 to a quarter turn, with cosine for the left and
    // sine for the right, so the squares of both sides add up to 1. A pan of 0.5 is three quarters
    // of the way: about 0.383 left and 0.924 right.
    PanCase const cases[] = {
        {0.0, 0.0, centre, centre},
        {-1.0, 0.0, 1.0, 0.0},
        {1.0, 0.0, 0.0, 1.0},
        {-0.5, 1.0, 1.0, 0.0}, /* note 0 adds -1: clamped at the left */
        {0.5, 0.0, std::cos(0.75 * 1.5707963267948966), std::sin(0.75 * 1.5707963267948966)},
    };

    for (PanCase const& test_case : cases) {
        SCOPED_TRACE(::testing::Message() << "PAN=" << test_case.pan << " WID=" << test_case.width);

        set(params.panning, test_case.pan);
        set(params.width, test_case.width);
        set(params.amplitude, 1.0);
        set(params.volume, 1.0);
        // Width 0 ignores the note, so 69 will do. The case with width 1 needs note 0, whose
        // position is exactly -1. Its period is about 5394 samples, and samples 4096 to 8191 cover
        // cycles 0.76 to 1.52, which includes the crest at 1.25.
        voice->note_on(0.0, test_case.width == 0.0 ? 69 : 0, 1.0, 69);

        StereoSignal const signal = render(8192);
        double const mono_peak = 1.0;

        EXPECT_NEAR(Spectrum::peak(slice(signal.left, 4096, 4096)), test_case.expected_left * mono_peak, 0.005);
        EXPECT_NEAR(Spectrum::peak(slice(signal.right, 4096, 4096)), test_case.expected_right * mono_peak, 0.005);

        voice->note_off(0.0, 69, 0.0);
        voice->note_off(0.0, 0, 0.0);
        // Carries the voice past its stop, so the tail of this case is not heard in the next one.
        render(256);
    }
}


TEST_F(VoiceTest, VolumeAndVelocityScaleTheOscillator)
{
    set(params.amplitude, 0.5);
    set(params.volume, 0.5);
    set(params.panning, 1.0);
    voice->note_on(0.0, 69, 0.5, 69);

    StereoSignal const signal = render(8192);

    // Amplitude, volume and velocity multiply: 0.5 x 0.5 x 0.5 = 0.125. The velocity counts in
    // full because its sensitivity is left at the default, and panning hard right puts the whole
    // level on that side.
    EXPECT_NEAR(Spectrum::peak(slice(signal.right, 4096, 4096)), 0.5 * 0.5 * 0.5, 0.002);
    EXPECT_NEAR(Spectrum::dominant_frequency(signal.right, SAMPLE_RATE), 440.0, 1.0);
}


// The table ends at note 127, so 128 must be refused before it is used as an index. A second
// note-on changes nothing while the voice is ON, and a second note-off is harmless.
TEST_F(VoiceTest, NotesOutsideTheTableAndNotesOnWhileOnAreIgnored)
{
    voice->note_on(0.0, 128, 1.0, 60);

    EXPECT_EQ(voice->get_state(), ModulatorVoice::OFF);

    voice->note_on(0.0, 60, 1.0, 60);
    voice->note_on(0.0, 72, 1.0, 60);

    EXPECT_EQ(voice->get_state(), ModulatorVoice::ON);
    EXPECT_EQ(voice->get_note(), 60);

    voice->note_off(0.0, 60, 0.0);
    voice->note_off(0.0, 60, 0.0);

    EXPECT_EQ(voice->get_state(), ModulatorVoice::OFF);
}


TEST_F(VoiceTest, WithoutEnvelopesTheVoiceStopsAtTheNoteOff)
{
    voice->note_on(0.0, 69, 1.0, 69);
    render(1024);
    voice->note_off(100.0 / SAMPLE_RATE, 69, 0.0);

    // Three questions with different answers: the state is OFF from the call on, yet the voice
    // still sounds and is not free, because its stop lies 100 samples ahead. Giving the voice away
    // on the state alone would cut off the old note.
    EXPECT_EQ(voice->get_state(), ModulatorVoice::OFF);
    EXPECT_TRUE(voice->is_sounding());
    EXPECT_FALSE(voice->is_free_at(0.0));

    StereoSignal const signal = render(256);

    EXPECT_GT(Spectrum::peak(slice(signal.left, 0, 100)), 0.1);
    // Starts at 101 and takes 155 samples, up to the end of the 256 rendered. Sample 100, where
    // the stop itself falls, is left open.
    EXPECT_EQ(Spectrum::peak(slice(signal.left, 101, 155)), 0.0);
    EXPECT_FALSE(voice->is_sounding());
    EXPECT_TRUE(voice->is_free_at(0.0));
}


// The longer release, 0.3 s, decides when the oscillator stops: 13230 samples after the note-off.
// The silent stretch is checked from 13300 on, just behind that point.
TEST_F(VoiceTest, TheReleaseLastsAsLongAsTheLongerOfTheVolumeAndAmplitudeEnvelopes)
{
    Envelope volume_envelope("N1");
    Envelope amplitude_envelope("N2");

    volume_envelope.release_time.set_value(0.1);
    amplitude_envelope.release_time.set_value(0.3);
    params.volume.set_envelope(&volume_envelope);
    params.amplitude.set_envelope(&amplitude_envelope);

    voice->note_on(0.0, 69, 1.0, 69);
    render(44100);
    voice->note_off(0.0, 69, 0.0);

    EXPECT_NEAR(voice->oscillator.get_last_event_time_offset(), 0.3, 1e-9);

    StereoSignal const release = render(22050);

    EXPECT_GT(Spectrum::peak(slice(release.left, 0, 2205)), 0.01);
    EXPECT_EQ(Spectrum::peak(slice(release.left, 13300, 8000)), 0.0);
    EXPECT_FALSE(voice->is_sounding());
}


TEST_F(VoiceTest, PortamentoGlidesFromThePreviousNoteOrByItsDepth)
{
    struct GlideCase
    {
            double depth;
            int previous_note;
            double start_frequency;
    };

    // With depth 0 the glide starts at the previous note, here 57 at 220 Hz. Any other depth is an
    // offset in cents from the new note and the previous one is ignored: -1200 starts at 220 Hz
    // although note 80 lies far above.
    GlideCase const cases[] = {
        {0.0, 57, 220.0},
        {1200.0, 57, 880.0},
        {-1200.0, 80, 220.0},
    };

    for (GlideCase const& test_case : cases) {
        SCOPED_TRACE(::testing::Message() << "PRD=" << test_case.depth);

        set(params.portamento_length, 0.5);
        set(params.portamento_depth, test_case.depth);
        voice->note_on(0.0, 69, 1.0, (Midi::Note)test_case.previous_note);

        StereoSignal const signal = render(44100);
        // The early window is a tenth of the 0.5 s glide, so its average has already moved a
        // little towards 440 Hz; the 10 percent tolerance allows for that. The late window begins
        // at sample 30000, after the glide has ended at 22050.
        double const early = Spectrum::zero_crossing_frequency(slice(signal.left, 0, 2205), SAMPLE_RATE);
        double const late = Spectrum::zero_crossing_frequency(slice(signal.left, 30000, 8820), SAMPLE_RATE);

        EXPECT_NEAR(early, test_case.start_frequency, test_case.start_frequency * 0.1);
        EXPECT_NEAR(late, 440.0, 1.0);

        voice->note_off(0.0, 69, 0.0);
        render(256);
    }
}


TEST_F(VoiceTest, WithoutPortamentoTheNoteStartsAtItsPitch)
{
    set(params.portamento_length, 0.0);
    voice->note_on(0.0, 81, 1.0, 57);

    StereoSignal const signal = render(4410);

    EXPECT_NEAR(Spectrum::zero_crossing_frequency(slice(signal.left, 0, 2205), SAMPLE_RATE), 880.0, 2.0);
}


// No note-off is sent: the reset alone must silence the voice at once, without a release or a
// leftover block.
TEST_F(VoiceTest, ResetSilencesAndTurnsTheVoiceOff)
{
    voice->note_on(0.0, 69, 1.0, 69);
    render(1024);
    voice->reset();

    EXPECT_EQ(voice->get_state(), ModulatorVoice::OFF);
    EXPECT_EQ(Spectrum::peak(render(1024).left), 0.0);
}


/// One part of several voices on the given notes, sharing their parameter leaders.
class Part
{
    public:
        explicit Part(std::vector<int> const& notes)
            : params("M"),
              placeholder("", 0.0, 0.0, 0.0)
        {
            for (int note = 0; note != 128; ++note) {
                frequencies[note] = 440.0 * std::pow(2.0, ((double)note - 69.0) / 12.0);
            }

            // Full width gives notes different positions in the panorama, so a panning value taken
            // over from another voice would be audible.
            params.width.set_value(1.0);
            params.amplitude.set_value(1.0);
            params.volume.set_value(1.0);

            for (int const note : notes) {
                voices.emplace_back(
                    new ModulatorVoice(
                        frequencies, 128, params, &filter_1_cache, &filter_2_cache, nullptr, placeholder, placeholder, placeholder
                    )
                );
                voices.back()->set_block_size(BLOCK_SIZE);
                voices.back()->set_sample_rate(SAMPLE_RATE);
                // The note is passed as its own predecessor too, so a glide would have nowhere to
                // go.
                voices.back()->note_on(0.0, (Midi::Note)note, 1.0, (Midi::Note)note);
            }

            /* A sweep across the panorama: the panning differs from sample to sample. */
            params.panning.set_value(-1.0);
            params.panning.schedule_linear_ramp(0.05, 1.0);
        }

        /// The last voice's stereo output, rendered after the others in every round.
        StereoSignal render_last(Integer const blocks)
        {
            StereoSignal signal;

            // All voices are asked for the same round before the next one begins, as they share
            // the moving panning parameter and the filter caches. The last voice thus runs after
            // the others have used them, which is where a mix-up would show.
            for (Integer round = 0; round != blocks; ++round) {
                for (std::unique_ptr<ModulatorVoice>& voice : voices) {
                    Sample const* const* const block = SignalProducer::produce<ModulatorVoice>(
                        voice.get(), round, BLOCK_SIZE
                    );

                    if (voice == voices.back()) {
                        signal.left.insert(signal.left.end(), block[0], block[0] + BLOCK_SIZE);
                        signal.right.insert(signal.right.end(), block[1], block[1] + BLOCK_SIZE);
                    }
                }
            }

            return signal;
        }

    private:
        Frequency frequencies[128];
        ModulatorVoice::Params params;
        BiquadFilterSharedCache filter_1_cache;
        BiquadFilterSharedCache filter_2_cache;
        FloatParam placeholder;
        std::vector<std::unique_ptr<ModulatorVoice>> voices;
};


TEST(VoicePanning, EachVoiceOfAPartPansByItsOwnPositionWhileThePanningMoves)
{
    // The ramp takes 0.05 s, or 2205 samples; 24 blocks of 128 make 3072, enough to cover all of
    // it and some time at rest.
    Integer const blocks = 24;
    StereoSignal const alone = Part({60}).render_last(blocks);

    // Without this, two silent signals would compare equal below and the test would prove nothing.
    ASSERT_GT(Spectrum::peak(alone.left), 0.1);
    ASSERT_GT(Spectrum::peak(alone.right), 0.1);

    /* Other notes sit elsewhere under the width; the same note pans alike. */
    std::vector<int> const others_cases[] = {{30}, {60}, {30, 60, 90, 60}};

    // Each list is taken as a copy, because the voice under test, note 60, is appended to it as
    // the last one.
    for (std::vector<int> notes : others_cases) {
        SCOPED_TRACE(::testing::Message() << "voices before it: " << notes.size());

        notes.push_back(60);
        StereoSignal const among_others = Part(notes).render_last(blocks);

        // Compared sample for sample without tolerance: the voice must do exactly the same
        // arithmetic whether it is alone or follows others, including others on its own note.
        EXPECT_EQ(among_others.left, alone.left);
        EXPECT_EQ(among_others.right, alone.right);
    }
}

}
