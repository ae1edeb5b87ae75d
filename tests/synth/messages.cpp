/*
 * Follows a parameter change from the message queue to the ratio that other threads can read. The
 * first tests drive the bare queue and a bare message. The fixture tests then send messages
 * through a synthesizer, where a pushed message has no effect until the consumer processes it, and
 * check which of the set value and the bound controller decides the published ratio. The last test
 * splits the two roles over real threads: one pushes and reads published values, the other renders
 * until the queue is empty.
 */
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "synth/synth.hpp"
#include "tests/support/synth.hpp"


using namespace QUIRN;
using QUIRN::Testing::SynthRunner;


namespace
{

typedef Synth::SingleProducerSingleConsumerMessageQueue MessageQueue;


// The ratio doubles as a serial number: the queue carries it unchanged, so the tests may use
// values such as -1.0 or 4095.0 that no ratio would have.
Synth::Message set_mix(double const ratio)
{
    return Synth::Message(Synth::SET_PARAM, Synth::MIX, ratio, 0);
}


TEST(MessageQueue, Holds4095MessagesAndDropsTheNext)
{
    std::unique_ptr<MessageQueue> queue(new MessageQueue());
    Synth::Message message;

    EXPECT_TRUE(queue->is_lock_free());
    EXPECT_FALSE(queue->pop(message));

    for (int i = 0; i != 4095; ++i) {
        ASSERT_TRUE(queue->push(set_mix((double)i))) << i;
    }

    EXPECT_EQ(queue->size(), 4095u);
    // The refused message carries -1.0, a value no accepted one has, so it would be noticed below
    // if it had been stored after all.
    EXPECT_FALSE(queue->push(set_mix(-1.0)));
    EXPECT_EQ(queue->size(), 4095u);

    ASSERT_TRUE(queue->pop(message));
    EXPECT_EQ(message.number_param, 0.0);
    // Popping one message makes room for exactly one more. This one joins the end, behind 4094.0.
    EXPECT_TRUE(queue->push(set_mix(4095.0)));

    // Expects 1.0 to 4095.0 without a gap: the first message is already out, and the refused one
    // must not appear between 4094.0 and 4095.0.
    for (int i = 1; i != 4096; ++i) {
        ASSERT_TRUE(queue->pop(message));
        ASSERT_EQ(message.number_param, (double)i) << "messages come out in the order pushed";
    }

    EXPECT_FALSE(queue->pop(message));
    EXPECT_EQ(queue->size(), 0u);
}


// Sends 9000 messages through a queue that holds 4095. In the second round the write position runs
// from 3000 to 6000 and passes the end of the storage, where a size taken as a plain difference of
// positions would come out wrong.
TEST(MessageQueue, SizeCountsAcrossTheWrapAround)
{
    std::unique_ptr<MessageQueue> queue(new MessageQueue());
    Synth::Message message;

    for (int round = 0; round != 3; ++round) {
        for (int i = 0; i != 3000; ++i) {
            ASSERT_TRUE(queue->push(set_mix(0.0)));
        }

        EXPECT_EQ(queue->size(), 3000u);

        for (int i = 0; i != 3000; ++i) {
            ASSERT_TRUE(queue->pop(message));
        }

        EXPECT_EQ(queue->size(), 0u);
    }
}


TEST(Message, DefaultIsInvalidAndAddressesNoParameter)
{
    Synth::Message const message;

    EXPECT_EQ(message.type, Synth::INVALID_MESSAGE_TYPE);
    // PARAM_ID_COUNT is one past the last real identifier, so a message that nobody filled in
    // cannot hit a parameter by accident.
    EXPECT_EQ(message.param_id, Synth::PARAM_ID_COUNT);
    EXPECT_EQ(message.number_param, 0.0);
    EXPECT_EQ(message.byte_param, 0);
}


// GoogleTest builds a new fixture object for each test, so every test starts from default
// parameters and an empty queue. The dot reaches the runner's helpers, the arrow the synthesizer
// itself.
class Messages : public ::testing::Test
{
    protected:
        SynthRunner synth;
};


// One request and its outcome. The display value is a double for both kinds of parameter, and is
// narrowed to Byte where the parameter is discrete.
struct SetParamCase
{
        Synth::ParamId param_id;
        double ratio;
        double expected_published_ratio;
        double expected_display_value;
};


TEST_F(Messages, SetParamStoresTheClampedValueAndPublishesItsRatio)
{
    double const nan = std::numeric_limits<double>::quiet_NaN();
    double const infinity = std::numeric_limits<double>::infinity();

    // FM spans 0 to 4800, so 1.7 and infinity end at 4800 while -0.5 and NaN end at 0. NaN needs
    // its own case because every ordered comparison with it is false. MODE spans 0 to 13: 0.5
    // gives 6.5, which is stored as 7, so the published ratio is 7/13 and not the 0.5 that was
    // sent.
    SetParamCase const cases[] = {
        {Synth::FM, 0.5, 0.5, 2400.0},
        {Synth::FM, 1.7, 1.0, 4800.0},
        {Synth::FM, -0.5, 0.0, 0.0},
        {Synth::FM, nan, 0.0, 0.0},
        {Synth::FM, infinity, 1.0, 4800.0},
        /* Detune rounds to whole semitones: 0.51 is 96 cents, stored as 100. */
        {Synth::MDTN, 0.51, (4800.0 + 100.0) / 9600.0, 100.0},
        {Synth::MODE, 0.5, 7.0 / 13.0, 7.0},
        {Synth::MWAV, 1.0, 1.0, 9.0},
    };

    for (SetParamCase const& test_case : cases) {
        SCOPED_TRACE(
            ::testing::Message() << Synth::get_param_name(test_case.param_id)
                                 << " ratio=" << test_case.ratio
        );

        synth.set_ratio(test_case.param_id, test_case.ratio);

        double const published = synth->get_param_ratio_atomic(test_case.param_id);

        EXPECT_NEAR(published, test_case.expected_published_ratio, 1e-12);

        // Identifiers below FLOAT_PARAMS are continuous and the rest discrete. Each kind has its
        // own conversion, and the conversion of the other kind would just give 0.
        if (test_case.param_id < Synth::FLOAT_PARAMS) {
            EXPECT_NEAR(
                synth->float_param_ratio_to_display_value(test_case.param_id, published),
                test_case.expected_display_value,
                1e-9
            );
        } else {
            EXPECT_EQ(
                synth->int_param_ratio_to_display_value(test_case.param_id, published),
                (Byte)test_case.expected_display_value
            );
        }
    }
}


TEST_F(Messages, MessagesAreAppliedInOrderAndOnlyByTheConsumer)
{
    synth->push_message(Synth::SET_PARAM, Synth::MIX, 0.25, 0);
    synth->push_message(Synth::SET_PARAM, Synth::MIX, 0.75, 0);

    // Still the default of MIX: pushing alone changes nothing that can be read.
    EXPECT_DOUBLE_EQ(synth->get_param_ratio_atomic(Synth::MIX), 1.0);
    EXPECT_EQ(synth->get_message_queue_size(), 2u);

    synth->process_messages();

    // The later message wins. Had the two been applied in reverse order, 0.25 would remain.
    EXPECT_DOUBLE_EQ(synth->get_param_ratio_atomic(Synth::MIX), 0.75);
    EXPECT_EQ(synth->get_message_queue_size(), 0u);
}


// Covers bad types and bad identifiers on both sides of the valid range. The bad types name MIX
// with ratio 0.0, so applying one as a parameter change would pull MIX away from its default of
// 1.0.
TEST_F(Messages, InvalidMessagesAreConsumedWithoutEffect)
{
    synth->push_message(Synth::Message());
    synth->push_message((Synth::MessageType)0, Synth::MIX, 0.0, 0);
    synth->push_message((Synth::MessageType)99, Synth::MIX, 0.0, 0);
    synth->push_message(Synth::SET_PARAM, Synth::PARAM_ID_COUNT, 0.0, 0);
    synth->push_message(Synth::SET_PARAM, (Synth::ParamId)100000, 0.0, 0);
    synth->push_message(Synth::ASSIGN_CONTROLLER, (Synth::ParamId)-1, 0.0, 1);
    synth->push_message(Synth::REFRESH_PARAM, (Synth::ParamId)272, 0.0, 0);
    synth->process_messages();

    // Bad messages must leave the queue as well, otherwise they would block the ones behind them.
    EXPECT_EQ(synth->get_message_queue_size(), 0u);
    EXPECT_DOUBLE_EQ(synth->get_param_ratio_atomic(Synth::MIX), 1.0);
    EXPECT_EQ(synth->get_param_controller_id_atomic(Synth::MIX), Synth::NO_CONTROLLER);
}


TEST_F(Messages, AParameterDrivenByAControllerPublishesTheControllersValue)
{
    synth.assign(Synth::FM, Synth::PITCH_WHEEL_CONTROLLER);
    synth->pitch_wheel_change(0.0, 0, 0.25);
    // While a controller is bound, a set request does not win: the wheel stands at 0.25, and that
    // is published instead of 0.9.
    synth.set_ratio(Synth::FM, 0.9);

    EXPECT_DOUBLE_EQ(synth->get_param_ratio_atomic(Synth::FM), 0.25);
    EXPECT_EQ(synth->get_param_controller_id_atomic(Synth::FM), Synth::PITCH_WHEEL_CONTROLLER);
}


TEST_F(Messages, ReleasingAMidiControllerKeepsItsLastLevel)
{
    synth.assign(Synth::MIX, 7);
    synth->control_change(0.0, 0, 7, 0.25);
    // A refresh has the consumer publish the level to which the controller has moved the
    // parameter.
    synth->push_message(Synth::REFRESH_PARAM, Synth::MIX, 0.0, 0);
    synth->process_messages();

    EXPECT_DOUBLE_EQ(synth->get_param_ratio_atomic(Synth::MIX), 0.25);

    synth.assign(Synth::MIX, Synth::NO_CONTROLLER);
    // Moves the controller after the release. The refresh that follows would reveal 0.75 if MIX
    // were still listening to it.
    synth->control_change(0.0, 0, 7, 0.75);
    synth->push_message(Synth::REFRESH_PARAM, Synth::MIX, 0.0, 0);
    synth->process_messages();

    EXPECT_DOUBLE_EQ(synth->get_param_ratio_atomic(Synth::MIX), 0.25);
    EXPECT_EQ(synth->get_param_controller_id_atomic(Synth::MIX), Synth::NO_CONTROLLER);
}


TEST_F(Messages, BindingKeepsThePublishedRatioAndReleasingPublishesTheFrozenLevel)
{
    /* Levels and ratios that the discrete MWAV (0 to 9) holds exactly too. */
    double const set = 2.0 / 9.0;
    double const cc_7 = 5.0 / 9.0;
    // Deliberately not a multiple of 1/9: on MWAV, 0.75 * 9 = 6.75 is frozen as 7, hence the 7/9
    // in the last case.
    double const wheel = 0.75;
    double const flexible = 0.625;

    synth->pitch_wheel_change(0.0, 0, wheel);
    synth->control_change(0.0, 0, 7, cc_7);
    // F1IN is the input of flexible controller 1, which passes it on unchanged while its other
    // parameters have their defaults.
    synth.set_ratio(Synth::F1IN, flexible);

    struct Case
    {
            char const* label;
            Synth::ParamId param_id;
            Byte first;
            Byte second;
            // The ratio left when the second assignment replaces the first controller: that
            // controller's level, or the ratio set before binding if it was an LFO or an envelope.
            double after_second;
    };

    Case const cases[] = {
        {"pitch wheel, released", Synth::MIX, Synth::PITCH_WHEEL_CONTROLLER, Synth::NO_CONTROLLER, wheel},
        {"CC 7, then the pitch wheel", Synth::MIX, 7, Synth::PITCH_WHEEL_CONTROLLER, cc_7},
        {"flexible controller, then an LFO", Synth::MIX, Synth::FLEXIBLE_CONTROLLER_1, Synth::LFO_1, flexible},
        {"LFO, released", Synth::MIX, Synth::LFO_1, Synth::NO_CONTROLLER, set},
        {"envelope, then CC 7", Synth::MIX, Synth::ENVELOPE_1, 7, set},
        {"discrete, CC 7, released", Synth::MWAV, 7, Synth::NO_CONTROLLER, cc_7},
        {"discrete, pitch wheel, then CC 7", Synth::MWAV, Synth::PITCH_WHEEL_CONTROLLER, 7, 7.0 / 9.0},
    };

    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);

