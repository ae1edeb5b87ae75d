/*
 * Runs the editor's widgets with no real window system: windows are objects in a tree under one
 * host window, and the screen is a pixel array. Simulated mouse, wheel and timer input becomes
 * messages that the display sends to a window's widget, whose platform part calls the widget's
 * handlers and supplies default behaviour for what they leave unhandled. The handlers call back
 * into the display to capture the mouse, start timers or paint. Time is a counter that
 * advance_time() moves, so timers, double clicks and tooltips behave the same on every run.
 * Windows and widgets point at each other, so whichever is destroyed first has to clear the
 * other's pointer.
 */
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "gui/headless.hpp"
#include "gui/gui.hpp"


namespace QUIRN
{

/* HeadlessImage */

HeadlessImage::HeadlessImage(int const width, int const height, WidgetBase::Color const fill)
    : width(std::max(0, width)),
      height(std::max(0, height)),
      pixels((std::size_t)std::max(0, width) * (std::size_t)std::max(0, height), fill)
{
}


// Reading outside the image gives black instead of failing; copy_image_region() relies on this
// when the region reaches past the source's edge.
WidgetBase::Color HeadlessImage::get(int const x, int const y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return 0x000000;
    }

    return pixels[(std::size_t)y * (std::size_t)width + (std::size_t)x];
}


void HeadlessImage::set(int const x, int const y, WidgetBase::Color const color)
{
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return;
    }

    // The top byte is dropped, so a pixel set here reads back as a plain 0xRRGGBB value.
    pixels[(std::size_t)y * (std::size_t)width + (std::size_t)x] = color & 0xFFFFFF;
}


// Clips the rectangle to the image before looping: left -5 with width 10 fills columns 0 to 4. The
// parameters hide the members of the same name, hence this->width and this->height for the image's
// own size.
void HeadlessImage::fill(
    int const left,
    int const top,
    int const width,
    int const height,
    WidgetBase::Color const color
)
{
    int const x_end = std::min(this->width, left + width);
    int const y_end = std::min(this->height, top + height);

    for (int y = std::max(0, top); y < y_end; ++y) {
        for (int x = std::max(0, left); x < x_end; ++x) {
            set(x, y, color);
        }
    }
}


// Appends the lowest byte first: 54 in 4 bytes becomes 54, 0, 0, 0. The count must not exceed 4,
// because shifting a 32-bit value by 32 or more is undefined.
static void put_le(std::vector<unsigned char>& bytes, std::uint32_t value, int count)
{
    for (int i = 0; i != count; ++i) {
        bytes.push_back((unsigned char)((value >> (8 * i)) & 0xFF));
    }
}


// The inverse of put_le(): starts at the last byte so that the first one ends up lowest. The bytes
// 0x36, 0x01 give (0x01 << 8) | 0x36 = 0x136. It checks no length, so callers make sure beforehand
// that the bytes exist.
static std::uint32_t get_le(unsigned char const* bytes, int count)
{
    std::uint32_t value = 0;

    for (int i = count - 1; i >= 0; --i) {
        value = (value << 8) | bytes[i];
    }

    return value;
}


bool HeadlessImage::write_bmp(std::string const& path) const
{
    // BMP rows are padded to a multiple of 4 bytes. A width of 5 needs 15 bytes, and (15 + 3) & ~3
    // gives 16, so one padding byte follows each row; a width of 980 needs 2940 bytes and no
    // padding.
    std::uint32_t const row_size = ((std::uint32_t)width * 3 + 3) & ~3U;
    std::uint32_t const data_size = row_size * (std::uint32_t)height;
    std::vector<unsigned char> bytes;

    bytes.reserve(54 + data_size);
    bytes.push_back('B');
    bytes.push_back('M');
    // The pixels start at byte 54, after the 14-byte file header and the 40-byte info header. The
    // fields have no names here, so their order and sizes are the format: adding, dropping or
    // resizing one shifts everything behind it, including the offsets that read_bmp() uses.
    put_le(bytes, 54 + data_size, 4);
    put_le(bytes, 0, 4);
    put_le(bytes, 54, 4);
    put_le(bytes, 40, 4);
    put_le(bytes, (std::uint32_t)width, 4);
    put_le(bytes, (std::uint32_t)height, 4);
    put_le(bytes, 1, 2);
    put_le(bytes, 24, 2);
    put_le(bytes, 0, 4);
    put_le(bytes, data_size, 4);
    put_le(bytes, 2835, 4);
    put_le(bytes, 2835, 4);
    put_le(bytes, 0, 4);
    put_le(bytes, 0, 4);

    // The height was written as a positive number, which in a BMP means that the bottom row comes
    // first. Each pixel is stored as blue, green, red.
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x != width; ++x) {
            WidgetBase::Color const color = get(x, y);

            bytes.push_back((unsigned char)(color & 0xFF));
            bytes.push_back((unsigned char)((color >> 8) & 0xFF));
            bytes.push_back((unsigned char)((color >> 16) & 0xFF));
        }

        for (std::uint32_t i = (std::uint32_t)width * 3; i != row_size; ++i) {
            bytes.push_back(0);
        }
    }

    std::FILE* const file = std::fopen(path.c_str(), "wb");

    if (file == nullptr) {
        return false;
    }

    bool const written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();

    // fclose() comes first in the expression so that the file is closed even after a short write.
    // Its result counts too, since buffered bytes may reach the disk only then and a full disk may
    // show up only there.
    return (std::fclose(file) == 0) && written;
}


