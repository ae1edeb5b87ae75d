#ifndef QUIRN__GUI__PARAM_EDITOR_HPP
#define QUIRN__GUI__PARAM_EDITOR_HPP

#include <cstddef>

#include "synth/synth.hpp"
#include "gui/widget.hpp"


namespace QUIRN
{

class ControllerSelector;


/**
 * \brief The knob artwork shared by every knob of the editor: two strips of
 *        128 frames of 48 x 48 pixels (stacked from the top), cut once.
 */
class ParamEditorKnobStates
{
    public:
        static constexpr int COUNT = 128;
        static constexpr int SIZE = 48;

        /// Takes ownership of both strips.
        ParamEditorKnobStates(
            WidgetBase* widget,
            WidgetBase::Image free_image,
            WidgetBase::Image controlled_image
        );

        ~ParamEditorKnobStates();

        ParamEditorKnobStates(ParamEditorKnobStates const&) = delete;
        ParamEditorKnobStates& operator=(ParamEditorKnobStates const&) = delete;

        WidgetBase* const widget;
        WidgetBase::Image const free_image;
        WidgetBase::Image const controlled_image;

        WidgetBase::Image free_images[COUNT];
        WidgetBase::Image controlled_images[COUNT];
};


/**
 * \brief One parameter on a tab: a knob, a box with the short name of its
 *        controller and a box with its value.
 *
 * The editor never writes the synthesizer: every change is a message pushed
 * onto its queue, and refresh() brings the shown value and controller in
 * line with what the synthesizer has published.
 */
class ParamEditor : public TransparentWidget
{
    public:
        static constexpr int WIDTH = 58;
        static constexpr int HEIGHT = 100;

        /// Refresh requests are pushed only while fewer messages than this
        /// wait in the queue, so that a host that stopped rendering never
        /// finds the queue full of them when a knob turn or an import comes.
        static constexpr std::size_t REFRESH_QUEUE_LIMIT = 1024;

        class Knob : public Widget
        {
            public:
                static constexpr double WHEEL_STEP = 0.005;
                static constexpr double FINE_WHEEL_STEP = 0.0001;
                static constexpr double DRAG_STEP = 1.0 / 240.0;
                static constexpr double FINE_DRAG_STEP = 1.0 / 12000.0;
                static constexpr double DISCRETE_DRAG_THRESHOLD = 0.03;

                Knob(
                    ParamEditor& editor,
                    char const* text,
                    int left,
                    int top,
                    double steps,
                    ParamEditorKnobStates* knob_states
                );

                virtual void set_up(void* platform_data, WidgetBase* parent) override;

                void update(double ratio);
                void update();
                void make_free();
                void make_controlled();
                bool is_editing() const;
                void stop_editing();

                double get_ratio() const { return ratio; }
                double get_steps() const { return steps; }
                bool is_knob_controlled() const { return is_controlled; }
                int get_frame_index() const;

                virtual bool double_click() override;
                virtual bool mouse_down(int x, int y) override;
                virtual bool mouse_up(int x, int y) override;
                virtual bool mouse_move(int x, int y, bool ctrl_held) override;
                virtual bool mouse_leave(int x, int y) override;
                virtual bool mouse_wheel(double delta, bool ctrl_held) override;

            private:
                double snap(double ratio) const;
                void show_frame();

                ParamEditor& editor;
                ParamEditorKnobStates* const knob_states;
                double const steps;
                double ratio;
                double prev_x;
                double prev_y;
                double mouse_move_delta;
                bool is_controlled;
                bool editing;
        };

        /// A numeric editor: the value is printed with format after scaling.
        ParamEditor(
            char const* text,
            int left,
            int top,
            ControllerSelector& controller_selector,
            Synth& synth,
            Synth::ParamId param_id,
            int controller_choices,
            char const* format,
            double scale,
            ParamEditorKnobStates* knob_states
        );

        /// An option editor: the value is the name of the discrete value.
        ParamEditor(
            char const* text,
            int left,
            int top,
            ControllerSelector& controller_selector,
            Synth& synth,
            Synth::ParamId param_id,
            int controller_choices,
            char const* const* options,
            int number_of_options,
            ParamEditorKnobStates* knob_states
        );

        virtual void set_up(void* platform_data, WidgetBase* parent) override;
        virtual bool paint() override;
        virtual bool mouse_up(int x, int y) override;

        void update_editor();
        void update_editor(double ratio);
        void update_editor(Synth::ControllerId controller_id);
        void update_editor(double ratio, Synth::ControllerId controller_id);

        void handle_ratio_change(double ratio);
        void adjust_ratio(double delta);
        void reset_default();
        void handle_controller_change(Synth::ControllerId controller_id);
        void refresh();
        bool has_controller() const;
        bool is_discrete() const;
        void stop_editing();
        void update_value_str();
        void update_controller_str();

        /* Read-only accessors for the editor's own code and for tests. */

        Synth::ParamId get_param_id() const { return param_id; }
        double get_ratio() const { return ratio; }
        double get_default_ratio() const { return default_ratio; }
        Synth::ControllerId get_controller_id() const { return controller_id; }
        int get_controller_choices() const { return controller_choices; }
        char const* get_format() const { return format; }
        double get_scale() const { return scale; }
        char const* const* get_options() const { return options; }
        int get_number_of_options() const { return number_of_options; }
        int get_value_font_size() const { return value_font_size; }
        char const* get_value_str() const { return value_str; }
        char const* get_controller_str() const { return controller_str; }
        Knob* get_knob() const { return knob; }

        /*
        The value formatting of the editors, for any caller with a buffer of
        its own; the buffer's last byte is always a NUL.
        */

        static double clamp_ratio(double ratio);

        static void param_ratio_to_str(
            Synth const& synth,
            Synth::ParamId param_id,
            double ratio,
            double scale,
            char const* format,
            char const* const* options,
            int number_of_options,
            char* buffer,
            std::size_t buffer_size
        );

        static void param_ratio_to_str_float(
            Synth const& synth,
            Synth::ParamId param_id,
            double ratio,
            double scale,
            char const* format,
            char* buffer,
            std::size_t buffer_size
        );

        static void param_ratio_to_str_int(
            Synth const& synth,
            Synth::ParamId param_id,
            double ratio,
            char const* const* options,
            int number_of_options,
            char* buffer,
            std::size_t buffer_size
        );

    private:
        static constexpr std::size_t TEXT_SIZE = 16;

        double discrete_step() const;

        Synth::ParamId const param_id;
        char const* const format;
        double const scale;
        char const* const* const options;
        int const number_of_options;
        int const value_font_size;
        int const controller_choices;
        ControllerSelector& controller_selector;
        ParamEditorKnobStates* const knob_states;
        Synth& synth;

        double default_ratio;
        double ratio;
        Knob* knob;
        char value_str[TEXT_SIZE];
        char controller_str[TEXT_SIZE];
        Synth::ControllerId controller_id;
        bool is_controlled;
};

}

#endif
