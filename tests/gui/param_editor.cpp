/*
 * Drives parameter editors with simulated mouse input and compares ratio, text, knob frame and
 * pixels with worked-out values. Input travels from the display to a knob, which changes its
 * editor's ratio at once and queues a message; the synthesizer publishes the new ratio when the
 * bench applies its messages. In the other direction, refresh() brings a published ratio into the
 * editor. A test therefore applies messages before reading a published ratio, and refreshes an
 * editor before expecting it to show a change made through the queue.
 */
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/widgets.hpp"


#ifndef _WIN32

using namespace QUIRN;
using namespace QUIRN::TestWidgets;


namespace
{

class ParamEditorTest : public ::testing::Test
{
    protected:
        /// Published ratio after the synthesizer applied the queued messages.
        double published(Synth::ParamId const param_id)
        {
            // A knob turn just queues its change, so without this step the call below would still
            // return the ratio from before the input.
            bench.apply_messages();

            return bench.synth->get_param_ratio_atomic(param_id);
        }

        /// Sets a parameter through the queue and lets an editor see it.
        void publish(Synth::ParamId const param_id, double const ratio)
        {
            bench.synth->push_message(Synth::MessageType::SET_PARAM, param_id, ratio, 0);
            bench.apply_messages();
        }

        // Resting on the knob gives it the focus, which is where wheel events go, so tests call
        // this before turning the wheel.
        void hover_knob(ParamEditor const& editor)
        {
            bench.display.move_mouse(EditorBench::knob_x(editor), EditorBench::knob_y(editor));
        }

        EditorBench bench;
};

}


TEST_F(ParamEditorTest, SetUpShowsThePublishedValueAndDefault)
{
    ParamEditor* const mix = bench.numeric(Synth::ParamId::MIX, "%.2f", 100.0);

    EXPECT_DOUBLE_EQ(1.0, mix->get_ratio());
    EXPECT_DOUBLE_EQ(1.0, mix->get_default_ratio());
    EXPECT_STREQ("100.00", mix->get_value_str());
    EXPECT_STREQ("(none)", mix->get_controller_str());
    EXPECT_EQ(11, mix->get_value_font_size());
    // The colour of a test frame is its strip's base colour plus the frame index, so one pixel
    // tells which frame is shown; ratio 1.0 gives 127.
    EXPECT_EQ(FREE_FRAME + 127, bench.knob_pixel(*mix));
    ASSERT_NE(nullptr, mix->get_knob());
    EXPECT_EQ(5, mix->get_knob()->get_left());
    EXPECT_EQ(16, mix->get_knob()->get_top());
    EXPECT_EQ(58, mix->get_width());
    EXPECT_EQ(100, mix->get_height());
}


TEST_F(ParamEditorTest, KnobFrameIsTheIntegerPartOf127TimesTheSnappedRatio)
{
    struct Case
    {
            int options;
            double ratio;
            int frame;
    };

    // The product is cut off, not rounded: 0.5 gives 63.5 and so frame 63, and a ratio just under
    // 1/127 stays at frame 0. With 7 options the ratio first goes to the nearest sixth: 0.55 * 6 =
    // 3.3 becomes 3/6 and frame 63, where the raw ratio would give 69; 0.6 * 6 = 3.6 becomes 4/6,
    // and 84.67 gives frame 84.
    Case const cases[] = {
        {0, 1.0, 127},
        {0, 1.0 / 127.0 - 1e-9, 0},
        {0, 0.5, 63},
        {0, 0.0, 0},
        {7, 0.55, 63}, /* 6 steps: snapped to 3/6 */
        {7, 0.6, 84},  /* snapped to 4/6 */
        {7, 1.0, 127},
    };

    ParamEditor* const numeric = bench.numeric(Synth::ParamId::MPAN, "%.2f", 100.0);
    ParamEditor* const option = bench.options(
        Synth::ParamId::MF1TYP, GUI::BIQUAD_FILTER_TYPES, GUI::BIQUAD_FILTER_TYPES_COUNT
    );

    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << "options=" << c.options << " ratio=" << c.ratio);
        ParamEditor* const editor = c.options == 0 ? numeric : option;

        editor->update_editor(c.ratio);
        EXPECT_EQ(c.frame, editor->get_knob()->get_frame_index());
        EXPECT_EQ(FREE_FRAME + (WidgetBase::Color)c.frame, bench.knob_pixel(*editor));
    }
}


