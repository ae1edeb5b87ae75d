/*
 * Shows one synth parameter as a turning knob with its value and controller texts, and turns the
 * user's gestures into messages for the synth. Gestures on the knob go to the editor, which clamps
 * the new ratio, pushes a message, keeps its own copy and redraws, so the display doesn't wait for
 * the synth to answer. In the other direction, refresh() reads the synth's published ratio and
 * controller and redraws when they differ from the copies. The knob exists only after set_up(),
 * and its images come from a set of frames passed in by pointer.
 */
#include <cmath>
#include <cstdio>
#include <cstring>

#include "gui/param_editor.hpp"
#include "gui/controller_selector.hpp"
#include "gui/gui.hpp"


namespace QUIRN
{

namespace
{

/// Copies at most size - 1 characters of text; always ends with a NUL.
void copy_text(char* const buffer, std::size_t const size, char const* const text)
{
    // Must come first: with a size of 0, the size - 1 below would wrap around to a huge unsigned
    // number and the terminator would be written outside the buffer.
    if (size == 0) {
        return;
    }

    std::size_t length = text == nullptr ? 0 : std::strlen(text);

    // Longer text is cut, not rejected: with a size of 4, "Custom" becomes "Cus" plus the NUL.
    if (length > size - 1) {
        length = size - 1;
    }

    // A null text has length 0 and skips the copy, so memcpy never receives a null pointer and the
    // result is an empty string.
    if (length > 0) {
        std::memcpy(buffer, text, length);
    }

    buffer[length] = '\0';
}


/// True for a "-" followed only by zeros and decimal points: a value that
/// rounded to zero and must not show its sign.
bool is_negative_zero(char const* const buffer, std::size_t const size)
{
    if (size < 2 || buffer[0] != '-') {
        return false;
    }

    for (std::size_t i = 1; i != size && buffer[i] != '\0'; ++i) {
        // Any other character gives false, so "-0.00" is a negative zero while "-0.05" is not. A
        // unit printed by the format would also give false.
        if (buffer[i] != '0' && buffer[i] != '.') {
            return false;
        }
    }

    return true;
}

}


/* ParamEditorKnobStates */

ParamEditorKnobStates::ParamEditorKnobStates(
    WidgetBase* const widget,
    WidgetBase::Image const free_image,
    WidgetBase::Image const controlled_image
)
    : widget(widget),
      free_image(free_image),
      controlled_image(controlled_image)
{
    // Each strip holds its frames stacked from top to bottom, so frame i starts SIZE * i pixels
    // down: frame 0 at the top, frame 2 at 2 * SIZE.
    for (int i = 0; i != COUNT; ++i) {
        free_images[i] = widget->copy_image_region(free_image, 0, SIZE * i, SIZE, SIZE);
        controlled_images[i] = widget->copy_image_region(
            controlled_image, 0, SIZE * i, SIZE, SIZE
        );
    }
}


// Deletes the two strips given to the constructor as well as the frames cut from them, so the
// caller must not delete the strips itself. The widget is used here again and therefore has to
// outlive this object.
ParamEditorKnobStates::~ParamEditorKnobStates()
{
    widget->delete_image(free_image);
    widget->delete_image(controlled_image);

    for (int i = 0; i != COUNT; ++i) {
        widget->delete_image(free_images[i]);
        widget->delete_image(controlled_images[i]);
    }
}


/* ParamEditor */

ParamEditor::ParamEditor(
    char const* const text,
    int const left,
    int const top,
    ControllerSelector& controller_selector,
    Synth& synth,
    Synth::ParamId const param_id,
    int const controller_choices,
    char const* const format,
    double const scale,
    ParamEditorKnobStates* const knob_states
)
    : TransparentWidget(text, left, top, WIDTH, HEIGHT, PARAM_EDITOR),
      param_id(param_id),
      format(format),
      scale(scale),
      options(nullptr),
      number_of_options(0),
      value_font_size(11),
      controller_choices(controller_choices),
      controller_selector(controller_selector),
      knob_states(knob_states),
      synth(synth),
      default_ratio(0.0),
      ratio(0.0),
      knob(nullptr),
      controller_id(Synth::ControllerId::NO_CONTROLLER),
      is_controlled(false)
{
    // Empty strings, so that the texts are valid even if they are drawn before set_up() fills
    // them.
    value_str[0] = '\0';
    controller_str[0] = '\0';
}


ParamEditor::ParamEditor(
    char const* const text,
    int const left,
    int const top,
    ControllerSelector& controller_selector,
    Synth& synth,
    Synth::ParamId const param_id,
    int const controller_choices,
    char const* const* const options,
    int const number_of_options,
    ParamEditorKnobStates* const knob_states
)
    : TransparentWidget(text, left, top, WIDTH, HEIGHT, PARAM_EDITOR),
      param_id(param_id),
      format(nullptr),
      scale(1.0),
      options(options),
      number_of_options(number_of_options),
      value_font_size(10),
      controller_choices(controller_choices),
      controller_selector(controller_selector),
      knob_states(knob_states),
      synth(synth),
      default_ratio(0.0),
      ratio(0.0),
      knob(nullptr),
      controller_id(Synth::ControllerId::NO_CONTROLLER),
      is_controlled(false)
{
    value_str[0] = '\0';
    controller_str[0] = '\0';
}


void ParamEditor::set_up(void* const platform_data, WidgetBase* const parent)
{
    TransparentWidget::set_up(platform_data, parent);

    // Ten options have nine gaps between them, so the knob gets 9 steps. Zero steps means a knob
    // that turns smoothly, which is what a continuous parameter gets, its number_of_options being
    // 0.
    double const steps = number_of_options >= 2 ? (double)(number_of_options - 1) : 0.0;

    knob = new Knob(*this, text, 5, 16, steps, knob_states);
    own(knob);

    // The three values are read before update_editor(), which builds both texts and picks the
    // knob's frame from them.
    default_ratio = synth.get_param_default_ratio(param_id);
    controller_id = synth.get_param_controller_id_atomic(param_id);
    ratio = clamp_ratio(synth.get_param_ratio_atomic(param_id));

    update_editor();
}


bool ParamEditor::paint()
{
    TransparentWidget::paint();

    draw_text(
        value_str,
        value_font_size,
        1,
        80,
        56,
        20,
        GUI::TEXT_COLOR,
        GUI::TEXT_BACKGROUND,
        FontWeight::NORMAL,
        0,
        TextAlignment::CENTER
    );

    // With no controllers to offer, the label is left out here, and mouse_up() doesn't open the
    // selector either.
    if (controller_choices > 0) {
        draw_text(
            controller_str,
            10,
            1,
            64,
            56,
            16,
            is_controlled ? 0x000000 : GUI::TEXT_COLOR,
            is_controlled ? 0x919197 : GUI::TEXT_BACKGROUND,
            is_controlled ? FontWeight::BOLD : FontWeight::NORMAL,
            0,
            TextAlignment::CENTER
        );
    }

    return true;
}


bool ParamEditor::mouse_up(int const x, int const y)
{
    (void)x;
    (void)y;

    /*
    Only a press that began on the editor itself opens the selector; the knob
    has a window of its own, so presses on it never get here.
    */
    if (is_clicking && controller_choices > 0) {
        controller_selector.show(param_id, controller_choices, this);
    }

    return false;
}


// Brings the texts and the knob in line with the stored ratio and controller_id. Nothing is sent
// to the synth from here or from the overloads below; changes made by the user go through the
// handle_ methods. Before set_up() there is no knob, and only the texts are updated.
void ParamEditor::update_editor()
{
    is_controlled = controller_id > 0;

    update_value_str();
    update_controller_str();
    redraw();

    if (knob == nullptr) {
        return;
    }

    // The knob is switched only when its state really differs, since each switch sets its image
    // again. The new ratio follows in update(), which picks the final frame.
    if (is_controlled) {
        if (!knob->is_knob_controlled()) {
            knob->make_controlled();
        }
    } else if (knob->is_knob_controlled()) {
        knob->make_free();
    }

    knob->update(ratio);
}


void ParamEditor::update_editor(double const ratio)
{
    this->ratio = clamp_ratio(ratio);
    update_editor();
}


void ParamEditor::update_editor(Synth::ControllerId const controller_id)
{
    this->controller_id = controller_id;
    update_editor();
}


void ParamEditor::update_editor(double const ratio, Synth::ControllerId const controller_id)
{
    this->ratio = clamp_ratio(ratio);
    this->controller_id = controller_id;
    update_editor();
}


// The path for the user's changes to the value. The ratio is clamped before it is sent, so callers
// may pass sums outside the range, as adjust_ratio() does, and the synth and the local copy
// receive the same number.
void ParamEditor::handle_ratio_change(double const ratio)
{
    double const new_ratio = clamp_ratio(ratio);

    synth.push_message(Synth::MessageType::SET_PARAM, param_id, new_ratio, 0);
    this->ratio = new_ratio;
    update_editor();
}


bool ParamEditor::is_discrete() const
{
    // Relies on the order of the parameter ids: the continuous ones come before FLOAT_PARAMS, the
    // discrete ones from there on.
    return (int)param_id >= (int)Synth::FLOAT_PARAMS;
}


double ParamEditor::discrete_step() const
{
    double const max_value = synth.get_param_max_value(param_id);

    // The step is slightly more than one value's share of the range, so rounding errors can't
    // leave an upward step just short of the next value. With a maximum of 9 it is about 0.11122,
    // and one step up from 0 lands at 1.001 on the scale of 0 to 9. A maximum below 1 leaves
    // nothing to step through and gives 0.
    return max_value >= 1.0 ? 1.001 / max_value : 0.0;
}


void ParamEditor::adjust_ratio(double const delta)
{
    /*
    No movement is no change: a discrete parameter would otherwise step down
    on a wheel event that carries no rotation.
    */
    if (delta == 0.0 || std::isnan(delta)) {
        return;
    }

    if (!is_discrete()) {
        handle_ratio_change(ratio + delta);

        return;
    }

    double const step = discrete_step();

    if (step == 0.0) {
        return;
    }

    // Only the sign of delta counts for a discrete parameter: a small and a large movement both go
    // exactly one step.
    handle_ratio_change(delta > 0.0 ? ratio + step : ratio - step);
}


void ParamEditor::reset_default()
{
    handle_ratio_change(default_ratio);
}


// Sends the assignment and shows it at once. The ratio stays as it was; if the controller moves
// the parameter, refresh() picks up the new value.
void ParamEditor::handle_controller_change(Synth::ControllerId const controller_id)
{
    synth.push_message(Synth::MessageType::ASSIGN_CONTROLLER, param_id, 0.0, controller_id);
    this->controller_id = controller_id;
    update_editor();
}


void ParamEditor::refresh()
{
    // While the user is at the knob, the synth may still publish a ratio older than the latest
    // messages; taking it over would make the knob jump back.
    if (knob != nullptr && knob->is_editing()) {
        return;
    }

    Synth::ControllerId const new_controller_id = synth.get_param_controller_id_atomic(param_id);
    double const new_ratio = clamp_ratio(synth.get_param_ratio_atomic(param_id));

    is_controlled = new_controller_id > 0;

    // Both ratios have been clamped, so a published value outside the range can't look like a new
    // change on every call.
    if (new_ratio != ratio || new_controller_id != controller_id) {
        controller_id = new_controller_id;
        ratio = new_ratio;
        update_editor();

        return;
    }

    /*
    Nothing new: ask for the value to be published again, in case a
    controller moves it, unless the renderer has fallen so far behind that
    the request would only take room from the user's own changes.
    */
    if (synth.get_message_queue_size() < REFRESH_QUEUE_LIMIT) {
        synth.push_message(Synth::MessageType::REFRESH_PARAM, param_id, 0.0, 0);
    }
}


bool ParamEditor::has_controller() const
{
    return is_controlled;
}


void ParamEditor::stop_editing()
{
    if (knob != nullptr) {
        knob->stop_editing();
    }
}


void ParamEditor::update_value_str()
{
    // The format tells the two kinds of editor apart: the constructor that takes options leaves it
    // null.
    if (format != nullptr) {
        param_ratio_to_str_float(
            synth, param_id, ratio, scale, format, value_str, TEXT_SIZE
        );
    } else {
        param_ratio_to_str_int(
            synth, param_id, ratio, options, number_of_options, value_str, TEXT_SIZE
        );
    }
}


void ParamEditor::update_controller_str()
{
    copy_text(controller_str, TEXT_SIZE, GUI::get_controller(controller_id)->short_name);
}


double ParamEditor::clamp_ratio(double const ratio)
{
    return GUI::clamp_ratio(ratio);
}


// Converts a ratio without using the state of an editor. The format takes precedence if options
// are given too, and with neither of them the result is an empty string.
void ParamEditor::param_ratio_to_str(
    Synth const& synth,
    Synth::ParamId const param_id,
    double const ratio,
    double const scale,
    char const* const format,
    char const* const* const options,
    int const number_of_options,
    char* const buffer,
    std::size_t const buffer_size
)
{
    if (format != nullptr) {
        param_ratio_to_str_float(synth, param_id, ratio, scale, format, buffer, buffer_size);
    } else if (options != nullptr) {
        param_ratio_to_str_int(
            synth, param_id, ratio, options, number_of_options, buffer, buffer_size
        );
    } else {
        copy_text(buffer, buffer_size, "");
    }
}


void ParamEditor::param_ratio_to_str_float(
    Synth const& synth,
    Synth::ParamId const param_id,
    double const ratio,
    double const scale,
    char const* const format,
    char* const buffer,
    std::size_t const buffer_size
)
{
    if (buffer_size == 0) {
        return;
    }

    // The format must consume exactly one double, because the scaled display value is the only
    // argument passed to it.
    double const value = scale * synth.float_param_ratio_to_display_value(param_id, ratio);

    std::snprintf(buffer, buffer_size, format, value);
    buffer[buffer_size - 1] = '\0';

    // With "%.2f", a value of -0.001 prints as "-0.00"; printing 0.0 instead gives "0.00" in the
    // same layout.
    if (is_negative_zero(buffer, buffer_size)) {
        std::snprintf(buffer, buffer_size, format, 0.0);
        buffer[buffer_size - 1] = '\0';
    }
}


void ParamEditor::param_ratio_to_str_int(
    Synth const& synth,
    Synth::ParamId const param_id,
    double const ratio,
    char const* const* const options,
    int const number_of_options,
    char* const buffer,
    std::size_t const buffer_size
)
{
    int const value = (int)synth.int_param_ratio_to_display_value(param_id, ratio);

    if (options != nullptr && value < number_of_options) {
        copy_text(buffer, buffer_size, options[value]);
    } else {
        copy_text(buffer, buffer_size, "");
    }
}


/* ParamEditor::Knob */

ParamEditor::Knob::Knob(
    ParamEditor& editor,
    char const* const text,
    int const left,
    int const top,
    double const steps,
    ParamEditorKnobStates* const knob_states
)
    : Widget(text, left, top, ParamEditorKnobStates::SIZE, ParamEditorKnobStates::SIZE, KNOB),
      editor(editor),
      knob_states(knob_states),
      steps(steps),
      ratio(0.0),
      prev_x(0.0),
      prev_y(0.0),
      mouse_move_delta(0.0),
      is_controlled(false),
      editing(false)
{
}


void ParamEditor::Knob::set_up(void* const platform_data, WidgetBase* const parent)
{
    Widget::set_up(platform_data, parent);
    show_frame();
}


double ParamEditor::Knob::snap(double const ratio) const
{
    // With 9 steps, a ratio of 0.5 becomes 4.5, rounds to 5 and snaps to 5/9, about 0.556, so the
    // knob rests only at positions that belong to an option.
    if (steps > 0.0) {
        return std::round(ratio * steps) / steps;
    }

    return ratio;
}


int ParamEditor::Knob::get_frame_index() const
{
    // The cast cuts off the fraction: 0.5 gives 63.5 and so frame 63, and 1.0 gives 127. The
    // limits below keep the index inside the frame arrays.
    int const index = (int)(127.0 * ratio);

    if (index < 0) {
        return 0;
    }

    return index > ParamEditorKnobStates::COUNT - 1 ? ParamEditorKnobStates::COUNT - 1 : index;
}


void ParamEditor::Knob::show_frame()
{
    if (knob_states == nullptr) {
        return;
    }

    int const index = get_frame_index();

    set_image(
        is_controlled ? knob_states->controlled_images[index] : knob_states->free_images[index]
    );
}


// The snapped ratio serves only to choose the frame. The editor keeps the unsnapped one and does
// its arithmetic on that, so snapping never feeds back into the parameter.
void ParamEditor::Knob::update(double const ratio)
{
    this->ratio = snap(ParamEditor::clamp_ratio(ratio));
    show_frame();
}


void ParamEditor::Knob::update()
{
    show_frame();
}


void ParamEditor::Knob::make_free()
{
    is_controlled = false;
    show_frame();
}


void ParamEditor::Knob::make_controlled()
{
    is_controlled = true;
    show_frame();
}


bool ParamEditor::Knob::is_editing() const
{
    // A controlled knob never counts as being edited, so refresh() keeps following the controller
    // even with the pointer over it.
    return editing && !is_controlled;
}


void ParamEditor::Knob::stop_editing()
{
    editing = false;
}


bool ParamEditor::Knob::double_click()
{
    if (is_controlled) {
        return true;
    }

    // The reset is skipped while a press is still in progress.
    if (!is_clicking) {
        editor.reset_default();
    }

    return true;
}


bool ParamEditor::Knob::mouse_down(int const x, int const y)
{
    if (is_controlled) {
        return true;
    }

    // The drag is measured from here, and clearing the sum keeps a remainder of an earlier drag
    // from triggering a step in this one.
    prev_x = (double)x;
    prev_y = (double)y;
    mouse_move_delta = 0.0;

    return true;
}


bool ParamEditor::Knob::mouse_up(int const x, int const y)
{
    (void)x;
    (void)y;

    if (is_controlled) {
        return true;
    }

    focus();

    return true;
}


bool ParamEditor::Knob::mouse_move(int const x, int const y, bool const ctrl_held)
{
    // Set by hovering as well as by dragging, and cleared when the pointer leaves or
    // stop_editing() is called; until then refresh() leaves a free knob alone.
    editing = true;

    if (is_controlled) {
        return false;
    }

    if (!is_clicking) {
        /*
        Hovering directs the mouse wheel to this knob, but only inside an editor that is already
        active: taking the focus from the host's window would take its keyboard shortcuts too.
        The wheel reaches the knob under the pointer anyway.
        */
        if (is_in_active_window()) {
            focus();
        }

        return false;
    }

    double const dx = (double)x - prev_x;
    // Window coordinates grow downwards, so the difference is reversed to make an upward drag
    // raise the value.
    double const dy = prev_y - (double)y;
    // The axis with the larger movement decides, the vertical one on a tie: moving from (10, 50)
    // to (13, 45) gives dx = 3 and dy = 5, so 5 pixels count.
    double const pixels = std::fabs(dy) >= std::fabs(dx) ? dy : dx;
    double const change = pixels * (ctrl_held ? FINE_DRAG_STEP : DRAG_STEP);

    // Moved along on every event, so each change covers only the distance since the last one and
    // none is counted twice.
    prev_x = (double)x;
    prev_y = (double)y;
    mouse_move_delta += change;

    // A discrete parameter would race through its options if each event made a step, so movement
    // is summed until it passes the threshold, and moving back cancels it. The event that crosses
    // the threshold always has the sign of the sum, so passing just its change steps in the right
    // direction. A continuous parameter follows every event.
    if (!editor.is_discrete() || std::fabs(mouse_move_delta) > DISCRETE_DRAG_THRESHOLD) {
        editor.adjust_ratio(change);
        mouse_move_delta = 0.0;
    }

    return true;
}


bool ParamEditor::Knob::mouse_leave(int const x, int const y)
{
    (void)x;
    (void)y;

    // Lets refresh() take over the synth's values again.
    editing = false;

    return true;
}


bool ParamEditor::Knob::mouse_wheel(double const delta, bool const ctrl_held)
{
    // As with dragging and double clicks, the wheel can't move a parameter that a controller
    // drives.
    if (is_controlled) {
        return true;
    }

    double change = delta * (ctrl_held ? FINE_WHEEL_STEP : WHEEL_STEP);

    if (steps > 0.0) {
        change *= 10.0;
    }

    editor.adjust_ratio(change);

    return true;
}

}