        // Must come before the set request: the controller left by the previous case would
        // otherwise still decide the published ratio.
        synth.assign(c.param_id, Synth::NO_CONTROLLER);
        synth.set_ratio(c.param_id, set);

        synth.assign(c.param_id, c.first);
        // Binding alone changes the published controller, not the published ratio.
        EXPECT_NEAR(synth->get_param_ratio_atomic(c.param_id), set, 1e-12);
        EXPECT_EQ(synth->get_param_controller_id_atomic(c.param_id), c.first);

        synth.assign(c.param_id, c.second);
        EXPECT_NEAR(synth->get_param_ratio_atomic(c.param_id), c.after_second, 1e-12);
        EXPECT_EQ(synth->get_param_controller_id_atomic(c.param_id), c.second);
    }
}


TEST_F(Messages, AFlexibleControllerDrivesAndThenReleasesAParameter)
{
    synth.set_ratio(Synth::F1IN, 0.2);
    synth.assign(Synth::MIX, Synth::FLEXIBLE_CONTROLLER_1);
    // Needed because binding keeps the old ratio published. Without a refresh, MIX would still
    // read 1.0.
    synth.refresh(Synth::MIX);

    EXPECT_NEAR(synth->get_param_ratio_atomic(Synth::MIX), 0.2, 1e-12);
    EXPECT_EQ(synth->get_param_controller_id_atomic(Synth::MIX), Synth::FLEXIBLE_CONTROLLER_1);

    synth.set_ratio(Synth::F1IN, 0.4);
    synth->push_message(Synth::REFRESH_PARAM, Synth::MIX, 0.0, 0);
    synth->process_messages();

    EXPECT_NEAR(synth->get_param_ratio_atomic(Synth::MIX), 0.4, 1e-12);

    synth.assign(Synth::MIX, Synth::NO_CONTROLLER);
    // The input moves only after the release, so MIX has to stay at the 0.4 it had when it was let
    // go.
    synth.set_ratio(Synth::F1IN, 0.9);
    synth->push_message(Synth::REFRESH_PARAM, Synth::MIX, 0.0, 0);
    synth->process_messages();

    EXPECT_NEAR(synth->get_param_ratio_atomic(Synth::MIX), 0.4, 1e-12);
    EXPECT_EQ(synth->get_param_controller_id_atomic(Synth::MIX), Synth::NO_CONTROLLER);
}


