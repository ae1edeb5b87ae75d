#ifndef QUIRN__GUI__GUI_HPP
#define QUIRN__GUI__GUI_HPP

#include <array>
#include <cstddef>
#include <cstdint>

#include "gui/widget.hpp"

/*
 * The editor object, its tab panels and its constant tables.
 *
 * The tables (parameter labels, option names, controller rows) and the editor's colours need
 * nothing but this header, so the parameter editors, the controller selector and the host
 * adapter read them without pulling in the editor's screens. Nothing here includes a
 * synthesizer header: what the editor object points to is only declared.
 */

namespace QUIRN
{

class ControllerSelector;
class ParamEditor;
class ParamEditorKnobStates;
class Synth;
class TabBody;
class Background;
class TabSelector;

class GUI
{
    public:
        /// 0xRRGGBB: red in bits 16-23, blue in bits 0-7.
        typedef std::uint32_t Color;

        static constexpr Color TEXT_COLOR = 0xB5B5BD;
        static constexpr Color TEXT_BACKGROUND = 0x000000;
        static constexpr Color TEXT_HIGHLIGHT_COLOR = 0xE1E1EB;
        static constexpr Color TEXT_HIGHLIGHT_BACKGROUND = 0x3F3F42;

        /// One label per parameter id, 0 to 271.
        static constexpr int PARAMS_COUNT = 272;

        static constexpr int MODES_COUNT = 14;
        static constexpr int WAVEFORMS_COUNT = 10;
        static constexpr int BIQUAD_FILTER_TYPES_COUNT = 7;

        static constexpr int CONTROLLERS_COUNT = 97;

        /// Controller identifiers that can have a row: 0 to 154.
        static constexpr int CONTROLLER_IDS_COUNT = 155;

        /// How many leading rows of CONTROLLERS a parameter editor may offer: the rows end with
        /// the MIDI control changes, the flexible controllers, the LFOs and the envelopes.
        static constexpr int CONTROLLER_CHOICES_MIDI = 73;
        static constexpr int CONTROLLER_CHOICES_FLEXIBLE = 83;
        static constexpr int CONTROLLER_CHOICES_LFO = 91;
        static constexpr int CONTROLLER_CHOICES_ALL = 97;

        /// One row of the controller table; built once and never changed.
        class Controller
        {
            public:
                constexpr Controller(
                    int const index,
                    unsigned char const id,
                    char const* const long_name,
                    char const* const short_name
                ) noexcept
                    : long_name(long_name),
                      short_name(short_name),
                      index(index),
                      id(id)
                {
                }

                /// Shown in the selector's row; the host parameter's title.
                char const* long_name;

                /// At most 6 characters: a parameter editor's controller box; the host
                /// parameter's short title.
                char const* short_name;

                /// The row's place in CONTROLLERS and in the selector.
                std::int32_t index;

                /// The synthesizer's controller identifier (Synth::ControllerId).
                unsigned char id;
        };

        static std::array<char const*, PARAMS_COUNT> const PARAMS;
        static char const* const MODES[MODES_COUNT];
        static char const* const WAVEFORMS[WAVEFORMS_COUNT];
        static char const* const BIQUAD_FILTER_TYPES[BIQUAD_FILTER_TYPES_COUNT];

        /// In the order in which the controller selector lists them.
        static Controller const CONTROLLERS[CONTROLLERS_COUNT];

        /// Row pointers by controller identifier, null where no row has that identifier;
        /// built once, by the first get_controller() of any thread.
        static Controller const* controllers_by_id[CONTROLLER_IDS_COUNT];
        static bool controllers_by_id_initialized;

        static void initialize_controllers_by_id() noexcept;

        /// The row of a controller identifier; the "(none)" row for an identifier that has no
        /// row (such as an unsupported control change, or anything outside 0 to 154). Never
        /// null.
        static Controller const* get_controller(int const controller_id) noexcept;

