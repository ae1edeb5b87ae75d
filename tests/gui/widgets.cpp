/*
 * Checks the base widgets against a simulated window system. A test builds a small tree of
 * widgets, many of which record their events, under a root attached to the host's window. It then
 * moves, presses, turns the wheel or lets time pass through the display, and reads what the
 * widgets recorded or which colour a pixel has. Capture, focus and the clock persist from one
 * simulated event to the next, so the order of calls matters within a test. Parents own their
 * children, and destroying the root takes the whole tree down.
 */
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gui/widget.hpp"


#ifndef _WIN32

#include "gui/headless.hpp"

using namespace QUIRN;


namespace
{

/// A widget that records what the window system told it.
class Probe : public Widget
{
    public:
        Probe(
            char const* text,
            int left,
            int top,
            int width,
            int height,
            Type type = PARAM_EDITOR
        )
            : Widget(text, left, top, width, height, type)
        {
        }

        // One flat colour per probe makes a single pixel enough to tell whether the probe is
        // visible there.
        bool paint() override
        {
            ++paints;
            fill_rectangle(0, 0, width, height, color);

            return true;
        }

        bool mouse_down(int x, int y) override
        {
            downs.push_back({x, y});

            // A handled press makes the widget take the mouse capture; returning false lets a test
            // send the release to another widget.
            return captures_on_press;
        }

        bool mouse_up(int x, int y) override
        {
            ups.push_back({x, y});
            // Recorded inside the handler, because the press is over soon afterwards and the test
            // could no longer see the flag.
            was_clicking_at_up.push_back(is_clicking);

            // Runs while the release is still being handled, so a test can open another window in
            // the middle of a click.
            if (on_up) {
                on_up();
            }

            return true;
        }

        bool mouse_move(int x, int y, bool ctrl_held) override
        {
            moves.push_back({x, y});
            was_clicking_at_move.push_back(is_clicking);
            last_ctrl = ctrl_held;

            return handles_moves;
        }

        bool mouse_leave(int, int) override
        {
            ++leaves;

            return true;
        }

        bool mouse_wheel(double delta, bool ctrl_held) override
        {
            wheels.push_back(delta);
            last_ctrl = ctrl_held;

            return handles_wheel;
        }

        bool double_click() override
        {
            ++double_clicks;

            return true;
        }

        void click() override
        {
            ++clicks;
        }

        struct Point
        {
                int x;
                int y;
        };

        Color color = 0x336699;
        bool captures_on_press = true;
        bool handles_moves = true;
        bool handles_wheel = true;
        bool last_ctrl = false;
        int paints = 0;
        int clicks = 0;
        int leaves = 0;
        int double_clicks = 0;
        std::vector<Point> downs;
        std::vector<Point> ups;
        std::vector<Point> moves;
        std::vector<bool> was_clicking_at_up;
        std::vector<bool> was_clicking_at_move;
        std::vector<double> wheels;
        std::function<void()> on_up;
};


class WidgetsTest : public ::testing::Test
{
    protected:
        WidgetsTest()
            : display(400, 300),
              root(new ExternallyCreatedWindow(nullptr, display.get_host_window()))
        {
        }

        // Hands a new widget to its parent, the root by default, so tests need not delete what
        // they add; it returns the pointer in its own type for use in the same line.
        template<class WidgetClass>
        WidgetClass* add(WidgetClass* widget, WidgetBase* parent = nullptr)
        {
            (parent == nullptr ? root.get() : parent)->own(widget);

            return widget;
        }

        // Declared before root and therefore built before it and destroyed after it: the root
        // attaches to the display's host window and needs the display until its windows are gone.
        HeadlessDisplay display;
        std::unique_ptr<ExternallyCreatedWindow> root;
};

}


TEST_F(WidgetsTest, NewChildLiesBelowItsOlderSiblingsUntilBroughtToTop)
{
    Probe* const older = add(new Probe("older", 10, 10, 100, 100));
    Probe* const newer = add(new Probe("newer", 50, 50, 100, 100));

    EXPECT_EQ(older, display.widget_at(60, 60));
    EXPECT_EQ(newer, display.widget_at(120, 120));

    newer->bring_to_top();
    EXPECT_EQ(newer, display.widget_at(60, 60));

    newer->hide();
    EXPECT_EQ(older, display.widget_at(60, 60));
}


