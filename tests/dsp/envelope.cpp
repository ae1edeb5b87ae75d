/*
 * Checks the contour that an Envelope produces on a FloatParam. A test sets the stage times and
 * levels, attaches the envelope, calls start_envelope() and perhaps end_envelope(), then renders
 * blocks and compares samples at computed positions. Settings have to be in place before the
 * start, because the stages are scheduled from the values found then. Rendering in several parts
 * works by passing on the number of blocks already rendered as the next first round.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dsp/dsp.hpp"
#include "tests/support/param_rendering.hpp"


using namespace QUIRN;
using QUIRN::Testing::render_param;


namespace
{

constexpr Integer BLOCK_SIZE = 128;
// No test sets a rate on a parameter, so this has to equal the rate the parameters use by
// themselves.
constexpr double SAMPLE_RATE = 44100.0;

/* Ramps are computed sample by sample; their samples lie on the line to this. */
constexpr double TOLERANCE = 1e-9;


// Index of the first sample at or after the given time: 0.0001 s is 4.41 samples and gives 5. The
// small subtraction keeps a product that rounding left a hair above a whole number from moving to
// the next sample.
std::size_t at_seconds(double const seconds)
{
    return (std::size_t)std::ceil(seconds * SAMPLE_RATE - 1e-6);
}


// The parameter runs from 0 to 1, so rendered samples can be compared directly with the envelope's
// level ratios.
class EnvelopeTest : public ::testing::Test
{
    protected:
        EnvelopeTest()
            : envelope("N1"),
              param("X", 0.0, 1.0, 0.5)
        {
            param.set_envelope(&envelope);
        }

        /// Renders whole blocks until at least `seconds` have been rendered.
        std::vector<double> render_for(double const seconds, Integer const first_round = 0)
        {
            // Rounds up, so the result is usually longer than asked for: 0.005 s is 220.5 samples
            // and yields 2 blocks, 256 samples. To continue an earlier render, pass the number of
            // blocks rendered so far as first_round.
            Integer const blocks = (Integer)std::ceil(seconds * SAMPLE_RATE / (double)BLOCK_SIZE);

            return render_param(param, blocks, BLOCK_SIZE, first_round);
        }

        // Declared before the parameter that is given its address, so it is destroyed after it.
        Envelope envelope;
        FloatParam param;
};

}


TEST_F(EnvelopeTest, DefaultsGiveTheStagesAtTheirTimes)
{
    param.start_envelope(0.0);

    std::vector<double> const samples = render_for(1.0);

    struct Point
    {
            double seconds;
            double expected;
    };

    // The default stages follow from these points: attack until 0.02 s, hold until 0.32 s, decay
    // until 0.92 s, then sustain at 0.7 for as long as no release arrives.
    for (Point const& point : {
             Point{0.0, 0.0},
             Point{0.01, 0.5}, /* halfway through the 0.02 s attack */
             Point{0.02, 1.0},
             Point{0.2, 1.0}, /* hold */
             Point{0.32, 1.0},
             Point{0.62, 0.85}, /* halfway through the 0.6 s decay */
             Point{0.92, 0.7},
             Point{0.99, 0.7}, /* sustain */
         }) {
        SCOPED_TRACE(::testing::Message() << "t=" << point.seconds);
        std::size_t const index = at_seconds(point.seconds);
        // The slack below uses the attack's slope, 1 / 882 per sample, for all points. It is the
        // steepest ramp here; the decay falls by only 0.3 / 26460 per sample.
        double const exact = point.seconds * SAMPLE_RATE;

        /* A sample lies up to one sample after the point; on ramps that moves it. */
        double const slack = (index - exact) * 1.0 / (0.02 * SAMPLE_RATE) + TOLERANCE;
        EXPECT_NEAR(point.expected, samples[index], slack);
    }

    for (double const sample : samples) {
        ASSERT_LE(sample, 1.0);
        ASSERT_GE(sample, 0.0);
    }

    EXPECT_DOUBLE_EQ(0.7, samples.back());
    // A null block means the parameter is constant. Round 1000 lies far behind the 345 rendered
    // blocks, so the sustain must not leave anything pending.
    EXPECT_EQ(nullptr, FloatParam::produce_if_not_constant(&param, 1000, BLOCK_SIZE));
}


