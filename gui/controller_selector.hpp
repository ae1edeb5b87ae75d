#ifndef QUIRN__GUI__CONTROLLER_SELECTOR_HPP
#define QUIRN__GUI__CONTROLLER_SELECTOR_HPP

#include <cstddef>

#include "synth/synth.hpp"
#include "gui/widget.hpp"


namespace QUIRN
{

class Background;
class ParamEditor;


/**
 * \brief The full-window overlay that lists every controller a parameter can
 *        take, one row per row of the editor's controller table.
 *
 * A click on a parameter editor opens it for that parameter; a click on a
 * row closes it and assigns that controller through the editor. Closed is its
 * resting state; while open, it hides the shown tab body.
 */
class ControllerSelector : public Widget
{
    public:
        static constexpr int ROWS = 97;
        static constexpr std::size_t TITLE_SIZE = 128;

        /// The selected row's identifier before the first show(): no row.
        static constexpr int NO_SELECTION = 155;

        class Controller : public Widget
        {
            public:
                static constexpr int WIDTH = 240;
                static constexpr int HEIGHT = 22;

                Controller(
                    ControllerSelector& controller_selector,
                    char const* text,
                    int left,
                    int top,
                    Synth::ControllerId controller_id
                );

                void select();
                void unselect();

                bool is_row_selected() const { return is_selected; }
                bool is_row_highlighted() const { return is_highlighted; }
                Synth::ControllerId get_controller_id() const { return controller_id; }

                virtual bool paint() override;
                virtual bool mouse_move(int x, int y, bool ctrl_held) override;
                virtual bool mouse_leave(int x, int y) override;
                virtual bool mouse_up(int x, int y) override;

            private:
                ControllerSelector& controller_selector;
                Synth::ControllerId const controller_id;
                bool is_selected;
                bool is_highlighted;
        };

        ControllerSelector(Background& background, Synth& synth);

        virtual void set_up(void* platform_data, WidgetBase* parent) override;
        virtual bool paint() override;

        using Widget::show;

        /// Opens the selector for a parameter, offering the leading
        /// number_of_controllers rows (at most 97).
        void show(Synth::ParamId param_id, int number_of_controllers, ParamEditor* editor);

        /// Closes the selector and shows the tab body again.
        virtual void hide() override;

        void handle_selection_change(Synth::ControllerId controller_id);

        /* Read-only accessors for the editor's own code and for tests. */

        char const* get_title() const { return title; }
        Synth::ParamId get_param_id() const { return param_id; }
        int get_selected_controller_id() const { return selected_controller_id; }
        ParamEditor* get_param_editor() const { return param_editor; }
        Controller* get_row(int index) const;

    private:
        char title[TITLE_SIZE];
        Background& background;
        Synth& synth;
        ParamEditor* param_editor;
        Controller* controllers[ROWS];
        Synth::ParamId param_id;
        int selected_controller_id;

        /// The row marked as current, or -1: the row to unmark next time.
        int selected_row;
};

}

#endif