// Fills an image that the caller has already made in the right size; a file of another size is
// refused, as is anything but uncompressed 24-bit pixels. Every check comes before the first
// set(), so the image is unchanged when the answer is false.
bool HeadlessImage::read_bmp(std::string const& path, HeadlessImage& image)
{
    std::FILE* const file = std::fopen(path.c_str(), "rb");

    if (file == nullptr) {
        return false;
    }

    std::vector<unsigned char> bytes;
    unsigned char buffer[4096];
    std::size_t count;

    while ((count = std::fread(buffer, 1, sizeof(buffer), file)) > 0) {
        bytes.insert(bytes.end(), buffer, buffer + count);
    }

    std::fclose(file);

    // With at least 54 bytes present, all the header reads below stay inside the buffer.
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') {
        return false;
    }

    std::uint32_t const offset = get_le(&bytes[10], 4);
    std::int32_t const width = (std::int32_t)get_le(&bytes[18], 4);
    std::int32_t const signed_height = (std::int32_t)get_le(&bytes[22], 4);
    std::uint32_t const bits = get_le(&bytes[28], 2);
    std::uint32_t const compression = get_le(&bytes[30], 4);
    // A negative height means that the rows are stored from the top down: -600 stands for 600 rows
    // with the top one first.
    bool const top_down = signed_height < 0;
    std::int32_t const height = top_down ? -signed_height : signed_height;

    if (
        bits != 24 || compression != 0 || width != image.width || height != image.height || width <= 0 || height <= 0
    ) {
        return false;
    }

    std::size_t const row_size = ((std::size_t)width * 3 + 3) & ~(std::size_t)3;

    // The whole pixel block must be present, including the last row's padding: a 2 by 2 image at
    // offset 54 has rows of 8 bytes and needs 54 + 8 * 2 = 70 bytes.
    if (offset + row_size * (std::size_t)height > bytes.size()) {
        return false;
    }

    for (int row = 0; row != height; ++row) {
        // For a bottom-up file of 600 rows, stored row 0 is y = 599 and stored row 599 is y = 0.
        int const y = top_down ? row : height - 1 - row;
        unsigned char const* const pixel = &bytes[offset + row_size * (std::size_t)row];

        for (int x = 0; x != width; ++x) {
            image.set(
                x,
                y,
                ((WidgetBase::Color)pixel[3 * x + 2] << 16) | ((WidgetBase::Color)pixel[3 * x + 1] << 8) | (WidgetBase::Color)pixel[3 * x]
            );
        }
    }

    return true;
}


/* HeadlessImageLibrary */

std::string HeadlessImageLibrary::normalize(std::string const& name)
{
    std::string upper(name);

    for (char& c : upper) {
        // The upper-case copy serves as the key in add() and find(), which makes image names
        // case-insensitive. The cast is needed because toupper() is undefined for negative values,
        // which a plain char above 127 may have.
        c = (char)std::toupper((unsigned char)c);
    }

    return upper;
}


void HeadlessImageLibrary::add(std::string const& name, HeadlessImage const& image)
{
    // emplace() leaves an existing entry as it is, so the old image has to go first for the new
    // one to replace it. Pointers that find() gave out for the old image end here.
    images.erase(normalize(name));
    images.emplace(normalize(name), image);
}


// read_bmp() wants an image of matching size, so the file is opened twice: first for its leading
// 26 bytes, which end with the height field at offset 22, then for the pixels. A negative height
// only tells the row order, so its absolute value sizes the image. The library gains an entry only
// when both passes succeed.
bool HeadlessImageLibrary::add_bmp_file(std::string const& name, std::string const& path)
{
    std::FILE* const file = std::fopen(path.c_str(), "rb");

    if (file == nullptr) {
        return false;
    }

    unsigned char header[26];
    bool const has_header = std::fread(header, 1, sizeof(header), file) == sizeof(header);

    std::fclose(file);

    if (!has_header) {
        return false;
    }

    std::int32_t const width = (std::int32_t)get_le(&header[18], 4);
    std::int32_t const height = (std::int32_t)get_le(&header[22], 4);

    if (width <= 0 || width > 65536 || height == 0 || std::abs(height) > 65536) {
        return false;
    }

    HeadlessImage image(width, std::abs(height));

    if (!HeadlessImage::read_bmp(path, image)) {
        return false;
    }

    add(name, image);

    return true;
}


// The image found still belongs to the library and lasts until add() replaces that name;
// load_image() therefore hands out a copy. A null or unknown name gives null.
HeadlessImage const* HeadlessImageLibrary::find(char const* const name) const
{
    if (name == nullptr) {
        return nullptr;
    }

    auto const it = images.find(normalize(name));

    return it == images.end() ? nullptr : &it->second;
}


/* HeadlessWindow */

HeadlessWindow::HeadlessWindow(HeadlessDisplay& display, int const width, int const height)
    : display(display),
      parent(nullptr),
      widget(nullptr),
      style(VISIBLE | NOTIFY),
      left(0),
      top(0),
      width(width),
      height(height),
      redraw_count(0),
      shown(true),
      tooltip_created(false)
{
}


HeadlessWindow::HeadlessWindow(
    HeadlessWindow& parent,
    Widget* const widget,
    std::string const& text,
    std::uint32_t const style,
    int const left,
    int const top,
    int const width,
    int const height
)
    : display(parent.display),
      parent(&parent),
      widget(widget),
      text(text),
      style(style),
      left(left),
      top(top),
      width(width),
      height(height),
      redraw_count(0),
      shown((style & VISIBLE) != 0),
      tooltip_created(false)
{
    /* A new child lies below its older siblings. */
    parent.children.push_back(this);
}


// The widget is told first, while the window is still whole, and window_destroyed() then clears
// its pointers so that the widget's own destructor does not delete this window a second time. The
// children follow, and the links from the parent and the display go last.
HeadlessWindow::~HeadlessWindow()
{
    if (widget != nullptr) {
        HeadlessMessage message;

        message.kind = HeadlessMessage::DESTROY;
        widget->get_platform().process_message(message);
        widget->get_platform().window_destroyed();
    }

    /* Child windows go with their parent, as in Win32. */
    while (!children.empty()) {
        // The child's destructor takes it out of this list, which is what makes the loop end; a
        // pop_back() here as well would drop a sibling without deleting it.
        delete children.back();
    }

    /* The host's window goes last, with the display itself. */
    if (parent != nullptr) {
        auto& siblings = parent->children;

        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        display.forget(this);
    }
}