TEST_F(Messages, AnLfoMovesTheParameterItDrives)
{
    synth.set_value(Synth::L1FRQ, 10.0);
    synth.assign(Synth::MIX, Synth::LFO_1);

    // Each extreme starts at the opposite end of the range, so that the first reading can replace
    // it.
    double lowest = 1.0;
    double highest = 0.0;

    for (int block = 0; block != 40; ++block) {
        synth.render(128);
        synth->push_message(Synth::REFRESH_PARAM, Synth::MIX, 0.0, 0);
        synth->process_messages();

        double const ratio = synth->get_param_ratio_atomic(Synth::MIX);

        lowest = std::min(lowest, ratio);
        highest = std::max(highest, ratio);
    }

    /* 40 blocks of 128 samples are more than one 10 Hz cycle. */
    EXPECT_LT(lowest, 0.1);
    EXPECT_GT(highest, 0.9);
}


TEST_F(Messages, DiscreteParametersTakeOnlyMidiControllersPitchWheelNoteAndVelocity)
{
    struct Assignment
    {
            Byte controller_id;
            // Whether the controller really drives the parameter. Its number is published in
            // either case, so only the ratio can tell.
            bool binds;
    };

    Assignment const assignments[] = {
        {1, true},
        {6, false}, /* not a supported MIDI controller number */
        {Synth::PITCH_WHEEL_CONTROLLER, true},
        {Synth::NOTE_CONTROLLER, true},
        {Synth::VELOCITY_CONTROLLER, true},
        {Synth::FLEXIBLE_CONTROLLER_1, false},
        {Synth::LFO_1, false},
        {Synth::ENVELOPE_6, false},
        {155, false},
        {255, false},
    };

    for (Assignment const& assignment : assignments) {
        SCOPED_TRACE(::testing::Message() << "controller=" << (int)assignment.controller_id);

        synth.set_ratio(Synth::MWAV, 0.0);
        // The ratio is 0.0 here and 1.0 is requested next, so a reading of 0.5 can only come from
        // the controller. For MWAV that is 4.5 of 9, which shows that a controller's level is
        // published without rounding.
        synth.assign(Synth::MWAV, assignment.controller_id);

        /* Each bindable source is at 0.5 after construction (a note-on would move the note). */
        synth.set_ratio(Synth::MWAV, 1.0);

        EXPECT_EQ(synth->get_param_controller_id_atomic(Synth::MWAV), assignment.controller_id);
        EXPECT_NEAR(
            synth->get_param_ratio_atomic(Synth::MWAV),
            assignment.binds ? 0.5 : 1.0,
            1e-12
        );

        synth.assign(Synth::MWAV, Synth::NO_CONTROLLER);
    }
}


