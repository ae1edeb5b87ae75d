#include "plugin/view.hpp"

#include <cstring>

#include "gui/gui.hpp"
#include "gui/patch_buttons.hpp"
#include "plugin/sdk/module.hpp"
#include "synth/serializer.hpp"


namespace QUIRN
{

using namespace Steinberg;


ViewRect Vst3Plugin::GUI::rect(0, 0, 980, 600);


namespace
{

/// What the editor loads its bitmaps from: the module's resources on Windows. Elsewhere the
/// module carries no bitmaps, so the editor gets nothing to load them from.
void* editor_platform_data()
{
#ifdef _WIN32
    return platform_data;
#else
    return nullptr;
#endif
}

}


Vst3Plugin::GUI::GUI(Vst3Plugin::Controller* const controller)
    : CPluginView(&rect),
      controller(controller),
      synth(nullptr),
      gui(nullptr)
{
    // The editor checks with the processors' registry before it touches its synthesizer.
    ::QUIRN::GUI::synth_check = Vst3Plugin::Processor::is_live_synth;

    // An imported patch is applied whole, the way the processor applies a host's state.
    PatchLoading::loader = load_patch;
}


bool Vst3Plugin::GUI::load_patch(Synth& synth, std::string const& text)
{
    Processor* const processor = Processor::find_by_synth(&synth);

    /* A synthesizer of no processor has no renderer to hand the patch to: it is queued. */
    return processor != nullptr ? processor->load_patch(text) : Serializer::import(&synth, text);
}


Vst3Plugin::GUI::~GUI()
{
    destroy_editor();
}


void Vst3Plugin::GUI::set_synth(Synth* const synth)
{
    this->synth = synth;

    if (systemWindow != nullptr && gui == nullptr) {
        attachedToParent();
    }
}


tresult PLUGIN_API Vst3Plugin::GUI::isPlatformTypeSupported(FIDString const type)
{
    if (type != nullptr && std::strcmp(type, kPlatformTypeHWND) == 0) {
        return kResultTrue;
    }

    return kResultFalse;
}


tresult PLUGIN_API Vst3Plugin::GUI::attached(void* const parent, FIDString const type)
{
    if (parent == nullptr || isPlatformTypeSupported(type) != kResultTrue) {
        return kResultFalse;
    }

    if (systemWindow != nullptr || gui != nullptr) {
        // Attached again without being removed: the old editor goes first.
        CPluginView::removed();
    }

    return CPluginView::attached(parent, type);
}


tresult PLUGIN_API Vst3Plugin::GUI::canResize()
{
    return kResultFalse;
}


tresult PLUGIN_API Vst3Plugin::GUI::onSize(ViewRect* const new_size)
{
    if (new_size == nullptr) {
        return kInvalidArgument;
    }

    bool const is_fixed_size = (new_size->getWidth() == rect.getWidth() && new_size->getHeight() == rect.getHeight());

    return is_fixed_size ? kResultTrue : kResultFalse;
}


void Vst3Plugin::GUI::attachedToParent()
{
    if (gui != nullptr || synth == nullptr || systemWindow == nullptr || !Processor::is_live_synth(synth)) {
        return;
    }

    gui = new ::QUIRN::GUI(editor_platform_data(), systemWindow, synth, true);
    gui->show();
}


void Vst3Plugin::GUI::removedFromParent()
{
    destroy_editor();
}


void Vst3Plugin::GUI::destroy_editor()
{
    if (gui != nullptr) {
        // Deleted at once, or, while one of its file dialogs is open, as soon as it returns.
        ::QUIRN::GUI::release(gui);
        gui = nullptr;
    }
}

}