int HeadlessWindow::get_absolute_left() const
{
    return parent == nullptr ? left : parent->get_absolute_left() + left;
}


// Positions are relative to the parent, so the sum runs up to the host: a control at top 10 in a
// tab body at top 30 lies at 40 when the windows above are at 0.
int HeadlessWindow::get_absolute_top() const
{
    return parent == nullptr ? top : parent->get_absolute_top() + top;
}


// A window counts as visible only if all its ancestors are shown too. Hiding a tab body thus hides
// its editors without touching their own flags, and showing it again brings back the same ones.
bool HeadlessWindow::is_visible() const
{
    for (HeadlessWindow const* window = this; window != nullptr; window = window->parent) {
        if (!window->shown) {
            return false;
        }
    }

    return true;
}


void HeadlessWindow::set_shown(bool const shown)
{
    this->shown = shown;
}


// The front of the children list is the top of the z-order: hit-testing runs through it forwards
// and painting backwards. The host has no siblings, so the call does nothing for it.
void HeadlessWindow::bring_to_top()
{
    if (parent == nullptr) {
        return;
    }

    auto& siblings = parent->children;

    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    siblings.insert(siblings.begin(), this);
}


void HeadlessWindow::add_tooltip(std::string const& text)
{
    tooltip_created = true;
    tooltip_text = text;
}


void HeadlessWindow::remove_tooltip()
{
    tooltip_created = false;
    tooltip_text.clear();
}


HeadlessWindow* HeadlessWindow::find_mouse_target(int const x, int const y)
{
    /*
    Like the window system's hit-testing: children before their parent,
    the top of the z-order first, and windows that let the mouse fall
    through (no SS_NOTIFY) are passed over in favour of what lies beneath.
    */
    if (!shown || x < 0 || y < 0 || x >= width || y >= height) {
        return nullptr;
    }

    for (HeadlessWindow* const child : children) {
        // The point is converted to the child's coordinates: (10, 50) becomes (10, 20) in a child
        // at left 0, top 30. A null answer moves the search on to the next sibling below. Since
        // the point already had to lie inside this window, a child's part that sticks out of its
        // parent cannot be hit.
        HeadlessWindow* const target = child->find_mouse_target(x - child->left, y - child->top);

        if (target != nullptr) {
            return target;
        }
    }

    return takes_mouse() ? this : nullptr;
}


/* HeadlessDisplay */

HeadlessDisplay::HeadlessDisplay(int const width, int const height)
    : host(*this, width, height),
      frame(width, height, HOST_COLOR),
      now(0),
      capture(nullptr),
      focused(nullptr),
      tracked(nullptr),
      last_press_window(nullptr),
      last_press_time(0),
      last_press_x(0),
      last_press_y(0),
      has_last_press(false),
      tooltip_tool(nullptr),
      tooltip_since(0),
      tooltip_x(0),
      tooltip_y(0),
      painted_window(nullptr),
      paint_clip{0, 0, 0, 0},
      mouse_x(-1),
      mouse_y(-1),
      ctrl_held(false),
      left_button_held(false)
{
}


HeadlessDisplay::~HeadlessDisplay()
{
    /*
    An editor still standing in the host's window loses its windows now; its
    widgets then find no window left to destroy.
    */
    while (!host.children.empty()) {
        delete host.children.back();
    }
}


// Answers whether the widget handled the message. The host window is built without a widget, so
// whatever lands on it is dropped here, and callers may pass a null target without checking.
bool HeadlessDisplay::send(HeadlessWindow* const window, HeadlessMessage const& message)
{
    if (window == nullptr || window->widget == nullptr) {
        return false;
    }

    return window->widget->get_platform().process_message(message);
}


// Every window with a parent calls this as it dies. A pointer left behind would send input or
// timer ticks to a deleted window, and a new window that happened to get the same address could
// inherit the old one's press and turn a first click into a double click.
void HeadlessDisplay::forget(HeadlessWindow* const window)
{
    if (capture == window) {
        capture = nullptr;
    }

    if (focused == window) {
        focused = nullptr;
    }

    if (tracked == window) {
        tracked = nullptr;
    }

    if (last_press_window == window) {
        has_last_press = false;
        last_press_window = nullptr;
    }

    if (tooltip_tool == window) {
        tooltip_tool = nullptr;
    }

    timers.erase(
        std::remove_if(
            timers.begin(),
            timers.end(),
            [window](Timer const& timer) { return timer.window == window; }
        ),
        timers.end()
    );
}


HeadlessWindow* HeadlessDisplay::window_at(int const x, int const y)
{
    return host.find_mouse_target(x, y);
}


Widget* HeadlessDisplay::widget_at(int const x, int const y)
{
    HeadlessWindow* const window = window_at(x, y);

    return window == nullptr ? nullptr : window->widget;
}


// A captured mouse goes to its holder wherever the pointer is, which lets a drag continue outside
// the window it began in.
HeadlessWindow* HeadlessDisplay::mouse_target()
{
    return capture != nullptr ? capture : window_at(mouse_x, mouse_y);
}


// Coordinates are relative to the target, so under capture they can be negative or exceed its
// size: with the pointer at x = 90 and the target at 100, the message says -10. Without a target,
// x and y keep the message's initial values.
HeadlessMessage HeadlessDisplay::mouse_message(
    HeadlessMessage::Kind const kind,
    HeadlessWindow* const target
) const
{
    HeadlessMessage message;

    message.kind = kind;
    message.ctrl_held = ctrl_held;
    message.left_button_held = left_button_held;

    if (target != nullptr) {
        message.x = mouse_x - target->get_absolute_left();
        message.y = mouse_y - target->get_absolute_top();
    }

    return message;
}