// The continuous counterpart of the test above: the unsupported number is reported as assigned,
// yet the parameter goes on obeying set requests.
TEST_F(Messages, UnsupportedControllerNumbersBindNothing)
{
    for (Byte const controller_id : {(Byte)0, (Byte)6, (Byte)32, (Byte)120, (Byte)127, (Byte)200}) {
        SCOPED_TRACE((int)controller_id);

        synth.assign(Synth::MIX, controller_id);
        synth.set_ratio(Synth::MIX, 0.125);

        EXPECT_EQ(synth->get_param_controller_id_atomic(Synth::MIX), controller_id);
        EXPECT_DOUBLE_EQ(synth->get_param_ratio_atomic(Synth::MIX), 0.125);
    }
}


TEST(MessagesAcrossThreads, ProducerThreadAndRenderingThreadMeetOnlyInTheQueue)
{
    SynthRunner synth;
    std::atomic<bool> is_done(false);
    std::atomic<int> pushed(0);

    // Sent before the producer starts, while this is the only thread using the synthesizer, so
    // that the rendering has a voice to play.
    synth->note_on(0.0, 0, 60, 1.0);

    std::thread producer([&]() {
        for (int i = 0; i != 20000; ++i) {
            double const ratio = (double)(i % 100) / 100.0;

            // The queue may be full when the producer is faster than the rendering, so a refused
            // push is normal here and only accepted ones are counted.
            if (synth->push_message(Synth::SET_PARAM, Synth::MVOL, ratio, 0)) {
                pushed.fetch_add(1);
            }

            synth->push_message(Synth::REFRESH_PARAM, Synth::CVOL, 0.0, 0);

            double const published = synth->get_param_ratio_atomic(Synth::MVOL);
            EXPECT_TRUE(published >= 0.0 && published <= 1.0);
            (void)synth->get_param_controller_id_atomic(Synth::MVOL);
        }

        // This message must not be dropped, since the final check relies on 0.5 being the last
        // value for MVOL. It is retried until rendering has made room.
        while (!synth->push_message(Synth::SET_PARAM, Synth::MVOL, 0.5, 0)) {
            std::this_thread::yield();
        }

        is_done.store(true);
    });

    Integer round = 0;

    // The flag is read before the size. Once it is set nothing more is pushed, so an empty queue
    // then means that every message has been taken.
    while (!is_done.load() || synth->get_message_queue_size() != 0) {
        Sample const* const* const block = synth->generate_samples(round++, 128);

        ASSERT_TRUE(std::isfinite(block[0][0]));
    }

    producer.join();
    synth->generate_samples(round++, 128);

    // Guards against a run in which the loop's pushes were all refused and nothing was really
    // exchanged.
    EXPECT_GT(pushed.load(), 0);
    EXPECT_DOUBLE_EQ(synth->get_param_ratio_atomic(Synth::MVOL), 0.5);
}

}
