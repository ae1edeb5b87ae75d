/*
Parameter editors and the controller selector on real windows, with the
editor's own bitmaps, driven by real mouse input under wine. Also writes two
screenshots into the working folder for a person to look at:
screenshot_knob_row.bmp and screenshot_controller_selector.bmp.
*/

#ifdef _WIN32

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "synth/synth.hpp"
#include "gui/controller_selector.hpp"
#include "gui/gui.hpp"
#include "gui/param_editor.hpp"
#include "gui/widget.hpp"
#include "gui/win32.hpp"
#include "tests/support/win32_widgets.hpp"


using namespace QUIRN;
using namespace QUIRN::TestWin32;


namespace
{

/// The modulator's first row of the Synth tab, in the editor window's pixels.
struct RowEditor
{
        Synth::ParamId param_id;
        int left;
        // A printf format for the value text, applied after scaling. MPAN at ratio 0.605 stands
        // for 0.21, which times its scale of 100 prints as "21.00".
        char const* format;
        double scale;
        int controller_choices;
};

/// Tops are in the tab body, which lies 30 pixels below the editor's top.
constexpr int BODY_TOP = 30;
// Relative to the tab body, so the row starts at 30 + 36 = 66 on the screen.
constexpr int ROW_TOP = 36;

// The columns are 58 pixels apart. The order matters: tests take MPAN as the last editor and MVOL
// as editors[7], so adding or moving a row means changing those uses too.
RowEditor const ROW[] = {
    {Synth::ParamId::MPRT, 145, "%.3f", 1.0, 83},
    {Synth::ParamId::MPRD, 203, "%.2f", 1.0, 83},
    {Synth::ParamId::MDTN, 261, "%.f", 0.01, 83},
    {Synth::ParamId::MFIN, 319, "%.2f", 1.0, 97},
    {Synth::ParamId::MAMP, 377, "%.2f", 100.0, 97},
    {Synth::ParamId::MFLD, 435, "%.2f", 100.0 / 5.5, 97},
    {Synth::ParamId::MVS, 493, "%.2f", 100.0, 83},
    {Synth::ParamId::MVOL, 551, "%.2f", 100.0, 97},
    {Synth::ParamId::MWID, 609, "%.2f", 100.0, 83},
    {Synth::ParamId::MPAN, 667, "%.2f", 100.0, 97},
};


// Builds a new synth and a new widget tree for every test, on one host window that the suite
// shares. Real input and screen captures use absolute positions, so the layout here must agree
// with the coordinates in the tests.
class Win32EditorTest : public ::testing::Test
{
    protected:
        static void SetUpTestSuite()
        {
            // The corner (979, 599), where the pointer is parked after a test, is the last pixel
            // of this size.
            host = create_host_window(980, 600);
        }

        static void TearDownTestSuite()
        {
            DestroyWindow(host);
            pump();
        }

        void SetUp() override
        {
            ASSERT_NE(nullptr, host);

            void* const module = (void*)GetModuleHandleA(nullptr);

            // A new synth puts the parameters back to their defaults. The tests count on it: one
            // wheel notch is expected to take MPAN from 0.5 to 0.505.
            synth.reset(new Synth());
            loader.reset(new Widget(""));

            /* The audio thread's part: apply what the editor queued. */
            pump_hook() = [this]() { synth->process_messages(); };

            WidgetBase::Image const free_strip = loader->load_image(module, "KNOBSTATESFREE");
            WidgetBase::Image const controlled_strip = loader->load_image(
                module, "KNOBSTATESCONTROLLED"
            );

            ASSERT_NE(nullptr, free_strip) << "the editor's bitmaps are linked in";
            ASSERT_NE(nullptr, controlled_strip);

            // Cuts both strips into the frames that the tests later compare with the screen, as
            // free_images and controlled_images.
            knob_states.reset(new ParamEditorKnobStates(loader.get(), free_strip, controlled_strip));
            synth_image = loader->load_image(module, "SYNTH");
            root.reset(new ExternallyCreatedWindow(module, host));
            background = new Background();
            root->own(background);
            background->set_image(synth_image);
            body = new TabBody("Synth");
            background->own(body);

            // Editors are stored in the order of ROW, so an index into one is an index into the
            // other.
            for (RowEditor const& row : ROW) {
                ParamEditor* const editor = new ParamEditor(
                    GUI::PARAMS[row.param_id],
                    row.left,
                    ROW_TOP,
                    *selector_placeholder(),
                    *synth,
                    row.param_id,
                    row.controller_choices,
                    row.format,
                    row.scale,
                    knob_states.get()
                );

                body->own(editor);
                editors.push_back(editor);
            }

            background->replace_body(body);
            background->own(selector);
            // The selector starts closed; a click on a controller box has to open it.
            selector->hide();
            repaint(host);
        }