void HeadlessDisplay::check_leave(HeadlessWindow* const target)
{
    if (tracked != nullptr && tracked != target) {
        HeadlessWindow* const left_window = tracked;
        HeadlessMessage message;

        // Cleared before sending, so one entry yields one leave message. The window is tracked
        // again when it next processes a mouse move.
        tracked = nullptr;
        message.kind = HeadlessMessage::MOUSE_LEAVE;
        send(left_window, message);
    }
}


// The position and the Ctrl state are stored first because mouse_target() and mouse_message() read
// them. The window being left gets its leave message before the new target hears of the move.
void HeadlessDisplay::move_mouse(int const x, int const y, bool const ctrl_held)
{
    mouse_x = x;
    mouse_y = y;
    this->ctrl_held = ctrl_held;

    HeadlessWindow* const target = mouse_target();

    check_leave(target);

    if (tooltip_tool != nullptr && tooltip_tool != window_at(x, y)) {
        tooltip_tool = nullptr;
    }

    send(target, mouse_message(HeadlessMessage::MOUSE_MOVE, target));
}


void HeadlessDisplay::press_left()
{
    left_button_held = true;
    tooltip_tool = nullptr;

    HeadlessWindow* const target = mouse_target();

    if (target == nullptr) {
        has_last_press = false;

        return;
    }

    // The second press must hit the same window, soon enough and close enough. It arrives as a
    // double click in place of a button-down, and has_last_press is then cleared so that a third
    // quick press is an ordinary one.
    bool const is_double_click = (has_last_press && last_press_window == target && now - last_press_time < (std::uint64_t)DOUBLE_CLICK_TIME_MS && std::abs(mouse_x - last_press_x) < DOUBLE_CLICK_DISTANCE && std::abs(mouse_y - last_press_y) < DOUBLE_CLICK_DISTANCE);

    if (is_double_click) {
        has_last_press = false;
        send(target, mouse_message(HeadlessMessage::LEFT_BUTTON_DOUBLE_CLICK, target));
    } else {
        // The press is recorded before it is sent, because the handler may destroy the target:
        // forget() then clears the record, whereas storing the pointer afterwards would leave it
        // dangling.
        has_last_press = true;
        last_press_window = target;
        last_press_time = now;
        last_press_x = mouse_x;
        last_press_y = mouse_y;
        send(target, mouse_message(HeadlessMessage::LEFT_BUTTON_DOWN, target));
    }
}


void HeadlessDisplay::release_left()
{
    left_button_held = false;

    HeadlessWindow* const target = mouse_target();

    send(target, mouse_message(HeadlessMessage::LEFT_BUTTON_UP, target));
}


void HeadlessDisplay::click_at(int const x, int const y)
{
    move_mouse(x, y, ctrl_held);
    press_left();
    release_left();
}


// The pause of 10 ms has to stay below DOUBLE_CLICK_TIME_MS, and timers that fall due in it do
// tick. If the first click puts another window under the pointer, that window gets a plain
// button-down instead of a double click.
void HeadlessDisplay::double_click_at(int const x, int const y)
{
    click_at(x, y);
    advance_time(10);
    click_at(x, y);
}


void HeadlessDisplay::drag(
    int const from_x,
    int const from_y,
    int const to_x,
    int const to_y,
    bool const ctrl_held
)
{
    move_mouse(from_x, from_y, ctrl_held);
    press_left();

    // One step per pixel of the longer axis, so no move skips a pixel: a drag from (0, 0) to (4,
    // 2) visits (1, 0), (2, 1), (3, 1) and (4, 2). With equal end points there are no steps and
    // the drag is just a click.
    int const steps = std::max(std::abs(to_x - from_x), std::abs(to_y - from_y));

    for (int i = 1; i <= steps; ++i) {
        move_mouse(
            from_x + (to_x - from_x) * i / steps,
            from_y + (to_y - from_y) * i / steps,
            ctrl_held
        );
    }

    release_left();
}


// The wheel goes to the focused window, not to the one under the pointer, and is lost when nothing
// has the focus. The message carries no position of its own.
void HeadlessDisplay::wheel(int const wheel_delta, bool const ctrl_held)
{
    this->ctrl_held = ctrl_held;

    HeadlessMessage message = mouse_message(HeadlessMessage::MOUSE_WHEEL, nullptr);

    message.wheel_delta = wheel_delta;
    send(focused, message);
}


void HeadlessDisplay::wheel_notches(double const notches, bool const ctrl_held)
{
    wheel((int)std::lround(notches * WHEEL_DELTA), ctrl_held);
}


// Imitates another window taking the mouse: the holder, if there is one, receives CAPTURE_CHANGED.
// The host does not keep the capture, so later input goes to whatever lies under the pointer.
void HeadlessDisplay::steal_capture()
{
    set_capture(&host);
    capture = nullptr;
}


// Jumps from one due tick to the next, so handlers see the exact time of their tick. A 56 ms timer
// started at 0 ticks at 56 and 112 during an advance of 120, after which the time is 120 and the
// next tick is due at 168. The value end + 1 means that nothing is due any more; negative
// durations count as 0.
void HeadlessDisplay::advance_time(int const milliseconds)
{
    std::uint64_t const end = now + (std::uint64_t)std::max(0, milliseconds);

    for (;;) {
        std::uint64_t next = end + 1;

        for (Timer const& timer : timers) {
            next = std::min(next, timer.next_tick);
        }

        if (next > end) {
            break;
        }

        now = next;

        /* A tick may start or stop timers: collect the due ones first. */
        std::vector<std::pair<HeadlessWindow*, std::uint64_t>> due;

        for (Timer& timer : timers) {
            if (timer.next_tick == now) {
                due.emplace_back(timer.window, timer.id);
                // The next tick is planned from the due time before any handler runs, so the
                // period does not drift and a handler that restarts its timer is not overruled
                // afterwards.
                timer.next_tick += (std::uint64_t)timer.period_ms;
            }
        }

        for (auto const& tick : due) {
            // An earlier tick of this batch may have stopped the timer or destroyed its window.
            // The saved window pointer is only compared until a live timer confirms it.
            bool const still_running = std::any_of(
                timers.begin(),
                timers.end(),
                [&tick](Timer const& timer) {
                    return timer.window == tick.first && timer.id == tick.second;
                }
            );

            if (still_running) {
                HeadlessMessage message;

                message.kind = HeadlessMessage::TIMER;
                message.timer_id = tick.second;
                send(tick.first, message);
            }
        }
    }

    now = end;
}


