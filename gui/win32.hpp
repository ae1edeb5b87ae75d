#ifndef QUIRN__GUI__WIN32_HPP
#define QUIRN__GUI__WIN32_HPP

#include "gui/widget.hpp"

#ifdef _WIN32

#include <cstdint>


namespace QUIRN
{

/// 0xRRGGBB to a COLORREF: red and blue bytes exchanged.
std::uint32_t to_colorref(WidgetBase::Color color);


/**
 * \brief The Win32 part of a widget: every widget is a child window of class
 *        "STATIC" whose window procedure is replaced by process_message(),
 *        which turns window messages into WidgetBase operations.
 *
 * Win32 types appear here only as their underlying integer and pointer types,
 * so that including this header never drags <windows.h> (and its macros) into
 * the editor's code: a window or a drawing context is a void*, a message
 * parameter a std::uintptr_t or std::intptr_t.
 */
class Widget::Platform
{
        friend class Widget;

    public:
        typedef std::uintptr_t WParam;
        typedef std::intptr_t LParam;
        typedef std::intptr_t Result;

        /// The window procedure installed on every widget window.
        static Result process_message(
            void* window,
            unsigned int message,
            WParam wparam,
            LParam lparam
        );

        explicit Platform(Widget& widget);

        Platform(Platform const&) = delete;
        Platform& operator=(Platform const&) = delete;

        /* For tests. */

        void* get_tooltip() const { return tooltip; }

    private:
        void* create_tooltip(void* module_handle, void* parent_window, void* window);
        Result call_original_window_procedure(
            unsigned int message,
            WParam wparam,
            LParam lparam
        );
        Result handle_message(unsigned int message, WParam wparam, LParam lparam);
        Result handle_left_button_down(WParam wparam, LParam lparam);
        bool is_second_press_of_double_click() const;
        void remember_press(bool is_double_click);

        Widget& widget;
        void* hdc;
        void* original_window_procedure;
        void* tooltip;
};

}

#endif

#endif
