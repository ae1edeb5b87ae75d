#ifndef QUIRN__TESTS__SUPPORT__WIDGETS_HPP
#define QUIRN__TESTS__SUPPORT__WIDGETS_HPP

#include <memory>

#include "synth/synth.hpp"
#include "gui/controller_selector.hpp"
#include "gui/gui.hpp"
#include "gui/param_editor.hpp"
#include "gui/widget.hpp"


#ifndef _WIN32

#include "gui/headless.hpp"

namespace QUIRN
{

namespace TestWidgets
{

/// Knob frame i of the test strips is filled with one colour that tells the
/// frame and the strip apart when read back from the screen.
constexpr WidgetBase::Color FREE_FRAME = 0x100000;
constexpr WidgetBase::Color CONTROLLED_FRAME = 0x200000;

inline HeadlessImage make_knob_strip(WidgetBase::Color const base)
{
    HeadlessImage strip(48, 48 * 128, 0x000000);

    for (int i = 0; i != 128; ++i) {
        strip.fill(0, 48 * i, 48, 48, base + (WidgetBase::Color)i);
    }

    return strip;
}


/**
 * \brief A synthesizer and a headless window with everything that parameter
 *        editors need: a background, a (hidden) controller selector and knob
 *        strips whose frames are told apart by colour.
 */
class EditorBench
{
    public:
        EditorBench()
            : display(980, 600),
              synth(new Synth()),
              loader(""),
              root(nullptr)
        {
            images.add("KNOBSTATESFREE", make_knob_strip(FREE_FRAME));
            images.add("KNOBSTATESCONTROLLED", make_knob_strip(CONTROLLED_FRAME));
            knob_states.reset(
                new ParamEditorKnobStates(
                    &loader,
                    loader.load_image(&images, "KNOBSTATESFREE"),
                    loader.load_image(&images, "KNOBSTATESCONTROLLED")
                )
            );
            root.reset(new ExternallyCreatedWindow(&images, display.get_host_window()));
            background = new Background();
            root->own(background);
            selector = new ControllerSelector(*background, *synth);
            background->own(selector);
            selector->hide();
        }

        ~EditorBench()
        {
            root.reset();
            knob_states.reset();
        }

        /// A numeric editor on the background at (left, top).
        ParamEditor* numeric(
            Synth::ParamId const param_id,
            char const* const format,
            double const scale,
            int const controller_choices = GUI::CONTROLLER_CHOICES_ALL,
            int const left = 100,
            int const top = 100
        )
        {
            ParamEditor* const editor = new ParamEditor(
                GUI::PARAMS[param_id],
                left,
                top,
                *selector,
                *synth,
                param_id,
                controller_choices,
                format,
                scale,
                knob_states.get()
            );

            background->own(editor);
            selector->bring_to_top();

            return editor;
        }

        /// An option editor on the background at (left, top).
        ParamEditor* options(
            Synth::ParamId const param_id,
            char const* const* const options,
            int const number_of_options,
            int const controller_choices = GUI::CONTROLLER_CHOICES_MIDI,
            int const left = 300,
            int const top = 100
        )
        {
            ParamEditor* const editor = new ParamEditor(
                GUI::PARAMS[param_id],
                left,
                top,
                *selector,
                *synth,
                param_id,
                controller_choices,
                options,
                number_of_options,
                knob_states.get()
            );

            background->own(editor);
            selector->bring_to_top();

            return editor;
        }

        /// Screen position of the centre of an editor's knob.
        static int knob_x(ParamEditor const& editor) { return editor.get_left() + 5 + 24; }
        static int knob_y(ParamEditor const& editor) { return editor.get_top() + 16 + 24; }

        /// The knob frame on screen: (strip base, frame index).
        WidgetBase::Color knob_pixel(ParamEditor const& editor)
        {
            display.render();

            return display.get_pixel(knob_x(editor), knob_y(editor));
        }

        /// Lets the synthesizer apply what the editor queued, as a block would.
        void apply_messages() { synth->process_messages(); }

        HeadlessDisplay display;
        HeadlessImageLibrary images;
        std::unique_ptr<Synth> synth;
        Widget loader;
        std::unique_ptr<ParamEditorKnobStates> knob_states;
        std::unique_ptr<ExternallyCreatedWindow> root;
        Background* background;
        ControllerSelector* selector;
};

}

}

#endif

#endif
