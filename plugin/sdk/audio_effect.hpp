/*
 * Declares the base class and then publishes it in Steinberg::Vst as AudioEffect, so code written
 * against that SDK name derives from this one. A derived class adds its busses through the add
 * methods, which append to the lists that the arrangement methods index. The host's accepted
 * set-up lands in processSetup, from where the processor reads it, and interface queries are
 * answered here first and then by Component.
 */
#ifndef QUIRN__PLUGIN__SDK__AUDIO_EFFECT_HPP
#define QUIRN__PLUGIN__SDK__AUDIO_EFFECT_HPP

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "public.sdk/source/vst/vstbus.h"
#include "public.sdk/source/vst/vstcomponent.h"


namespace QUIRN
{

namespace Sdk
{

/**
 * Base of an audio processor component: a Component that also answers for IAudioProcessor and
 * IProcessContextRequirements. It keeps the host's process set-up, adds busses by name and
 * arrangement, and gives default answers that a concrete processor overrides.
 */
class AudioEffect
    : public Steinberg::Vst::Component,
      public Steinberg::Vst::IAudioProcessor,
      public Steinberg::Vst::IProcessContextRequirements
{
    public:
        AudioEffect();

        // The order of calls fixes the bus index: the first input added is index 0 in
        // setBusArrangements() and getBusArrangement(). The returned bus stays owned by this
        // object's list.
        Steinberg::Vst::AudioBus* addAudioInput(
            Steinberg::Vst::TChar const* name,
            Steinberg::Vst::SpeakerArrangement arrangement,
            Steinberg::Vst::BusType bus_type = Steinberg::Vst::kMain,
            Steinberg::int32 flags = Steinberg::Vst::BusInfo::kDefaultActive
        );

        Steinberg::Vst::AudioBus* addAudioOutput(
            Steinberg::Vst::TChar const* name,
            Steinberg::Vst::SpeakerArrangement arrangement,
            Steinberg::Vst::BusType bus_type = Steinberg::Vst::kMain,
            Steinberg::int32 flags = Steinberg::Vst::BusInfo::kDefaultActive
        );

        Steinberg::Vst::EventBus* addEventInput(
            Steinberg::Vst::TChar const* name,
            Steinberg::int32 channels = 16,
            Steinberg::Vst::BusType bus_type = Steinberg::Vst::kMain,
            Steinberg::int32 flags = Steinberg::Vst::BusInfo::kDefaultActive
        );

        Steinberg::Vst::EventBus* addEventOutput(
            Steinberg::Vst::TChar const* name,
            Steinberg::int32 channels = 16,
            Steinberg::Vst::BusType bus_type = Steinberg::Vst::kMain,
            Steinberg::int32 flags = Steinberg::Vst::BusInfo::kDefaultActive
        );

        // Returns a reference to the live member, so a later successful setupProcessing() shows
        // through it; copy the value to keep it.
        Steinberg::Vst::ProcessSetup const& get_process_setup() const noexcept
        {
            return processSetup;
        }

        /* IAudioProcessor */
        Steinberg::tresult PLUGIN_API setBusArrangements(
            Steinberg::Vst::SpeakerArrangement* inputs,
            Steinberg::int32 number_of_inputs,
            Steinberg::Vst::SpeakerArrangement* outputs,
            Steinberg::int32 number_of_outputs
        ) SMTG_OVERRIDE;

        Steinberg::tresult PLUGIN_API getBusArrangement(
            Steinberg::Vst::BusDirection direction,
            Steinberg::int32 index,
            Steinberg::Vst::SpeakerArrangement& arrangement
        ) SMTG_OVERRIDE;

        Steinberg::tresult PLUGIN_API canProcessSampleSize(
            Steinberg::int32 symbolic_sample_size
        ) SMTG_OVERRIDE;

        // Zero tells the host that the output is not delayed; a processor that looks ahead must
        // override this so that the host can compensate.
        Steinberg::uint32 PLUGIN_API getLatencySamples() SMTG_OVERRIDE { return 0; }

        Steinberg::tresult PLUGIN_API setupProcessing(
            Steinberg::Vst::ProcessSetup& setup
        ) SMTG_OVERRIDE;

        Steinberg::tresult PLUGIN_API setProcessing(Steinberg::TBool state) SMTG_OVERRIDE;

        // The default returns kNotImplemented and writes no output, so a concrete processor has to
        // override it.
        Steinberg::tresult PLUGIN_API process(Steinberg::Vst::ProcessData& data) SMTG_OVERRIDE;

        Steinberg::uint32 PLUGIN_API getTailSamples() SMTG_OVERRIDE
        {
            return Steinberg::Vst::kNoTail;
        }

        /* IProcessContextRequirements */
        Steinberg::uint32 PLUGIN_API getProcessContextRequirements() SMTG_OVERRIDE
        {
            return process_context_requirements;
        }

        // Both interface bases carry their own FUnknown methods beside Component's; these macros
        // answer queries for the two interfaces, pass others on to Component, and send addRef()
        // and release() there too, so the object has a single reference count.
        OBJ_METHODS(AudioEffect, Steinberg::Vst::Component)
        DEFINE_INTERFACES
        DEF_INTERFACE(Steinberg::Vst::IAudioProcessor)
        DEF_INTERFACE(Steinberg::Vst::IProcessContextRequirements)
        END_DEFINE_INTERFACES(Steinberg::Vst::Component)
        REFCOUNT_METHODS(Steinberg::Vst::Component)

    protected:
        /// The host's last accepted set-up; named as subclasses of this base expect.
        Steinberg::Vst::ProcessSetup processSetup;

        // Bit mask of IProcessContextRequirements flags, 0 after construction, which requests no
        // context fields; a derived class sets the bits it needs.
        Steinberg::uint32 process_context_requirements;
};

}

}

namespace Steinberg
{

namespace Vst
{

/* The processor's base under the name that the rest of the SDK uses for it. */
typedef QUIRN::Sdk::AudioEffect AudioEffect;

}

}

#endif
