/*
 * Exercises the controller selector on headless widgets, so none of it is compiled on Windows. The
 * fixture owns one bench and one numeric editor for phase modulation; its helpers turn a row or an
 * editor into a simulated click, and the tests read back row marks, window visibility, texts and
 * recorded draw calls. A test opens the selector either by clicking the editor's controller box or
 * by calling show(). Assignments travel to the synthesizer as queued messages, so a test has to
 * apply the messages before it can expect a published controller.
 */
#include <string>

#include <gtest/gtest.h>

#include "tests/support/widgets.hpp"


#ifndef _WIN32

using namespace QUIRN;
using namespace QUIRN::TestWidgets;


namespace
{

class ControllerSelectorTest : public ::testing::Test
{
    protected:
        ControllerSelectorTest()
            : editor(bench.numeric(Synth::ParamId::PM, "%.2f", 20.0))
        {
        }

        ControllerSelector& selector() { return *bench.selector; }

        bool is_open() { return selector().get_platform().get_window()->is_shown(); }

        /// Clicks the controller box of an editor, below its knob.
        void click_controller_box(ParamEditor const& param_editor)
        {
            // Without this pause two clicks in a row could count as one double click, which is
            // handled differently.
            bench.display.advance_time(1000);
            bench.display.click_at(param_editor.get_left() + 29, param_editor.get_top() + 72);
        }

        void click_row(int const index)
        {
            ControllerSelector::Controller const* const row = selector().get_row(index);

            bench.display.advance_time(1000);
            // Rows are 22 pixels high, so 11 aims at the middle line of the row.
            bench.display.click_at(row->get_left() + 20, row->get_top() + 11);
        }

        // Lists the selected rows in ascending order. Tests compare the whole list, so a stale
        // second mark fails just as a missing one does.
        std::vector<int> marked_rows()
        {
            std::vector<int> rows;

            for (int i = 0; i != ControllerSelector::ROWS; ++i) {
                if (selector().get_row(i)->is_row_selected()) {
                    rows.push_back(i);
                }
            }

            return rows;
        }

        // Has to stay above the editor pointer: members are initialised in declaration order, and
        // the editor is created from the bench.
        EditorBench bench;
        ParamEditor* const editor;
};

}


TEST_F(ControllerSelectorTest, RowsStandInFourColumnsWithGapsAfterEachGroup)
{
    struct Case
    {
            int row;
            int left;
            int top;
    };

    // Rows are 22 pixels high with 11 extra after a group: row 1 stands at 30 + 22 + 11 = 63, row
    // 3 at 63 + 2 * 22 = 107, row 4 at 107 + 22 + 11 = 140. Columns are 240 apart, exactly one row
    // width.
    Case const cases[] = {
        {0, 10, 30},
        {1, 10, 63},
        {3, 10, 107},
        {4, 10, 140},
        {23, 10, 558},
        {24, 250, 30},
        {48, 250, 558},
        {49, 490, 30},
        {72, 490, 536},
        {73, 730, 30},
        {82, 730, 228},
        {83, 730, 261},
        {90, 730, 415},
        {91, 730, 448},
        {96, 730, 558},
    };

    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << "row=" << c.row);
        ControllerSelector::Controller const* const row = selector().get_row(c.row);

        ASSERT_NE(nullptr, row);
        EXPECT_EQ(c.left, row->get_left());
        EXPECT_EQ(c.top, row->get_top());
        EXPECT_EQ(240, row->get_width());
        EXPECT_EQ(22, row->get_height());
        EXPECT_STREQ(GUI::CONTROLLERS[c.row].long_name, row->get_text());
        EXPECT_EQ(GUI::CONTROLLERS[c.row].id, row->get_controller_id());
    }

    EXPECT_EQ(980, selector().get_width());
    EXPECT_EQ(600, selector().get_height());
    EXPECT_STREQ("Select controller", selector().get_text());
}


