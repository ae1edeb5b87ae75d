/*
 * Lets the user pick the controller of one parameter from a list that covers the whole editor. The
 * rows are built once in set_up() and reused: show() stores the parameter and its editor, moves
 * the mark to the current controller and hides the tab body. Releasing a click on a row calls
 * handle_selection_change(), which closes the list and passes the choice to the stored editor. The
 * row objects and the controller table share one numbering, so a table index is also a row index.
 */
#include <cstdio>

#include "gui/controller_selector.hpp"
#include "gui/gui.hpp"
#include "gui/param_editor.hpp"


namespace QUIRN
{

/* ControllerSelector */

ControllerSelector::ControllerSelector(Background& background, Synth& synth)
    : Widget("Select controller", 0, 0, 980, 600, CONTROLLER_SELECTOR),
      background(background),
      synth(synth),
      param_editor(nullptr),
      param_id(Synth::ParamId::PARAM_ID_COUNT),
      selected_controller_id(NO_SELECTION),
      selected_row(-1)
{
    title[0] = '\0';

    // The rows stay null until set_up() has run, which is why show() tests each one before using
    // it.
    for (int i = 0; i != ROWS; ++i) {
        controllers[i] = nullptr;
    }
}


void ControllerSelector::set_up(void* const platform_data, WidgetBase* const parent)
{
    Widget::set_up(platform_data, parent);

    /*
    Four columns: a column ends when it is full or after the last control
    change, and a wider gap follows "(none)", the pitch wheel, the last
    flexible controller and the last LFO.
    */
    int left = 10;
    // The rows start below the 30 pixel title strip that paint() draws.
    int top = 30;

    for (int i = 0; i != ROWS; ++i) {
        GUI::Controller const& row = GUI::CONTROLLERS[i];
        Controller* const controller = new Controller(
            *this, row.long_name, left, top, (Synth::ControllerId)row.id
        );

        own(controller);
        controllers[i] = controller;

        // Row 0 lies at 30, row 1 at 63, row 2 at 85, row 3 at 107 and row 4 at 140.
        top += (i == 0 || i == 3 || i == 82 || i == 90) ? 33 : 22;

        // A row is 22 high in a window of 600, so one starting at 578 is the last that fits. The
        // columns hold rows 0 to 23, 24 to 48, 49 to 72 and 73 to 96; without the test for 72, the
        // first flexible controller would still fit into the third column.
        if (top > 578 || i == 72) {
            left += Controller::WIDTH;
            top = 30;
        }
    }
}


ControllerSelector::Controller* ControllerSelector::get_row(int const index) const
{
    return index >= 0 && index < ROWS ? controllers[index] : nullptr;
}


void ControllerSelector::show(
    Synth::ParamId const param_id,
    int const number_of_controllers,
    ParamEditor* const editor
)
{
    bool const is_valid_param = (int)param_id >= 0 && (int)param_id < GUI::PARAMS_COUNT;
    // Identifier 0 is the "(none)" row, so an invalid parameter is shown as having no controller.
    int const controller_id = (is_valid_param ? (int)synth.get_param_controller_id_atomic(param_id) : 0);

    /*
    The row marked last time is unmarked by its place, so that a published
    identifier without a row of its own (marked through "(none)") never
    leaves two rows marked.
    */
    if (selected_row >= 0 && controllers[selected_row] != nullptr) {
        controllers[selected_row]->unselect();
    }

    // A title longer than TITLE_SIZE - 1 characters is cut off and still ends with a null
    // character.
    std::snprintf(
        title,
        TITLE_SIZE,
        "Select controller for \"%s\"",
        is_valid_param ? GUI::PARAMS[param_id] : ""
    );

    this->param_id = param_id;
    param_editor = editor;
    selected_controller_id = controller_id;
    // get_controller() falls back to row 0 and does not return null, so the index can be used
    // directly.
    selected_row = GUI::get_controller(controller_id)->index;

    if (controllers[selected_row] != nullptr) {
        controllers[selected_row]->select();
    }

    for (int i = 0; i != ROWS; ++i) {
        if (controllers[i] == nullptr) {
            continue;
        }

        // Rows are offered by position, so a parameter's choices are always a leading part of the
        // table. With 83 choices, for instance, rows 0 to 82 are shown and the LFOs and envelopes
        // are hidden.
        if (i < number_of_controllers) {
            controllers[i]->show();
        } else {
            controllers[i]->hide();
        }
    }

    redraw();
    Widget::show();
    background.hide_body();
    bring_to_top();
}


void ControllerSelector::hide()
{
    background.show_body();
    Widget::hide();
}


void ControllerSelector::handle_selection_change(Synth::ControllerId const controller_id)
{
    // Closing comes first, so the tab body is back before its editor handles the change.
    hide();

    // Without an editor, as before the first show() with a parameter, a choice only closes the
    // list.
    if (param_editor != nullptr && (int)param_id < GUI::PARAMS_COUNT) {
        param_editor->handle_controller_change(controller_id);
    }
}


bool ControllerSelector::paint()
{
    if (image != nullptr) {
        draw_image(image, 0, 0, width, height);
    }

    fill_rectangle(0, 0, width, height, 0x000000);
    draw_text(
        title,
        12,
        0,
        0,
        980,
        30,
        GUI::TEXT_COLOR,
        GUI::TEXT_BACKGROUND,
        FontWeight::BOLD,
        10,
        TextAlignment::LEFT
    );

    return true;
}


/* ControllerSelector::Controller */

ControllerSelector::Controller::Controller(
    ControllerSelector& controller_selector,
    char const* const text,
    int const left,
    int const top,
    Synth::ControllerId const controller_id
)
    : Widget(text, left, top, WIDTH, HEIGHT, CONTROLLER),
      controller_selector(controller_selector),
      controller_id(controller_id),
      is_selected(false),
      is_highlighted(false)
{
}


void ControllerSelector::Controller::select()
{
    is_selected = true;
    redraw();
}


void ControllerSelector::Controller::unselect()
{
    is_selected = false;
    redraw();
}


bool ControllerSelector::Controller::paint()
{
    if (image != nullptr) {
        draw_image(image, 0, 0, width, height);
    }

    Color color = GUI::TEXT_COLOR;
    Color background = GUI::TEXT_BACKGROUND;

    // The mark of the current controller wins over the highlight, so a selected row looks the same
    // with the pointer on it.
    if (is_selected) {
        color = 0x000000;
        background = GUI::TEXT_COLOR;
    } else if (is_highlighted) {
        color = GUI::TEXT_HIGHLIGHT_COLOR;
        background = GUI::TEXT_HIGHLIGHT_BACKGROUND;
    }

    draw_text(
        text, 12, 0, 0, width, height, color, background, FontWeight::BOLD, 6, TextAlignment::LEFT
    );

    return true;
}


bool ControllerSelector::Controller::mouse_move(int const x, int const y, bool const ctrl_held)
{
    (void)x;
    (void)y;
    (void)ctrl_held;

    // Moves arrive in quick succession, so only the first one on the row causes a redraw.
    if (!is_highlighted) {
        is_highlighted = true;
        redraw();
    }

    return true;
}


bool ControllerSelector::Controller::mouse_leave(int const x, int const y)
{
    (void)x;
    (void)y;

    if (is_highlighted) {
        is_highlighted = false;
        redraw();
    }

    return false;
}


bool ControllerSelector::Controller::mouse_up(int const x, int const y)
{
    (void)x;
    (void)y;

    /*
    Only a press and release on this row choose it: the release of a double
    click's second press, which lands on whichever row the first click's
    selector put under the pointer, chooses nothing.
    */
    if (is_clicking) {
        controller_selector.handle_selection_change(controller_id);
    }

    return true;
}

}
