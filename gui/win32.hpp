#ifndef QUIRN__GUI__WIN32_HPP
#define QUIRN__GUI__WIN32_HPP

#include "gui/widget.hpp"

#ifndef _WIN32
/* Natively the headless layer stands in for the Win32 one. */
#include "gui/headless.hpp"
#else

#include <cstdint>


namespace QUIRN
{

/**
 * \brief The Win32 widget layer: every widget is a child window of class
 *        "STATIC" whose window procedure is replaced by process_message(),
 *        which turns window messages into WidgetBase operations.
 *
 * Win32 types appear here only as their underlying integer and pointer types,
 * so that including this header never drags <windows.h> (and its macros) into
 * the editor's code: a window or a drawing context is a void*, a message
 * parameter a std::uintptr_t or std::intptr_t.
 */
class Widget : public WidgetBase
{
    public:
        typedef WidgetText Text;

        typedef std::uintptr_t WParam;
        typedef std::intptr_t LParam;
        typedef std::intptr_t Result;

        static constexpr std::uint32_t STYLE_BACKGROUND = 0x5000000E;
        static constexpr std::uint32_t STYLE_KNOB = 0x5000010E;
        static constexpr std::uint32_t STYLE_OTHER = 0x50000100;
        static constexpr unsigned int TIMER_PERIOD_MS = 56;

        /// The patch-file dialogs' filter list: two pairs of description and
        /// pattern, each ended by a NUL, the list by a second NUL (53 bytes).
        static constexpr char FILTER_STR[] = (
            "QUIRN Patches (*.quirn)\0*.quirn\0All Files (*.*)\0*.*\0"
        );

        /// Starts at 'QUIR'; every background's timer takes the next value.
        static std::uint64_t next_timer_id;

        static std::uint32_t style_of(Type type);

        /// 0xRRGGBB to a COLORREF: red and blue bytes exchanged.
        static std::uint32_t to_colorref(Color color);

        /// The window procedure installed on every widget window.
        static Result process_message(
            void* window,
            unsigned int message,
            WParam wparam,
            LParam lparam
        );

        /// Never set up; only loads, copies and frees bitmaps.
        explicit Widget(char const* text);

        /// Wraps an existing window.
        Widget(void* platform_data, void* platform_widget, Type type);

        Widget(char const* text, int left, int top, int width, int height, Type type);

        virtual ~Widget() override;

        virtual Image load_image(void* platform_data, char const* name) override;

        virtual Image copy_image_region(
            Image source,
            int left,
            int top,
            int width,
            int height
        ) override;

        virtual void delete_image(Image image) override;

        virtual void show() override;
        virtual void hide() override;
        virtual void focus() override;
        virtual bool is_in_active_window() const override;
        virtual void bring_to_top() override;
        virtual void redraw() override;

        virtual void set_up(void* platform_data, WidgetBase* parent) override;

        virtual void fill_rectangle(
            int left,
            int top,
            int width,
            int height,
            Color color
        ) override;

        virtual void draw_text(
            char const* text,
            int font_size,
            int left,
            int top,
            int width,
            int height,
            Color color,
            Color background,
            FontWeight font_weight = FontWeight::NORMAL,
            int padding = 0,
            TextAlignment alignment = TextAlignment::CENTER
        ) override;

        virtual void draw_image(
            Image image,
            int left,
            int top,
            int width,
            int height
        ) override;

        /* For tests. */

        void* get_tooltip() const { return tooltip; }
        std::uint32_t get_window_style() const { return window_style; }
        std::uint64_t get_timer_id() const { return timer_id; }
        bool is_timer_running() const { return is_timer_started; }
        bool has_mouse_capture() const { return is_mouse_captured; }
        char const* get_window_text() const { return window_text.c_str(); }

    protected:
        void* create_tooltip(void* module_handle, void* parent_window, void* window);
        Result call_original_window_procedure(
            unsigned int message,
            WParam wparam,
            LParam lparam
        );
        void capture_mouse();
        void release_captured_mouse();

    private:
        Result handle_message(unsigned int message, WParam wparam, LParam lparam);
        Result handle_left_button_down(WParam wparam, LParam lparam);
        bool is_second_press_of_double_click() const;
        void remember_press(bool is_double_click);

        void* hdc;
        Text class_name;
        Text window_text;
        std::uint32_t window_style;
        void* original_window_procedure;
        void* tooltip;
        std::uint64_t timer_id;
        bool is_mouse_captured;
        bool is_timer_started;
};


/// Paints its image if it has one and nothing otherwise, so that the widget
/// beneath shows through.
class TransparentWidget : public Widget
{
    public:
        TransparentWidget(
            char const* text,
            int left,
            int top,
            int width,
            int height,
            Type type
        );

        virtual bool paint() override;
};


/// The host's window as the root of the widget tree: never set up (no
/// subclassing, no tooltip), never destroyed by the editor.
class ExternallyCreatedWindow : public Widget
{
    public:
        ExternallyCreatedWindow(void* platform_data, void* window);
        virtual ~ExternallyCreatedWindow() override;
};

}

#endif

#endif