TEST_F(ParamEditorTest, ValueTextFollowsFormatScaleAndOptions)
{
    struct Case
    {
            Synth::ParamId param_id;
            char const* format;
            double scale;
            double ratio;
            char const* text;
    };

    // A ratio r of MPAN stands for 2r - 1 before scaling, so 0.25 gives -0.5 * 100 = -50.00. Just
    // below the middle the value is a tiny negative number, which printf would write as -0.00 or,
    // without decimals, as -0; the sign has to go in both formats. For FM, 50.00 at a scale of
    // 1/48 means a value of 2400.
    Case const cases[] = {
        {Synth::ParamId::MPAN, "%.2f", 100.0, 0.5 - 1e-7, "0.00"}, /* never -0.00 */
        {Synth::ParamId::MPAN, "%.2f", 100.0, 0.25, "-50.00"},
        {Synth::ParamId::FM, "%.2f", 1.0 / 48.0, 0.5, "50.00"},
        {Synth::ParamId::MPAN, "%.f", 0.01, 0.5 - 0.001, "0"},
    };

    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << "param=" << c.param_id << " ratio=" << c.ratio);
        ParamEditor* const editor = bench.numeric(c.param_id, c.format, c.scale);

        editor->update_editor(c.ratio);
        EXPECT_STREQ(c.text, editor->get_value_str());
    }

    ParamEditor* const mode = bench.options(Synth::ParamId::MODE, GUI::MODES, GUI::MODES_COUNT);

    EXPECT_EQ(10, mode->get_value_font_size());
    mode->update_editor(7.0 / 13.0);
    EXPECT_STREQ("Split Gb3", mode->get_value_str());

    /* A value without an entry in the options shows an empty box. */
    ParamEditor* const short_table = bench.options(Synth::ParamId::MODE, GUI::MODES, 3);

    // Ratio 1.0 is value 13, past the 3 entries announced. The array itself holds 14 names, so a
    // missing bounds check would show "Split C4" here instead of crashing.
    short_table->update_editor(1.0);
    EXPECT_STREQ("", short_table->get_value_str());
}


TEST_F(ParamEditorTest, WheelTurnsByFixedStepsAndCtrlMakesThemFine)
{
    ParamEditor* const editor = bench.numeric(Synth::ParamId::MPAN, "%.2f", 100.0);

    hover_knob(*editor);
    ASSERT_EQ(bench.display.get_focus(), editor->get_knob()->get_platform().get_window());

    // One notch is 0.005, or 0.0001 with Ctrl held; the raw delta of 60 further down is half a
    // notch and adds 0.0025.
    bench.display.wheel_notches(1.0);
    EXPECT_NEAR(0.505, published(Synth::ParamId::MPAN), 1e-12);

    bench.display.wheel_notches(-2.0, true);
    EXPECT_NEAR(0.505 - 0.0002, published(Synth::ParamId::MPAN), 1e-12);

    bench.display.wheel(60);
    EXPECT_NEAR(0.505 - 0.0002 + 0.0025, published(Synth::ParamId::MPAN), 1e-12);
}


TEST_F(ParamEditorTest, WheelOnADiscreteParameterStepsOneOptionAndStopsAtTheLast)
{
    ParamEditor* const editor = bench.options(
        Synth::ParamId::MWAV, GUI::WAVEFORMS, GUI::WAVEFORMS_COUNT
    );

    ASSERT_DOUBLE_EQ(9.0, bench.synth->get_param_max_value(Synth::ParamId::MWAV));
    hover_knob(*editor);

    bench.display.wheel_notches(1.0);
    // The editor rests a thousandth of a step above the exact option, at 1.001/9, while the
    // synthesizer publishes the snapped 1/9.
    EXPECT_NEAR(1.001 / 9.0, editor->get_ratio(), 1e-12);
    EXPECT_STREQ("Saw", editor->get_value_str());
    EXPECT_NEAR(1.0 / 9.0, published(Synth::ParamId::MWAV), 1e-12);

    // Eight notches would reach the last waveform; the four extra ones must neither pass 1.0 nor
    // be saved up, as the single notch back has to leave "Custom" at once.
    for (int i = 0; i != 12; ++i) {
        bench.display.wheel_notches(1.0);
    }

    EXPECT_DOUBLE_EQ(1.0, editor->get_ratio());
    EXPECT_STREQ("Custom", editor->get_value_str());

    bench.display.wheel_notches(-1.0);
    EXPECT_STREQ("Soft Sqr", editor->get_value_str());
}