TEST_F(EnvelopeTest, EveryStageEndsAtItsExactSample)
{
    envelope.initial_value.set_value(0.1);
    envelope.delay_time.set_value(50.0 / SAMPLE_RATE);
    envelope.attack_time.set_value(100.0 / SAMPLE_RATE);
    envelope.peak_value.set_value(0.9);
    envelope.hold_time.set_value(70.0 / SAMPLE_RATE);
    envelope.decay_time.set_value(200.0 / SAMPLE_RATE);
    envelope.sustain_value.set_value(0.5);
    envelope.release_time.set_value(80.0 / SAMPLE_RATE);
    envelope.final_value.set_value(0.2);

    param.start_envelope(0.0);
    param.end_envelope(600.0 / SAMPLE_RATE);

    std::vector<double> const samples = render_for(1000.0 / SAMPLE_RATE);

    struct Point
    {
            std::size_t sample;
            double expected;
    };

    // Stage boundaries add up to samples 50, 150, 220 and 420; the release runs from 600 to 680.
    // The last sample before a boundary is one step short of the target: at 149 the attack has
    // done 99 of 100 steps, 0.1 + 0.8 * 0.99 = 0.892, and at 419 the decay is still 0.4 / 200
    // above the sustain level.
    for (Point const& point : {
             Point{0, 0.1}, Point{49, 0.1}, Point{50, 0.1}, /* delay */
             Point{100, 0.5},
             Point{149, 0.1 + 0.8 * 0.99}, /* attack */
             Point{150, 0.9},
             Point{219, 0.9}, /* hold */
             Point{220, 0.9},
             Point{320, 0.7},
             Point{419, 0.5 + 0.4 / 200.0},
             Point{420, 0.5},
             Point{599, 0.5}, /* sustain */
             Point{600, 0.5},
             Point{640, 0.35},
             Point{679, 0.2 + 0.3 / 80.0},
             Point{680, 0.2},
             Point{999, 0.2}, /* finished */
         }) {
        SCOPED_TRACE(::testing::Message() << "sample=" << point.sample);
        EXPECT_NEAR(point.expected, samples[point.sample], 1e-6);
    }
}


TEST_F(EnvelopeTest, AttackReachesThePeakAtItsExactSample)
{
    envelope.attack_time.set_value(100.0 / SAMPLE_RATE);

    // The start time shifts the whole contour: the attack covers samples 10 to 109 and the peak
    // falls on 110.
    param.start_envelope(10.0 / SAMPLE_RATE);

    std::vector<double> const samples = render_for(0.01);

    EXPECT_DOUBLE_EQ(0.0, samples[10]);

    for (std::size_t i = 10; i != 110; ++i) {
        SCOPED_TRACE(::testing::Message() << "sample=" << i);
        EXPECT_NEAR((double)(i - 10) / 100.0, samples[i], 1e-6);
    }

    EXPECT_DOUBLE_EQ(1.0, samples[110]);
}


TEST_F(EnvelopeTest, AmountScalesEveryLevel)
{
    envelope.amount.set_value(0.5);
    param.start_envelope(0.0);

    std::vector<double> const samples = render_for(1.0);

    // At 0.1 s the envelope holds its peak, 1.0 * 0.5. The last sample is in the sustain stage,
    // 0.7 * 0.5 = 0.35.
    EXPECT_NEAR(0.5, samples[at_seconds(0.1)], TOLERANCE);
    EXPECT_NEAR(0.35, samples.back(), TOLERANCE);
}


TEST(Envelope, LevelsAreRatiosOfTheDrivenParametersRange)
{
    Envelope envelope("N1");
    FloatParam param("X", 20.0, 100.0, 50.0);

    envelope.initial_value.set_value(0.5);
    envelope.delay_time.set_value(0.01);
    param.set_envelope(&envelope);
    param.start_envelope(0.0);

    std::vector<double> const samples = render_param(param, 2, BLOCK_SIZE);

    // Half of the range 20 to 100 is 20 + 0.5 * 80 = 60, which differs from the parameter's own
    // value of 50. The delay of 441 samples outlasts the 256 rendered ones, so both checks see the
    // initial level.
    EXPECT_DOUBLE_EQ(60.0, samples[0]);
    EXPECT_DOUBLE_EQ(60.0, samples[255]);
}