        void TearDown() override
        {
            // Parks the pointer in the far corner, so that the next test does not begin with a
            // knob already hovered.
            real_move(979, 599);
            // The hook captures this fixture and uses its synth, so it must be gone before the
            // synth is deleted and the last pump() runs.
            pump_hook() = nullptr;
            // The widgets go first, because they still refer to the knob frames, the background
            // bitmap and the synth that are released below.
            root.reset();
            knob_states.reset();
            loader->delete_image(synth_image);
            loader.reset();
            synth.reset();
            pump();
        }

        /// The selector must exist before the editors; it is adopted after them.
        ControllerSelector* selector_placeholder()
        {
            // The first editor of the loop creates the selector and the others get the same one.
            // The background must exist by then, since the selector is built with a reference to
            // it.
            if (selector == nullptr) {
                selector = new ControllerSelector(*background, *synth);
            }

            return selector;
        }

        /// Where an editor of the body lies in the editor window (and on the screen).
        static int editor_left(ParamEditor const& editor) { return editor.get_left(); }
        // An editor's top counts from the tab body, so the body's offset is added; the left edge
        // needs no such shift.
        static int editor_top(ParamEditor const& editor) { return BODY_TOP + editor.get_top(); }

        // The middle of the 48 pixel knob that starts at (5, 16) in its editor: 5 + 24 = 29 across
        // and 16 + 24 = 40 down.
        static int knob_x(ParamEditor const& editor) { return editor_left(editor) + 29; }
        static int knob_y(ParamEditor const& editor) { return editor_top(editor) + 40; }

        /// Every pixel of the knob on screen equals the frame's.
        bool knob_shows(ParamEditor const& editor, WidgetBase::Image const frame)
        {
            repaint(host);

            std::vector<COLORREF> const screen = capture_screen(
                editor_left(editor) + 5, editor_top(editor) + 16, 48, 48
            );
            // The frame is selected into a memory context so that GetPixel can read it in the same
            // COLORREF form as the captured screen.
            HDC const context = CreateCompatibleDC(nullptr);
            HGDIOBJ const old = SelectObject(context, (HGDIOBJ)frame);
            int mismatches = 0;

            for (int y = 0; y != 48; ++y) {
                for (int x = 0; x != 48; ++x) {
                    // The capture is stored row by row, so pixel (x, y) is at 48 * y + x. Each
                    // differing pixel adds one.
                    mismatches += screen[(std::size_t)(48 * y + x)] != GetPixel(context, x, y);
                }
            }

            // The frame is taken out of the context again because it belongs to knob_states and a
            // bitmap can be selected into just one context at a time.
            SelectObject(context, old);
            DeleteDC(context);

            return mismatches == 0;
        }

        double published(Synth::ParamId const param_id)
        {
            // An editor's change waits in the synth's queue. Without this call the atomic ratio
            // could still be the one from before the change.
            synth->process_messages();

            return synth->get_param_ratio_atomic(param_id);
        }

        static HWND host;
        std::unique_ptr<Synth> synth;
        std::unique_ptr<Widget> loader;
        std::unique_ptr<ParamEditorKnobStates> knob_states;
        std::unique_ptr<ExternallyCreatedWindow> root;
        WidgetBase::Image synth_image = nullptr;
        // These raw pointers are owned by the tree under root and dangle once it is reset. Each
        // test gets a new fixture object, so they start out null again.
        Background* background = nullptr;
        TabBody* body = nullptr;
        ControllerSelector* selector = nullptr;
        std::vector<ParamEditor*> editors;
};


HWND Win32EditorTest::host = nullptr;

}


