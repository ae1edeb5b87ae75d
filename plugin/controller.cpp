/*
 * Presents the synthesizer's controllers to a VST 3 host as automatable parameters and connects
 * the host, the processor and the editor. initialize() registers the parameters under ids that,
 * for ordinary controllers, equal their MIDI numbers, and the MIDI mapping relies on this.
 * connect() announces the controller to its peer, notify() accepts the synthesizer's address in a
 * message, and createView() hands that synthesizer to the editor. The synthesizer is not owned
 * here, so its address is checked against the live processors both on arrival and before use.
 */
#include <cstring>

#include "base/source/fstring.h"
#include "pluginterfaces/base/ustring.h"
#include "pluginterfaces/vst/ivstattributes.h"

#include "gui/gui.hpp"

#include "plugin/ids.hpp"
#include "plugin/plugin.hpp"
#include "plugin/state.hpp"

#ifdef QUIRN_HAS_EDITOR_VIEW
#include "plugin/view.hpp"
#endif


namespace QUIRN
{

using namespace Steinberg;
using namespace Steinberg::Vst;


FUnknown* Vst3Plugin::Controller::createInstance(void*)
{
    // The class reaches FUnknown through several bases, so the cast names the one to go through.
    // The new object starts with one reference, which belongs to the caller.
    return (IEditController*)new Controller();
}


Vst3Plugin::Controller::Controller()
    : EditController(),
      synth(nullptr)
{
}


Vst3Plugin::Controller::~Controller()
{
}


// The controller number must have a row in the GUI's controller table, because its names are read
// straight away. Plain values run from 0 to 100 percent while the host sees 0 to 1, so the wheel's
// default of 50 is 0.5 to the host.
void Vst3Plugin::Controller::add_parameter(ParamID const id, Byte const controller_id)
{
    QUIRN::GUI::Controller const* const row = QUIRN::GUI::get_controller((int)controller_id);
    String128 title;
    String128 short_title;

    UString(title, 128).fromAscii(row->long_name);
    UString(short_title, 128).fromAscii(row->short_name);

    /* The wheel rests in its centre; a host resetting it must not bend every note down. */
    ParamValue const default_value = id == PITCH_WHEEL_PARAM_ID ? 50.0 : 0.0;

    RangeParameter* const parameter = new RangeParameter(
        title,
        id,
        STR16("%"),
        0.0,
        100.0,
        default_value,
        0,
        ParameterInfo::kCanAutomate,
        kRootUnitId,
        short_title
    );
    parameter->setPrecision(1);
    // The container takes over the parameter's reference, so it is not released here.
    parameters.addParameter(parameter);
}


tresult PLUGIN_API Vst3Plugin::Controller::initialize(FUnknown* context)
{
    tresult const result = EditController::initialize(context);

    // On failure no parameter is added, and the host gets the base class's result.
    if (result != kResultOk) {
        return result;
    }

    add_parameter(PITCH_WHEEL_PARAM_ID, Synth::PITCH_WHEEL_CONTROLLER);

    for (int i = 0; i != 128; ++i) {
        if (Synth::is_supported_midi_controller((Byte)i)) {
            add_parameter((ParamID)i, (Byte)i);
        }
    }

    return kResultOk;
}


tresult PLUGIN_API Vst3Plugin::Controller::getParameterInfo(int32 index, ParameterInfo& info)
{
    /* The container's own lookup throws on a bad index. */
    if (index < 0 || index >= getParameterCount()) {
        return kInvalidArgument;
    }

    return EditController::getParameterInfo(index, info);
}


tresult PLUGIN_API Vst3Plugin::Controller::getMidiControllerAssignment(
    int32 bus_index,
    int16,
    CtrlNumber midi_controller_number,
    ParamID& id
)
{
    // The channel is ignored, so all channels of the first bus share the same parameters.
    if (bus_index != 0 || midi_controller_number < 0 || midi_controller_number > kPitchBend) {
        return kResultFalse;
    }

    // The test against 128 comes before the cast to Byte. Channel pressure, number 128, passes the
    // range check above but matches neither case, so it stays unmapped.
    if (
        midi_controller_number == kPitchBend || (midi_controller_number < 128 && Synth::is_supported_midi_controller((Byte)midi_controller_number))
    ) {
        id = (ParamID)midi_controller_number;

        return kResultTrue;
    }

    return kResultFalse;
}


tresult PLUGIN_API Vst3Plugin::Controller::connect(IConnectionPoint* peer)
{
    // The base class must store the peer first, because sendMessage() delivers to the stored peer.
    tresult const result = EditController::connect(peer);

    if (IMessage* const message = allocateMessage()) {
        message->setMessageID(MESSAGE_CONTROLLER_CONNECTED);
        sendMessage(message);
        message->release();
    }

    return result;
}


tresult PLUGIN_API Vst3Plugin::Controller::notify(IMessage* message)
{
    if (message == nullptr) {
        return kInvalidArgument;
    }

    FIDString const id = message->getMessageID();

    if (id != nullptr && std::strcmp(id, MESSAGE_SYNTH) == 0) {
        // Attribute lists have no pointer type, so the address travels as a 64-bit integer. A
        // message that fails the test below leaves synth unchanged and goes to the base class.
        IAttributeList* const attributes = message->getAttributes();
        int64 address = 0;

        /* Only the synthesizer of a live processor of this module is taken. */
        if (
            attributes != nullptr && attributes->getInt(ATTRIBUTE_SYNTH, address) == kResultOk && Processor::is_live_synth((void const*)(std::intptr_t)address)
        ) {
            synth = (Synth*)(std::intptr_t)address;

            return kResultOk;
        }
    }

    return EditController::notify(message);
}


tresult PLUGIN_API Vst3Plugin::Controller::queryInterface(TUID const iid, void** object)
{
    // Each of these macros returns from the method with a reference added when the id matches, so
    // the last line is reached only if none did.
    QUERY_INTERFACE(iid, object, IMidiMapping::iid, IMidiMapping)
    QUERY_INTERFACE(iid, object, IEditController::iid, IEditController)
    QUERY_INTERFACE(iid, object, IEditController2::iid, IEditController2)

    /* The plug-in base is reached through the edit controller, which extends it. */
    QUERY_INTERFACE(iid, object, IPluginBase::iid, IEditController)
    QUERY_INTERFACE(iid, object, IConnectionPoint::iid, IConnectionPoint)

    return FObject::queryInterface(iid, object);
}


tresult PLUGIN_API Vst3Plugin::Controller::setComponentState(IBStream* stream)
{
    /* Nothing to read leaves the parameters as they are. */
    if (stream == nullptr) {
        return kResultOk;
    }

    /*
    The processor's state holds the levels that the host gave the parameters; one that it
    does not hold was never set, so that parameter is at its default.
    */
    PluginState::HostLevels levels;

    levels.read(PluginState::read_text(*stream, Processor::STATE_BUFFER_SIZE));

    for (std::size_t index = 0; index != PluginState::HostLevels::COUNT; ++index) {
        ParamID const id = PluginState::HostLevels::param_id_of(index);
        Parameter* const parameter = getParameterObject(id);

        // A level whose id has no registered parameter is skipped.
        if (parameter == nullptr) {
            continue;
        }

        Number const level = levels.levels[index];

        // Levels are normalised: a pitch wheel that was never set gets its default of 0.5, the
        // centre, and not 0.
        setParamNormalized(
            id,
            level == PluginState::HostLevels::UNSET ? parameter->getInfo().defaultNormalizedValue : level
        );
    }

    return kResultOk;
}


IPlugView* PLUGIN_API Vst3Plugin::Controller::createView(FIDString name)
{
    /* A host may release the processor before it asks for the editor: its synthesizer is gone. */
    if (
        name == nullptr || std::strcmp(name, ViewType::kEditor) != 0 || !Processor::is_live_synth(synth)
    ) {
        return nullptr;
    }

#ifdef QUIRN_HAS_EDITOR_VIEW
    // The view gets its synthesizer before the host can attach it to a window; the reference then
    // passes to the host.
    Vst3Plugin::GUI* const view = new Vst3Plugin::GUI(this);
    view->set_synth(synth);

    return view;
#else
    return nullptr;
#endif
}

}