TEST_F(EnvelopeTest, ReleaseDuringTheAttackFreezesTheValueAndRampsToTheFinalLevel)
{
    param.start_envelope(0.0);

    std::vector<double> samples = render_for(0.005);
    Integer const rendered_blocks = (Integer)(samples.size() / BLOCK_SIZE);
    // Times are relative to what has been rendered already. After 256 samples, or 5.8 ms, a
    // release at 10 ms is therefore 4.2 ms ahead.
    Seconds const released_at = 0.01 - (double)samples.size() / SAMPLE_RATE;

    // The return value is the length of the release, 0.1 s by default.
    EXPECT_DOUBLE_EQ(0.1, param.end_envelope(released_at));

    std::vector<double> const rest = render_for(0.2, rendered_blocks);
    samples.insert(samples.end(), rest.begin(), rest.end());

    std::size_t const release_index = at_seconds(0.01);
    // At 0.01 s the 0.02 s attack is halfway up. The release starts from this value, not from the
    // peak, reaches 0.25 at 0.06 s and ends at 0.11 s.
    double const release_start = 0.5;

    EXPECT_NEAR(release_start, samples[release_index], 0.5 / 882.0);
    EXPECT_NEAR(release_start * 0.5, samples[at_seconds(0.06)], 0.5 / 4410.0 + 1e-6);
    EXPECT_DOUBLE_EQ(0.0, samples[at_seconds(0.11)]);
    EXPECT_DOUBLE_EQ(0.0, samples.back());

    // From the release on the value may never rise again, as it would if the rest of the attack
    // were still scheduled.
    for (std::size_t i = release_index; i + 1 < samples.size(); ++i) {
        ASSERT_LE(samples[i + 1], samples[i]);
    }
}


TEST_F(EnvelopeTest, ReleaseDuringTheDelayDropsTheAttack)
{
    envelope.initial_value.set_value(0.2);
    envelope.delay_time.set_value(0.1);
    envelope.final_value.set_value(0.0);

    param.start_envelope(0.0);
    // The delay would last until 0.1 s. Released at 0.05 s, the value falls from 0.2 to 0 by 0.15
    // s and passes 0.1 at 0.1 s, the moment the attack would have begun.
    param.end_envelope(0.05);

    std::vector<double> const samples = render_for(0.3);

    EXPECT_DOUBLE_EQ(0.2, samples[at_seconds(0.04)]);
    EXPECT_NEAR(0.1, samples[at_seconds(0.1)], 0.2 / 4410.0 + 1e-6);
    EXPECT_DOUBLE_EQ(0.0, samples[at_seconds(0.16)]);

    // The attack would climb towards 1.0, so exceeding the initial level would show that it was
    // not dropped.
    for (double const sample : samples) {
        ASSERT_LE(sample, 0.2 + TOLERANCE);
    }
}


TEST_F(EnvelopeTest, RetriggerStartsOverFromTheInitialLevel)
{
    param.start_envelope(0.0);

    std::vector<double> samples = render_for(0.5);
    Integer const rendered_blocks = (Integer)(samples.size() / BLOCK_SIZE);

    // After half a second the decay has come down to about 0.91. The new start must jump to the
    // initial level instead of continuing from there.
    param.start_envelope(0.0);

    std::vector<double> const restarted = render_for(0.05, rendered_blocks);

    EXPECT_DOUBLE_EQ(0.0, restarted[0]);
    EXPECT_NEAR(0.5, restarted[at_seconds(0.01)], 1.0 / 882.0);
    EXPECT_DOUBLE_EQ(1.0, restarted[at_seconds(0.03)]);
}


// Renders the same contour in blocks of four sizes and compares each with the first. The stages
// end at 0.184 s and the release runs from 0.3 to 0.4 s, so the half second rendered contains them
// completely. The envelope and parameter are built anew for each size, so nothing carries over.
TEST(Envelope, ContourDoesNotDependOnTheBlockSize)
{
    Integer const sample_count = 22050;
    std::vector<double> reference;

    for (Integer const block_size : {128, 37, 1, 1000}) {
        SCOPED_TRACE(::testing::Message() << "block size " << block_size);

        Envelope envelope("N1");
        FloatParam param("X", -3.0, 5.0, 0.0);

        envelope.delay_time.set_value(0.013);
        envelope.decay_time.set_value(0.1);
        envelope.hold_time.set_value(0.05);
        param.set_block_size(block_size);
        param.set_envelope(&envelope);
        param.start_envelope(0.001);
        param.end_envelope(0.3);

        std::vector<double> samples = render_param(
            param, (sample_count + block_size - 1) / block_size, block_size
        );
        // Whole blocks overshoot the wanted length by different amounts, for example 596 * 37 =
        // 22052 samples, so the surplus is cut off before comparing.
        samples.resize((std::size_t)sample_count);

        if (reference.empty()) {
            reference = samples;
            continue;
        }

        for (std::size_t i = 0; i != samples.size(); ++i) {
            ASSERT_NEAR(reference[i], samples[i], 1e-9) << "sample " << i;
        }
    }
}