TEST_F(Win32EditorTest, KnobsShowTheFrameOfTheirRatioFromTheFreeOrControlledStrip)
{
    ParamEditor& pan = *editors.back();

    // MPAN starts at 0.5, and half of 127 rounded down is frame 63; a ratio of 1.0 gives frame
    // 127.
    EXPECT_TRUE(knob_shows(pan, knob_states->free_images[63]));

    pan.handle_ratio_change(1.0);
    EXPECT_TRUE(knob_shows(pan, knob_states->free_images[127]));

    /* A controller drives the knob now: the published ratio is the controller's. */
    pan.handle_controller_change(Synth::ControllerId::VELOCITY_CONTROLLER);
    // The frame index is read again on each try, since the controller's ratio may reach the knob
    // during any of the pumped refreshes.
    EXPECT_TRUE(pump_until([&] {
        return knob_shows(pan, knob_states->controlled_images[pan.get_knob()->get_frame_index()]);
    }));
    EXPECT_EQ(
        to_colorref(0x919197),
        screen_pixel(editor_left(pan) + 2, editor_top(pan) + 65)
    ) << "the controller box";

    // Covers x from 130 to 729, which takes in the whole row: it begins at 145 and its last column
    // ends at 667 + 58 = 725.
    ASSERT_TRUE(
        write_screenshot("screenshot_knob_row.bmp", 130, BODY_TOP + ROW_TOP - 10, 600, 120)
    );
}


TEST_F(Win32EditorTest, WheelDragAndDoubleClickTurnAKnob)
{
    ParamEditor& pan = *editors.back();

    real_move(knob_x(pan), knob_y(pan));
    // A delta of 120 is one wheel notch, worth 0.005 of the ratio here.
    real_wheel(120);
    EXPECT_NEAR(0.505, pan.get_ratio(), 1e-12);
    EXPECT_NEAR(0.505, published(Synth::ParamId::MPAN), 1e-12);

    real_press();

    // Moving up raises the value. The 24 pixels are expected to add 0.1, which is 1/240 for each
    // pixel.
    for (int pixel = 1; pixel <= 24; ++pixel) {
        real_move(knob_x(pan), knob_y(pan) - pixel);
    }

    real_release();
    EXPECT_NEAR(0.605, pan.get_ratio(), 1e-9);
    EXPECT_NEAR(0.605, published(Synth::ParamId::MPAN), 1e-9);
    EXPECT_STREQ("21.00", pan.get_value_str());

    // Lets the double click time run out, so that the press which began the drag cannot pair with
    // the first press below.
    Sleep(GetDoubleClickTime() + 50);
    real_move(knob_x(pan), knob_y(pan));
    real_press();
    real_release();
    real_press();
    real_release();
    EXPECT_DOUBLE_EQ(0.5, pan.get_ratio());
    EXPECT_DOUBLE_EQ(0.5, published(Synth::ParamId::MPAN));
}


/*
A host's own main window is another top-level window of the same thread. While it is the active
one, hovering a knob must leave it active and focused (its keyboard shortcuts live there); the
wheel still turns the knob under the pointer. Once the editor's window is active, hovering gives
the knob the focus.
*/
TEST_F(Win32EditorTest, HoveringAKnobTakesTheFocusOnlyFromTheEditorsOwnActiveWindow)
{
    ParamEditor& pan = *editors.back();
    HWND const knob = (HWND)pan.get_knob()->get_platform_widget();
    // Placed at (1000, 700), outside the 980 by 600 host, so that it cannot cover the knob.
    HWND const main_window = CreateWindowExA(
        0, "QuirnTestHost", "main window", WS_POPUP | WS_VISIBLE, 1000, 700, 200, 100, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr
    );

    ASSERT_NE(nullptr, main_window);
    SetForegroundWindow(main_window);
    SetFocus(main_window);
    pump(100);
    // The checks below would prove nothing if this window had not become the foreground one.
    ASSERT_EQ(main_window, GetForegroundWindow());

    real_move(knob_x(pan) - 3, knob_y(pan));
    real_move(knob_x(pan), knob_y(pan));
    pump(100);

    EXPECT_EQ(main_window, GetForegroundWindow());
    EXPECT_EQ(main_window, GetActiveWindow());
    EXPECT_EQ(main_window, GetFocus());

    real_wheel(120);
    EXPECT_NEAR(0.505, pan.get_ratio(), 1e-12);

    SetForegroundWindow(host);
    pump(100);
    // Moves to another point of the knob, because the pointer must really move for the knob to
    // notice it again after the activation.
    real_move(knob_x(pan) + 3, knob_y(pan));
    pump(100);
    EXPECT_EQ(knob, GetFocus());

    DestroyWindow(main_window);
    pump(100);
}