char const* HeadlessDisplay::get_shown_tooltip()
{
    if (tooltip_tool == nullptr || !tooltip_tool->has_tooltip()) {
        return nullptr;
    }

    // Another window may have come to lie under a resting pointer without any mouse move, so the
    // window below it is looked up again instead of relying on tooltip_tool alone.
    if (window_at(mouse_x, mouse_y) != tooltip_tool || !tooltip_tool->is_visible()) {
        return nullptr;
    }

    if (now - tooltip_since < (std::uint64_t)TOOLTIP_DELAY_MS) {
        return nullptr;
    }

    return tooltip_tool->get_tooltip_text().c_str();
}


void HeadlessDisplay::set_capture(HeadlessWindow* const window)
{
    HeadlessWindow* const previous = capture;

    // The new holder is stored before the old one is told, so a handler that asks for the capture
    // sees the new state. Capturing again for the same window sends nothing.
    capture = window;

    if (previous != nullptr && previous != window) {
        HeadlessMessage message;

        message.kind = HeadlessMessage::CAPTURE_CHANGED;
        send(previous, message);
    }
}


void HeadlessDisplay::release_capture()
{
    set_capture(nullptr);
}


// Starting a timer with the same window and id replaces the old one, and its first tick comes a
// full period from now. The period must be above 0: otherwise next_tick would stay at the current
// time and advance_time() would not finish.
void HeadlessDisplay::start_timer(
    HeadlessWindow* const window,
    std::uint64_t const id,
    int const period_ms
)
{
    kill_timer(window, id);
    timers.push_back(Timer{window, id, period_ms, now + (std::uint64_t)period_ms});
}


void HeadlessDisplay::kill_timer(HeadlessWindow* const window, std::uint64_t const id)
{
    timers.erase(
        std::remove_if(
            timers.begin(),
            timers.end(),
            [window, id](Timer const& timer) {
                return timer.window == window && timer.id == id;
            }
        ),
        timers.end()
    );
}


void HeadlessDisplay::relay_to_tooltip(HeadlessWindow* const window, int const x, int const y)
{
    if (window == nullptr || !window->has_tooltip()) {
        return;
    }

    /* Resting starts again whenever the mouse moves to a new place. */
    if (tooltip_tool != window || tooltip_x != x || tooltip_y != y) {
        tooltip_tool = window;
        tooltip_since = now;
        tooltip_x = x;
        tooltip_y = y;
    }
}


void HeadlessDisplay::render()
{
    frame.fill(0, 0, frame.width, frame.height, HOST_COLOR);
    paint_tree(host, Clip{0, 0, frame.width, frame.height});
}


// The clip is passed by value, so narrowing it affects this window and its descendants but not its
// siblings. A child at left 970 with width 50 in a 980-wide parent keeps columns 970 to 979. A
// hidden or fully clipped window skips its whole subtree.
void HeadlessDisplay::paint_tree(HeadlessWindow& window, Clip clip)
{
    if (!window.shown) {
        return;
    }

    int const left = window.get_absolute_left();
    int const top = window.get_absolute_top();

    clip.left = std::max(clip.left, left);
    clip.top = std::max(clip.top, top);
    clip.right = std::min(clip.right, left + window.width);
    clip.bottom = std::min(clip.bottom, top + window.height);

    if (clip.left >= clip.right || clip.top >= clip.bottom) {
        return;
    }

    if (window.widget != nullptr) {
        HeadlessMessage message;
        // The drawing functions reach the frame only for painted_window and inside paint_clip.
        // Restoring both afterwards makes drawing outside a paint message leave the frame alone.
        HeadlessWindow* const outer_window = painted_window;
        Clip const outer_clip = paint_clip;

        message.kind = HeadlessMessage::PAINT;
        painted_window = &window;
        paint_clip = clip;
        send(&window, message);
        painted_window = outer_window;
        paint_clip = outer_clip;
    }

    /* Bottom of the z-order first, so that the top window is painted last. */
    std::vector<HeadlessWindow*> const children(window.children);

    // Works on a copy of the list, so a paint handler that adds or reorders child windows does not
    // invalidate the iterators.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        paint_tree(**it, clip);
    }
}


// Takes window coordinates and clips them in frame coordinates: left -5 with width 10 in a window
// at x = 100 spans 95 to 104, of which 100 to 104 is painted.
void HeadlessDisplay::paint_pixel_rectangle(
    int const left,
    int const top,
    int const width,
    int const height,
    WidgetBase::Color const color
)
{
    if (painted_window == nullptr) {
        return;
    }

    int const origin_x = painted_window->get_absolute_left();
    int const origin_y = painted_window->get_absolute_top();
    int const x_begin = std::max(paint_clip.left, origin_x + left);
    int const y_begin = std::max(paint_clip.top, origin_y + top);
    int const x_end = std::min(paint_clip.right, origin_x + left + width);
    int const y_end = std::min(paint_clip.bottom, origin_y + top + height);

    for (int y = y_begin; y < y_end; ++y) {
        for (int x = x_begin; x < x_end; ++x) {
            frame.set(x, y, color);
        }
    }
}