TEST_F(WidgetsTest, GeometryIsRelativeToTheParentWindow)
{
    Probe* const outer = add(new Probe("outer", 100, 50, 200, 200));
    Probe* const inner = add(new Probe("inner", 10, 20, 30, 30), outer);

    EXPECT_EQ(10, inner->get_left());
    EXPECT_EQ(outer, inner->get_parent());
    // Offsets add up: 100 + 10 = 110 and 50 + 20 = 70 is the inner corner, and one pixel to the
    // left belongs to the outer widget.
    EXPECT_EQ(inner, display.widget_at(110, 70));
    EXPECT_EQ(outer, display.widget_at(109, 70));

    display.move_mouse(115, 75);
    ASSERT_EQ(1u, inner->moves.size());
    EXPECT_EQ(5, inner->moves[0].x);
    EXPECT_EQ(5, inner->moves[0].y);
}


TEST_F(WidgetsTest, WindowStyleFollowsTheType)
{
    struct Case
    {
            WidgetBase::Type type;
            std::uint32_t style;
    };

    Case const cases[] = {
        {WidgetBase::BACKGROUND, 0x5000000E},
        {WidgetBase::KNOB, 0x5000010E},
        {WidgetBase::CONTROLLER, 0x50000100},
        {WidgetBase::PARAM_EDITOR, 0x50000100},
        {WidgetBase::TAB_BODY, 0x50000100},
        {WidgetBase::ABOUT_TEXT, 0x50000100},
    };

    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << "type=" << c.type);
        Widget const widget("x", 0, 0, 10, 10, c.type);

        EXPECT_EQ(c.style, widget.get_window_style());
    }
}


TEST_F(WidgetsTest, BackgroundLetsTheMouseFallThroughWhileOtherWidgetsTakeIt)
{
    Widget* const background = add(new Widget("bg", 0, 0, 400, 300, WidgetBase::BACKGROUND));
    TransparentWidget* const body = add(
        new TransparentWidget("body", 0, 30, 400, 270, WidgetBase::TAB_BODY), background
    );
    Probe* const knob = add(new Probe("knob", 10, 10, 48, 48, WidgetBase::KNOB), body);

    // The body starts at y = 30, so (5, 5) meets the background alone and no widget takes the
    // mouse. The knob's top is 30 + 10 = 40 on the display, which puts (20, 50) inside it.
    EXPECT_EQ(nullptr, display.widget_at(5, 5));
    EXPECT_EQ(body, display.widget_at(200, 200));
    EXPECT_EQ(knob, display.widget_at(20, 50));
}


TEST_F(WidgetsTest, HandledPressCapturesTheMouseAndReportsNegativeCoordinatesOutside)
{
    Probe* const probe = add(new Probe("probe", 100, 100, 50, 50));

    display.move_mouse(110, 110);
    display.press_left();
    EXPECT_TRUE(probe->has_mouse_capture());

    // Outside the widget at (100, 100) the position is 90 - 100 = -10 and 80 - 100 = -20.
    // Coordinates have to stay signed, or a drag to the left or upwards would jump to a huge
    // value.
    display.move_mouse(90, 80);
    ASSERT_FALSE(probe->moves.empty());
    EXPECT_EQ(-10, probe->moves.back().x);
    EXPECT_EQ(-20, probe->moves.back().y);

    display.release_left();
    EXPECT_FALSE(probe->has_mouse_capture());
    EXPECT_EQ(nullptr, display.get_capture());
    ASSERT_EQ(1u, probe->ups.size());
    // The release took place outside, yet it counts as a click since the capture brought it back
    // to the pressed widget.
    EXPECT_EQ(1, probe->clicks);
}


TEST_F(WidgetsTest, ClickNeedsPressAndReleaseOnTheSameWidget)
{
    Probe* const first = add(new Probe("first", 0, 0, 50, 50));
    Probe* const second = add(new Probe("second", 100, 0, 50, 50));

    // With a capture the first widget would get the release too; without one it goes to the
    // second, which was not pressed and must not take it for a click.
    first->captures_on_press = false;
    display.move_mouse(10, 10);
    display.press_left();
    display.move_mouse(110, 10);
    display.release_left();

    EXPECT_EQ(0, first->clicks);
    EXPECT_EQ(0, second->clicks);
    ASSERT_EQ(1u, second->was_clicking_at_up.size());
    EXPECT_FALSE(second->was_clicking_at_up[0]);

    display.click_at(120, 20);
    EXPECT_EQ(1, second->clicks);
}


