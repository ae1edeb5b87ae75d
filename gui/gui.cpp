/*
 * Assembles the editor window, switches its tabs, keeps its knobs up to date and takes it all down
 * again. The GUI constructor loads the images, then builds the background, the controller
 * selector, the tab bodies and the tab selectors in an order that their mutual references dictate.
 * Background remembers the current body, which the tab selectors replace and the controller
 * selector hides for a while, and refresh() updates that body's parameter editors. Closing goes
 * through GUI::release(), which deletes at once or, while a modal dialog is running, leaves it to
 * end_modal_dialog() and a timer.
 */
#include <algorithm>
#include <vector>

#include "gui/gui.hpp"

#include "gui/about.hpp"
#include "gui/controller_selector.hpp"
#include "gui/layout.hpp"
#include "gui/param_editor.hpp"
#include "gui/patch_buttons.hpp"
#include "synth/synth.hpp"

#ifdef _WIN32
#include <windows.h>
#endif


namespace QUIRN
{

// Optional test of whether a synthesizer still exists; while it is null, is_synth_alive() takes a
// non-null synthesizer to be alive.
GUI::SynthCheck GUI::synth_check = nullptr;


namespace
{

/// Editors whose deletion had to wait for their modal dialogs to return.
std::vector<GUI*> released_editors;

#ifdef _WIN32
// Identifier of the pending timer, or 0 for none. One timer serves all waiting editors.
UINT_PTR deletion_timer = 0;

void CALLBACK delete_released_editors_on_timer(HWND, UINT, UINT_PTR, DWORD)
{
    GUI::delete_released_editors();
}
#endif

/// Asks for delete_released_editors() once the current window procedure has returned.
void schedule_deletion()
{
#ifdef _WIN32
    if (deletion_timer == 0) {
        // Without a window, the timer's callback runs when the thread's message loop dispatches
        // it, so not before control has returned to such a loop.
        deletion_timer = SetTimer(nullptr, 0, 0, delete_released_editors_on_timer);
    }
#endif
}

}


GUI::GUI(
    void* const platform_data,
    void* const parent_window,
    Synth* const synth,
    bool const show_vst_logo
)
    : show_vst_logo(show_vst_logo),
      dummy_widget(nullptr),
      about_image(nullptr),
      controllers_image(nullptr),
      effects_image(nullptr),
      envelopes_image(nullptr),
      lfos_image(nullptr),
      synth_image(nullptr),
      vst_logo_image(nullptr),
      knob_states(nullptr),
      controller_selector(nullptr),
      background(nullptr),
      about_body(nullptr),
      controllers_body(nullptr),
      effects_body(nullptr),
      envelopes_body(nullptr),
      lfos_body(nullptr),
      synth_body(nullptr),
      synth(synth),
      platform_data(platform_data),
      parent_window(nullptr),
      modal_dialog_window(nullptr),
      modal_dialog_depth(0),
      released(false)
{
    // Never part of the window tree: it only serves to load and delete images, so it is created
    // first and deleted last.
    dummy_widget = new Widget("");

    WidgetBase::Image const free_strip = dummy_widget->load_image(platform_data, "KNOBSTATESFREE");
    WidgetBase::Image const controlled_strip = dummy_widget->load_image(
        platform_data, "KNOBSTATESCONTROLLED"
    );
    knob_states = new ParamEditorKnobStates(dummy_widget, free_strip, controlled_strip);

    about_image = dummy_widget->load_image(platform_data, "ABOUT");
    controllers_image = dummy_widget->load_image(platform_data, "CONTROLLERS");
    effects_image = dummy_widget->load_image(platform_data, "EFFECTS");
    envelopes_image = dummy_widget->load_image(platform_data, "ENVELOPES");
    lfos_image = dummy_widget->load_image(platform_data, "LFOS");
    synth_image = dummy_widget->load_image(platform_data, "SYNTH");
    vst_logo_image = dummy_widget->load_image(platform_data, "VSTLOGO");

    background = new Background();
    // Set before the background joins the window, so refresh() can already ask the editor whether
    // it is closing.
    background->set_editor(this);

    this->parent_window = new ExternallyCreatedWindow(platform_data, parent_window);
    this->parent_window->own(background);

    background->set_image(synth_image);

    // Adopted last (so that its window lies above every body), but the parameter editors
    // built meanwhile need it.
    controller_selector = new ControllerSelector(*background, *synth);

    // All but the Synth body are left hidden by their build methods. The numbers are positions in
    // Layout::TABS, which are not in the order of these calls.
    build_about_body();
    controllers_body = build_editors_body(2);
    effects_body = build_editors_body(1);
    envelopes_body = build_editors_body(3);
    lfos_body = build_editors_body(4);
    build_synth_body(knob_states);

    struct Header
    {
            char const* name;
            void* image;
            TabBody* body;
    };

    // The position in this list also determines where a tab selector is placed. It needs the
    // finished bodies, because each selector keeps a pointer to its own.
    Header const headers[Layout::TAB_COUNT] = {
        {"Synth", synth_image, synth_body},
        {"Effects", effects_image, effects_body},
        {"Controllers", controllers_image, controllers_body},
        {"Envelopes", envelopes_image, envelopes_body},
        {"LFOs", lfos_image, lfos_body},
        {"About", about_image, about_body},
    };

    for (int k = 0; k != Layout::TAB_COUNT; ++k) {
        background->own(
            new TabSelector(
                background,
                headers[k].image,
                headers[k].body,
                headers[k].name,
                Layout::tab_selector_left(k)
            )
        );
    }

    // Makes the Synth body the current one, matching the image set above. This must precede the
    // selector's hide() below, which shows the current body again.
    background->replace_body(synth_body);

    background->own(controller_selector);
    controller_selector->hide();
}


GUI::~GUI()
{
    // The window goes first, since widgets below it still refer to the images and knob states
    // freed afterwards. The background and the selector belong to that window, so their pointers
    // are only cleared.
    if (parent_window != nullptr) {
        delete parent_window;
        parent_window = nullptr;
    }

    background = nullptr;
    controller_selector = nullptr;

    // Built with dummy_widget, so it has to go before that widget does.
    if (knob_states != nullptr) {
        delete knob_states;
        knob_states = nullptr;
    }

    void** const images[] = {
        &about_image,
        &controllers_image,
        &effects_image,
        &envelopes_image,
        &lfos_image,
        &synth_image,
        &vst_logo_image,
    };

    for (void** const image : images) {
        if (*image != nullptr) {
            dummy_widget->delete_image(*image);
            *image = nullptr;
        }
    }

    delete dummy_widget;
    dummy_widget = nullptr;
}


void GUI::show()
{
    background->show();
}


void* GUI::get_platform_data() const noexcept
{
    return platform_data;
}


bool GUI::is_synth_alive() const noexcept
{
    // The pointer is handed to the check without being dereferenced here, since the synthesizer
    // may already be gone.
    return synth != nullptr && (synth_check == nullptr || synth_check(synth));
}


// Closes an editor, now or later; the caller must not use the pointer afterwards. Null is ignored,
// and so is a repeated call for an editor that is still waiting for its dialog.
void GUI::release(GUI* const gui)
{
    if (gui == nullptr || gui->released) {
        return;
    }

    // A running modal dialog means that code working for this editor is still on the call stack
    // and will return into it, so deletion is immediate only at depth 0.
    if (gui->modal_dialog_depth == 0) {
        delete gui;

        return;
    }

    gui->released = true;

    if (gui->background != nullptr) {
        gui->background->hide();
    }

#ifdef _WIN32
    if (gui->modal_dialog_window != nullptr) {
        // Acts like pressing Cancel in the dialog. The message is posted, not sent, so this call
        // does not wait for the dialog to close.
        PostMessageW((HWND)gui->modal_dialog_window, WM_COMMAND, IDCANCEL, 0);
    }
#endif
}


void GUI::delete_released_editors()
{
#ifdef _WIN32
    // A Windows timer keeps firing until it is killed. Resetting the identifier also lets
    // schedule_deletion() start a new one later.
    if (deletion_timer != 0) {
        KillTimer(nullptr, deletion_timer);
        deletion_timer = 0;
    }
#endif

    std::vector<GUI*> editors;
    // Taking the list over first leaves the shared one empty, so an editor queued while these are
    // being deleted does not disturb the loop.
    editors.swap(released_editors);

    for (GUI* const gui : editors) {
        delete gui;
    }
}


// Must be paired with end_modal_dialog(), as release() defers deletion for as long as the depth is
// above 0.
void GUI::begin_modal_dialog() noexcept
{
    ++modal_dialog_depth;
}


void GUI::set_modal_dialog_window(void* const window) noexcept
{
    modal_dialog_window = window;
}


// Returns true if the editor was released in the meantime; the caller should then finish without
// starting anything new on it. The editor is still valid at that point, because its deletion waits
// for the timer.
bool GUI::end_modal_dialog() noexcept
{
    if (modal_dialog_depth > 0) {
        --modal_dialog_depth;
    }

    modal_dialog_window = nullptr;

    if (!released) {
        return false;
    }

    // With two nested dialogs, the inner end lowers the depth from 2 to 1 and queues nothing; the
    // outer one reaches 0 and queues the editor. The search keeps it from being queued, and so
    // deleted, twice.
    if (modal_dialog_depth == 0 && std::find(released_editors.begin(), released_editors.end(), this) == released_editors.end()) {
        released_editors.push_back(this);
        schedule_deletion();
    }

    return true;
}


// This and the two methods below forward to ParamEditor, so callers can format a value with a
// plain parameter number and without knowing that class.
void GUI::param_ratio_to_str(
    Synth const& synth,
    int const param_id,
    double const ratio,
    double const scale,
    char const* const format,
    char const* const* const options,
    int const number_of_options,
    char* const buffer,
    std::size_t const buffer_size
)
{
    ParamEditor::param_ratio_to_str(
        synth, Synth::ParamId(param_id), ratio, scale, format, options, number_of_options, buffer, buffer_size
    );
}


void GUI::param_ratio_to_str_float(
    Synth const& synth,
    int const param_id,
    double const ratio,
    double const scale,
    char const* const format,
    char* const buffer,
    std::size_t const buffer_size
)
{
    ParamEditor::param_ratio_to_str_float(
        synth, Synth::ParamId(param_id), ratio, scale, format, buffer, buffer_size
    );
}


void GUI::param_ratio_to_str_int(
    Synth const& synth,
    int const param_id,
    double const ratio,
    char const* const* const options,
    int const number_of_options,
    char* const buffer,
    std::size_t const buffer_size
)
{
    ParamEditor::param_ratio_to_str_int(
        synth, Synth::ParamId(param_id), ratio, options, number_of_options, buffer, buffer_size
    );
}


// The background owns the new body; the returned pointer is only for filling and switching it.
TabBody* GUI::make_body(char const* const name)
{
    TabBody* const body = new TabBody(name);

    background->own(body);

    return body;
}


void GUI::build_about_body()
{
    about_body = make_body("About");
    // Passing null makes the text use the full width.
    about_body->own(new AboutText(show_vst_logo ? vst_logo_image : nullptr));
    about_body->hide();
}


namespace
{

/// Makes the editors of one tab from its layout, in the layout's order.
void build_param_editors(
    TabBody& body,
    Layout::TabEditors const& editors,
    ControllerSelector& controller_selector,
    Synth& synth,
    ParamEditorKnobStates* const knob_states
)
{
    for (int i = 0; i != editors.count; ++i) {
        Layout::EditorPlace const& place = editors.places[i];
        Synth::ParamId const param_id = Synth::ParamId(place.param_id);
        char const* const label = GUI::PARAMS[place.param_id];
        int const controller_choices = Layout::controller_choices(place.param_id);

        // Parameters with discrete values get a list of option names, the others a number format
        // and a scale; the argument types select the matching ParamEditor constructor.
        if (Layout::is_discrete(place.param_id)) {
            body.own(
                new ParamEditor(
                    label,
                    place.left,
                    place.top,
                    controller_selector,
                    synth,
                    param_id,
                    controller_choices,
                    Layout::options(place.param_id),
                    Layout::number_of_options(place.param_id),
                    knob_states
                )
            );
        } else {
            body.own(
                new ParamEditor(
                    label,
                    place.left,
                    place.top,
                    controller_selector,
                    synth,
                    param_id,
                    controller_choices,
                    Layout::format(place.param_id),
                    Layout::scale(place.param_id),
                    knob_states
                )
            );
        }
    }
}

}


// Needs the background, the controller selector and the knob states to exist already, since the
// body and its editors are tied to them.
TabBody* GUI::build_editors_body(int const tab)
{
    Layout::TabEditors const& editors = Layout::TABS[tab];
    TabBody* const body = make_body(editors.name);

    build_param_editors(*body, editors, *controller_selector, *synth, knob_states);
    body->hide();

    return body;
}


void GUI::build_synth_body(ParamEditorKnobStates* const knob_states)
{
    synth_body = make_body("Synth");

    // The import button also receives the body whereas the export button does not. Neither is a
    // parameter editor, so the refresh loops of TabBody do not reach them.
    synth_body->own(
        new ImportPatchButton(
            Layout::IMPORT_BUTTON_LEFT,
            Layout::PATCH_BUTTON_TOP,
            Layout::PATCH_BUTTON_SIZE,
            Layout::PATCH_BUTTON_SIZE,
            *synth,
            *synth_body,
            this
        )
    );
    synth_body->own(
        new ExportPatchButton(
            Layout::EXPORT_BUTTON_LEFT,
            Layout::PATCH_BUTTON_TOP,
            Layout::PATCH_BUTTON_SIZE,
            Layout::PATCH_BUTTON_SIZE,
            *synth,
            this
        )
    );

    build_param_editors(*synth_body, Layout::TABS[0], *controller_selector, *synth, knob_states);
    synth_body->show();
}


/* Background */

Background::Background()
    : Widget("QUIRN", 0, 0, WIDTH, HEIGHT, BACKGROUND),
      body(nullptr),
      editor(nullptr),
      refresh_countdown(FULL_REFRESH_TICKS)
{
}


Background::~Background()
{
}


// Hides the old body before showing the new one, so passing the current body again leaves it
// visible. Null leaves no body, and refresh() then does nothing.
void Background::replace_body(TabBody* const body)
{
    if (this->body != nullptr) {
        this->body->hide();
    }

    this->body = body;

    if (body != nullptr) {
        body->show();
    }
}


// Keeps the pointer, so show_body() brings back the same tab after the controller selector closes.
void Background::hide_body()
{
    if (body != nullptr) {
        body->hide();
    }
}


void Background::show_body()
{
    if (body != nullptr) {
        body->show();
    }
}


void Background::refresh()
{
    if (body == nullptr) {
        return;
    }

    // Whether the editor is released is asked first, which spares a closing editor the synthesizer
    // check.
    if (editor != nullptr && (editor->is_released() || !editor->is_synth_alive())) {
        // The editor is closing, or its synthesizer is gone: nothing of the editor may reach
        // the synthesizer any more.
        hide();

        return;
    }

    // Editors with a controller are refreshed on each call, the others only when the countdown
    // runs out. With a count of 3, calls 1 and 2 would be partial and call 3 full, so a change to
    // a parameter without a controller shows up after 3 calls at the latest.
    --refresh_countdown;

    if (refresh_countdown <= 0) {
        refresh_countdown = FULL_REFRESH_TICKS;
        body->refresh_param_editors();
    } else {
        body->refresh_controlled_param_editors();
    }
}


/* TabBody */

TabBody::TabBody(char const* const name)
    : TransparentWidget(name, LEFT, TOP, WIDTH, HEIGHT, TAB_BODY)
{
}


TabBody::~TabBody()
{
    param_editors.clear();
}


// Besides handing over ownership, records the editor for the loops below. The list holds plain
// pointers and deletes nothing.
ParamEditor* TabBody::own(ParamEditor* const param_editor)
{
    TransparentWidget::own(param_editor);
    param_editors.push_back(param_editor);

    return param_editor;
}


void TabBody::stop_editing()
{
    for (ParamEditor* const param_editor : param_editors) {
        param_editor->stop_editing();
    }
}


void TabBody::refresh_param_editors()
{
    for (ParamEditor* const param_editor : param_editors) {
        param_editor->refresh();
    }
}


void TabBody::refresh_controlled_param_editors()
{
    for (ParamEditor* const param_editor : param_editors) {
        if (param_editor->has_controller()) {
            param_editor->refresh();
        }
    }
}


/* TabSelector */

TabSelector::TabSelector(
    Background* const background,
    Image const tab_image,
    TabBody* const tab_body,
    char const* const name,
    int const left
)
    : TransparentWidget(name, left, TOP, WIDTH, HEIGHT, TAB_SELECTOR),
      background(background),
      tab_body(tab_body),
      tab_image(tab_image)
{
}


void TabSelector::click()
{
    // The image belongs to the background and not to the body, so both have to be switched
    // together for the picture to match the knobs.
    background->set_image(tab_image);
    background->replace_body(tab_body);
}

}