// The image is not scaled: a smaller area cuts it off at the right and bottom, and a larger area
// keeps what was there beyond the image.
void HeadlessDisplay::paint_image(
    HeadlessImage const& image,
    int const left,
    int const top,
    int const width,
    int const height
)
{
    if (painted_window == nullptr) {
        return;
    }

    int const origin_x = painted_window->get_absolute_left() + left;
    int const origin_y = painted_window->get_absolute_top() + top;
    int const columns = std::min(width, image.width);
    int const rows = std::min(height, image.height);

    for (int y = 0; y < rows; ++y) {
        int const screen_y = origin_y + y;

        if (screen_y < paint_clip.top || screen_y >= paint_clip.bottom) {
            continue;
        }

        for (int x = 0; x < columns; ++x) {
            int const screen_x = origin_x + x;

            if (screen_x >= paint_clip.left && screen_x < paint_clip.right) {
                frame.set(screen_x, screen_y, image.get(x, y));
            }
        }
    }
}


/* Widget */

/*
The last press that reached any widget: a press that follows it quickly on a
different window (because the first click opened that window under the
pointer) is only the second half of a double click.
*/
namespace
{

// One record serves all widgets and displays, since the two presses it relates hit different
// windows. Both pointers may outlive what they point to, so they may only be compared, not
// followed.
struct LastPress
{
        HeadlessDisplay const* display = nullptr;
        HeadlessWindow const* window = nullptr;
        std::uint64_t time = 0;
        int x = 0;
        int y = 0;
        bool is_set = false;
};

LastPress last_press;

}


Widget::Platform::Platform(Widget& widget, HeadlessWindow* const window)
    : widget(widget),
      window(window),
      default_paint_count(0)
{
}


// Called by the window's destructor. With both pointers null, show(), redraw() and the like do
// nothing, and the widget's destructor finds no window to delete.
void Widget::Platform::window_destroyed()
{
    window = nullptr;
    widget.platform_widget = nullptr;
}


Widget::Widget(char const* const text)
    : WidgetBase(text),
      window_style(0),
      platform(new Platform(*this, nullptr)),
      timer_id(0),
      is_mouse_captured(false),
      is_timer_started(false)
{
}


// Wraps a window that exists already. The window itself is not told of this widget, so messages
// sent to it do not arrive here; the wrapper mainly gives child widgets a parent window.
Widget::Widget(void* const platform_data, void* const platform_widget, Type const type)
    : WidgetBase(platform_data, platform_widget, type),
      window_style(0),
      platform(new Platform(*this, (HeadlessWindow*)platform_widget)),
      timer_id(0),
      is_mouse_captured(false),
      is_timer_started(false)
{
}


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
      platform(new Platform(*this, nullptr)),
      timer_id(0),
      is_mouse_captured(false),
      is_timer_started(false)
{
}


// The capture is given up and the child widgets go while this widget's window still stands. The
// window is deleted only if platform_widget is set as well, so a widget whose platform_widget has
// become null leaves the window alone.
Widget::~Widget()
{
    release_captured_mouse();
    destroy_children_list();

    if (platform->window != nullptr && platform_widget != nullptr) {
        HeadlessWindow* const own_window = platform->window;

        if (is_timer_started) {
            own_window->get_display().kill_timer(own_window, timer_id);
            is_timer_started = false;
        }

        own_window->remove_tooltip();
        // This calls back into process_message() and window_destroyed() of the widget being
        // destroyed, so the platform object must still exist. The derived part is already gone by
        // now, which is why DESTROY must not reach a virtual handler.
        delete own_window;
    }

    platform->window = nullptr;
    platform_widget = nullptr;
    class_name.free_buffers();
    window_text.free_buffers();
}


// Here platform_data is a HeadlessImageLibrary, not a module handle. The result is a copy that the
// caller owns and frees with delete_image(); null means no library or no such name.
WidgetBase::Image Widget::load_image(void* const platform_data, char const* const name)
{
    if (platform_data == nullptr) {
        return nullptr;
    }

    HeadlessImage const* const image = (((HeadlessImageLibrary const*)platform_data)->find(name)
    );

    return image == nullptr ? nullptr : new HeadlessImage(*image);
}


WidgetBase::Image Widget::copy_image_region(
    Image const source,
    int const left,
    int const top,
    int const width,
    int const height
)
{
    /* Like a fresh bitmap that a blit from nothing leaves black. */
    HeadlessImage* const copy = new HeadlessImage(width, height, 0x000000);

    if (source != nullptr) {
        HeadlessImage const& image = *(HeadlessImage const*)source;

        for (int y = 0; y < copy->height; ++y) {
            for (int x = 0; x < copy->width; ++x) {
                copy->set(x, y, image.get(left + x, top + y));
            }
        }
    }

    return copy;
}


void Widget::delete_image(Image const image)
{
    delete (HeadlessImage*)image;
}


void Widget::show()
{
    HeadlessWindow* const window = platform->window;

    if (window != nullptr) {
        window->set_shown(true);
    }
}


void Widget::hide()
{
    HeadlessWindow* const window = platform->window;

    if (window != nullptr) {
        window->set_shown(false);
    }
}


void Widget::focus()
{
    HeadlessWindow* const window = platform->window;

    if (window != nullptr) {
        window->get_display().set_focus(window);
    }
}


bool Widget::is_in_active_window() const
{
    /* The host's window is the display's only top-level window. */
    return true;
}


void Widget::bring_to_top()
{
    HeadlessWindow* const window = platform->window;

    if (window != nullptr) {
        window->bring_to_top();
    }
}


void Widget::redraw()
{
    HeadlessWindow* const window = platform->window;

    if (window != nullptr) {
        window->invalidate();
    }
}