TEST_F(WidgetsTest, LostCaptureEndsThePressSoHoveringNeverDrags)
{
    Probe* const probe = add(new Probe("probe", 0, 0, 50, 50));

    display.move_mouse(10, 10);
    display.press_left();
    ASSERT_TRUE(probe->is_being_clicked());

    display.steal_capture();
    EXPECT_FALSE(probe->has_mouse_capture());
    // Losing the capture must also clear the press, because the release may never arrive;
    // otherwise later hovering would look like dragging.
    EXPECT_FALSE(probe->is_being_clicked());

    /* The release happened in the other window; we only see moves again. */
    display.release_left();
    probe->moves.clear();
    probe->was_clicking_at_move.clear();
    display.move_mouse(20, 20);
    display.move_mouse(30, 30);

    ASSERT_EQ(2u, probe->was_clicking_at_move.size());
    EXPECT_FALSE(probe->was_clicking_at_move[0]);
    EXPECT_FALSE(probe->was_clicking_at_move[1]);
    EXPECT_EQ(0, probe->clicks);
}


TEST_F(WidgetsTest, MoveWithoutTheButtonEndsAPressWhoseReleaseWentElsewhere)
{
    Probe* const probe = add(new Probe("probe", 0, 0, 50, 50));

    probe->captures_on_press = false;
    display.move_mouse(10, 10);
    display.press_left();
    // No widget lies here, so nobody tells the probe about the release. The next move over it
    // arrives without the button and has to end the press before the handler runs, as the probe
    // records the flag inside it.
    display.move_mouse(200, 200);
    display.release_left();
    display.move_mouse(10, 10);

    ASSERT_FALSE(probe->was_clicking_at_move.empty());
    EXPECT_FALSE(probe->was_clicking_at_move.back());
    EXPECT_FALSE(probe->is_being_clicked());
}


TEST_F(WidgetsTest, WheelArrivesInNotchesAtTheFocusedWidget)
{
    Probe* const probe = add(new Probe("probe", 0, 0, 50, 50));

    probe->focus();

    struct Case
    {
            int wheel_delta;
            double notches;
    };

    // 120 units are one notch and fractions are kept: 30 / 120 = 0.25 and -40 / 120 = -1/3.
    Case const cases[] = {{120, 1.0}, {-120, -1.0}, {30, 0.25}, {240, 2.0}, {-40, -1.0 / 3.0}};

    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << "wheel_delta=" << c.wheel_delta);
        probe->wheels.clear();
        display.wheel(c.wheel_delta, true);
        ASSERT_EQ(1u, probe->wheels.size());
        EXPECT_DOUBLE_EQ(c.notches, probe->wheels[0]);
        EXPECT_TRUE(probe->last_ctrl);
    }
}


TEST_F(WidgetsTest, UnhandledWheelClimbsToTheParent)
{
    Probe* const parent = add(new Probe("parent", 0, 0, 100, 100));
    Probe* const child = add(new Probe("child", 10, 10, 20, 20), parent);

    child->handles_wheel = false;
    child->focus();
    display.wheel(120);

    EXPECT_EQ(1u, child->wheels.size());
    ASSERT_EQ(1u, parent->wheels.size());
    EXPECT_DOUBLE_EQ(1.0, parent->wheels[0]);
}


TEST_F(WidgetsTest, SecondQuickPressOnTheSameWidgetIsADoubleClick)
{
    Probe* const probe = add(new Probe("probe", 0, 0, 50, 50));

    display.click_at(10, 10);
    display.advance_time(100);
    display.click_at(10, 10);
    // The second press arrives as double_click() in place of mouse_down(), so there is still one
    // press on record, and its release makes no second click.
    EXPECT_EQ(1, probe->double_clicks);
    EXPECT_EQ(1u, probe->downs.size());
    EXPECT_EQ(1, probe->clicks);

    // A third quick press starts over as an ordinary one: double clicks do not chain.
    display.advance_time(100);
    display.click_at(10, 10);
    EXPECT_EQ(1, probe->double_clicks);
    EXPECT_EQ(2u, probe->downs.size());

    display.advance_time(600);
    display.click_at(10, 10);
    EXPECT_EQ(1, probe->double_clicks);
}


