/*
The widget toolkit on real windows: run under wine with an X display. The
messages are sent the way the window system sends them, real input goes
through SendInput, and pixels are read back from the screen.
*/

#ifdef _WIN32

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gui/widget.hpp"
#include "gui/win32.hpp"
#include "tests/support/win32_widgets.hpp"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <windowsx.h>
#include <commctrl.h>


using namespace QUIRN;
using namespace QUIRN::TestWin32;


namespace
{

constexpr int HOST_WIDTH = 400;
constexpr int HOST_HEIGHT = 300;


/// A widget that records what the window procedure told it.
class Probe : public Widget
{
    public:
        // The type decides the window's style and whether it gets a tooltip, so tests that look at
        // those pass their own.
        Probe(char const* text, int left, int top, int width, int height, Type type = PARAM_EDITOR)
            : Widget(text, left, top, width, height, type)
        {
        }

        bool paint() override
        {
            fill_rectangle(0, 0, width, height, color);

            return true;
        }

        bool mouse_down(int x, int y) override
        {
            last_x = x;
            last_y = y;
            ++downs;

            // The return value asks the window procedure to capture the mouse. Tests clear the
            // flag when a later event must be free to reach another window.
            return captures_on_press;
        }

        bool mouse_up(int x, int y) override
        {
            last_x = x;
            last_y = y;
            // Notes whether the widget still counted as pressed when the release came. False marks
            // a release without a press of its own, which must not become a click.
            ups.push_back(is_clicking);

            // Runs inside the handling of the release, so a test can change the windows between
            // the two presses of a double click.
            if (on_up) {
                on_up();
            }

            return true;
        }

        bool mouse_move(int x, int y, bool ctrl_held) override
        {
            last_x = x;
            last_y = y;
            last_ctrl = ctrl_held;
            // One entry for each move. Its value is the pressed state at that moment, so back()
            // tells whether the latest move was part of a press.
            moves.push_back(is_clicking);

            return true;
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

            return true;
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

        HWND hwnd() { return (HWND)get_platform_widget(); }

        Color color = 0x336699;
        bool captures_on_press = true;
        bool last_ctrl = false;
        int last_x = 0;
        int last_y = 0;
        int downs = 0;
        int clicks = 0;
        int leaves = 0;
        int double_clicks = 0;
        std::vector<bool> ups;
        std::vector<bool> moves;
        // Counted in notches and not in raw wheel units: a message with 120 is stored as 1.0 and
        // one with 60 as 0.5.
        std::vector<double> wheels;
        std::function<void()> on_up;
};


// Wraps the shared host in a new root for each test. What a test adds belongs to that root and is
// destroyed with it, while the host stays for the next test.
class Win32WidgetsTest : public ::testing::Test
{
    protected:
        /*
        One host window for the whole suite: without a window manager, wine
        waits a while for every top-level window that goes away.
        */
        static void SetUpTestSuite()
        {
            host = create_host_window(HOST_WIDTH, HOST_HEIGHT);
        }

        static void TearDownTestSuite()
        {
            DestroyWindow(host);
            pump();
        }

        void SetUp() override
        {
            ASSERT_NE(nullptr, host);
            root.reset(new ExternallyCreatedWindow(GetModuleHandleA(nullptr), host));
        }

        void TearDown() override
        {
            root.reset();
            // The pointer is parked in the host's last pixel after the widgets are gone, and the
            // messages still waiting are then drained, so that none of this reaches the next test.
            real_move(HOST_WIDTH - 1, HOST_HEIGHT - 1);
            pump();
        }

        // Gives the widget to the root, or to the given parent, and returns it with its own type.
        // The caller must not delete it.
        template<class WidgetClass>
        WidgetClass* add(WidgetClass* widget, WidgetBase* parent = nullptr)
        {
            (parent == nullptr ? root.get() : parent)->own(widget);

            return widget;
        }

        static HWND host;
        std::unique_ptr<ExternallyCreatedWindow> root;
};


HWND Win32WidgetsTest::host = nullptr;

}


TEST(Win32Widget, ColorrefExchangesRedAndBlue)
{
    // A COLORREF keeps blue in the high byte and red in the low one. BD, the blue part of
    // 0xB5B5BD, therefore moves to the front and the green byte stays in place.
    EXPECT_EQ(0x00BDB5B5u, to_colorref(0xB5B5BD));
    EXPECT_EQ(0x00332211u, to_colorref(0x112233));
    EXPECT_EQ(0x000000FFu, to_colorref(0xFF0000));
}


TEST_F(Win32WidgetsTest, SetUpMakesASubclassedStaticChildWindowWithStyleTextAndTooltip)
{
    struct Case
    {
            WidgetBase::Type type;
            DWORD style;
            bool has_tooltip;
    };

    Case const cases[] = {
        {WidgetBase::KNOB, 0x5000010E, true},
        {WidgetBase::CONTROLLER, 0x50000100, true},
        {WidgetBase::ABOUT_TEXT, 0x50000100, false},
    };

    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << "type=" << c.type);
        Probe* const probe = add(new Probe("Probe Label", 10, 20, 30, 40, c.type));
        HWND const window = probe->hwnd();
        char class_name[32] = {0};
        char text[64] = {0};
        RECT rect;