TEST_F(Win32EditorTest, ControllerBoxOpensTheSelectorAndARowClickAssignsIt)
{
    ParamEditor& volume = *editors[7];
    HWND const selector_window = (HWND)selector->get_platform_widget();

    ASSERT_FALSE(IsWindowVisible(selector_window));

    // A point inside the controller box, below the knob. For MVOL it is (551 + 29, 66 + 72) =
    // (580, 138) on the screen.
    real_click(editor_left(volume) + 29, editor_top(volume) + 72);
    ASSERT_TRUE(IsWindowVisible(selector_window));
    EXPECT_STREQ("Select controller for \"Modulator Volume (%)\"", selector->get_title());

    repaint(host);
    EXPECT_EQ(
        to_colorref(GUI::TEXT_COLOR), screen_pixel(12, 32)
    ) << "the marked \"(none)\" row";

    ASSERT_TRUE(write_screenshot("screenshot_controller_selector.bmp", 0, 0, 980, 600));

    ControllerSelector::Controller const* const lfo_3 = selector->get_row(85);

    // Keeps this click from counting as the second half of a double click begun by the one that
    // opened the selector.
    Sleep(GetDoubleClickTime() + 50);
    real_click(lfo_3->get_left() + 40, lfo_3->get_top() + 11);
    EXPECT_FALSE(IsWindowVisible(selector_window));

    /* A timer refresh may come before the audio thread applies the choice; a later one agrees. */
    EXPECT_TRUE(pump_until([&] {
        return std::string("LFO 3") == volume.get_controller_str() && knob_shows(volume, knob_states->controlled_images[volume.get_knob()->get_frame_index()]);
    }));
    EXPECT_STREQ("LFO 3", volume.get_controller_str());
    EXPECT_EQ(
        to_colorref(0x919197),
        screen_pixel(editor_left(volume) + 2, editor_top(volume) + 65)
    );

    // Drains the queue before the final look at the synth's own state, so that the check does not
    // depend on when the editor last refreshed.
    synth->process_messages();
    EXPECT_EQ(Synth::ControllerId::LFO_3, synth->get_param_controller_id_atomic(Synth::ParamId::MVOL));
}


TEST_F(Win32EditorTest, DoubleClickOnTheControllerBoxLeavesTheSelectorOpen)
{
    ParamEditor& volume = *editors[7];
    HWND const selector_window = (HWND)selector->get_platform_widget();
    int const x = editor_left(volume) + 29;
    int const y = editor_top(volume) + 72;

    Sleep(GetDoubleClickTime() + 50);
    real_move(x, y);
    real_press();
    real_release();
    // The first click has opened the selector over this point, so the second press lands on the
    // selector and must neither pick a row nor close it.
    real_press();
    real_release();

    EXPECT_TRUE(IsWindowVisible(selector_window));
    EXPECT_FALSE(volume.has_controller());
    EXPECT_EQ(0, (int)synth->get_param_controller_id_atomic(Synth::ParamId::MVOL));

    /* Hovering a row shows its long name in the row's tooltip. */
    ControllerSelector::Controller const* const row = selector->get_row(4);

    real_move(row->get_left() + 30, row->get_top() + 10);
    // The second move stays inside the row, one pixel further, so the tooltip sees the pointer
    // moving over its tool.
    real_move(row->get_left() + 31, row->get_top() + 10);

    HWND const tooltip = (HWND)row->get_platform().get_tooltip();

    ASSERT_NE(nullptr, tooltip);
    // The tooltip appears after a delay. The result of the wait is not used here, because the
    // visibility is checked again below.
    pump_until([&] { return IsWindowVisible(tooltip) != FALSE; });
    char text[64] = {0};

    GetWindowTextA(tooltip, text, sizeof(text));
    EXPECT_TRUE(IsWindowVisible(tooltip));
    EXPECT_STREQ("MIDI CC 1 (Modulation Wheel)", text);
}

#endif
