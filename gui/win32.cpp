/*
 * Runs widgets as Win32 windows: creates them, turns their messages into widget operations and
 * paints them with GDI. set_up() creates the window, lets a tooltip hook it and then installs
 * window_procedure(). From there a message goes through process_message(), which finds the widget
 * in the window's user data, to handle_message(), which calls the widget's handlers and falls back
 * on the previous procedure. The drawing methods work only during WM_PAINT, while the device
 * context is held. The click and capture flags, together with one last press shared by all
 * widgets, decide whether a button release counts as a click.
 */
#include <cstdlib>

#include "gui/win32.hpp"
#include "gui/gui.hpp"

/* After our own headers, so that its macros cannot touch them. */
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <windowsx.h>
#include <commctrl.h>


namespace QUIRN
{

namespace
{

// Has the exact signature and calling convention that Windows calls, and converts to the plain
// integer and pointer types of the header, which keeps windows.h out.
LRESULT CALLBACK window_procedure(
    HWND const window,
    UINT const message,
    WPARAM const wparam,
    LPARAM const lparam
)
{
    typedef Widget::Platform Platform;

    return (LRESULT)Platform::process_message(
        (void*)window, message, (Platform::WParam)wparam, (Platform::LParam)lparam
    );
}


/*
The tooltip class belongs to the common controls, which a host may or may
not have initialised: the first widget that needs a tooltip does it.
*/
void initialize_common_controls()
{
    static bool is_initialized = false;

    if (is_initialized) {
        return;
    }

    INITCOMMONCONTROLSEX controls;

    controls.dwSize = sizeof(controls);
    controls.dwICC = ICC_WIN95_CLASSES;
    InitCommonControlsEx(&controls);
    is_initialized = true;
}


/*
The last left press that reached any widget window. The system turns a
second press into a double click only when it lands on the same window; when
the first click opened a new window under the pointer (the controller
selector), the second press of the same double click arrives there as an
ordinary press, and it must not count as the start of a click.
*/
struct LastPress
{
        HWND window = nullptr;
        DWORD time = 0;
        int x = 0;
        int y = 0;
        // False before the first press and again after a completed double click, so that the next
        // press is compared with nothing.
        bool is_set = false;
};

// One record for all widgets, because the two presses to be compared arrive at different windows.
LastPress last_press;

}


std::uint32_t to_colorref(WidgetBase::Color const color)
{
    // Green stays in place while the outer bytes trade places: 0x112233 gives 0x2200 | 0x11 |
    // 0x330000, which is 0x332211.
    return (color & 0xFF00) | ((color >> 16) & 0xFF) | ((color << 16) & 0xFF0000);
}


Widget::Platform::Platform(Widget& widget)
    : widget(widget),
      hdc(nullptr),
      original_window_procedure(nullptr),
      tooltip(nullptr)
{
}


Widget::Widget(char const* const text)
    : WidgetBase(text),
      window_style(0),
      platform(new Platform(*this)),
      timer_id(0),
      is_mouse_captured(false),
      is_timer_started(false)
{
}


Widget::Widget(void* const platform_data, void* const platform_widget, Type const type)
    : WidgetBase(platform_data, platform_widget, type),
      window_style(0),
      platform(new Platform(*this)),
      timer_id(0),
      is_mouse_captured(false),
      is_timer_started(false)
{
}


// Creates no window yet: it stores the class name, text and style that set_up() later hands to
// CreateWindowExA().
Widget::Widget(
    char const* const text,
    int const left,
    int const top,
    int const width,
    int const height,
    Type const type
)
    : WidgetBase(text, left, top, width, height, type),
      class_name("STATIC"),
      window_text(text),
      window_style(style_of(type)),
      platform(new Platform(*this)),
      timer_id(0),
      is_mouse_captured(false),
      is_timer_started(false)
{
}


Widget::~Widget()
{
    // Capture is given up while the window still exists, and the children go before it, because
    // destroying a window also destroys its child windows.
    release_captured_mouse();
    destroy_children_list();

    HWND const window = (HWND)platform_widget;

    if (window != nullptr) {
        if (is_timer_started) {
            KillTimer(window, (UINT_PTR)timer_id);
            is_timer_started = false;
        }

        // The tooltip goes while the window it refers to is still there; it is null when set_up()
        // made none or its creation failed.
        if (platform->tooltip != nullptr) {
            DestroyWindow((HWND)platform->tooltip);
            platform->tooltip = nullptr;
        }

        // DestroyWindow() sends WM_DESTROY before it returns, and handle_message() then uses
        // platform_widget to put the previous procedure back. The handle may therefore be cleared
        // only afterwards.
        DestroyWindow(window);
        platform_widget = nullptr;
    }

    class_name.free_buffers();
    window_text.free_buffers();
}


WidgetBase::Image Widget::load_image(void* const platform_data, char const* const name)
{
    // Looks up a bitmap resource in the given module; the zero sizes keep the bitmap's own
    // dimensions. The result is null on failure, and otherwise the caller releases it with
    // delete_image().
    return (Image)LoadImageA(
        (HINSTANCE)platform_data, name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION
    );
}


// Copies a part of the source into a new bitmap, which the caller releases with delete_image().
// Without a window, GetDC() gets null and yields the context of the screen, so the copy works
// before set_up() too.
WidgetBase::Image Widget::copy_image_region(
    Image const source,
    int const left,
    int const top,
    int const width,
    int const height
)
{
    HWND const window = (HWND)platform_widget;
    HDC const context = GetDC(window);
    HDC const source_context = CreateCompatibleDC(context);
    HDC const destination_context = CreateCompatibleDC(context);
    // Made compatible with the window's context, not with a memory context: a fresh memory context
    // holds a monochrome bitmap, and the copy would lose its colours.
    HBITMAP const bitmap = CreateCompatibleBitmap(context, width, height);
    HGDIOBJ const old_source = SelectObject(source_context, (HGDIOBJ)source);
    HGDIOBJ const old_destination = SelectObject(destination_context, bitmap);

    BitBlt(destination_context, 0, 0, width, height, source_context, left, top, SRCCOPY);

    // Both bitmaps must leave their contexts before these are deleted: a bitmap can be selected
    // into only one context at a time, and the caller is about to use the new one.
    SelectObject(source_context, old_source);
    SelectObject(destination_context, old_destination);
    DeleteDC(source_context);
    DeleteDC(destination_context);
    ReleaseDC(window, context);

    return (Image)bitmap;
}


void Widget::delete_image(Image const image)
{
    if (image != nullptr) {
        DeleteObject((HGDIOBJ)image);
    }
}


void Widget::show()
{
    if (platform_widget != nullptr) {
        ShowWindow((HWND)platform_widget, SW_SHOWNORMAL);
    }
}


void Widget::hide()
{
    if (platform_widget != nullptr) {
        ShowWindow((HWND)platform_widget, SW_HIDE);
    }
}


void Widget::focus()
{
    if (platform_widget != nullptr) {
        SetFocus((HWND)platform_widget);
    }
}


bool Widget::is_in_active_window() const
{
    HWND const window = (HWND)platform_widget;

    // The widget is a child window, so its top-level ancestor is what gets compared, even if that
    // belongs to a host. The null test matters: with no window and no active window, null would
    // equal null.
    return window != nullptr && GetActiveWindow() == GetAncestor(window, GA_ROOT);
}


void Widget::bring_to_top()
{
    if (platform_widget != nullptr) {
        BringWindowToTop((HWND)platform_widget);
    }
}


void Widget::redraw()
{
    if (platform_widget != nullptr) {
        // Only marks the window as invalid; WM_PAINT follows later, so several calls in a row can
        // end in a single repaint.
        RedrawWindow((HWND)platform_widget, nullptr, nullptr, RDW_INVALIDATE);
    }
}


void Widget::set_up(void* const platform_data, WidgetBase* const parent)
{
    WidgetBase::set_up(platform_data, parent);

    HWND const parent_window = (parent == nullptr ? nullptr : (HWND)parent->get_platform_widget());
    HWND const window = CreateWindowExA(
        0,
        class_name.c_str(),
        window_text.c_str(),
        (DWORD)window_style,
        left,
        top,
        width,
        height,
        parent_window,
        nullptr,
        (HINSTANCE)platform_data,
        nullptr
    );

    // platform_widget is still null here, which makes show(), hide(), focus() and redraw() do
    // nothing and leaves the destructor no window to destroy.
    if (window == nullptr) {
        return;
    }

    // The tooltip must be created before our procedure is installed: it subclasses the window
    // itself, so the procedure saved below already leads through it, and forwarded mouse messages
    // reach it.
    if (type != ABOUT_TEXT) {
        platform->tooltip = platform->create_tooltip(
            platform_data, (void*)parent_window, (void*)window
        );
    }

    // Stored before the procedure is replaced, so that the first message to reach
    // process_message() already finds its widget.
    SetWindowLongPtrA(window, GWLP_USERDATA, (LONG_PTR)this);
    platform->original_window_procedure = (void*)SetWindowLongPtrA(
        window, GWLP_WNDPROC, (LONG_PTR)&window_procedure
    );
    platform_widget = (void*)window;

    // Only the background runs a timer; its ticks arrive as WM_TIMER and drive refresh().
    if (type == BACKGROUND) {
        is_timer_started = true;
        ++next_timer_id;
        timer_id = next_timer_id;
        SetTimer(window, (UINT_PTR)timer_id, TIMER_PERIOD_MS, nullptr);
    }
}


void* Widget::Platform::create_tooltip(
    void* const module_handle,
    void* const parent_window,
    void* const window
)
{
    initialize_common_controls();

    HWND const tooltip = CreateWindowExA(
        0,
        TOOLTIPS_CLASSA,
        nullptr,
        WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX | TTS_NOANIMATE | TTS_NOFADE,
        CW_USEDEFAULT,
        CW_USEDEFAULT,
        CW_USEDEFAULT,
        CW_USEDEFAULT,
        (HWND)parent_window,
        nullptr,
        (HINSTANCE)module_handle,
        nullptr
    );

    if (tooltip == nullptr) {
        return nullptr;
    }

    TTTOOLINFOA tool_info;

    ZeroMemory(&tool_info, sizeof(tool_info));
    tool_info.cbSize = sizeof(tool_info);
    // With TTF_IDISHWND, uId is a window handle and the whole window is the tool. TTF_SUBCLASS
    // lets the tooltip watch that window's mouse messages without being sent them explicitly.
    tool_info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool_info.hwnd = (HWND)parent_window;
    tool_info.uId = (UINT_PTR)window;
    tool_info.hinst = nullptr;
    tool_info.lpszText = widget.window_text.get();
    tool_info.lParam = 0;

    /*
    Common controls older than the one a manifest selects refuse the full
    record; they take the record without its last, reserved field.
    */
    if (!SendMessageA(tooltip, TTM_ADDTOOLA, 0, (LPARAM)&tool_info)) {
        tool_info.cbSize = TTTOOLINFOA_V2_SIZE;
        SendMessageA(tooltip, TTM_ADDTOOLA, 0, (LPARAM)&tool_info);
    }

    return (void*)tooltip;
}


Widget::Platform::Result Widget::Platform::call_original_window_procedure(
    unsigned int const message,
    WParam const wparam,
    LParam const lparam
)
{
    HWND const window = (HWND)widget.platform_widget;

    if (original_window_procedure != nullptr) {
        // The saved value may be a special handle instead of a function address, so it must go
        // through CallWindowProcA() and never be called directly.
        return (Result)CallWindowProcA(
            (WNDPROC)(LONG_PTR)original_window_procedure,
            window,
            message,
            (WPARAM)wparam,
            (LPARAM)lparam
        );
    }

    return (Result)DefWindowProcW(window, message, (WPARAM)wparam, (LPARAM)lparam);
}


// While the mouse is captured, moves and the release still arrive here when the pointer has left
// the window, which lets a drag continue outside it.
void Widget::capture_mouse()
{
    is_mouse_captured = true;
    SetCapture((HWND)platform_widget);
}


void Widget::release_captured_mouse()
{
    if (!is_mouse_captured) {
        return;
    }

    /* Cleared first: the capture change that follows is our own doing. */
    is_mouse_captured = false;
    ReleaseCapture();
}


Widget::Platform::Result Widget::Platform::process_message(
    void* const window,
    unsigned int const message,
    WParam const wparam,
    LParam const lparam
)
{
    Widget* const widget = (Widget*)GetWindowLongPtrA((HWND)window, GWLP_USERDATA);

    // A window without a stored widget gets the default handling, since there is no object to
    // dispatch to.
    if (widget == nullptr) {
        return (Result)DefWindowProcW((HWND)window, message, (WPARAM)wparam, (LPARAM)lparam);
    }

    return widget->platform->handle_message(message, wparam, lparam);
}


bool Widget::Platform::is_second_press_of_double_click() const
{
    // On the same window the system reports the second press as WM_LBUTTONDBLCLK, so an ordinary
    // press there is a new one.
    if (!last_press.is_set || last_press.window == (HWND)widget.platform_widget) {
        return false;
    }

    DWORD const position = GetMessagePos();
    // Unsigned subtraction survives the wrap of the tick counter: a press at 0xFFFFFFF0 followed
    // by one at 0x10 gives 0x20, that is 32 ms.
    DWORD const elapsed = (DWORD)GetMessageTime() - last_press.time;

    // The system metrics give the full size of the double-click area, so half of it is allowed to
    // each side. With a width of 4, a distance of 1 pixel passes and 2 does not.
    return (
        elapsed < GetDoubleClickTime() && std::abs(GET_X_LPARAM(position) - last_press.x) < GetSystemMetrics(SM_CXDOUBLECLK) / 2 && std::abs(GET_Y_LPARAM(position) - last_press.y) < GetSystemMetrics(SM_CYDOUBLECLK) / 2
    );
}


void Widget::Platform::remember_press(bool const is_double_click)
{
    if (is_double_click) {
        // The pair is complete: forgetting it keeps a third quick press from being taken as the
        // second half of another double click.
        last_press.is_set = false;

        return;
    }

    // Screen coordinates, unlike those in the message's lparam, can be compared between different
    // windows.
    DWORD const position = GetMessagePos();

    last_press.window = (HWND)widget.platform_widget;
    last_press.time = (DWORD)GetMessageTime();
    last_press.x = GET_X_LPARAM(position);
    last_press.y = GET_Y_LPARAM(position);
    last_press.is_set = true;
}


Widget::Platform::Result Widget::Platform::handle_left_button_down(
    WParam const wparam,
    LParam const lparam
)
{
    // Must be asked before remember_press(), which overwrites or clears the record it looks at.
    bool const is_second_press = is_second_press_of_double_click();

    remember_press(is_second_press);
    // Set before mouse_down() runs. A second press still reaches mouse_down(), but its release
    // will not call click().
    widget.is_clicking = !is_second_press;

    if (widget.mouse_down(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam))) {
        widget.capture_mouse();

        return 0;
    }