TEST(Envelope, ParamWithoutEnvelopeIgnoresStartAndEnd)
{
    FloatParam leader("L", 0.0, 1.0, 0.25);
    FloatParam follower(leader);
    FloatParam param("X", 0.0, 1.0, 0.25);

    // Scheduled before start_envelope() is called, so the check at the end shows that starting
    // without an envelope does not discard pending changes.
    param.schedule_value(0.001, 0.75);

    // The follower is included because its leader has no envelope either. With nothing to release,
    // the returned length is 0.
    for (FloatParam* p : {&param, &follower}) {
        p->start_envelope(0.0);
        EXPECT_EQ(0.0, p->end_envelope(0.0));
    }

    std::vector<double> const samples = render_param(param, 1, BLOCK_SIZE);

    EXPECT_DOUBLE_EQ(0.25, samples[0]);
    EXPECT_DOUBLE_EQ(0.75, samples[127]);
    EXPECT_EQ(nullptr, FloatParam::produce_if_not_constant(&follower, 0, BLOCK_SIZE));
}


// Both followers use the envelope set on their leader, but each start applies to one follower
// alone. With an attack of 1000 samples and starts 500 samples apart, the early one is at 0.5 when
// the late one leaves 0, and at 1.0 when the late one reaches 0.5.
TEST(Envelope, FollowersRunTheirLeadersEnvelopeOnTheirOwnQueues)
{
    Envelope envelope("N1");
    FloatParam leader("L", 0.0, 1.0, 0.0);
    FloatParam early(leader);
    FloatParam late(leader);

    envelope.attack_time.set_value(1000.0 / SAMPLE_RATE);
    leader.set_envelope(&envelope);

    early.start_envelope(0.0);
    late.start_envelope(500.0 / SAMPLE_RATE);

    std::vector<double> const early_samples = render_param(early, 8, BLOCK_SIZE);
    std::vector<double> const late_samples = render_param(late, 8, BLOCK_SIZE);

    EXPECT_NEAR(0.5, early_samples[500], 1e-6);
    EXPECT_DOUBLE_EQ(0.0, late_samples[500]);
    EXPECT_NEAR(0.5, late_samples[1000], 1e-6);
    EXPECT_DOUBLE_EQ(1.0, early_samples[1000]);

    // Starting the followers must not schedule anything on the leader, which stays constant.
    EXPECT_EQ(nullptr, FloatParam::produce_if_not_constant(&leader, 0, BLOCK_SIZE));
}


TEST(Envelope, SettingsAreReadWhenTheStageIsScheduled)
{
    Envelope envelope("N1");
    FloatParam param("X", 0.0, 1.0, 0.0);

    param.set_envelope(&envelope);
    envelope.sustain_value.set_value(0.4);
    param.start_envelope(0.0);
    envelope.sustain_value.set_value(0.9);

    // The conversion cuts 344.5 down to 344 blocks, about 0.998 s. That is past the end of the
    // decay at 0.92 s, so the last sample shows the sustain level.
    std::vector<double> const samples = render_param(param, (Integer)(1.0 * SAMPLE_RATE / 128.0), BLOCK_SIZE);

    EXPECT_DOUBLE_EQ(0.4, samples.back());
}


TEST(Envelope, ParametersAreNamedWithThePrefix)
{
    Envelope envelope("N3");

    EXPECT_EQ("N3AMT", envelope.amount.get_name());
    EXPECT_EQ("N3INI", envelope.initial_value.get_name());
    EXPECT_EQ("N3DEL", envelope.delay_time.get_name());
    EXPECT_EQ("N3ATK", envelope.attack_time.get_name());
    EXPECT_EQ("N3PK", envelope.peak_value.get_name());
    EXPECT_EQ("N3HLD", envelope.hold_time.get_name());
    EXPECT_EQ("N3DEC", envelope.decay_time.get_name());
    EXPECT_EQ("N3SUS", envelope.sustain_value.get_name());
    EXPECT_EQ("N3REL", envelope.release_time.get_name());
    EXPECT_EQ("N3FIN", envelope.final_value.get_name());
    // The decay has a shortest length above zero, 1 ms.
    EXPECT_DOUBLE_EQ(0.001, envelope.decay_time.get_min_value());
}
