#ifndef QUIRN__GUI__WIDGET_HPP
#define QUIRN__GUI__WIDGET_HPP

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>


namespace QUIRN
{

/**
 * \brief The platform-neutral widget: every screen of the editor is written
 *        against these operations only.
 *
 * A widget is a rectangle (left and top relative to its parent's window)
 * with a label, an optional image (borrowed, never freed by the widget) and
 * owned children. The platform layer (\c Widget, below) turns window-system
 * messages into the mouse operations and implements drawing; this base
 * class draws nothing and ignores the mouse.
 */
class WidgetBase
{
    public:
        /// One bit per kind; only one bit is ever set.
        enum Type : std::uint32_t {
            BACKGROUND = 1,
            CONTROLLER = 2,
            CONTROLLER_SELECTOR = 4,
            EXPORT_PATCH_BUTTON = 8,
            EXTERNALLY_CREATED_WINDOW = 16,
            IMPORT_PATCH_BUTTON = 32,
            KNOB = 64,
            PARAM_EDITOR = 128,
            TAB_BODY = 256,
            TAB_SELECTOR = 512,
            ABOUT_TEXT = 1024,
        };

        enum FontWeight : int {
            NORMAL = 0,
            BOLD = 1,
        };

        enum TextAlignment : int {
            LEFT = 0,
            CENTER = 1,
        };

        /// 0xRRGGBB: red in bits 16-23, blue in bits 0-7.
        typedef std::uint32_t Color;

        /// Opaque bitmap handle of the platform layer.
        typedef void* Image;

        explicit WidgetBase(char const* const text)
            : type(BACKGROUND),
              text(text),
              platform_widget(nullptr),
              platform_data(nullptr),
              image(nullptr),
              parent(nullptr),
              left(0),
              top(0),
              width(0),
              height(0),
              is_clicking(false)
        {
        }

        WidgetBase(
            char const* const text,
            int const left,
            int const top,
            int const width,
            int const height,
            Type const type
        )
            : type(type),
              text(text),
              platform_widget(nullptr),
              platform_data(nullptr),
              image(nullptr),
              parent(nullptr),
              left(left),
              top(top),
              width(width),
              height(height),
              is_clicking(false)
        {
        }

        WidgetBase(void* const platform_data, void* const platform_widget, Type const type)
            : type(type),
              text(""),
              platform_widget(platform_widget),
              platform_data(platform_data),
              image(nullptr),
              parent(nullptr),
              left(0),
              top(0),
              width(0),
              height(0),
              is_clicking(false)
        {
        }

        WidgetBase(WidgetBase const& widget) = delete;
        WidgetBase& operator=(WidgetBase const& widget) = delete;

        /// The platform layer's destructor deletes the children; this one only
        /// deletes those that are still listed (a widget that was never given
        /// to a platform layer).
        virtual ~WidgetBase()
        {
            destroy_children_list();
        }

        virtual int get_left() const { return left; }
        virtual int get_top() const { return top; }
        virtual char const* get_text() const { return text; }
        virtual WidgetBase* get_parent() const { return parent; }

        virtual Image load_image(void* platform_data, char const* name)
        {
            (void)platform_data;
            (void)name;

            return nullptr;
        }

        virtual Image copy_image_region(
            Image source,
            int left,
            int top,
            int width,
            int height
        )
        {
            (void)source;
            (void)left;
            (void)top;
            (void)width;
            (void)height;

            return nullptr;
        }

        virtual void delete_image(Image image) { (void)image; }

        virtual void show() {}
        virtual void hide() {}
        virtual void focus() {}

        /// Whether the top-level window that holds this widget is the active
        /// one: only then may hovering take the keyboard focus, which would
        /// otherwise activate the editor over the host's own window.
        virtual bool is_in_active_window() const { return true; }
        virtual void bring_to_top() {}
        virtual void redraw() {}

        /// Appends the child and sets it up inside this widget's window (which
        /// must exist already); the widget deletes it when destroyed.
        virtual WidgetBase* own(WidgetBase* widget)
        {
            children.push_back(widget);
            widget->set_up(platform_data, this);

            return widget;
        }

        /// Stores the image and redraws; the previous image is returned to
        /// its owner, the widget never frees either.
        virtual Image set_image(Image image)
        {
            Image const old = this->image;

            this->image = image;
            redraw();

            return old;
        }

        virtual Image get_image() const { return image; }
        virtual void* get_platform_widget() { return platform_widget; }
        virtual void click() {}

        virtual void destroy_children()
        {
            destroy_children_list();
        }

        virtual void set_up(void* platform_data, WidgetBase* parent)
        {
            this->platform_data = platform_data;
            this->parent = parent;
        }

        virtual bool paint()
        {
            if (image == nullptr) {
                return false;
            }

            draw_image(image, 0, 0, width, height);

            return true;
        }

        virtual bool double_click() { return false; }

        virtual bool mouse_down(int x, int y)
        {
            (void)x;
            (void)y;

            return false;
        }

        virtual bool mouse_up(int x, int y)
        {
            (void)x;
            (void)y;

            return false;
        }

        virtual bool mouse_move(int x, int y, bool ctrl_held)
        {
            (void)x;
            (void)y;
            (void)ctrl_held;

            return false;
        }

        virtual bool mouse_leave(int x, int y)
        {
            (void)x;
            (void)y;

            return false;
        }

