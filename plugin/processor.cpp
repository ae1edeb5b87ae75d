#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>

#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/vst/ivstattributes.h"
#include "pluginterfaces/vst/vstspeaker.h"

#include "synth/serializer.hpp"

#include "plugin/ids.hpp"
#include "plugin/plugin.hpp"


namespace QUIRN
{

using namespace Steinberg;
using namespace Steinberg::Vst;


/*
The processors that are alive. Processors come and go on the host's main thread, but some hosts
build instances on several threads at once, hence the atomic slots instead of a container; the
controller accepts a "QUIRNSynth" address only when a processor here owns it.
*/
static constexpr std::size_t LIVE_PROCESSOR_SLOTS = 1024;
static std::atomic<Vst3Plugin::Processor*> live_processors[LIVE_PROCESSOR_SLOTS];


/* Event */

Vst3Plugin::Event::Event() noexcept
    : time_offset(0.0),
      velocity_or_value(0.0),
      type(UNDEFINED),
      note_or_ctl(0),
      sample_offset(0),
      sequence(0)
{
}


Vst3Plugin::Event::Event(
    Type const type,
    Seconds const time_offset,
    Byte const note_or_ctl,
    Number const velocity_or_value
) noexcept
    : time_offset(time_offset),
      velocity_or_value(velocity_or_value),
      type(type),
      note_or_ctl(note_or_ctl),
      sample_offset(0),
      sequence(0)
{
}


bool Vst3Plugin::Event::operator<(Event const& event) const noexcept
{
    return time_offset < event.time_offset;
}


/* Processor */

FUnknown* Vst3Plugin::Processor::createInstance(void*)
{
    return (IAudioProcessor*)new Processor();
}


void Vst3Plugin::Processor::register_processor(Processor* processor) noexcept
{
    for (std::atomic<Processor*>& slot : live_processors) {
        Processor* expected = nullptr;

        if (slot.compare_exchange_strong(expected, processor)) {
            return;
        }
    }
}


void Vst3Plugin::Processor::unregister_processor(Processor* processor) noexcept
{
    for (std::atomic<Processor*>& slot : live_processors) {
        Processor* expected = processor;

        if (slot.compare_exchange_strong(expected, nullptr)) {
            return;
        }
    }
}


Vst3Plugin::Processor* Vst3Plugin::Processor::find_by_synth(Synth const* synth) noexcept
{
    if (synth == nullptr) {
        return nullptr;
    }

    for (std::atomic<Processor*> const& slot : live_processors) {
        Processor* const processor = slot.load();

        if (processor != nullptr && &processor->synth == synth) {
            return processor;
        }
    }

    return nullptr;
}


bool Vst3Plugin::Processor::is_live_synth(void const* address) noexcept
{
    return find_by_synth((Synth const*)address) != nullptr;
}


Vst3Plugin::Processor::Processor()
    : AudioEffect(),
      synth(),
      round(-1),
      events(EVENTS_RESERVED),
      queue_consumer(NOBODY),
      pending_messages(),
      pending_levels(),
      has_pending_levels(false),
      handover(NO_STATE),
      has_deferred_events(false),
      next_sequence(0),
      synth_block_size(0)
{
    events.clear();

    for (std::atomic<Number>& level : host_levels) {
        level.store(PluginState::HostLevels::UNSET);
    }

    setControllerClass(Controller::ID);
    register_processor(this);
}


Vst3Plugin::Processor::~Processor()
{
    unregister_processor(this);
}


tresult PLUGIN_API Vst3Plugin::Processor::initialize(FUnknown* context)
{
    if (AudioEffect::initialize(context) != kResultOk) {
        return kResultFalse;
    }

    addEventInput(STR16("Event Input"), 1);
    addAudioOutput(STR16("AudioOutput"), SpeakerArr::kStereo);

    return kResultOk;
}


tresult PLUGIN_API Vst3Plugin::Processor::setBusArrangements(
    SpeakerArrangement* inputs,
    int32 number_of_inputs,
    SpeakerArrangement* outputs,
    int32 number_of_outputs
)
{
    if (
        number_of_inputs != 0 || number_of_outputs != 1 || outputs == nullptr || outputs[0] != SpeakerArr::kStereo
    ) {
        return kResultFalse;
    }

    return AudioEffect::setBusArrangements(inputs, number_of_inputs, outputs, number_of_outputs);
}


tresult PLUGIN_API Vst3Plugin::Processor::canProcessSampleSize(int32 symbolic_sample_size)
{
    return (symbolic_sample_size == kSample32 || symbolic_sample_size == kSample64)
        ? kResultTrue
        : kResultFalse;
}


uint32 PLUGIN_API Vst3Plugin::Processor::getTailSamples()
{
    return kInfiniteTail;
}


tresult PLUGIN_API Vst3Plugin::Processor::setupProcessing(ProcessSetup& setup)
{
    /* A set-up that the synthesizer cannot work with must not reach it. */
    if (
        canProcessSampleSize(setup.symbolicSampleSize) != kResultTrue || !std::isfinite(setup.sampleRate) || setup.sampleRate <= 0.0 || setup.maxSamplesPerBlock < 1 || setup.maxSamplesPerBlock > HOST_BLOCK_SIZE_MAX
    ) {
        return kResultFalse;
    }

    synth_block_size = std::min(setup.maxSamplesPerBlock, SYNTH_BLOCK_SIZE_MAX);
    synth.set_block_size((Integer)synth_block_size);
    synth.set_sample_rate((Frequency)setup.sampleRate);

    return AudioEffect::setupProcessing(setup);
}


tresult PLUGIN_API Vst3Plugin::Processor::setActive(TBool state)
{
    if (state) {
        synth.resume();
    } else {
        synth.suspend();
    }

    return AudioEffect::setActive(state);
}


/* Processing */

tresult PLUGIN_API Vst3Plugin::Processor::process(ProcessData& data)
{
    int expected = NOBODY;

    /*
    While the main thread applies a state, it is the queue's consumer and the synthesizer must
    not be touched: this block stays silent and its events wait for the next one.
    */
    bool const is_main_thread_busy = !queue_consumer.compare_exchange_strong(
        expected, AUDIO_THREAD, std::memory_order_acquire
    );

    /*
    A call that renders nothing keeps its events for the next one that does: handed to the
    synthesizer now, they would pile up in its controllers until a block consumed them, and
    however many such calls come, superseded deferred events make room for newer ones.
    */
    bool const renders = data.numSamples > 0 && data.numOutputs >= 1 && data.outputs != nullptr;
    bool const defer = is_main_thread_busy || !renders;

    if (!has_deferred_events) {
        events.clear();
        next_sequence = 0;
    }

    collect_events(data, defer);

    if (!is_main_thread_busy && handover.load(std::memory_order_acquire) == STATE_OFFERED) {
        apply_pending_state();
        handover.store(STATE_APPLIED, std::memory_order_release);
    }

    if (defer) {
        has_deferred_events = true;

        if (!is_main_thread_busy) {
            queue_consumer.store(NOBODY, std::memory_order_release);
        }

        write_silence(data);

        return kResultOk;
    }

    has_deferred_events = false;
    sort_events();
    render(data);
    queue_consumer.store(NOBODY, std::memory_order_release);

    return kResultOk;
}


void Vst3Plugin::Processor::collect_events(ProcessData& data, bool const defer) noexcept
{
    int32 const number_of_samples = std::max(data.numSamples, (int32)0);

    if (data.inputParameterChanges != nullptr) {
        collect_parameter_changes(*data.inputParameterChanges, number_of_samples, defer);
    }

    if (data.inputEvents != nullptr) {
        collect_note_events(*data.inputEvents, number_of_samples, defer);
    }
}


static double clamp_host_value(double const value) noexcept
{
    if (!(value >= 0.0)) { /* also a NaN */
        return 0.0;
    }

    return value > 1.0 ? 1.0 : value;
}


void Vst3Plugin::Processor::collect_parameter_changes(
    IParameterChanges& changes,
    int32 const number_of_samples,
    bool const defer
) noexcept
{
    int32 const number_of_queues = changes.getParameterCount();

    for (int32 q = 0; q < number_of_queues; ++q) {
        IParamValueQueue* const queue = changes.getParameterData(q);

        if (queue == nullptr) {
            continue;
        }

        /* The whole 32-bit id decides; 263 must not pass for controller 7. */
        ParamID const id = queue->getParameterId();
        Event::Type type;

        if (id == Controller::PITCH_WHEEL_PARAM_ID) {
            type = Event::PITCH_WHEEL;
        } else if (id < 128 && Synth::is_supported_midi_controller((Byte)id)) {
            type = Event::CONTROL_CHANGE;
        } else {
            continue;
        }

        Byte const note_or_ctl = type == Event::PITCH_WHEEL ? 0 : (Byte)id;
        int32 const number_of_points = queue->getPointCount();

        for (int32 p = 0; p < number_of_points; ++p) {
            int32 sample_offset = 0;
            ParamValue value = 0.0;

            if (queue->getPoint(p, sample_offset, value) != kResultOk) {
                continue;
            }

            add_event(
                type, sample_offset, number_of_samples, defer, note_or_ctl, clamp_host_value(value)
            );
        }
    }
}


void Vst3Plugin::Processor::collect_note_events(
    IEventList& event_list,
    int32 const number_of_samples,
    bool const defer
) noexcept
{
    int32 const number_of_events = event_list.getEventCount();

    for (int32 i = 0; i < number_of_events; ++i) {
        Steinberg::Vst::Event event;

        std::memset(&event, 0, sizeof(event));

        if (event_list.getEvent(i, event) != kResultOk) {
            continue;
        }

        Event::Type type;
        int16 pitch;
        double value;

        switch (event.type) {
            case Steinberg::Vst::Event::kNoteOnEvent:
                type = Event::NOTE_ON;
                pitch = event.noteOn.pitch;
                value = event.noteOn.velocity;
                break;

            case Steinberg::Vst::Event::kNoteOffEvent:
                type = Event::NOTE_OFF;
                pitch = event.noteOff.pitch;
                value = event.noteOff.velocity;
                break;

            case Steinberg::Vst::Event::kPolyPressureEvent:
                type = Event::NOTE_PRESSURE;
                pitch = event.polyPressure.pitch;
                value = event.polyPressure.pressure;
                break;

            default:
                continue;
        }

        if (pitch < 0 || pitch > 127) {
            continue;
        }

        add_event(
            type,
            event.sampleOffset,
            number_of_samples,
            defer,
            (Byte)pitch,
            clamp_host_value(value)
        );
    }
}


void Vst3Plugin::Processor::add_event(
    Event::Type const type,
    int32 sample_offset,
    int32 const number_of_samples,
    bool const defer,
    Byte const note_or_ctl,
    double const velocity_or_value
) noexcept
{
    if (defer) {
        drop_superseded_deferred_events(type, note_or_ctl);
    }

    /*
    The room made in the constructor is the limit: growing would allocate on the audio
    thread, and a failed allocation would throw out of process(). A note-off must not be
    the one that is lost (that would leave a note hanging), so it takes another event's place.
    */
    if (events.size() == events.capacity() && !(type == Event::NOTE_OFF && make_room_for_note_off())) {
        return;
    }

    if (defer || sample_offset < 0) {
        sample_offset = 0;
    } else if (number_of_samples > 0 && sample_offset >= number_of_samples) {
        sample_offset = number_of_samples - 1;
    }

    Event event(type, 0.0, note_or_ctl, velocity_or_value);
    event.sample_offset = sample_offset;
    event.sequence = next_sequence++;
    events.push_back(event);
}


void Vst3Plugin::Processor::drop_superseded_deferred_events(
    Event::Type const type,
    Byte const note_or_ctl
) noexcept
{
    /*
    Deferred events all land on the first sample of the next block, so a later event makes
    some earlier ones pointless: a note-off ends whatever the same key did before it, and the
    last value of a controller or a key's pressure is the only one that counts. This keeps the
    deferred list short however long the main thread holds the queue.
    */
    auto const is_superseded = [type, note_or_ctl](Event const& event) {
        if (event.note_or_ctl != note_or_ctl) { /* the pitch wheel's is always 0 */
            return false;
        }

        switch (type) {
            case Event::NOTE_OFF:
                return event.type == Event::NOTE_ON || event.type == Event::NOTE_OFF || event.type == Event::NOTE_PRESSURE;

            case Event::NOTE_PRESSURE:
            case Event::PITCH_WHEEL:
            case Event::CONTROL_CHANGE:
                return event.type == type;

            default:
                return false;
        }
    };

    events.erase(std::remove_if(events.begin(), events.end(), is_superseded), events.end());
}


bool Vst3Plugin::Processor::make_room_for_note_off() noexcept
{
    for (std::size_t i = events.size(); i != 0; --i) {
        if (events[i - 1].type != Event::NOTE_OFF) {
            events.erase(events.begin() + (std::ptrdiff_t)(i - 1));

            return true;
        }
    }

    return false;
}


void Vst3Plugin::Processor::sort_events() noexcept
{
    /* Ordered by sample, then by collection: stable, and std::sort allocates nothing. */
    std::sort(
        events.begin(),
        events.end(),
        [](Event const& a, Event const& b) {
            return a.sample_offset < b.sample_offset || (a.sample_offset == b.sample_offset && a.sequence < b.sequence);
        }
    );
}


void Vst3Plugin::Processor::dispatch_events(
    std::size_t& next_event,
    int32 const chunk_first,
    int32 const chunk_end
) noexcept
{
    std::size_t const count = events.size();

    for (; next_event != count && events[next_event].sample_offset < chunk_end; ++next_event) {
        Event& event = events[next_event];

        event.time_offset = synth.sample_count_to_time_offset(
            (Integer)(event.sample_offset - chunk_first)
        );
        dispatch_event(event);
    }
}


void Vst3Plugin::Processor::dispatch_event(Event const& event) noexcept
{
    switch (event.type) {
        case Event::NOTE_ON:
            synth.note_on(event.time_offset, 0, event.note_or_ctl, event.velocity_or_value);
            break;

        case Event::NOTE_PRESSURE:
            synth.aftertouch(event.time_offset, 0, event.note_or_ctl, event.velocity_or_value);
            break;

        case Event::NOTE_OFF:
            synth.note_off(event.time_offset, 0, event.note_or_ctl, event.velocity_or_value);
            break;

        case Event::PITCH_WHEEL:
            synth.pitch_wheel_change(event.time_offset, 0, event.velocity_or_value);
            host_levels[PluginState::HostLevels::PITCH_WHEEL].store(
                event.velocity_or_value, std::memory_order_relaxed
            );
            break;

        case Event::CONTROL_CHANGE:
            synth.control_change(event.time_offset, 0, event.note_or_ctl, event.velocity_or_value);
            host_levels[event.note_or_ctl].store(event.velocity_or_value, std::memory_order_relaxed);
            break;

        default:
            break;
    }
}


void Vst3Plugin::Processor::render(ProcessData& data) noexcept
{
    std::size_t next_event = 0;
    int32 const number_of_samples = data.numSamples;

    int32 const chunk_size = synth_block_size > 0
        ? synth_block_size
        : (int32)std::min((Integer)SYNTH_BLOCK_SIZE_MAX, synth.get_block_size());

    for (int32 first = 0; first < number_of_samples; first += chunk_size) {
        int32 const count = std::min(chunk_size, number_of_samples - first);
        int32 const end = first + count;

        dispatch_events(next_event, first, end);

        /* A 64-bit round never comes back round, so no stage mistakes a new block for
           the one it rendered 32768 blocks ago. */
        ++round;

        Sample const* const* const samples = synth.generate_samples(round, (Integer)count);

        write_samples(data, samples, first, count);
    }
}


void Vst3Plugin::Processor::write_samples(
    ProcessData& data,
    Sample const* const* samples,
    int32 const first,
    int32 const count
) noexcept
{
    AudioBusBuffers& bus = data.outputs[0];
    int32 const channels = std::min(bus.numChannels, (int32)2);

    if (samples == nullptr || bus.channelBuffers64 == nullptr) {
        return;
    }

    for (int32 c = 0; c < channels; ++c) {
        Sample const* const source = samples[c];

        if (source == nullptr) {
            continue;
        }

        if (data.symbolicSampleSize == kSample64) {
            Sample64* const destination = bus.channelBuffers64[c];

            if (destination != nullptr) {
                std::copy(source, source + count, destination + first);
            }
        } else if (data.symbolicSampleSize == kSample32) {
            Sample32* const destination = bus.channelBuffers32[c];

            if (destination != nullptr) {
                for (int32 i = 0; i != count; ++i) {
                    destination[first + i] = (Sample32)source[i];
                }
            }
        }
    }

    bus.silenceFlags = 0;
}


void Vst3Plugin::Processor::write_silence(ProcessData& data) noexcept
{
    if (data.numOutputs < 1 || data.outputs == nullptr || data.numSamples <= 0) {
        return;
    }

    AudioBusBuffers& bus = data.outputs[0];

    if (bus.channelBuffers64 == nullptr) {
        return;
    }

    for (int32 c = 0; c < bus.numChannels; ++c) {
        if (data.symbolicSampleSize == kSample64 && bus.channelBuffers64[c] != nullptr) {
            std::fill_n(bus.channelBuffers64[c], data.numSamples, 0.0);
        } else if (data.symbolicSampleSize == kSample32 && bus.channelBuffers32[c] != nullptr) {
            std::fill_n(bus.channelBuffers32[c], data.numSamples, 0.0f);
        }
    }

    bus.silenceFlags = ((uint64)1 << std::min(bus.numChannels, (int32)63)) - 1;
}


/* State */

tresult PLUGIN_API Vst3Plugin::Processor::getState(IBStream* stream)
{
    if (stream == nullptr) {
        return kResultFalse;
    }

    std::string text = Serializer::serialize(&synth);
    PluginState::HostLevels levels;

    for (std::size_t index = 0; index != PluginState::HostLevels::COUNT; ++index) {
        levels.levels[index] = host_levels[index].load(std::memory_order_relaxed);
    }

    levels.write(text);

    int32 const size = (int32)text.size();
    int32 written = 0;

    if (stream->write((void*)text.data(), size, &written) != kResultOk || written != size) {
        return kResultFalse;
    }

    return kResultOk;
}


tresult PLUGIN_API Vst3Plugin::Processor::setState(IBStream* stream)
{
    if (stream == nullptr) {
        return kResultFalse;
    }

    std::string const text = PluginState::read_text(*stream, STATE_BUFFER_SIZE);

    if (!Serializer::collect(&synth, text, pending_messages)) {
        return kResultFalse;
    }

    restore_exact_defaults(pending_messages);
    pending_levels.read(text);
    has_pending_levels = true;
    hand_over_pending_state();

    return kResultOk;
}


/// What each parameter's default reads back as from a patch; every instance has the same.
static std::vector<Number> const& written_defaults(Synth const& synth)
{
    static std::vector<Number> const numbers = [&synth] {
        std::vector<Number> written((std::size_t)Synth::PARAM_ID_COUNT);

        for (std::size_t id = 0; id != written.size(); ++id) {
            written[id] = Serializer::as_written(synth.get_param_default_ratio((Synth::ParamId)id));
        }

        return written;
    }();

    return numbers;
}


void Vst3Plugin::Processor::restore_exact_defaults(std::vector<Synth::Message>& messages) const
{
    /*
    The patch holds each ratio to 15 decimals, which do not give back most defaults: the echo's
    delay, 1/6, would come back as 0.166666666666667, and the echo a trace later than it was.
    A parameter whose number is its default as written was at that default when the state was
    taken, as far as the state can tell, so it is put back there exactly. Any other ratio comes
    back to the 15 decimals that the patch keeps.
    */
    std::vector<Number> const& defaults_as_written = written_defaults(synth);

    for (Synth::Message& message : messages) {
        bool const sets_a_known_param = message.type == Synth::SET_PARAM && (unsigned int)message.param_id < (unsigned int)Synth::PARAM_ID_COUNT;

        if (sets_a_known_param && message.number_param == defaults_as_written[message.param_id]) {
            message.number_param = synth.get_param_default_ratio(message.param_id);
        }
    }
}


bool Vst3Plugin::Processor::load_patch(std::string const& text)
{
    if (!Serializer::collect(&synth, text, pending_messages)) {
        return false;
    }

    has_pending_levels = false;
    hand_over_pending_state();

    return true;
}


void Vst3Plugin::Processor::hand_over_pending_state() noexcept
{
    /*
    Whoever consumes the queue next applies the pending state whole: a block that starts while
    it is offered applies it before it renders, and when no block runs, the main thread takes
    the queue and applies it itself. So the main thread waits at most for a block that is
    already running, and no block renders a patch half applied.
    */
    handover.store(STATE_OFFERED, std::memory_order_release);

    while (true) {
        int expected = NOBODY;

        if (queue_consumer.compare_exchange_weak(expected, MAIN_THREAD, std::memory_order_acquire)) {
            if (handover.load(std::memory_order_acquire) == STATE_OFFERED) {
                apply_pending_state();
            }

            handover.store(NO_STATE, std::memory_order_relaxed);
            queue_consumer.store(NOBODY, std::memory_order_release);

            return;
        }

        if (handover.load(std::memory_order_acquire) == STATE_APPLIED) {
            handover.store(NO_STATE, std::memory_order_relaxed);

            return;
        }

        std::this_thread::yield();
    }
}


void Vst3Plugin::Processor::apply_pending_state() noexcept
{
    /* Whatever the editor queued before the state came goes first. */
    synth.process_messages();

    /* The levels go before the patch, whose bound parameters take their controllers' levels. */
    if (has_pending_levels) {
        for (std::size_t index = 0; index != PluginState::HostLevels::COUNT; ++index) {
            if (PluginState::HostLevels::is_host_parameter(index)) {
                apply_level(index, pending_levels.levels[index]);
            }
        }
    }

    for (Synth::Message const& message : pending_messages) {
        synth.apply_message(message);
    }
}


void Vst3Plugin::Processor::apply_level(std::size_t const index, Number const level) noexcept
{
    /* A level that the host never set leaves the synthesizer's controller where it starts. */
    Number const value = level == PluginState::HostLevels::UNSET ? MidiController::DEFAULT_VALUE : level;
    MidiController const* const controller = index == PluginState::HostLevels::PITCH_WHEEL
        ? &synth.get_pitch_wheel()
        : synth.get_midi_controller((Byte)index);

    host_levels[index].store(level, std::memory_order_relaxed);

    /* An unchanged level queues nothing, so states loaded while nothing renders cannot pile up. */
    if (controller == nullptr || controller->get_value() == value) {
        return;
    }

    if (index == PluginState::HostLevels::PITCH_WHEEL) {
        synth.pitch_wheel_change(0.0, 0, value);
    } else {
        synth.control_change(0.0, 0, (Midi::Controller)index, value);
    }
}


/* Connection */

tresult PLUGIN_API Vst3Plugin::Processor::connect(IConnectionPoint* peer)
{
    tresult const result = AudioEffect::connect(peer);

    share_synth();

    return result;
}


tresult Vst3Plugin::Processor::share_synth()
{
    IMessage* const message = allocateMessage();

    if (message == nullptr) {
        return kResultFalse;
    }

    tresult result = kResultFalse;

    message->setMessageID(MESSAGE_SYNTH);

    if (IAttributeList* const attributes = message->getAttributes()) {
        attributes->setInt(ATTRIBUTE_SYNTH, (int64)(std::intptr_t)&synth);
        result = sendMessage(message);
    }

    message->release();

    return result;
}


tresult PLUGIN_API Vst3Plugin::Processor::notify(IMessage* message)
{
    if (message == nullptr) {
        return kInvalidArgument;
    }

    FIDString const id = message->getMessageID();

    if (id != nullptr && std::strcmp(id, MESSAGE_CONTROLLER_CONNECTED) == 0) {
        share_synth();
    }

    return AudioEffect::notify(message);
}

}