// Windows are made here and not in the constructors, so a parent has to be set up before its
// children: without a parent window this returns early and the widget stays windowless. The new
// window takes its position, size, text and style from the values the constructor stored.
void Widget::set_up(void* const platform_data, WidgetBase* const parent)
{
    WidgetBase::set_up(platform_data, parent);

    HeadlessWindow* const parent_window = (parent == nullptr ? nullptr : (HeadlessWindow*)parent->get_platform_widget());

    if (parent_window == nullptr) {
        return;
    }

    HeadlessWindow* const window = new HeadlessWindow(
        *parent_window, this, window_text.c_str(), window_style, left, top, width, height
    );

    platform->window = window;

    if (type != ABOUT_TEXT) {
        window->add_tooltip(window_text.c_str());
    }

    platform_widget = window;

    if (type == BACKGROUND) {
        is_timer_started = true;
        // The counter is shared by the widgets, so each background's timer gets an id of its own,
        // which the destructor needs again to stop it.
        ++next_timer_id;
        timer_id = next_timer_id;
        window->get_display().start_timer(window, timer_id, TIMER_PERIOD_MS);
    }
}


void Widget::capture_mouse()
{
    HeadlessWindow* const window = platform->window;

    if (window == nullptr) {
        return;
    }

    is_mouse_captured = true;
    window->get_display().set_capture(window);
}


void Widget::release_captured_mouse()
{
    HeadlessWindow* const window = platform->window;

    if (!is_mouse_captured) {
        return;
    }

    // The flag is cleared before the capture is released, because release_capture() sends
    // CAPTURE_CHANGED straight back to this widget. Were the flag still set, that handler would
    // reset is_clicking, and the button release under way would no longer cause a click.
    is_mouse_captured = false;

    if (window != nullptr && window->get_display().get_capture() == window) {
        window->get_display().release_capture();
    }
}


// Default behaviour for what the widget left unhandled. A move feeds the tooltip's rest timing,
// and a wheel message climbs from parent to parent until a widget handles it or the host, which
// has no widget, ends the chain.
bool Widget::Platform::call_original_window_procedure(HeadlessMessage const& message)
{
    if (window == nullptr) {
        return false;
    }

    switch (message.kind) {
        case HeadlessMessage::MOUSE_MOVE:
            window->get_display().relay_to_tooltip(window, message.x, message.y);
            return false;

        case HeadlessMessage::PAINT:
            ++default_paint_count;
            return false;

        case HeadlessMessage::MOUSE_WHEEL: {
            /* The default procedure hands an unhandled wheel to the parent. */
            HeadlessWindow* const parent_window = window->get_parent();

            if (parent_window != nullptr && parent_window->get_widget() != nullptr) {
                return parent_window->get_widget()->get_platform().process_message(message);
            }

            return false;
        }

        default:
            return false;
    }
}


// Compares display coordinates, because the two presses belong to different windows. Repeated
// presses on the same window are left to the display's own double-click test. A match clears the
// record, so the press after it counts as a first one. The window must not be null here; the
// caller checks that.
bool Widget::Platform::is_second_press_of_double_click(HeadlessMessage const& message)
{
    HeadlessDisplay const& display = window->get_display();
    int const x = message.x + window->get_absolute_left();
    int const y = message.y + window->get_absolute_top();
    bool const is_second_press = (last_press.is_set && last_press.display == &display && last_press.window != window && display.get_time() - last_press.time < (std::uint64_t)HeadlessDisplay::DOUBLE_CLICK_TIME_MS && std::abs(x - last_press.x) < HeadlessDisplay::DOUBLE_CLICK_DISTANCE && std::abs(y - last_press.y) < HeadlessDisplay::DOUBLE_CLICK_DISTANCE);

    if (is_second_press) {
        last_press.is_set = false;
    } else {
        last_press.display = &display;
        last_press.window = window;
        last_press.time = display.get_time();
        last_press.x = x;
        last_press.y = y;
        last_press.is_set = true;
    }

    return is_second_press;
}


// The result tells whether the message was handled. Unhandled kinds go on to
// call_original_window_procedure(), but a mouse move goes there in either case.
bool Widget::Platform::process_message(HeadlessMessage const& message)
{
    switch (message.kind) {
        case HeadlessMessage::DESTROY:
            return true;

        case HeadlessMessage::PAINT: {
            // The list is emptied at the start of each paint, so afterwards it describes the
            // latest one; drawing done outside a paint is added to its end.
            draw_calls.clear();

            if (widget.paint()) {
                return true;
            }

            return call_original_window_procedure(message);
        }

        case HeadlessMessage::TIMER:
            if (widget.type == BACKGROUND) {
                Background* const background = dynamic_cast<Background*>(&widget);

                if (background != nullptr) {
                    background->refresh();
                }

                return true;
            }

            return call_original_window_procedure(message);

        case HeadlessMessage::MOUSE_MOVE: {
            if (window != nullptr) {
                window->get_display().track_mouse_leave(window);
            }

            /*
            A move without the left button means that any press we saw has
            ended somewhere else: no drag may continue from it.
            */
            if (!message.left_button_held) {
                widget.is_clicking = false;
            }

            bool const handled = widget.mouse_move(message.x, message.y, message.ctrl_held);

            /* The tooltip must see every move, handled or not. */
            call_original_window_procedure(message);

            return handled;
        }

        case HeadlessMessage::LEFT_BUTTON_DOWN: {
            bool const is_second_press = (window != nullptr && is_second_press_of_double_click(message));

            // The second half of a double click still reaches mouse_down(), but its release will
            // not call click(). Without this, a window opened by the first click would at once be
            // clicked itself.
            widget.is_clicking = !is_second_press;

            if (widget.mouse_down(message.x, message.y)) {
                // Only a handled press takes the mouse. Otherwise the release goes to whatever is
                // under the pointer then, and click() runs only if that is still this window.
                widget.capture_mouse();

                return true;
            }

            return call_original_window_procedure(message);
        }

        case HeadlessMessage::LEFT_BUTTON_UP: {
            // The capture ends before the handlers run, so a window opened by click() can take the
            // mouse. is_clicking is likewise cleared before click(), so that messages sent during
            // the click do not repeat it.
            widget.release_captured_mouse();

            bool const handled = widget.mouse_up(message.x, message.y);

            if (widget.is_clicking) {
                widget.is_clicking = false;
                widget.click();
            }

            return handled ? true : call_original_window_procedure(message);
        }

        case HeadlessMessage::LEFT_BUTTON_DOUBLE_CLICK: {
            if (window != nullptr) {
                /* The next press elsewhere starts afresh. */
                last_press.is_set = false;
            }

            widget.release_captured_mouse();

            return widget.double_click() ? true : call_original_window_procedure(message);
        }

        case HeadlessMessage::MOUSE_WHEEL: {
            // The low 16 bits are read as a signed number, so 65416 counts as -120 and gives -1.0.
            // One notch is 120, and 60 gives half a notch.
            double const delta = (double)(std::int16_t)message.wheel_delta / 120.0;

            if (widget.mouse_wheel(delta, message.ctrl_held)) {
                return true;
            }

            return call_original_window_procedure(message);
        }

        case HeadlessMessage::MOUSE_LEAVE:
            return widget.mouse_leave(message.x, message.y)
                ? true
                : call_original_window_procedure(message);

        case HeadlessMessage::CAPTURE_CHANGED:
            /*
            Another window took the mouse: the release that would end our
            press will never come here, so the press ends now.
            */
            if (widget.is_mouse_captured) {
                widget.is_mouse_captured = false;
                widget.is_clicking = false;
            }

            return call_original_window_procedure(message);

        default:
            return call_original_window_procedure(message);
    }
}