        /// delta: wheel notches, positive away from the user.
        virtual bool mouse_wheel(double delta, bool ctrl_held)
        {
            (void)delta;
            (void)ctrl_held;

            return false;
        }

        virtual void fill_rectangle(
            int left,
            int top,
            int width,
            int height,
            Color color
        )
        {
            (void)left;
            (void)top;
            (void)width;
            (void)height;
            (void)color;
        }

        /// One line of text, vertically centred in a filled box; font_size is
        /// in points at 96 dots per inch (the display's scaling changes
        /// nothing), padding in pixels on the left and on the right.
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
        )
        {
            (void)text;
            (void)font_size;
            (void)left;
            (void)top;
            (void)width;
            (void)height;
            (void)color;
            (void)background;
            (void)font_weight;
            (void)padding;
            (void)alignment;
        }

        virtual void draw_image(
            Image image,
            int left,
            int top,
            int width,
            int height
        )
        {
            (void)image;
            (void)left;
            (void)top;
            (void)width;
            (void)height;
        }

        /* Read-only accessors for the editor's own code and for tests. */

        Type get_type() const { return type; }
        int get_width() const { return width; }
        int get_height() const { return height; }
        void* get_platform_data() const { return platform_data; }
        std::vector<WidgetBase*> const& get_children() const { return children; }

        /// True between a left-button press on the widget and the next
        /// release; a press that is only the second half of a double click,
        /// and a capture lost to another window, do not leave it set.
        bool is_being_clicked() const { return is_clicking; }

    protected:
        void destroy_children_list()
        {
            for (WidgetBase* child : children) {
                delete child;
            }

            children.clear();
        }

        Type const type;
        char const* const text;

        std::vector<WidgetBase*> children;

        void* platform_widget;
        void* platform_data;
        Image image;
        WidgetBase* parent;

        int left;
        int top;
        int width;
        int height;

        bool is_clicking;
};


/**
 * \brief A string held as a standard string and as a heap copy with C string
 *        semantics (the characters up to the first NUL, zero-filled after).
 *
 * Labels are drawn and titled from the narrow copy, so a label with an
 * embedded NUL shows only up to the NUL. The wide slot is never filled.
 */
class WidgetText
{
    public:
        WidgetText()
            : narrow(nullptr)
        {
            set("");
        }

        explicit WidgetText(std::string const& text)
            : narrow(nullptr)
        {
            set(text);
        }

        WidgetText(WidgetText const& text) = delete;
        WidgetText& operator=(WidgetText const& text) = delete;

        ~WidgetText()
        {
            free_buffers();
        }

        void set(std::string const& text)
        {
            free_buffers();

            this->text = text;

            std::size_t const size = text.length() + 1;

            narrow = new char[size];
            std::memset(narrow, 0, size);
            std::memcpy(narrow, text.c_str(), std::strlen(text.c_str()));
        }

        char const* c_str() const { return narrow != nullptr ? narrow : ""; }
        char* get() { return narrow; }
        char const* get_const() const { return narrow; }
        wchar_t const* c_wstr() const { return nullptr; }

        void free_buffers()
        {
            delete[] narrow;
            narrow = nullptr;
        }

    private:
        std::string text;
        char* narrow;
};


/**
 * \brief The widget of the editor's screens: WidgetBase's operations carried
 *        out by the platform layer.
 *
 * Every widget is a child window of class "STATIC" whose messages the layer
 * turns into WidgetBase operations. What only one platform has (the Win32
 * window procedure, device context and tooltip; the headless layer's window
 * and recorded drawing) lives in its Platform part, which each layer defines:
 * the Win32 one in gui/win32.hpp, the headless one, which only the tests use,
 * in gui/headless.hpp.
 */
class Widget : public WidgetBase
{
    public:
        typedef WidgetText Text;

        /// The platform layer's own part of a widget.
        class Platform;

        static constexpr std::uint32_t STYLE_BACKGROUND = 0x5000000E;
        static constexpr std::uint32_t STYLE_KNOB = 0x5000010E;
        static constexpr std::uint32_t STYLE_OTHER = 0x50000100;
        static constexpr unsigned int TIMER_PERIOD_MS = 56;

        /// The patch-file dialogs' filter list: two pairs of description and
        /// pattern, each ended by a NUL, the list by a second NUL (53 bytes).
        static constexpr char FILTER_STR[] = ("QUIRN Patches (*.quirn)\0*.quirn\0All Files (*.*)\0*.*\0"
        );

        /// Starts at 'QUIR'; every background's timer takes the next value.
        static std::uint64_t next_timer_id;

        static std::uint32_t style_of(Type type);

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

        /// The platform layer's part, for the layer itself and for tests.
        Platform& get_platform() const { return *platform; }

        /* For tests. */

        std::uint32_t get_window_style() const { return window_style; }
        std::uint64_t get_timer_id() const { return timer_id; }
        bool is_timer_running() const { return is_timer_started; }
        bool has_mouse_capture() const { return is_mouse_captured; }

        /// The label of the window, as its tooltip and title show it.
        char const* get_window_text() const { return window_text.c_str(); }

    protected:
        void capture_mouse();
        void release_captured_mouse();

    private:
        Text class_name;
        Text window_text;
        std::uint32_t window_style;
        std::unique_ptr<Platform> const platform;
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