    return call_original_window_procedure(WM_LBUTTONDOWN, wparam, lparam);
}


Widget::Platform::Result Widget::Platform::handle_message(
    unsigned int const message,
    WParam const wparam,
    LParam const lparam
)
{
    HWND const window = (HWND)widget.platform_widget;
    // Relative to the window and signed: during a captured drag the pointer can be left of or
    // above it, and a low word of 0xFFFF means -1.
    int const x = GET_X_LPARAM(lparam);
    int const y = GET_Y_LPARAM(lparam);

    switch (message) {
        case WM_DESTROY:
            // Puts the previous procedure back, so that messages still to come during destruction,
            // such as WM_NCDESTROY, no longer pass through this object.
            if (original_window_procedure != nullptr) {
                SetWindowLongPtrA(window, GWLP_WNDPROC, (LONG_PTR)original_window_procedure);
            }

            return 0;

        case WM_PAINT: {
            PAINTSTRUCT paint_struct;

            // fill_rectangle(), draw_text() and draw_image() take their context from hdc and
            // return at once when it is null. It is therefore set just around paint() and cleared
            // once EndPaint() has ended its validity.
            hdc = (void*)BeginPaint(window, &paint_struct);
            bool const handled = widget.paint();
            EndPaint(window, &paint_struct);
            hdc = nullptr;

            return handled ? 0 : call_original_window_procedure(message, wparam, lparam);
        }

        case WM_TIMER:
            if (widget.type == BACKGROUND) {
                // The type value alone does not prove the object's class; if the cast fails, the
                // tick is consumed without a refresh.
                Background* const background = dynamic_cast<Background*>(&widget);

                if (background != nullptr) {
                    background->refresh();
                }

                return 0;
            }

            return call_original_window_procedure(message, wparam, lparam);

        case WM_MOUSEMOVE: {
            // Leave tracking is cancelled once WM_MOUSELEAVE has been sent, so it is requested
            // again on each move.
            TRACKMOUSEEVENT track_mouse_event;

            track_mouse_event.cbSize = sizeof(track_mouse_event);
            track_mouse_event.dwFlags = TME_LEAVE;
            track_mouse_event.hwndTrack = window;
            track_mouse_event.dwHoverTime = 0;
            TrackMouseEvent(&track_mouse_event);

            /*
            A move without the left button means that the press we saw has
            ended somewhere else: no drag may go on from it.
            */
            if ((wparam & MK_LBUTTON) == 0) {
                widget.is_clicking = false;
            }

            bool const handled = widget.mouse_move(x, y, (wparam & MK_CONTROL) != 0);

            /* The tooltip, which subclassed the window before us, must see every move. */
            Result const result = call_original_window_procedure(message, wparam, lparam);

            return handled ? 0 : result;
        }

        case WM_LBUTTONDOWN:
            return handle_left_button_down(wparam, lparam);

        case WM_LBUTTONUP: {
            // Releasing sends WM_CAPTURECHANGED at once, but release_captured_mouse() has already
            // cleared the captured flag, so that handler leaves is_clicking alone and the test
            // below still sees the press.
            widget.release_captured_mouse();

            bool const handled = widget.mouse_up(x, y);

            if (widget.is_clicking) {
                // Cleared before click(), so that messages handled while click() runs do not see a
                // press still in progress.
                widget.is_clicking = false;
                widget.click();
            }

            return handled ? 0 : call_original_window_procedure(message, wparam, lparam);
        }

        case WM_LBUTTONDBLCLK: {
            // A double click arrives as press, release, double click, release. The first release
            // has cleared is_clicking and nothing sets it here, so the last release does not click
            // again.
            remember_press(true);
            widget.release_captured_mouse();

            bool const handled = widget.double_click();

            return handled ? 0 : call_original_window_procedure(message, wparam, lparam);
        }

        case WM_MOUSEWHEEL: {
            // One notch is 120 units: -240 gives -2.0, and a fine-grained wheel that sends 30
            // gives 0.25.
            double const delta = (double)GET_WHEEL_DELTA_WPARAM(wparam) / 120.0;
            bool const ctrl_held = (GET_KEYSTATE_WPARAM(wparam) & MK_CONTROL) != 0;

            return widget.mouse_wheel(delta, ctrl_held)
                ? 0
                : call_original_window_procedure(message, wparam, lparam);
        }

        case WM_MOUSELEAVE:
            return widget.mouse_leave(x, y)
                ? 0
                : call_original_window_procedure(message, wparam, lparam);

        case WM_CAPTURECHANGED:
            /*
            Another window took the mouse: the release that would end our
            press will never come here, so the press ends now.
            */
            if (widget.is_mouse_captured && (HWND)lparam != window) {
                widget.is_mouse_captured = false;
                widget.is_clicking = false;
            }

            return call_original_window_procedure(message, wparam, lparam);

        default:
            return call_original_window_procedure(message, wparam, lparam);
    }
}