        /// The value text of a parameter editor in a caller's buffer of any size: with a
        /// format the scaled display value, otherwise the name of the parameter's value (empty
        /// when the options do not cover it); the buffer's last byte is always NUL. The same
        /// rules as the parameter editors' own (ParamEditor::param_ratio_to_str).
        static void param_ratio_to_str(
            Synth const& synth,
            int const param_id,
            double const ratio,
            double const scale,
            char const* const format,
            char const* const* const options,
            int const number_of_options,
            char* const buffer,
            std::size_t const buffer_size
        );

        static void param_ratio_to_str_float(
            Synth const& synth,
            int const param_id,
            double const ratio,
            double const scale,
            char const* const format,
            char* const buffer,
            std::size_t const buffer_size
        );

        static void param_ratio_to_str_int(
            Synth const& synth,
            int const param_id,
            double const ratio,
            char const* const* const options,
            int const number_of_options,
            char* const buffer,
            std::size_t const buffer_size
        );

        /// The ratio limited to 0..1 (a NaN gives 0).
        static double clamp_ratio(double const ratio) noexcept
        {
            return ratio > 0.0 ? (ratio < 1.0 ? ratio : 1.0) : 0.0;
        }

        /// Builds the whole editor inside parent_window (a window that someone else owns) for
        /// the given synthesizer; the Synth tab is shown when it returns. platform_data is the
        /// module handle that the bitmaps are loaded from.
        GUI(
            void* const platform_data,
            void* const parent_window,
            Synth* const synth,
            bool const show_vst_logo
        );

        /// Destroys every window the editor made and frees every bitmap it loaded; the parent
        /// window and the synthesizer stay.
        ~GUI();

        GUI(GUI const&) = delete;
        GUI& operator=(GUI const&) = delete;

        void show();

        void* get_platform_data() const noexcept;

        /// Tells whether a synthesizer still lives; set once by the host adapter, which knows
        /// its live synthesizers. Without it every synthesizer counts as alive.
        typedef bool (*SynthCheck)(void const* synth);
        static SynthCheck synth_check;

        /// The editor stops touching its synthesizer (and hides itself) once this is false.
        bool is_synth_alive() const noexcept;

        /**
         * Deletes the editor, or, while one of its modal file dialogs is open (the dialog runs
         * its own message loop, inside which the host may close the editor), asks the dialog
         * to close, hides the editor and deletes it once the dialog has returned and the
         * window procedure that opened it has been left.
         */
        static void release(GUI* const gui);

        /// Deletes the editors whose deletion release() had to put off; the platform layer
        /// calls it from its message loop, tests call it directly.
        static void delete_released_editors();

        /// A modal dialog of the editor opens (owner: the window it belongs to) and closes. The
        /// closing answers true when the editor was released meanwhile: the caller must then
        /// return at once and touch nothing of the editor any more.
        void begin_modal_dialog() noexcept;
        void set_modal_dialog_window(void* const window) noexcept;
        bool end_modal_dialog() noexcept;
        bool is_released() const noexcept { return released; }
        int get_modal_dialog_depth() const noexcept { return modal_dialog_depth; }

        /// Hooks of the editor that have nothing to do on the supported platforms.
        void initialize() noexcept {}
        void destroy() noexcept {}
        void idle() noexcept {}

        /// Read-only access for the host adapter and for tests.
        Background* get_background() const noexcept { return background; }
        ControllerSelector* get_controller_selector() const noexcept { return controller_selector; }
        TabBody* get_about_body() const noexcept { return about_body; }
        TabBody* get_controllers_body() const noexcept { return controllers_body; }
        TabBody* get_effects_body() const noexcept { return effects_body; }
        TabBody* get_envelopes_body() const noexcept { return envelopes_body; }
        TabBody* get_lfos_body() const noexcept { return lfos_body; }
        TabBody* get_synth_body() const noexcept { return synth_body; }
        ExternallyCreatedWindow* get_parent_window() const noexcept { return parent_window; }

