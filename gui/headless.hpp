#ifndef QUIRN__GUI__HEADLESS_HPP
#define QUIRN__GUI__HEADLESS_HPP

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "gui/widget.hpp"


namespace QUIRN
{

/*
A window system of our own, in memory, for building and driving the editor
natively (tests, screenshots). It keeps the Win32 behaviour that the editor
depends on:

 - a new child window lies below its older siblings; bring_to_top() raises;
 - the mouse goes to the deepest visible window under the pointer that takes
   mouse input (a BACKGROUND style window lets it fall through, like a STATIC
   without SS_NOTIFY), or to the window holding the capture, with coordinates
   relative to that window (negative outside it);
 - a second press on the same window within 500 ms and 2 pixels is a double
   click; a leave notification follows a tracked window when the mouse goes
   elsewhere; the mouse wheel goes to the focused window and climbs to the
   parent while nobody handles it;
 - tooltips see only the mouse moves that a widget passes on, and show the
   label after the mouse has rested 500 ms on the widget;
 - the background's 56 ms timer ticks as the test advances the clock;
 - painting goes parent first, then the children from the bottom to the top,
   each clipped to its window, into one frame buffer of the host's window.
*/

class HeadlessDisplay;
class HeadlessWindow;


/// A bitmap of 0xRRGGBB pixels, row by row from the top.
class HeadlessImage
{
    public:
        HeadlessImage(int width, int height, WidgetBase::Color fill = 0x000000);

        WidgetBase::Color get(int x, int y) const;
        void set(int x, int y, WidgetBase::Color color);
        void fill(int left, int top, int width, int height, WidgetBase::Color color);

        /// 24-bit uncompressed BMP, bottom-up, as the resources are stored.
        bool write_bmp(std::string const& path) const;
        static bool read_bmp(std::string const& path, HeadlessImage& image);

        int const width;
        int const height;
        std::vector<WidgetBase::Color> pixels;
};


/**
 * \brief What load_image() finds: natively the editor's platform data points
 *        to one of these (a null platform data finds nothing).
 */
class HeadlessImageLibrary
{
    public:
        /// Names are matched case-insensitively, as resource names are.
        void add(std::string const& name, HeadlessImage const& image);
        bool add_bmp_file(std::string const& name, std::string const& path);
        HeadlessImage const* find(char const* name) const;

    private:
        static std::string normalize(std::string const& name);

        std::map<std::string, HeadlessImage> images;
};


/// One drawing operation of a paint, as the widget asked for it.
struct HeadlessDrawCall
{
        enum Kind {
            FILL_RECTANGLE = 1,
            DRAW_TEXT = 2,
            DRAW_IMAGE = 3,
        };

        Kind kind;
        std::string text;
        int font_size;
        int left;
        int top;
        int width;
        int height;
        WidgetBase::Color color;
        WidgetBase::Color background;
        WidgetBase::FontWeight font_weight;
        int padding;
        WidgetBase::TextAlignment alignment;
        WidgetBase::Image image;
};


/// What the window system tells a window; mirrors the Win32 messages.
struct HeadlessMessage
{
        enum Kind {
            DESTROY,
            PAINT,
            TIMER,
            MOUSE_MOVE,
            LEFT_BUTTON_DOWN,
            LEFT_BUTTON_UP,
            LEFT_BUTTON_DOUBLE_CLICK,
            MOUSE_WHEEL,
            MOUSE_LEAVE,
            CAPTURE_CHANGED,
        };

        Kind kind;
        int x = 0;
        int y = 0;
        bool ctrl_held = false;
        bool left_button_held = false;

        /// Wheel movement in the window system's units: 120 per notch.
        int wheel_delta = 0;

        std::uint64_t timer_id = 0;
};


class HeadlessWindow
{
        friend class HeadlessDisplay;

    public:
        /// WS_CHILD | WS_VISIBLE with SS_BITMAP, SS_NOTIFY as in Win32.
        static constexpr std::uint32_t VISIBLE = 0x10000000;
        static constexpr std::uint32_t NOTIFY = 0x00000100;