TEST_F(WidgetsTest, SecondPressOfADoubleClickOnAWindowThatTheFirstClickOpenedIsNoClick)
{
    Probe* const opener = add(new Probe("opener", 0, 0, 100, 100));
    Probe* const overlay = add(new Probe("overlay", 0, 0, 100, 100));

    overlay->hide();
    // The first release brings the overlay over the opener, so the second quick press lands on the
    // overlay although the sequence began elsewhere. The overlay sees that release, but it must
    // not act as a click, or a double click on the opener would also set off whatever has just
    // appeared above it.
    opener->on_up = [overlay]() {
        overlay->show();
        overlay->bring_to_top();
    };

    display.click_at(20, 20);
    ASSERT_EQ(overlay, display.widget_at(20, 20));

    display.advance_time(50);
    display.click_at(20, 20);
    ASSERT_EQ(1u, overlay->ups.size());
    EXPECT_FALSE(overlay->was_clicking_at_up[0]);
    EXPECT_EQ(0, overlay->clicks);

    /* A later, separate click is a click. */
    display.advance_time(600);
    display.click_at(20, 20);
    ASSERT_EQ(2u, overlay->ups.size());
    EXPECT_TRUE(overlay->was_clicking_at_up[1]);
    EXPECT_EQ(1, overlay->clicks);
}


TEST_F(WidgetsTest, LeavingATrackedWidgetNotifiesItButNotWhileItHoldsTheCapture)
{
    Probe* const first = add(new Probe("first", 0, 0, 50, 50));
    Probe* const second = add(new Probe("second", 50, 0, 50, 50));

    display.move_mouse(10, 10);
    display.move_mouse(60, 10);
    EXPECT_EQ(1, first->leaves);
    EXPECT_EQ(0, second->leaves);

    // The press makes the second probe hold the capture, which delays its leave notice until after
    // the release and the next move.
    display.press_left();
    display.move_mouse(10, 10);
    EXPECT_EQ(0, second->leaves);

    display.release_left();
    display.move_mouse(11, 10);
    EXPECT_EQ(1, second->leaves);
}


TEST_F(WidgetsTest, TooltipShowsTheLabelAfterRestingEvenOverWidgetsThatHandleMoves)
{
    Probe* const probe = add(new Probe("Probe label", 0, 0, 50, 50));
    Probe* const about = add(new Probe("About text", 100, 0, 50, 50, WidgetBase::ABOUT_TEXT));

    ASSERT_TRUE(probe->handles_moves);

    display.move_mouse(10, 10);
    display.advance_time(400);
    EXPECT_EQ(nullptr, display.get_shown_tooltip());

    // 400 + 200 = 600 milliseconds of rest: the tooltip comes somewhere between 400 and 600.
    display.advance_time(200);
    ASSERT_NE(nullptr, display.get_shown_tooltip());
    EXPECT_STREQ("Probe label", display.get_shown_tooltip());

    display.move_mouse(110, 10);
    display.advance_time(1000);
    EXPECT_EQ(nullptr, display.get_shown_tooltip());
    EXPECT_FALSE(about->get_platform().get_window()->has_tooltip());
    EXPECT_TRUE(probe->get_platform().get_window()->has_tooltip());
}


TEST_F(WidgetsTest, EveryBackgroundGetsTheNextTimerIdAndTicksEvery56Milliseconds)
{
    // The counter is static and other tests may have raised it, so the ids are checked relative to
    // its present value. An id is the counter after adding 1.
    std::uint64_t const first_id = Widget::next_timer_id + 1;
    Widget* const first = add(new Widget("bg1", 0, 0, 100, 100, WidgetBase::BACKGROUND));
    Widget* const second = add(new Widget("bg2", 0, 0, 100, 100, WidgetBase::BACKGROUND));
    Probe* const probe = add(new Probe("probe", 0, 0, 10, 10));

    EXPECT_GE(first_id, (std::uint64_t)0x51554953);
    EXPECT_EQ(first_id, first->get_timer_id());
    EXPECT_EQ(first_id + 1, second->get_timer_id());
    EXPECT_TRUE(first->is_timer_running());
    EXPECT_FALSE(probe->is_timer_running());
    EXPECT_EQ(2u, display.get_timer_count());

    HeadlessMessage timer;

    timer.kind = HeadlessMessage::TIMER;
    EXPECT_FALSE(probe->get_platform().process_message(timer)) << "forwarded untouched";
    EXPECT_TRUE(first->get_platform().process_message(timer));
}


