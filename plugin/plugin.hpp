#ifndef QUIRN__PLUGIN__PLUGIN_HPP
#define QUIRN__PLUGIN__PLUGIN_HPP

#include <atomic>
#include <cstdint>
#include <vector>

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "public.sdk/source/vst/vsteditcontroller.h"

#include "plugin/sdk/audio_effect.hpp"
#include "plugin/sdk/plugin_factory.hpp"
#include "plugin/state.hpp"

#include "synth/synth.hpp"


namespace QUIRN
{

/**
 * The VST 3 face of the synthesizer: the audio processor that owns a Synth and turns the
 * host's blocks into its MIDI calls and rendered samples, and the edit controller that
 * publishes the pitch wheel and the supported MIDI controllers as host parameters.
 */
class Vst3Plugin
{
    public:
        /// The editor view, built by the controller's createView().
        class GUI;

        class Controller;

        /// One host event of a block, in the order in which process() dispatches them.
        class Event
        {
            public:
                enum Type : std::int32_t {
                    UNDEFINED = 0,
                    NOTE_ON = 1,
                    NOTE_PRESSURE = 2,
                    NOTE_OFF = 3,
                    PITCH_WHEEL = 4,
                    CONTROL_CHANGE = 5,
                };

                Event() noexcept;

                Event(
                    Type const type,
                    Seconds const time_offset,
                    Byte const note_or_ctl,
                    Number const velocity_or_value
                ) noexcept;

                bool operator<(Event const& event) const noexcept;

                Seconds time_offset;
                Number velocity_or_value;
                Type type;
                Byte note_or_ctl;

                /*
                Where the event lies in the host's block, and its place in the order of
                collection: blocks longer than the synthesizer's block size are rendered in
                chunks, and events at the same sample keep the order in which they came.
                */
                std::int32_t sample_offset;
                std::uint32_t sequence;
        };

        class Processor : public Steinberg::Vst::AudioEffect
        {
            public:
                static Steinberg::FUID const ID;

                /// Room for this many events per block is made before the first block.
                static constexpr std::size_t EVENTS_RESERVED = 4096;

                /// The largest block size that the synthesizer is given; longer host blocks
                /// are rendered in chunks of at most this many samples.
                static constexpr Steinberg::int32 SYNTH_BLOCK_SIZE_MAX = 8192;

                /// setupProcessing() refuses larger maximum block sizes as nonsense.
                static constexpr Steinberg::int32 HOST_BLOCK_SIZE_MAX = 1 << 20;

                /// Bytes of a state that setState() reads at most.
                static constexpr std::size_t STATE_BUFFER_SIZE = 262144;

                static Steinberg::FUnknown* createInstance(void* context);

                /// Whether the address is the synthesizer of a processor that is alive.
                static bool is_live_synth(void const* address) noexcept;

                Processor();
                virtual ~Processor();

                Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown* context) SMTG_OVERRIDE;

                Steinberg::tresult PLUGIN_API connect(
                    Steinberg::Vst::IConnectionPoint* peer
                ) SMTG_OVERRIDE;

                Steinberg::tresult PLUGIN_API notify(Steinberg::Vst::IMessage* message) SMTG_OVERRIDE;
                Steinberg::tresult PLUGIN_API setActive(Steinberg::TBool state) SMTG_OVERRIDE;
                Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream* stream) SMTG_OVERRIDE;
                Steinberg::tresult PLUGIN_API getState(Steinberg::IBStream* stream) SMTG_OVERRIDE;

                Steinberg::tresult PLUGIN_API setBusArrangements(
                    Steinberg::Vst::SpeakerArrangement* inputs,
                    Steinberg::int32 number_of_inputs,
                    Steinberg::Vst::SpeakerArrangement* outputs,
                    Steinberg::int32 number_of_outputs
                ) SMTG_OVERRIDE;

                Steinberg::tresult PLUGIN_API canProcessSampleSize(
                    Steinberg::int32 symbolic_sample_size
                ) SMTG_OVERRIDE;

                Steinberg::tresult PLUGIN_API setupProcessing(
                    Steinberg::Vst::ProcessSetup& setup
                ) SMTG_OVERRIDE;

                Steinberg::tresult PLUGIN_API process(Steinberg::Vst::ProcessData& data) SMTG_OVERRIDE;
                Steinberg::uint32 PLUGIN_API getTailSamples() SMTG_OVERRIDE;

                Steinberg::tresult share_synth();

                /**
                 * Applies a patch text whole, as setState() does: false, and nothing changes, for
                 * a text that is not a patch. The host parameters' levels keep their values.
                 */
                bool load_patch(std::string const& text);

                /// The processor that owns the synthesizer, if it is alive (on the main thread).
                static Processor* find_by_synth(Synth const* synth) noexcept;

                Synth const& get_synth() const noexcept { return synth; }
                Integer get_round() const noexcept { return round; }

                OBJ_METHODS(Processor, Steinberg::Vst::AudioEffect)

            private:
                /* Who applies the synthesizer's message queue at the moment. */
                enum QueueConsumer : int {
                    NOBODY = 0,
                    AUDIO_THREAD = 1,
                    MAIN_THREAD = 2,
                };