    private:
        void build_about_body();
        void build_synth_body(ParamEditorKnobStates* knob_states);

        /// A hidden tab of nothing but parameter editors, made from its layout (tab is the
        /// index into Layout::TABS).
        TabBody* build_editors_body(int const tab);

        /// Creates a tab's body, lets the background adopt it and stores it.
        TabBody* make_body(char const* const name);

        bool const show_vst_logo;

        Widget* dummy_widget;

        void* about_image;
        void* controllers_image;
        void* effects_image;
        void* envelopes_image;
        void* lfos_image;
        void* synth_image;
        void* vst_logo_image;

        ParamEditorKnobStates* knob_states;
        ControllerSelector* controller_selector;
        Background* background;

        TabBody* about_body;
        TabBody* controllers_body;
        TabBody* effects_body;
        TabBody* envelopes_body;
        TabBody* lfos_body;
        TabBody* synth_body;

        Synth* const synth;
        void* const platform_data;
        ExternallyCreatedWindow* parent_window;

        void* modal_dialog_window;
        int modal_dialog_depth;
        bool released;
};


/**
 * The window-sized widget at the root of the editor: paints the shown tab's bitmap and, being a
 * BACKGROUND widget, owns the 56 ms timer whose ticks keep the shown tab's parameter editors in
 * step with the synthesizer.
 */
class Background : public Widget
{
    public:
        static constexpr int WIDTH = 980;
        static constexpr int HEIGHT = 600;

        /// Ticks between two refreshes of every editor of the shown tab; the editors that have
        /// a controller are refreshed on every tick.
        static constexpr int FULL_REFRESH_TICKS = 3;

        Background();
        virtual ~Background() override;

        /// Hides the shown body (if any), then shows the given one.
        void replace_body(TabBody* body);

        /// Hides or shows the shown body without forgetting it (the controller selector covers
        /// the tab while it is open).
        void hide_body();
        void show_body();

        /// One timer tick.
        void refresh();

        /// The editor whose synthesizer the refresh checks before touching it.
        void set_editor(GUI const* const editor) noexcept { this->editor = editor; }

        TabBody* get_body() const noexcept { return body; }
        int get_refresh_countdown() const noexcept { return refresh_countdown; }

    private:
        TabBody* body;
        GUI const* editor;
        int refresh_countdown;
};


/**
 * One tab's panel below the header strip. It draws nothing itself (the background's bitmap
 * holds the tab's artwork) and keeps the list of its parameter editors, in the order it
 * adopted them, for refreshing; the editors are its child widgets and die with it.
 */
class TabBody : public TransparentWidget
{
    public:
        static constexpr int LEFT = 0;
        static constexpr int TOP = 30;
        static constexpr int WIDTH = 980;
        static constexpr int HEIGHT = 570;

        explicit TabBody(char const* const name);
        virtual ~TabBody() override;

        using TransparentWidget::own;

        /// Adopts a parameter editor as a child widget and lists it for refreshing.
        ParamEditor* own(ParamEditor* const param_editor);

        void stop_editing();
        void refresh_param_editors();
        void refresh_controlled_param_editors();

        std::vector<ParamEditor*> const& get_param_editors() const noexcept
        {
            return param_editors;
        }

    private:
        std::vector<ParamEditor*> param_editors;
};


/// The header of a tab: a click puts the tab's bitmap on the background and shows its body.
class TabSelector : public TransparentWidget
{
    public:
        static constexpr int TOP = 2;
        static constexpr int WIDTH = 114;
        static constexpr int HEIGHT = 28;

        TabSelector(
            Background* const background,
            Image const tab_image,
            TabBody* const tab_body,
            char const* const name,
            int const left
        );

        virtual void click() override;

        TabBody* get_tab_body() const noexcept { return tab_body; }
        Image get_tab_image() const noexcept { return tab_image; }

    private:
        Background* const background;
        TabBody* const tab_body;
        Image const tab_image;
};

}

#include "gui/gui-tables.hpp"

#endif