TEST_F(ControllerSelectorTest, OpeningMarksThePublishedControllerAndUnmarksThePreviousOne)
{
    EXPECT_EQ(ControllerSelector::NO_SELECTION, selector().get_selected_controller_id());

    bench.synth->push_message(
        Synth::MessageType::ASSIGN_CONTROLLER,
        Synth::ParamId::FM,
        0.0,
        Synth::ControllerId::VELOCITY_CONTROLLER
    );
    // Until the queue is applied the synthesizer goes on publishing the old assignment, and the
    // selector would find nothing new to mark.
    bench.apply_messages();

    selector().show(Synth::ParamId::FM, 97, editor);
    EXPECT_EQ(std::vector<int>{2}, marked_rows());
    EXPECT_STREQ("Velocity", selector().get_row(2)->get_text());

    // This parameter has no controller, so the mark has to move from row 2 back to row 0.
    selector().show(Synth::ParamId::AM, 97, editor);
    EXPECT_EQ(std::vector<int>{0}, marked_rows());
}


TEST_F(ControllerSelectorTest, IdentifierWithoutARowIsMarkedThroughNoneAndUnmarkedLater)
{
    // No row carries the identifier 200, so the selector has to fall back to row 0.
    bench.synth->push_message(Synth::MessageType::ASSIGN_CONTROLLER, Synth::ParamId::FM, 0.0, 200);
    bench.synth->push_message(
        Synth::MessageType::ASSIGN_CONTROLLER,
        Synth::ParamId::AM,
        0.0,
        Synth::ControllerId::VELOCITY_CONTROLLER
    );
    bench.apply_messages();

    selector().show(Synth::ParamId::FM, 97, editor);
    EXPECT_EQ(std::vector<int>{0}, marked_rows());

    // The mark on row 0 came from the fallback, not from a matching identifier; it must be cleared
    // all the same when another row is marked.
    selector().show(Synth::ParamId::AM, 97, editor);
    EXPECT_EQ(std::vector<int>{2}, marked_rows());
}


TEST_F(ControllerSelectorTest, OffersOnlyTheLeadingRowsItIsAskedFor)
{
    struct Case
    {
            int count;
            char const* last_shown;
    };

    // Each larger offer adds a whole group at the end: 73 + 10 flexible controllers = 83, + 8 LFOs
    // = 91, + 6 envelopes = 97. The last row shown has the index count - 1.
    Case const cases[] = {
        {73, "MIDI CC 119"},
        {83, "Flexible Controller 10"},
        {91, "LFO 8"},
        {97, "Envelope 6"},
    };

    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << "count=" << c.count);
        selector().show(Synth::ParamId::PM, c.count, editor);

        for (int i = 0; i != ControllerSelector::ROWS; ++i) {
            EXPECT_EQ(i < c.count, selector().get_row(i)->get_platform().get_window()->is_shown())
                << "row " << i;
        }

        EXPECT_STREQ(c.last_shown, selector().get_row(c.count - 1)->get_text());
    }
}


TEST_F(ControllerSelectorTest, TitleQuotesTheParameterLabel)
{
    selector().show(Synth::ParamId::PM, 97, editor);
    EXPECT_STREQ("Select controller for \"Phase Modulation (%)\"", selector().get_title());

    bench.display.render();

    std::vector<HeadlessDrawCall> const& calls = selector().get_platform().get_draw_calls();

    // One background fill and one title. The rows are windows of their own and record their
    // drawing themselves.
    ASSERT_EQ(2u, calls.size());
    EXPECT_EQ(HeadlessDrawCall::FILL_RECTANGLE, calls[0].kind);
    EXPECT_EQ(selector().get_title(), calls[1].text);
    EXPECT_EQ(WidgetBase::BOLD, calls[1].font_weight);
    EXPECT_EQ(10, calls[1].padding);
    EXPECT_EQ(WidgetBase::LEFT, calls[1].alignment);
}


TEST_F(ControllerSelectorTest, ClickOnTheEditorOpensTheSelectorOverTheWholeEditor)
{
    ASSERT_FALSE(is_open());

    click_controller_box(*editor);
    ASSERT_TRUE(is_open());
    EXPECT_EQ(Synth::ParamId::PM, selector().get_param_id());
    EXPECT_EQ(editor, selector().get_param_editor());

    /* It lies on top: the row under the editor takes the mouse, not the editor. */
    EXPECT_EQ(
        selector().get_row(ControllerSelector::ROWS - 1),
        bench.display.widget_at(735, 560)
    );

    /* Clicks on the title or on empty space do nothing. */
    bench.display.advance_time(1000);
    // The topmost rows begin at y = 30, so y = 10 hits the title strip above them.
    bench.display.click_at(500, 10);
    EXPECT_TRUE(is_open());
}