        ASSERT_NE(nullptr, window);
        GetClassNameA(window, class_name, sizeof(class_name));
        GetWindowTextA(window, text, sizeof(text));
        EXPECT_STREQ("Static", class_name);
        EXPECT_STREQ("Probe Label", text);
        // The mask clears bits 12 to 15 of the style, so the comparison does not depend on them.
        EXPECT_EQ(c.style, (DWORD)GetWindowLongA(window, GWL_STYLE) & 0xFFFF0FFF);
        EXPECT_EQ(host, GetParent(window));
        // The window holds the address of its widget, which lets a window procedure get from a
        // handle to the object.
        EXPECT_EQ((LONG_PTR)probe, GetWindowLongPtrA(window, GWLP_USERDATA));

        GetWindowRect(window, &rect);
        // GetWindowRect answers in screen coordinates. The rectangle is mapped as two points into
        // the host, which gives 10 + 30 = 40 for the right edge and 20 + 40 = 60 for the bottom.
        MapWindowPoints(nullptr, host, (POINT*)&rect, 2);
        EXPECT_EQ(10, rect.left);
        EXPECT_EQ(20, rect.top);
        EXPECT_EQ(40, rect.right);
        EXPECT_EQ(60, rect.bottom);

        HWND const tooltip = (HWND)probe->get_platform().get_tooltip();

        EXPECT_EQ(c.has_tooltip, tooltip != nullptr);

        if (tooltip != nullptr) {
            char tip[64] = {0};
            TTTOOLINFOA info;

            ZeroMemory(&info, sizeof(info));
            // The size without the structure's last, reserved field, which older common controls
            // accept as well.
            info.cbSize = TTTOOLINFOA_V2_SIZE;
            info.hwnd = host;
            // A tool is found by the pair of hwnd and uId. Here that is the host and the widget's
            // own window handle, so both must match what the widget registered.
            info.uId = (UINT_PTR)window;
            info.lpszText = tip;
            EXPECT_EQ(1, (int)SendMessageA(tooltip, TTM_GETTOOLCOUNT, 0, 0));
            SendMessageA(tooltip, TTM_GETTEXTA, sizeof(tip), (LPARAM)&info);
            EXPECT_STREQ("Probe Label", tip);
        }
    }
}


TEST_F(Win32WidgetsTest, WindowMessagesBecomeMouseOperations)
{
    Probe* const probe = add(new Probe("probe", 50, 50, 100, 100));
    HWND const window = probe->hwnd();

    // The low word holds the keys and the high word the wheel's turn. SendMessageA returns after
    // the window procedure has run, so the results can be read at once without pumping.
    SendMessageA(window, WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, 120), 0);
    SendMessageA(window, WM_MOUSEWHEEL, MAKEWPARAM(0, 60), 0);
    // The high word is unsigned but carries a signed number: -120 travels as 65416 and must come
    // out as -1.0, not as a large positive turn.
    SendMessageA(window, WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)(short)-120), 0);
    ASSERT_EQ(3u, probe->wheels.size());
    EXPECT_DOUBLE_EQ(1.0, probe->wheels[0]);
    EXPECT_DOUBLE_EQ(0.5, probe->wheels[1]);
    EXPECT_DOUBLE_EQ(-1.0, probe->wheels[2]);

    SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 6));
    EXPECT_EQ(window, GetCapture());
    EXPECT_TRUE(probe->has_mouse_capture());

    // While the mouse is captured the pointer may be left of or above the window. The coordinates
    // are signed 16 bit values, so -10 must not arrive as 65526.
    SendMessageA(window, WM_MOUSEMOVE, MK_LBUTTON | MK_CONTROL, MAKELPARAM(-10, -20));
    EXPECT_EQ(-10, probe->last_x);
    EXPECT_EQ(-20, probe->last_y);
    EXPECT_TRUE(probe->last_ctrl);
    EXPECT_TRUE(probe->moves.back());

    SendMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(-10, -20));
    EXPECT_EQ(nullptr, GetCapture());
    // The release was outside the window, yet it still ends the press as a click, because the
    // capture brought it here.
    EXPECT_EQ(1, probe->clicks);

    SendMessageA(window, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 6));
    EXPECT_EQ(1, probe->double_clicks);

    SendMessageA(window, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(1, probe->leaves);
}