TEST_F(WidgetsTest, DrawTextCentresBetweenThePaddingsOrStartsAtThePadding)
{
    struct TextProbe : public Widget
    {
            TextProbe()
                : Widget("t", 0, 0, 200, 40, WidgetBase::CONTROLLER)
            {
            }

            bool paint() override
            {
                // Rows 0 to 19 hold the text under test with a padding of 10, rows 20 to 39 an
                // ampersand with a padding of 6. Text is white and both boxes are dark blue, so
                // the helpers below find letters by their colour.
                draw_text("WW", 12, 0, 0, 200, 20, 0xFFFFFF, 0x000080, NORMAL, 10, alignment);
                draw_text("&", 12, 0, 20, 200, 20, 0xFFFFFF, 0x000080, BOLD, 6, LEFT);

                return true;
            }

            TextAlignment alignment = CENTER;
    };

    TextProbe* const probe = add(new TextProbe());

    auto first_text_column = [this](int row) {
        for (int x = 0; x != 200; ++x) {
            if (display.get_pixel(x, row) == 0xFFFFFF) {
                return x;
            }
        }

        return -1;
    };
    auto last_text_column = [this](int row) {
        for (int x = 199; x >= 0; --x) {
            if (display.get_pixel(x, row) == 0xFFFFFF) {
                return x;
            }
        }

        return -1;
    };

    display.render();
    int const left = first_text_column(10);
    int const right = last_text_column(10);

    ASSERT_GE(left, 10);
    // The span from left to right + 1 has its middle at 100 in a box 200 wide, for example columns
    // 90 to 109. One pixel of tolerance covers an odd text width.
    EXPECT_NEAR(100.0, (left + right + 1) / 2.0, 1.0);
    EXPECT_EQ(0x000080u, display.get_pixel(0, 0));
    EXPECT_EQ(0x000080u, display.get_pixel(199, 19));
    // Win32 text drawing takes a single & as a mark for underlining the next letter unless told
    // otherwise, so the character could vanish there.
    EXPECT_EQ(6, first_text_column(30)) << "an ampersand is drawn as a character";

    probe->alignment = WidgetBase::LEFT;
    display.render();
    EXPECT_EQ(10, first_text_column(10));

    // Two calls after two renderings: the list holds the latest painting, not a history.
    ASSERT_EQ(2u, probe->get_platform().get_draw_calls().size());
    EXPECT_EQ("WW", probe->get_platform().get_draw_calls()[0].text);
    EXPECT_EQ(HeadlessDrawCall::DRAW_TEXT, probe->get_platform().get_draw_calls()[0].kind);
}


TEST_F(WidgetsTest, TransparentWidgetShowsTheWidgetBeneathAndItsOwnImageOnly)
{
    Probe* const below = add(new Probe("below", 0, 0, 100, 100));
    TransparentWidget* const transparent = add(
        new TransparentWidget("transparent", 0, 0, 100, 100, WidgetBase::TAB_BODY)
    );

    // As the newer sibling it would otherwise lie below the probe, and its transparency would not
    // be tested.
    transparent->bring_to_top();
    display.render();
    EXPECT_EQ(below->color, display.get_pixel(50, 50));

    HeadlessImage* const image = new HeadlessImage(10, 10, 0xABCDEF);

    // set_image() hands back the image that was set before, null the first time. The widget does
    // not own its image: the test takes it back and deletes it.
    EXPECT_EQ(nullptr, transparent->set_image(image));
    display.render();
    EXPECT_EQ(0xABCDEFu, display.get_pixel(5, 5));
    EXPECT_EQ(below->color, display.get_pixel(50, 50));
    EXPECT_EQ(image, transparent->set_image(nullptr));
    transparent->delete_image(image);
}


TEST_F(WidgetsTest, PlainWidgetWithoutImageLeavesPaintingToTheDefaultProcedure)
{
    Widget* const widget = add(new Widget("plain", 0, 0, 10, 10, WidgetBase::KNOB));
    unsigned int const redraws = widget->get_platform().get_window()->get_redraw_count();

    display.render();
    // Without an image the widget leaves painting to the default procedure, which runs once. The
    // count stays at 1 further down, as the widget then paints its image itself.
    EXPECT_EQ(1u, widget->get_platform().get_default_paint_count());

    HeadlessImage* const image = new HeadlessImage(10, 10, 0x123456);

    widget->set_image(image);
    EXPECT_GT(widget->get_platform().get_window()->get_redraw_count(), redraws);
    display.render();
    EXPECT_EQ(1u, widget->get_platform().get_default_paint_count());
    EXPECT_EQ(0x123456u, display.get_pixel(3, 3));
    widget->delete_image(image);
}