        /// Creates a child window of parent, below its older siblings.
        HeadlessWindow(
            HeadlessWindow& parent,
            Widget* widget,
            std::string const& text,
            std::uint32_t style,
            int left,
            int top,
            int width,
            int height
        );

        ~HeadlessWindow();

        HeadlessWindow(HeadlessWindow const&) = delete;
        HeadlessWindow& operator=(HeadlessWindow const&) = delete;

        HeadlessDisplay& get_display() const { return display; }
        HeadlessWindow* get_parent() const { return parent; }
        Widget* get_widget() const { return widget; }

        /// Children from the top of the z-order to the bottom.
        std::vector<HeadlessWindow*> const& get_children() const { return children; }

        std::string const& get_text() const { return text; }
        std::uint32_t get_style() const { return style; }
        int get_left() const { return left; }
        int get_top() const { return top; }
        int get_width() const { return width; }
        int get_height() const { return height; }
        int get_absolute_left() const;
        int get_absolute_top() const;

        bool is_visible() const; ///< The window and every ancestor are shown.
        bool is_shown() const { return shown; }
        bool takes_mouse() const { return (style & NOTIFY) != 0; }
        unsigned int get_redraw_count() const { return redraw_count; }

        bool has_tooltip() const { return tooltip_created; }
        std::string const& get_tooltip_text() const { return tooltip_text; }

        void set_shown(bool shown);
        void bring_to_top();
        void invalidate() { ++redraw_count; }
        void add_tooltip(std::string const& text);
        void remove_tooltip();

    private:
        /// Only the display makes its host window.
        HeadlessWindow(HeadlessDisplay& display, int width, int height);

        HeadlessWindow* find_mouse_target(int x, int y);
        void detach_widget() { widget = nullptr; }

        HeadlessDisplay& display;
        HeadlessWindow* parent;
        Widget* widget;
        std::vector<HeadlessWindow*> children;
        std::string text;
        std::string tooltip_text;
        std::uint32_t style;
        int left;
        int top;
        int width;
        int height;
        unsigned int redraw_count;
        bool shown;
        bool tooltip_created;
};


/**
 * \brief The host's window and the window system around it: mouse, clock,
 *        timers, focus, capture, tooltips and the frame buffer.
 */
class HeadlessDisplay
{
        friend class HeadlessWindow;

    public:
        static constexpr int DOUBLE_CLICK_TIME_MS = 500;
        static constexpr int DOUBLE_CLICK_DISTANCE = 2;
        static constexpr int TOOLTIP_DELAY_MS = 500;
        static constexpr int WHEEL_DELTA = 120;
        static constexpr WidgetBase::Color HOST_COLOR = 0x102030;

        explicit HeadlessDisplay(int width = 980, int height = 600);
        ~HeadlessDisplay();

        HeadlessDisplay(HeadlessDisplay const&) = delete;
        HeadlessDisplay& operator=(HeadlessDisplay const&) = delete;

        /// The host's window: the parent window to build an editor in.
        HeadlessWindow* get_host_window() { return &host; }

        /* Input; coordinates are relative to the host's window. */

        void move_mouse(int x, int y, bool ctrl_held = false);
        void press_left();
        void release_left();
        void click_at(int x, int y);
        void double_click_at(int x, int y);
        void drag(int from_x, int from_y, int to_x, int to_y, bool ctrl_held = false);
        void wheel(int wheel_delta, bool ctrl_held = false);
        void wheel_notches(double notches, bool ctrl_held = false);

        /// Another window takes the mouse capture, as when the user switches
        /// to another application in the middle of a drag.
        void steal_capture();

        /// Lets time pass: timers tick, tooltips come up.
        void advance_time(int milliseconds);
        std::uint64_t get_time() const { return now; }

        int get_mouse_x() const { return mouse_x; }
        int get_mouse_y() const { return mouse_y; }

        /// The window that a press at (x, y) would reach (ignoring capture).
        HeadlessWindow* window_at(int x, int y);
        Widget* widget_at(int x, int y);

