#ifndef QUIRN__PLUGIN__VIEW_HPP
#define QUIRN__PLUGIN__VIEW_HPP

#include "pluginterfaces/gui/iplugview.h"
#include "public.sdk/source/common/pluginview.h"

#include "plugin/plugin.hpp"


namespace QUIRN
{

class GUI;

/**
 * The editor view that the edit controller gives the host: a fixed 980 x 600 view for Win32
 * windows ("HWND"). While it is attached to a host window it holds the editor, built inside
 * that window; removing or releasing the view destroys the editor and every window it made.
 *
 * The view guards its attachment itself: only the platform type "HWND" and a real parent
 * window build an editor, a second attachment replaces the editor of the first, and no editor
 * is built for a synthesizer that no longer lives.
 */
class Vst3Plugin::GUI : public Steinberg::CPluginView
{
    public:
        /// The view's fixed size.
        static Steinberg::ViewRect rect;

        explicit GUI(Vst3Plugin::Controller* const controller);
        virtual ~GUI();

        /// Gives the view its synthesizer; builds the editor if a parent window is known.
        void set_synth(Synth* const synth);

        Steinberg::tresult PLUGIN_API isPlatformTypeSupported(
            Steinberg::FIDString type
        ) SMTG_OVERRIDE;

        Steinberg::tresult PLUGIN_API attached(
            void* parent,
            Steinberg::FIDString type
        ) SMTG_OVERRIDE;

        Steinberg::tresult PLUGIN_API canResize() SMTG_OVERRIDE;

        /// The size stays fixed whatever the host proposes.
        Steinberg::tresult PLUGIN_API onSize(Steinberg::ViewRect* new_size) SMTG_OVERRIDE;

        virtual void attachedToParent() SMTG_OVERRIDE;
        virtual void removedFromParent() SMTG_OVERRIDE;

        /// The editor while the view is attached, else null.
        ::QUIRN::GUI* get_editor() const noexcept { return gui; }

        Vst3Plugin::Controller* get_controller() const noexcept { return controller; }

    private:
        static bool load_patch(Synth& synth, std::string const& text);

        void destroy_editor();

        Vst3Plugin::Controller* const controller;
        Synth* synth;
        ::QUIRN::GUI* gui;
};

}

#endif