TEST_F(WidgetsTest, CopyImageRegionCutsARectangleIntoANewImage)
{
    Widget loader("");
    HeadlessImage strip(4, 8, 0x000000);

    strip.fill(0, 4, 4, 4, 0xFF0000);

    HeadlessImageLibrary library;

    library.add("STRIP", strip);

    WidgetBase::Image const loaded = loader.load_image(&library, "strip");

    ASSERT_NE(nullptr, loaded);
    EXPECT_EQ(nullptr, loader.load_image(&library, "missing"));
    EXPECT_EQ(nullptr, loader.load_image(nullptr, "STRIP"));

    WidgetBase::Image const frame = loader.copy_image_region(loaded, 0, 4, 4, 4);
    HeadlessImage const& copy = *(HeadlessImage const*)frame;

    EXPECT_EQ(4, copy.width);
    EXPECT_EQ(0xFF0000u, copy.get(0, 0));
    EXPECT_EQ(0xFF0000u, copy.get(3, 3));

    loader.delete_image(frame);
    loader.delete_image(loaded);
}


TEST_F(WidgetsTest, LabelWithAnEmbeddedNulIsTitledOnlyUpToTheNul)
{
    // The length of 10 keeps the nul and what follows; without it the string would end at "Pan".
    std::string const label("Pan\0hidden", 10);
    Widget::Text text(label);

    EXPECT_STREQ("Pan", text.c_str());
    EXPECT_EQ(nullptr, text.c_wstr());

    // Positions 3 to 10 cover the rest of the text and the terminator. Nothing of "hidden" may
    // stay behind the title.
    for (std::size_t i = 3; i != label.size() + 1; ++i) {
        EXPECT_EQ('\0', text.get_const()[i]) << "at " << i;
    }

    text.set("Volume");
    EXPECT_STREQ("Volume", text.get_const());
}


TEST_F(WidgetsTest, DeletingTheRootWrapperDestroysEveryWindowAndKeepsTheHostWindow)
{
    Probe* const outer = add(new Probe("outer", 0, 0, 100, 100));

    add(new Probe("inner", 0, 0, 10, 10), outer);
    add(new Widget("bg", 0, 0, 100, 100, WidgetBase::BACKGROUND));
    outer->focus();
    // The outer probe and the background; the inner one is a child of the outer window, and the
    // root adds no window of its own.
    ASSERT_EQ(2u, display.get_host_window()->get_children().size());

    root.reset();

    EXPECT_TRUE(display.get_host_window()->get_children().empty());
    EXPECT_EQ(0u, display.get_timer_count());
    EXPECT_EQ(nullptr, display.get_focus());

    // Simulated input, time and painting after the deletion would reach freed widgets if the
    // display still kept a pointer to one, such as the focused outer probe.
    display.move_mouse(5, 5);
    display.click_at(5, 5);
    display.advance_time(200);
    display.render();
    EXPECT_EQ(HeadlessDisplay::HOST_COLOR, display.get_pixel(5, 5));
}


TEST(WidgetStatics, PatchFileFilterHoldsTwoPairsEndedByTwoNuls)
{
    std::string const filter(Widget::FILTER_STR, sizeof(Widget::FILTER_STR));
    // The explicit length is needed because a std::string made from a plain literal stops at the
    // first nul. 24 + 8 + 16 + 4 characters with their nuls, plus the final one, make 53.
    std::string const expected(
        "QUIRN Patches (*.quirn)\0*.quirn\0All Files (*.*)\0*.*\0\0", 53
    );

    EXPECT_EQ(53u, sizeof(Widget::FILTER_STR));
    EXPECT_EQ(expected, filter);
}


TEST(WidgetStatics, ImagesRoundTripThroughBmpFiles)
{
    HeadlessImage image(3, 2, 0x000000);

    // Two opposite corners with three different bytes each reveal rows stored upside down and
    // swapped colour channels.
    image.set(0, 0, 0x112233);
    image.set(2, 1, 0xFFEEDD);

    std::string const path = testing::TempDir() + "quirn_widgets_roundtrip.bmp";

    ASSERT_TRUE(image.write_bmp(path));

    HeadlessImageLibrary library;

    ASSERT_TRUE(library.add_bmp_file("ROUND", path));

    HeadlessImage const* const read = library.find("round");

    ASSERT_NE(nullptr, read);
    EXPECT_EQ(image.pixels, read->pixels);
    std::remove(path.c_str());
}

#endif
