/*
 * Gives the processor base its behaviour: busses are appended to lists inherited from Component,
 * and the arrangement calls read or change those same busses by index. A host's set-up passes
 * through canProcessSampleSize() before it replaces processSetup, so a refused one leaves the
 * earlier values standing. The audio itself is left to a derived class, since process() here does
 * no work.
 */
#include "plugin/sdk/audio_effect.hpp"


namespace QUIRN
{

namespace Sdk
{

using namespace Steinberg;
using namespace Steinberg::Vst;


AudioEffect::AudioEffect()
    : process_context_requirements(0)
{
    // Gives get_process_setup() defined values to return before the first setupProcessing()
    // succeeds.
    processSetup.maxSamplesPerBlock = 1024;
    processSetup.processMode = kRealtime;
    processSetup.sampleRate = 44100.0;
    processSetup.symbolicSampleSize = kSample32;
}


AudioBus* AudioEffect::addAudioInput(
    TChar const* name,
    SpeakerArrangement arrangement,
    BusType bus_type,
    int32 flags
)
{
    AudioBus* const bus = new AudioBus(name, bus_type, flags, arrangement);
    // The false makes IPtr take over the reference that new created instead of adding one, so the
    // list owns the bus and the returned pointer is borrowed: callers must not release it.
    audioInputs.push_back(IPtr<Vst::Bus>(bus, false));

    return bus;
}


AudioBus* AudioEffect::addAudioOutput(
    TChar const* name,
    SpeakerArrangement arrangement,
    BusType bus_type,
    int32 flags
)
{
    AudioBus* const bus = new AudioBus(name, bus_type, flags, arrangement);
    audioOutputs.push_back(IPtr<Vst::Bus>(bus, false));

    return bus;
}


EventBus* AudioEffect::addEventInput(
    TChar const* name,
    int32 channels,
    BusType bus_type,
    int32 flags
)
{
    EventBus* const bus = new EventBus(name, bus_type, flags, channels);
    eventInputs.push_back(IPtr<Vst::Bus>(bus, false));

    return bus;
}


EventBus* AudioEffect::addEventOutput(
    TChar const* name,
    int32 channels,
    BusType bus_type,
    int32 flags
)
{
    EventBus* const bus = new EventBus(name, bus_type, flags, channels);
    eventOutputs.push_back(IPtr<Vst::Bus>(bus, false));

    return bus;
}


// All or nothing: the checks come before either loop, so with one input and one output bus, a
// request for two inputs fails without touching an arrangement.
tresult PLUGIN_API AudioEffect::setBusArrangements(
    SpeakerArrangement* inputs,
    int32 number_of_inputs,
    SpeakerArrangement* outputs,
    int32 number_of_outputs
)
{
    /* The counts must match the busses, and every arrangement is taken as it comes. */
    if (
        number_of_inputs < 0 || number_of_outputs < 0 || (number_of_inputs > 0 && inputs == nullptr) || (number_of_outputs > 0 && outputs == nullptr) || number_of_inputs != (int32)audioInputs.size() || number_of_outputs != (int32)audioOutputs.size()
    ) {
        return kResultFalse;
    }

    for (int32 i = 0; i != number_of_inputs; ++i) {
        static_cast<AudioBus*>(audioInputs[(std::size_t)i].get())->setArrangement(inputs[i]);
    }

    for (int32 i = 0; i != number_of_outputs; ++i) {
        static_cast<AudioBus*>(audioOutputs[(std::size_t)i].get())->setArrangement(outputs[i]);
    }

    return kResultTrue;
}


tresult PLUGIN_API AudioEffect::getBusArrangement(
    BusDirection direction,
    int32 index,
    SpeakerArrangement& arrangement
)
{
    BusList* const list = getBusList(kAudio, direction);

    // The list pointer is tested first because size() is read through it; with two busses, indices
    // 0 and 1 pass.
    if (list == nullptr || index < 0 || index >= (int32)list->size()) {
        return kInvalidArgument;
    }

    arrangement = static_cast<AudioBus*>((*list)[(std::size_t)index].get())->getArrangement();

    return kResultTrue;
}


tresult PLUGIN_API AudioEffect::canProcessSampleSize(int32 symbolic_sample_size)
{
    return symbolic_sample_size == kSample32 ? kResultTrue : kResultFalse;
}


tresult PLUGIN_API AudioEffect::setupProcessing(ProcessSetup& setup)
{
    // The call is virtual, so a derived class that accepts further sample sizes in
    // canProcessSampleSize() widens this check too.
    if (canProcessSampleSize(setup.symbolicSampleSize) != kResultTrue) {
        return kResultFalse;
    }

    processSetup = setup;

    return kResultOk;
}


tresult PLUGIN_API AudioEffect::setProcessing(TBool)
{
    /* Nothing to start or stop: processing needs no more than set-up and activation. */
    return kResultOk;
}


tresult PLUGIN_API AudioEffect::process(ProcessData&)
{
    return kNotImplemented;
}

}

}