TEST_F(ParamEditorTest, WheelEventWithoutRotationChangesNothing)
{
    ParamEditor* const discrete = bench.options(
        Synth::ParamId::MWAV, GUI::WAVEFORMS, GUI::WAVEFORMS_COUNT
    );
    ParamEditor* const continuous = bench.numeric(Synth::ParamId::MPAN, "%.2f", 100.0);

    // Starts away from both ends, so that a wrong step in either direction would not be hidden by
    // clamping.
    discrete->update_editor(3.0 / 9.0);

    for (ParamEditor* const editor : {discrete, continuous}) {
        hover_knob(*editor);
        bench.apply_messages();

        double const before = editor->get_ratio();

        bench.display.wheel(0);
        EXPECT_EQ(0u, bench.synth->get_message_queue_size());
        EXPECT_DOUBLE_EQ(before, editor->get_ratio());
    }
}


TEST_F(ParamEditorTest, DragCountsAlongTheLargerAxisAt240PixelsPerTurn)
{
    struct Case
    {
            int dx;
            int dy;
            bool ctrl_held;
            double change;
    };

    // Without Ctrl the change is pixels / 240, so 24 pixels give 0.1 and 12 give 0.05. With Ctrl
    // it is pixels / 12000, so 60 give 0.005.
    Case const cases[] = {
        {0, -24, false, 0.1}, /* upwards increases */
        {0, 24, false, -0.1},
        {12, 0, false, 0.05},        /* rightwards increases */
        {5, -5, false, 5.0 / 240.0}, /* a diagonal counts as upwards */
        {0, -60, true, 60.0 / 12000.0},
    };

    ParamEditor* const editor = bench.numeric(Synth::ParamId::MPAN, "%.2f", 100.0);
    int const x = EditorBench::knob_x(*editor);
    int const y = EditorBench::knob_y(*editor);

    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << "dx=" << c.dx << " dy=" << c.dy << " ctrl=" << c.ctrl_held);

        bench.display.advance_time(600); /* no double click with the previous case */
        // The mouse must be off the knob, because refresh() skips a knob under the mouse and the
        // ratio from the previous case would stay.
        bench.display.move_mouse(0, 0);
        publish(Synth::ParamId::MPAN, 0.5);
        editor->refresh();
        ASSERT_DOUBLE_EQ(0.5, editor->get_ratio());

        bench.display.drag(x, y, x + c.dx, y + c.dy, c.ctrl_held);
        EXPECT_NEAR(0.5 + c.change, editor->get_ratio(), 1e-12);
        EXPECT_NEAR(0.5 + c.change, published(Synth::ParamId::MPAN), 1e-12);
    }
}


TEST_F(ParamEditorTest, DragOnADiscreteParameterStepsOnceTheMovementExceeds003)
{
    ParamEditor* const editor = bench.options(
        Synth::ParamId::MWAV, GUI::WAVEFORMS, GUI::WAVEFORMS_COUNT
    );
    int const x = EditorBench::knob_x(*editor);
    int const y = EditorBench::knob_y(*editor);

    bench.display.move_mouse(x, y);
    bench.display.press_left();

    // One pixel is 1/240, far below the threshold, so the editor has to add up the moves. Seven
    // make 0.0292 and change nothing; the eighth makes 0.0333, more than 0.03, and moves on by one
    // waveform.
    for (int pixel = 1; pixel <= 7; ++pixel) {
        bench.display.move_mouse(x, y - pixel);
    }

    EXPECT_STREQ("Sine", editor->get_value_str()) << "7/240 stays below 0.03";

    bench.display.move_mouse(x, y - 8);
    EXPECT_STREQ("Saw", editor->get_value_str());

    // Counted from the step at pixel 8, pixel 15 is again just 7 away. If the sum were kept, pixel
    // 9 would already cause another step.
    for (int pixel = 9; pixel <= 15; ++pixel) {
        bench.display.move_mouse(x, y - pixel);
    }

    EXPECT_STREQ("Saw", editor->get_value_str()) << "the count starts again after a step";

    bench.display.move_mouse(x, y - 16);
    EXPECT_STREQ("Soft Sw", editor->get_value_str());
    bench.display.release_left();
}