TEST_F(Win32WidgetsTest, LostCaptureEndsThePress)
{
    Probe* const probe = add(new Probe("probe", 50, 50, 100, 100));
    Probe* const other = add(new Probe("other", 200, 50, 100, 100));

    SendMessageA(probe->hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    ASSERT_TRUE(probe->is_being_clicked());

    // Taking the capture makes Windows notify the window that loses it, and this happens before
    // SetCapture returns. The press must end there, as its release may go to the other window.
    SetCapture(other->hwnd());
    EXPECT_FALSE(probe->has_mouse_capture());
    EXPECT_FALSE(probe->is_being_clicked());
    ReleaseCapture();

    SendMessageA(probe->hwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
    EXPECT_FALSE(probe->moves.back());

    /* A move without the button ends a press whose release went elsewhere. */
    probe->captures_on_press = false;
    SendMessageA(probe->hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    // The message carries no MK_LBUTTON, which tells the widget that the button is already up.
    // Without a capture this is how it learns of a release it did not get.
    SendMessageA(probe->hwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
    EXPECT_FALSE(probe->is_being_clicked());
}


TEST_F(Win32WidgetsTest, TimerMessagesOfOtherWidgetsAreForwarded)
{
    // Read before the background exists, because creating that widget takes the next number from
    // the shared counter.
    std::uint64_t const expected_id = Widget::next_timer_id + 1;
    Widget* const background = add(new Widget("bg", 0, 0, 100, 100, WidgetBase::BACKGROUND));
    Probe* const probe = add(new Probe("probe", 0, 0, 10, 10));

    EXPECT_EQ(expected_id, background->get_timer_id());
    EXPECT_TRUE(background->is_timer_running());
    EXPECT_FALSE(probe->is_timer_running());
    // The probe runs no timer, so this message is not its own. It has to be passed on and answered
    // with 0.
    EXPECT_EQ(0, (int)SendMessageA(probe->hwnd(), WM_TIMER, 1, 0));
    // Gives the background's real timer time to fire. Nothing is checked afterwards; the messages
    // just have to be handled without trouble.
    pump(200);
}


TEST_F(Win32WidgetsTest, RealMouseInputReachesTheTopmostWidgetAndTheTooltipShows)
{
    Probe* const older = add(new Probe("Older label", 20, 20, 100, 100));
    Probe* const newer = add(new Probe("Newer label", 60, 60, 100, 100));

    // The point (70, 70) lies in both widgets, which overlap from 60 to 119 on each axis, so the
    // stacking order decides which one gets the move.
    real_move(70, 70);
    EXPECT_FALSE(older->moves.empty()) << "a new child lies below its older siblings";
    EXPECT_TRUE(newer->moves.empty());

    /* The older widget handles every move, yet its tooltip still sees them. */
    real_move(75, 72);

    HWND const tooltip = (HWND)older->get_platform().get_tooltip();

    ASSERT_NE(nullptr, tooltip);
    pump_until([&] { return IsWindowVisible(tooltip) != FALSE; });
    EXPECT_TRUE(IsWindowVisible(tooltip));

    char text[64] = {0};

    GetWindowTextA(tooltip, text, sizeof(text));
    EXPECT_STREQ("Older label", text);

    // Still inside the newer widget, which ends at 159, but beyond the older one, which ends at
    // 119. The older one must hear once that the pointer left.
    real_move(140, 140);
    pump(100);
    EXPECT_EQ(1, older->leaves);
}


TEST_F(Win32WidgetsTest, SecondPressOfADoubleClickOnAWindowThatTheFirstClickOpenedIsNoClick)
{
    Probe* const opener = add(new Probe("opener", 20, 20, 100, 100));
    // Has the same rectangle as the opener, so that both presses at (50, 50) can hit different
    // windows without the pointer moving.
    Probe* const overlay = add(new Probe("overlay", 20, 20, 100, 100));

    overlay->hide();
    // A captured mouse would tie the input to the window pressed first. Without capture, each
    // press goes to whatever lies under the pointer.
    opener->captures_on_press = false;
    overlay->captures_on_press = false;
    opener->on_up = [overlay]() {
        overlay->show();
        overlay->bring_to_top();
    };

    real_click(50, 50);
    ASSERT_TRUE(IsWindowVisible(overlay->hwnd()));
    real_click(50, 50);

    // The overlay does get the release, but its press was the second half of a double click, so
    // the widget does not count as pressed and no click follows.
    ASSERT_EQ(1u, overlay->ups.size());
    EXPECT_FALSE(overlay->ups[0]);
    EXPECT_EQ(0, overlay->clicks);

    // After the double click time the same spot takes an ordinary click again, which shows that
    // the overlay was not left ignoring input.
    Sleep(GetDoubleClickTime() + 100);
    real_click(50, 50);
    ASSERT_EQ(2u, overlay->ups.size());
    EXPECT_TRUE(overlay->ups[1]);
    EXPECT_EQ(1, overlay->clicks);
}


TEST_F(Win32WidgetsTest, DrawingReachesTheScreenAndTransparentWidgetsShowWhatLiesBeneath)
{
    struct Painter : public Widget
    {
            Painter()
                : Widget("painter", 0, 0, 200, 100, WidgetBase::CONTROLLER)
            {
            }

            bool paint() override
            {
                fill_rectangle(0, 0, 200, 50, 0x112233);
                // The box fills the lower half, y from 50 to 99, and the text starts after a
                // padding of 10 pixels.
                draw_text("A&B", 12, 0, 50, 200, 50, 0xFFFFFF, 0x445566, BOLD, 10, LEFT);

                return true;
            }
    };

    Painter* const painter = add(new Painter());
    TransparentWidget* const transparent = add(
        new TransparentWidget("transparent", 0, 0, 200, 100, WidgetBase::TAB_BODY)
    );

    // A new child lies below its older siblings, so without this the painter would cover the
    // transparent widget and the test would show nothing about transparency.
    transparent->bring_to_top();
    // RDW_UPDATENOW has the windows painted before the call returns, and RDW_ALLCHILDREN includes
    // the widgets on the host.
    RedrawWindow(host, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    pump(100);

    EXPECT_EQ(to_colorref(0x112233), screen_pixel(100, 25));
    EXPECT_EQ(to_colorref(0x445566), screen_pixel(2, 52)) << "the text box is filled";
    EXPECT_EQ(to_colorref(0x445566), screen_pixel(5, 75)) << "padding left of the text";

    bool has_text = false;

    // The exact pixels of a glyph depend on the font, so any pixel in this area that differs from
    // the box color counts as text.
    for (int x = 10; x != 60 && !has_text; ++x) {
        for (int y = 55; y != 95 && !has_text; ++y) {
            has_text = screen_pixel(x, y) != to_colorref(0x445566);
        }
    }

    EXPECT_TRUE(has_text);
    (void)painter;
}


/*
The longest texts of the editor in their boxes, drawn as the editor draws them. The box sizes are
fixed pixels, so the text must be too: at any scaling of the display (the prefix's LogPixels,
given to this program in QUIRN_EXPECT_LOG_PIXELS) it keeps a margin inside its box on both sides
and its 96 dpi height.
*/
TEST_F(Win32WidgetsTest, TextFitsItsBoxAtAnyDisplayScaling)
{
    char const* const expected_log_pixels = std::getenv("QUIRN_EXPECT_LOG_PIXELS");

    // The variable is optional. Without it the text is measured at whatever scaling is in force;
    // with it, a prefix that did not take the wanted scaling fails here and not in a misleading
    // way later.
    if (expected_log_pixels != nullptr) {
        HDC const screen = GetDC(nullptr);
        int const log_pixels = GetDeviceCaps(screen, LOGPIXELSY);

        ReleaseDC(nullptr, screen);
        ASSERT_EQ(std::atoi(expected_log_pixels), log_pixels) << "the prefix's scaling";
    }

    struct Case
    {
            char const* text;
            int font_size;
            int width;
            int height;
            WidgetBase::FontWeight weight;
    };

    Case const cases[] = {
        {"24000.0", 11, 56, 20, WidgetBase::NORMAL}, /* a knob's value */
        {"Mix&Mod", 10, 56, 20, WidgetBase::NORMAL}, /* a knob's option */
        {"(none)", 10, 56, 16, WidgetBase::NORMAL},  /* a knob's controller */
        {"PtchWh", 10, 56, 16, WidgetBase::BOLD},    /* a controlled knob's controller */
    };

    constexpr WidgetBase::Color background = 0x000000;

    struct TextBox : public Widget
    {
            TextBox(Case const& c)
                : Widget(c.text, 10, 10, c.width, c.height, WidgetBase::CONTROLLER),
                  box(c)
            {
            }

            bool paint() override
            {
                draw_text(box.text, box.font_size, 0, 0, width, height, 0xFFFFFF, background, box.weight);

                return true;
            }

            // A copy, so that painting does not depend on the lifetime of the case it was built
            // from.
            Case const box;
    };

    for (Case const& c : cases) {
        // Removes the box of the case before. All boxes share one place and a new child goes below
        // the older ones, so an old box would hide the new text.
        root.reset(new ExternallyCreatedWindow(GetModuleHandleA(nullptr), host));
        add(new TextBox(c));

        repaint(host);

        std::vector<COLORREF> const pixels = capture_screen(10, 10, c.width, c.height);
        // Starting values that any ink replaces. If nothing is drawn, the left edge stays at the
        // width and the right edge at -1, and the first assertion below catches it.
        int ink_left = c.width;
        int ink_right = -1;
        int ink_top = c.height;
        int ink_bottom = -1;

        for (int y = 0; y != c.height; ++y) {
            for (int x = 0; x != c.width; ++x) {
                if (pixels[(std::size_t)(y * c.width + x)] != to_colorref(background)) {
                    ink_left = std::min(ink_left, x);
                    ink_right = std::max(ink_right, x);
                    ink_top = std::min(ink_top, y);
                    ink_bottom = std::max(ink_bottom, y);
                }
            }
        }

        ASSERT_LE(ink_left, ink_right) << c.text << ": nothing drawn";
        EXPECT_GE(ink_left, 1) << c.text << ": cut on the left";
        // Leaves at least one empty column on each side: in a box 56 pixels wide, ink may lie in
        // columns 1 to 54.
        EXPECT_LE(ink_right, c.width - 2) << c.text << ": cut on the right";
        // Converts points to pixels at 96 dpi, rounded: 11 points allow 15 rows of ink and 10
        // points allow 13.
        EXPECT_LE(ink_bottom - ink_top + 1, MulDiv(c.font_size, 96, 72))
            << c.text << ": taller than its 96 dpi font";
    }
}


TEST_F(Win32WidgetsTest, DeletingTheRootWrapperDestroysEveryWindowButTheHosts)
{
    Probe* const outer = add(new Probe("outer", 0, 0, 100, 100));
    Probe* const inner = add(new Probe("inner", 0, 0, 10, 10), outer);
    // The handles are taken now because the widget objects are gone after the reset, while a plain
    // handle can still be given to IsWindow.
    HWND const outer_window = outer->hwnd();
    HWND const inner_window = inner->hwnd();
    HWND const tooltip = (HWND)inner->get_platform().get_tooltip();

    root.reset();

    EXPECT_FALSE(IsWindow(outer_window));
    EXPECT_FALSE(IsWindow(inner_window));
    EXPECT_FALSE(IsWindow(tooltip));
    EXPECT_TRUE(IsWindow(host));
}


TEST_F(Win32WidgetsTest, BitmapsLoadCopyAndFree)
{
    Widget loader("");

    EXPECT_EQ(nullptr, loader.load_image(GetModuleHandleA(nullptr), "NO SUCH BITMAP"));

    BITMAPINFO info;
    void* bits = nullptr;

    ZeroMemory(&info, sizeof(info));
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = 4;
    // A negative height makes the bitmap top-down, so the first pixels in memory are its top row.
    // With a positive height the two colors filled in below would change places.
    info.bmiHeader.biHeight = -8;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;

    HBITMAP const strip = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);

    ASSERT_NE(nullptr, strip);

    std::uint32_t* const pixels = (std::uint32_t*)bits;

    for (int i = 0; i != 32; ++i) {
        // Four pixels to a row: the first 16 make rows 0 to 3 black and the other 16 make rows 4
        // to 7 red.
        pixels[i] = i < 16 ? 0x000000 : 0xFF0000;
    }

    // Copies the lower 4 by 4 square, starting at row 4. A copy that ignored the offset would be
    // black.
    WidgetBase::Image const frame = loader.copy_image_region(strip, 0, 4, 4, 4);
    HDC const context = CreateCompatibleDC(nullptr);
    HGDIOBJ const old = SelectObject(context, (HGDIOBJ)frame);

    EXPECT_EQ(to_colorref(0xFF0000), GetPixel(context, 0, 0));
    EXPECT_EQ(to_colorref(0xFF0000), GetPixel(context, 3, 3));

    // The frame must leave the context before it is deleted, since a bitmap that is still selected
    // cannot be freed.
    SelectObject(context, old);
    DeleteDC(context);
    loader.delete_image(frame);
    loader.delete_image(strip);
    // Deleting no image has to be harmless, so callers need not check for null.
    loader.delete_image(nullptr);
}

#endif