        HeadlessWindow* get_capture() const { return capture; }
        HeadlessWindow* get_focus() const { return focused; }

        /// The label of the tooltip on screen, or null.
        char const* get_shown_tooltip();

        /// Paints every visible window into the frame buffer.
        void render();
        HeadlessImage const& get_frame() const { return frame; }
        WidgetBase::Color get_pixel(int x, int y) const { return frame.get(x, y); }
        unsigned int get_timer_count() const { return (unsigned int)timers.size(); }

        /* Calls of the widget layer (the window system's API). */

        void set_capture(HeadlessWindow* window);
        void release_capture();
        void set_focus(HeadlessWindow* window) { focused = window; }
        void track_mouse_leave(HeadlessWindow* window) { tracked = window; }
        void start_timer(HeadlessWindow* window, std::uint64_t id, int period_ms);
        void kill_timer(HeadlessWindow* window, std::uint64_t id);
        void relay_to_tooltip(HeadlessWindow* window, int x, int y);

        /// Clip rectangle and origin of the paint in progress, or null.
        HeadlessWindow* get_painted_window() const { return painted_window; }
        void paint_pixel_rectangle(
            int left,
            int top,
            int width,
            int height,
            WidgetBase::Color color
        );
        void paint_image(HeadlessImage const& image, int left, int top, int width, int height);

    private:
        struct Timer
        {
                HeadlessWindow* window;
                std::uint64_t id;
                int period_ms;
                std::uint64_t next_tick;
        };

        struct Clip
        {
                int left;
                int top;
                int right;
                int bottom;
        };

        static bool send(HeadlessWindow* window, HeadlessMessage const& message);

        void forget(HeadlessWindow* window);
        void paint_tree(HeadlessWindow& window, Clip clip);
        HeadlessWindow* mouse_target();
        void check_leave(HeadlessWindow* target);
        HeadlessMessage mouse_message(
            HeadlessMessage::Kind kind,
            HeadlessWindow* target
        ) const;

        HeadlessWindow host;
        HeadlessImage frame;
        std::vector<Timer> timers;
        std::uint64_t now;

        HeadlessWindow* capture;
        HeadlessWindow* focused;
        HeadlessWindow* tracked;

        HeadlessWindow* last_press_window;
        std::uint64_t last_press_time;
        int last_press_x;
        int last_press_y;
        bool has_last_press;

        HeadlessWindow* tooltip_tool;
        std::uint64_t tooltip_since;
        int tooltip_x;
        int tooltip_y;

        HeadlessWindow* painted_window;
        Clip paint_clip;

        int mouse_x;
        int mouse_y;
        bool ctrl_held;
        bool left_button_held;
};


/**
 * \brief The headless platform part of a widget: its HeadlessWindow, whose
 *        messages process_message() turns into WidgetBase operations the
 *        same way the Win32 layer does, and the drawing it was asked for.
 */
class Widget::Platform
{
        friend class Widget;
        friend class HeadlessWindow;

    public:
        Platform(Widget& widget, HeadlessWindow* window);

        Platform(Platform const&) = delete;
        Platform& operator=(Platform const&) = delete;

        /// The window procedure: one message, answered true when handled.
        bool process_message(HeadlessMessage const& message);

        /* For tests. */

        HeadlessWindow* get_window() const { return window; }
        std::vector<HeadlessDrawCall> const& get_draw_calls() const { return draw_calls; }
        unsigned int get_default_paint_count() const { return default_paint_count; }

    private:
        /// Where an unhandled message goes: the STATIC class's own behaviour
        /// and the tooltip that subclassed the window before us.
        bool call_original_window_procedure(HeadlessMessage const& message);

        bool is_second_press_of_double_click(HeadlessMessage const& message);
        void window_destroyed();

        Widget& widget;
        HeadlessWindow* window;
        std::vector<HeadlessDrawCall> draw_calls;
        unsigned int default_paint_count;
};

}

#endif