TEST_F(ParamEditorTest, DoubleClickResetsTheDefault)
{
    ParamEditor* const editor = bench.numeric(Synth::ParamId::MIX, "%.2f", 100.0);

    publish(Synth::ParamId::MIX, 0.3);
    editor->refresh();
    ASSERT_DOUBLE_EQ(0.3, editor->get_ratio());

    bench.display.double_click_at(EditorBench::knob_x(*editor), EditorBench::knob_y(*editor));
    EXPECT_DOUBLE_EQ(1.0, editor->get_ratio());
    EXPECT_DOUBLE_EQ(1.0, published(Synth::ParamId::MIX));
}


TEST_F(ParamEditorTest, ControlledKnobIgnoresTheUserButItsEditorStillOpensTheSelector)
{
    ParamEditor* const editor = bench.numeric(Synth::ParamId::MPAN, "%.2f", 100.0);
    int const x = EditorBench::knob_x(*editor);
    int const y = EditorBench::knob_y(*editor);

    bench.synth->push_message(
        Synth::MessageType::ASSIGN_CONTROLLER,
        Synth::ParamId::MPAN,
        0.0,
        Synth::ControllerId::VELOCITY_CONTROLLER
    );
    bench.apply_messages();
    editor->refresh();
    ASSERT_TRUE(editor->has_controller());
    EXPECT_STREQ("Vel", editor->get_controller_str());
    EXPECT_EQ(CONTROLLED_FRAME, bench.knob_pixel(*editor) & 0xFF0000);

    double const ratio = editor->get_ratio();

    bench.display.move_mouse(x, y);
    bench.display.wheel_notches(3.0);
    bench.display.drag(x, y, x, y - 50);
    bench.display.advance_time(1000);
    bench.display.double_click_at(x, y);
    EXPECT_EQ(0u, bench.synth->get_message_queue_size());
    EXPECT_DOUBLE_EQ(ratio, editor->get_ratio());

    bench.display.advance_time(1000);
    // 29 is the middle of the 58 pixel wide editor and 72 lies below the knob, which ends at 16 +
    // 48 = 64. The click therefore hits the editor itself, which still reacts although its knob
    // does not.
    bench.display.click_at(editor->get_left() + 29, editor->get_top() + 72);
    EXPECT_TRUE(bench.selector->get_platform().get_window()->is_shown());
    EXPECT_EQ(editor, bench.selector->get_param_editor());
}


TEST_F(ParamEditorTest, ControllerBoxIsBoldBlackOnGreyWhileControlled)
{
    ParamEditor* const editor = bench.numeric(Synth::ParamId::MPAN, "%.2f", 100.0);

    auto controller_box = [&]() {
        // Draw calls are recorded while painting, so the display is rendered before the list is
        // searched. The controller box is recognised by its top edge at 64.
        bench.display.render();

        for (HeadlessDrawCall const& call : editor->get_platform().get_draw_calls()) {
            if (call.kind == HeadlessDrawCall::DRAW_TEXT && call.top == 64) {
                return call;
            }
        }

        // A lambda with a return value cannot use ASSERT, so the failure is recorded and an empty
        // call returned, which lets the test run on.
        ADD_FAILURE() << "no controller box drawn";

        return HeadlessDrawCall{};
    };

    HeadlessDrawCall free_box = controller_box();

    EXPECT_EQ(GUI::TEXT_COLOR, free_box.color);
    EXPECT_EQ(GUI::TEXT_BACKGROUND, free_box.background);
    EXPECT_EQ(WidgetBase::NORMAL, free_box.font_weight);

    editor->handle_controller_change(Synth::ControllerId::LFO_3);

    HeadlessDrawCall const controlled_box = controller_box();

    EXPECT_EQ("LFO 3", controlled_box.text);
    EXPECT_EQ(0x000000u, controlled_box.color);
    EXPECT_EQ(0x919197u, controlled_box.background);
    EXPECT_EQ(WidgetBase::BOLD, controlled_box.font_weight);
    EXPECT_EQ(0x919197u, bench.display.get_pixel(editor->get_left() + 2, editor->get_top() + 65));

    /* An editor without controller choices draws no controller box. */
    ParamEditor* const plain = bench.numeric(Synth::ParamId::PM, "%.2f", 20.0, 0, 400, 300);

    bench.display.render();
    EXPECT_EQ(1u, plain->get_platform().get_draw_calls().size());
}