void Widget::fill_rectangle(
    int const left,
    int const top,
    int const width,
    int const height,
    Color const color
)
{
    void* const hdc = platform->hdc;

    if (hdc == nullptr) {
        return;
    }

    // The right and bottom edges are exclusive: left 10 and width 20 fill columns 10 to 29.
    RECT const rect = {left, top, left + width, top + height};
    HBRUSH const brush = CreateSolidBrush((COLORREF)to_colorref(color));

    FillRect((HDC)hdc, &rect, brush);
    DeleteObject(brush);
}


void Widget::draw_text(
    char const* const text,
    int const font_size,
    int const left,
    int const top,
    int const width,
    int const height,
    Color const color,
    Color const background,
    FontWeight const font_weight,
    int const padding,
    TextAlignment const alignment
)
{
    void* const hdc = platform->hdc;

    if (hdc == nullptr) {
        return;
    }

    HDC const context = (HDC)hdc;

    /*
    The boxes, bitmaps and window are fixed pixels, so the text is too: its height comes from
    96 dots per inch whatever the display's scaling, or it would overflow every box.
    */
    constexpr int DOTS_PER_INCH = 96;
    constexpr int POINTS_PER_INCH = 72;

    // A negative height asks for the character height without the internal leading: 12 points give
    // -16 pixels, and 10 points give -13 after rounding.
    HFONT const font = CreateFontA(
        -MulDiv(font_size, DOTS_PER_INCH, POINTS_PER_INCH),
        0,
        0,
        0,
        font_weight == BOLD ? FW_BOLD : FW_NORMAL,
        FALSE,
        FALSE,
        FALSE,
        ANSI_CHARSET,
        OUT_DEFAULT_PRECIS,
        CLIP_DEFAULT_PRECIS,
        ANTIALIASED_QUALITY,
        DEFAULT_PITCH | FF_DONTCARE,
        "Arial"
    );

    int const old_background_mode = SetBkMode(context, OPAQUE);
    int const old_map_mode = SetMapMode(context, MM_TEXT);
    COLORREF const old_background_color = SetBkColor(
        context, (COLORREF)to_colorref(background)
    );
    COLORREF const old_text_color = SetTextColor(context, (COLORREF)to_colorref(color));
    HGDIOBJ const old_font = SelectObject(context, font);

    RECT box = {left, top, left + width, top + height};
    HBRUSH const brush = CreateSolidBrush((COLORREF)to_colorref(background));

    // The whole box is filled before the padding narrows it, so the margins beside the text get
    // the background colour too.
    FillRect(context, &box, brush);

    box.left += padding;
    box.right -= padding;

    DrawTextA(
        context,
        text == nullptr ? "" : text,
        -1,
        &box,
        DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | (alignment == CENTER ? DT_CENTER : 0)
    );

    // The font must be out of the context before it is deleted, and the other settings go back to
    // what they were, so that later drawing in the same paint is not affected.
    SelectObject(context, old_font);
    SetTextColor(context, old_text_color);
    SetBkColor(context, old_background_color);
    SetMapMode(context, old_map_mode);
    SetBkMode(context, old_background_mode);
    DeleteObject(brush);
    DeleteObject(font);
}


void Widget::draw_image(
    Image const image,
    int const left,
    int const top,
    int const width,
    int const height
)
{
    void* const hdc = platform->hdc;

    if (hdc == nullptr) {
        return;
    }

    HDC const context = (HDC)hdc;
    HDC const memory_context = CreateCompatibleDC(context);
    HGDIOBJ const old_bitmap = SelectObject(memory_context, (HGDIOBJ)image);

    // Copies pixel for pixel from the image's top left corner, without scaling; width and height
    // select how much of it is shown.
    BitBlt(context, left, top, width, height, memory_context, 0, 0, SRCCOPY);

    // Deselecting the image lets it be selected again for the next drawing, or deleted by its
    // owner.
    SelectObject(memory_context, old_bitmap);
    DeleteDC(memory_context);
}

}
