/*
 * Holds the widget code that does not depend on the platform layer: window styles by type,
 * painting of see-through widgets and the wrapper for the host's window.
 */
#include "gui/widget.hpp"


namespace QUIRN
{

/* What every platform layer's widgets share. */

std::uint64_t Widget::next_timer_id = 0x51554952; /* 'QUIR' */

constexpr char Widget::FILTER_STR[];


std::uint32_t Widget::style_of(Type const type)
{
    switch (type) {
        case BACKGROUND:
            return STYLE_BACKGROUND;
        case KNOB:
            return STYLE_KNOB;
        default:
            return STYLE_OTHER;
    }
}


/* TransparentWidget */

TransparentWidget::TransparentWidget(
    char const* const text,
    int const left,
    int const top,
    int const width,
    int const height,
    Type const type
)
    : Widget(text, left, top, width, height, type)
{
}


bool TransparentWidget::paint()
{
    if (image != nullptr) {
        draw_image(image, 0, 0, width, height);
    }

    // True even without an image, where WidgetBase::paint() returns false.
    return true;
}


/* ExternallyCreatedWindow */

ExternallyCreatedWindow::ExternallyCreatedWindow(void* const platform_data, void* const window)
    : Widget(platform_data, window, EXTERNALLY_CREATED_WINDOW)
{
}


// This body runs before Widget's destructor, which therefore finds no window handle.
ExternallyCreatedWindow::~ExternallyCreatedWindow()
{
    /* The host's window is not ours to destroy; our children are. */
    platform_widget = nullptr;
}

}