// Each call is recorded with its window coordinates as given, before any clipping, whether or not
// pixels follow. The frame changes only while render() is painting this very window.
void Widget::fill_rectangle(
    int const left,
    int const top,
    int const width,
    int const height,
    Color const color
)
{
    HeadlessWindow* const window = platform->window;
    HeadlessDrawCall call{};

    call.kind = HeadlessDrawCall::FILL_RECTANGLE;
    call.left = left;
    call.top = top;
    call.width = width;
    call.height = height;
    call.color = color;
    platform->draw_calls.push_back(call);

    if (window != nullptr && window->get_display().get_painted_window() == window) {
        window->get_display().paint_pixel_rectangle(left, top, width, height, color);
    }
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
    HeadlessWindow* const window = platform->window;
    // A null text is treated as an empty one: the call is still recorded and the background still
    // filled, with no glyphs on top.
    Text const copy(text == nullptr ? "" : text);
    HeadlessDrawCall call{};

    call.kind = HeadlessDrawCall::DRAW_TEXT;
    call.text = copy.c_str();
    call.font_size = font_size;
    call.left = left;
    call.top = top;
    call.width = width;
    call.height = height;
    call.color = color;
    call.background = background;
    call.font_weight = font_weight;
    call.padding = padding;
    call.alignment = alignment;
    platform->draw_calls.push_back(call);

    if (window == nullptr || window->get_display().get_painted_window() != window) {
        return;
    }

    HeadlessDisplay& display = window->get_display();

    display.paint_pixel_rectangle(left, top, width, height, background);

    /*
    No fonts here: every visible character is a solid block of the text
    colour, a glyph cell being half the font's pixel height wide, which is
    enough to see alignment, padding, clipping and colours.
    */
    int const pixel_height = std::max(1, font_size * 96 / 72);
    // Font size 9 gives 9 * 96 / 72 = 12 pixels, hence cells 6 wide (7 in bold) and blocks 12 * 7
    // / 10 = 8 high. The lower limits keep tiny fonts visible.
    int const advance = std::max(2, pixel_height / 2 + (font_weight == BOLD ? 1 : 0));
    int const glyph_height = std::max(1, pixel_height * 7 / 10);
    int const text_width = advance * (int)std::strlen(copy.c_str());
    int const box_left = left + padding;
    int const box_width = width - 2 * padding;
    // Centred text wider than its box starts to the left of it: 30 pixels of text in a box of 20
    // begin at -5, so both ends are cut equally. Other alignments start at the padding.
    int const x0 = (alignment == CENTER ? box_left + (box_width - text_width) / 2 : box_left);
    int const y0 = top + (height - glyph_height) / 2;
    int const clip_right = left + width - padding;
    int x = x0;

    for (char const* c = copy.c_str(); *c != '\0'; ++c, x += advance) {
        if (*c == ' ') {
            continue;
        }

        int const glyph_left = std::max(x, box_left);
        // A block is one pixel narrower than its cell, which keeps neighbouring characters apart.
        // A character wholly outside the padded box ends up with its right edge at or before its
        // left one and is skipped.
        int const glyph_right = std::min(x + advance - 1, clip_right);

        if (glyph_right > glyph_left) {
            display.paint_pixel_rectangle(
                glyph_left,
                std::max(y0, top),
                glyph_right - glyph_left,
                std::min(glyph_height, height),
                color
            );
        }
    }
}


void Widget::draw_image(
    Image const image,
    int const left,
    int const top,
    int const width,
    int const height
)
{
    HeadlessWindow* const window = platform->window;
    HeadlessDrawCall call{};

    call.kind = HeadlessDrawCall::DRAW_IMAGE;
    call.left = left;
    call.top = top;
    call.width = width;
    call.height = height;
    // Only the handle is recorded, not the pixels, so it may be followed only while the image
    // exists. A null image is recorded too but paints nothing.
    call.image = image;
    platform->draw_calls.push_back(call);

    if (
        image != nullptr && window != nullptr && window->get_display().get_painted_window() == window
    ) {
        window->get_display().paint_image(
            *(HeadlessImage const*)image, left, top, width, height
        );
    }
}

}