                /* How far the hand-over of a state to the audio thread has come. */
                enum Handover : int {
                    NO_STATE = 0,
                    STATE_OFFERED = 1,
                    STATE_APPLIED = 2,
                };

                static void register_processor(Processor* processor) noexcept;
                static void unregister_processor(Processor* processor) noexcept;

                void restore_exact_defaults(std::vector<Synth::Message>& messages) const;
                void hand_over_pending_state() noexcept;
                void apply_pending_state() noexcept;
                void apply_level(std::size_t const index, Number const level) noexcept;

                void collect_events(Steinberg::Vst::ProcessData& data, bool const defer) noexcept;
                void collect_parameter_changes(
                    Steinberg::Vst::IParameterChanges& changes,
                    Steinberg::int32 const number_of_samples,
                    bool const defer
                ) noexcept;
                void collect_note_events(
                    Steinberg::Vst::IEventList& event_list,
                    Steinberg::int32 const number_of_samples,
                    bool const defer
                ) noexcept;
                void add_event(
                    Event::Type const type,
                    Steinberg::int32 sample_offset,
                    Steinberg::int32 const number_of_samples,
                    bool const defer,
                    Byte const note_or_ctl,
                    double const velocity_or_value
                ) noexcept;
                void drop_superseded_deferred_events(
                    Event::Type const type,
                    Byte const note_or_ctl
                ) noexcept;
                bool make_room_for_note_off() noexcept;
                void sort_events() noexcept;
                void dispatch_events(
                    std::size_t& next_event,
                    Steinberg::int32 const chunk_first,
                    Steinberg::int32 const chunk_end
                ) noexcept;
                void dispatch_event(Event const& event) noexcept;
                void render(Steinberg::Vst::ProcessData& data) noexcept;

                static void write_silence(Steinberg::Vst::ProcessData& data) noexcept;

                static void write_samples(
                    Steinberg::Vst::ProcessData& data,
                    Sample const* const* samples,
                    Steinberg::int32 const first,
                    Steinberg::int32 const count
                ) noexcept;

                Synth synth;
                Integer round;
                std::vector<Event> events;

                std::atomic<int> queue_consumer;

                /*
                The state that setState() builds on the main thread and that the queue's consumer
                applies whole, in one go, between two blocks: the patch as messages, and the
                host parameters' levels (or none, for load_patch()).
                */
                std::vector<Synth::Message> pending_messages;
                PluginState::HostLevels pending_levels;
                bool has_pending_levels;
                std::atomic<int> handover;

                /// The host parameters' levels as last set, for getState() on the main thread.
                std::atomic<Number> host_levels[PluginState::HostLevels::COUNT];

                /// Events collected while the main thread applied a state, or in a call that
                /// rendered nothing; they go first in the next block that renders.
                bool has_deferred_events;
                std::uint32_t next_sequence;
                Steinberg::int32 synth_block_size;
        };

        class Controller
            : public Steinberg::Vst::EditController,
              public Steinberg::Vst::IMidiMapping
        {
            public:
                static Steinberg::FUID const ID;

                /// The pitch wheel's host parameter; the supported MIDI controllers use their
                /// own numbers.
                static constexpr Steinberg::Vst::ParamID PITCH_WHEEL_PARAM_ID = 129;

                static Steinberg::FUnknown* createInstance(void* context);

                Controller();
                virtual ~Controller();

                Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown* context) SMTG_OVERRIDE;

                Steinberg::tresult PLUGIN_API connect(
                    Steinberg::Vst::IConnectionPoint* peer
                ) SMTG_OVERRIDE;

                Steinberg::tresult PLUGIN_API notify(Steinberg::Vst::IMessage* message) SMTG_OVERRIDE;

                Steinberg::tresult PLUGIN_API setComponentState(
                    Steinberg::IBStream* stream
                ) SMTG_OVERRIDE;

                Steinberg::tresult PLUGIN_API getParameterInfo(
                    Steinberg::int32 index,
                    Steinberg::Vst::ParameterInfo& info
                ) SMTG_OVERRIDE;

                Steinberg::IPlugView* PLUGIN_API createView(Steinberg::FIDString name) SMTG_OVERRIDE;

                Steinberg::tresult PLUGIN_API getMidiControllerAssignment(
                    Steinberg::int32 bus_index,
                    Steinberg::int16 channel,
                    Steinberg::Vst::CtrlNumber midi_controller_number,
                    Steinberg::Vst::ParamID& id
                ) SMTG_OVERRIDE;

                Synth* get_synth() const noexcept { return synth; }

                OBJ_METHODS(Controller, Steinberg::Vst::EditController)

                Steinberg::tresult PLUGIN_API queryInterface(
                    Steinberg::TUID const iid,
                    void** object
                ) SMTG_OVERRIDE;

                REFCOUNT_METHODS(Steinberg::FObject)

            private:
                void add_parameter(Steinberg::Vst::ParamID const id, Byte const controller_id);

                Synth* synth;
        };

        static Steinberg::PFactoryInfo const factory_info;
};

}


extern "C" SMTG_EXPORT_SYMBOL Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory();

#endif