TEST_F(ControllerSelectorTest, ChoosingARowAssignsItThroughTheEditorAtOnce)
{
    click_controller_box(*editor);
    click_row(85);

    EXPECT_FALSE(is_open());
    // The editor shows the choice from its own state, while the synthesizer still has the message
    // in its queue.
    EXPECT_STREQ("LFO 3", editor->get_controller_str());
    EXPECT_TRUE(editor->has_controller());
    EXPECT_EQ(Synth::ControllerId::LFO_3, editor->get_controller_id());
    EXPECT_EQ(CONTROLLED_FRAME, bench.knob_pixel(*editor) & 0xFF0000);
    EXPECT_EQ(0u, bench.synth->get_param_controller_id_atomic(Synth::ParamId::PM))
        << "not applied yet";

    bench.apply_messages();
    EXPECT_EQ(
        Synth::ControllerId::LFO_3,
        bench.synth->get_param_controller_id_atomic(Synth::ParamId::PM)
    );

    /* "(none)" frees the parameter again. */
    click_controller_box(*editor);
    // The LFOs begin at row 83, which makes LFO 3 row 85.
    EXPECT_EQ(std::vector<int>{85}, marked_rows());
    click_row(0);
    EXPECT_FALSE(editor->has_controller());
    EXPECT_STREQ("(none)", editor->get_controller_str());
}


TEST_F(ControllerSelectorTest, SecondReleaseOfADoubleClickOnTheEditorChoosesNothing)
{
    int const x = editor->get_left() + 29;
    int const y = editor->get_top() + 72;

    bench.display.advance_time(1000);
    // The first click opens the selector right under the mouse, so the second release arrives at
    // the selector instead of the editor.
    bench.display.double_click_at(x, y);

    EXPECT_TRUE(is_open());
    EXPECT_EQ(0u, bench.synth->get_message_queue_size());
    EXPECT_FALSE(editor->has_controller());

    /* A real click on a row afterwards still chooses it. */
    click_row(2);
    EXPECT_FALSE(is_open());
    EXPECT_STREQ("Vel", editor->get_controller_str());
}


TEST_F(ControllerSelectorTest, ChoiceBeforeAnyShowOnlyCloses)
{
    // Opened without arguments, the selector has neither a parameter nor an editor to assign a
    // choice to.
    selector().show();
    selector().handle_selection_change(Synth::ControllerId::LFO_3);

    EXPECT_FALSE(is_open());
    EXPECT_EQ(0u, bench.synth->get_message_queue_size());
}


TEST_F(ControllerSelectorTest, RowsHighlightUnderTheMouseAndShowTheirTooltip)
{
    click_controller_box(*editor);

    ControllerSelector::Controller* const row = selector().get_row(4);

    bench.display.move_mouse(row->get_left() + 30, row->get_top() + 10);
    EXPECT_TRUE(row->is_row_highlighted());

    bench.display.render();
    ASSERT_EQ(1u, row->get_platform().get_draw_calls().size());
    EXPECT_EQ(GUI::TEXT_HIGHLIGHT_COLOR, row->get_platform().get_draw_calls()[0].color);
    EXPECT_EQ(GUI::TEXT_HIGHLIGHT_BACKGROUND, row->get_platform().get_draw_calls()[0].background);
    EXPECT_EQ(6, row->get_platform().get_draw_calls()[0].padding);
    // Two pixels in is left of the 6-pixel text padding, so this pixel shows the background and no
    // glyph.
    EXPECT_EQ(GUI::TEXT_HIGHLIGHT_BACKGROUND, bench.display.get_pixel(row->get_left() + 2, row->get_top() + 2));

    bench.display.advance_time(600);
    ASSERT_NE(nullptr, bench.display.get_shown_tooltip());
    EXPECT_STREQ("MIDI CC 1 (Modulation Wheel)", bench.display.get_shown_tooltip());

    // 30 pixels below the row's top is past its height of 22, so the mouse has left the row.
    bench.display.move_mouse(row->get_left() + 30, row->get_top() + 30);
    EXPECT_FALSE(row->is_row_highlighted());

    /* The marked row: black on the text colour. */
    ControllerSelector::Controller* const none = selector().get_row(0);

    bench.display.render();
    ASSERT_EQ(1u, none->get_platform().get_draw_calls().size());
    EXPECT_EQ(0x000000u, none->get_platform().get_draw_calls()[0].color);
    EXPECT_EQ(GUI::TEXT_COLOR, none->get_platform().get_draw_calls()[0].background);
}

#endif