TEST_F(ParamEditorTest, RefreshLeavesTheKnobUnderTheMouseAloneUntilTheMouseLeaves)
{
    ParamEditor* const editor = bench.numeric(Synth::ParamId::MPAN, "%.2f", 100.0);

    hover_knob(*editor);
    ASSERT_TRUE(editor->get_knob()->is_editing());

    publish(Synth::ParamId::MPAN, 0.8);
    editor->refresh();
    EXPECT_DOUBLE_EQ(0.5, editor->get_ratio());
    EXPECT_EQ(0u, bench.synth->get_message_queue_size()) << "no refresh request either";

    bench.display.move_mouse(0, 0);
    editor->refresh();
    EXPECT_DOUBLE_EQ(0.8, editor->get_ratio());
    EXPECT_STREQ("60.00", editor->get_value_str());
}


TEST_F(ParamEditorTest, RefreshOfAnUnchangedEditorAsksForTheValueAgain)
{
    ParamEditor* const editor = bench.numeric(Synth::ParamId::MPAN, "%.2f", 100.0);

    editor->refresh();
    // The shown ratio already equals the published one, so the refresh queues one request for the
    // current value.
    EXPECT_EQ(1u, bench.synth->get_message_queue_size());

    /* A ratio published outside 0..1 is shown clamped. */
    ParamEditor* const clamped = bench.numeric(Synth::ParamId::FM, "%.2f", 1.0 / 48.0);

    clamped->update_editor(2.0);
    EXPECT_DOUBLE_EQ(1.0, clamped->get_ratio());
    // Ordered comparisons with NaN are false, so a clamp built on < and > alone could let it
    // through; it has to end up as 0.
    clamped->update_editor(std::nan(""));
    EXPECT_DOUBLE_EQ(0.0, clamped->get_ratio());
}


TEST_F(ParamEditorTest, RefreshRequestsNeverCrowdTheQueueWhileTheHostIsNotRendering)
{
    ParamEditor* const editor = bench.numeric(Synth::ParamId::MPAN, "%.2f", 100.0);

    /* No block is rendered: thousands of timer refreshes come and go. */
    for (int tick = 0; tick != 5000; ++tick) {
        editor->refresh();
    }

    std::size_t const queued = bench.synth->get_message_queue_size();

    EXPECT_LE(queued, ParamEditor::REFRESH_QUEUE_LIMIT);
    EXPECT_GT(4095u - queued, 2000u) << "room is left for knob turns and imports";

    hover_knob(*editor);
    bench.display.wheel_notches(1.0);
    EXPECT_EQ(queued + 1, bench.synth->get_message_queue_size());
}


TEST_F(ParamEditorTest, LostCaptureInTheMiddleOfADragLeavesTheKnobStill)
{
    ParamEditor* const editor = bench.numeric(Synth::ParamId::MPAN, "%.2f", 100.0);
    int const x = EditorBench::knob_x(*editor);
    int const y = EditorBench::knob_y(*editor);

    bench.display.move_mouse(x, y);
    bench.display.press_left();
    bench.display.move_mouse(x, y - 12);
    EXPECT_NEAR(0.55, editor->get_ratio(), 1e-12);

    // The capture goes before the button is released, so the release no longer ends the drag. If
    // the knob still believed in the drag, the 40 moves below would add up to 40/240, about 0.167.
    bench.display.steal_capture();
    bench.display.release_left();

    for (int pixel = 1; pixel <= 40; ++pixel) {
        bench.display.move_mouse(x, y - 12 - pixel);
    }

    EXPECT_NEAR(0.55, editor->get_ratio(), 1e-12);
}


TEST_F(ParamEditorTest, KnobStatesCutEveryFrameOfBothStrips)
{
    ParamEditorKnobStates const& states = *bench.knob_states;

    for (int i : {0, 1, 64, 127}) {
        SCOPED_TRACE(testing::Message() << "frame=" << i);
        // Image handles are opaque to the widget interface; in the headless build they point to a
        // HeadlessImage.
        HeadlessImage const& free_frame = *(HeadlessImage const*)states.free_images[i];
        HeadlessImage const& controlled_frame = *(HeadlessImage const*)states.controlled_images[i];

        EXPECT_EQ(48, free_frame.width);
        EXPECT_EQ(48, free_frame.height);
        // Opposite corners are compared because a cut shifted along the strip would carry a
        // neighbouring frame's colour in one of them.
        EXPECT_EQ(FREE_FRAME + (WidgetBase::Color)i, free_frame.get(0, 0));
        EXPECT_EQ(FREE_FRAME + (WidgetBase::Color)i, free_frame.get(47, 47));
        EXPECT_EQ(CONTROLLED_FRAME + (WidgetBase::Color)i, controlled_frame.get(24, 24));
    }
}

#endif
