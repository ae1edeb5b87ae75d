/*
 * Drives a VST 3 plug-in from the host's side. Module maps the binary and holds its factory;
 * Instrument uses that factory to build a processor and controller pair, which it owns until
 * destroy(). Calls go load, create, start, then process for block after block, then stop. A Module
 * must outlive the Instruments made from it, because their code lives in its binary. For a block,
 * the plug-in reads notes from an EventList and automation from ParameterChanges, and its sound
 * lands in OutputBuffers. When load, create or start answers false, last_error holds the reason.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "pluginterfaces/base/ustring.h"
#include "public.sdk/source/common/memorystream.h"

#include "tools/host/host.hpp"

#if SMTG_OS_WINDOWS
#include <windows.h>
#else
#include <dlfcn.h>
#endif


namespace QUIRN
{

namespace Host
{

using namespace Steinberg;
using namespace Steinberg::Vst;


// These signatures and the calling convention must match the module's exports exactly: the symbols
// arrive as void* and are cast, so the compiler cannot notice a mismatch.
typedef IPluginFactory*(PLUGIN_API* GetFactoryFunction)();
typedef bool(PLUGIN_API* ModuleEntryFunction)(void*);
typedef bool(PLUGIN_API* ModuleExitFunction)();
typedef bool(PLUGIN_API* InitDllFunction)();
typedef bool(PLUGIN_API* ExitDllFunction)();


// For a bundle "out/q.vst3" the Linux result is "out/q.vst3/Contents/x86_64-linux/quirn.so". The
// path is only put together here; whether the file exists shows when load() opens it.
std::string bundle_binary_path(std::string const& bundle_path)
{
#if SMTG_OS_WINDOWS
    std::string path = bundle_path + "/Contents/x86_64-win/quirn.vst3";

    // LoadLibrary wants backslashes, so the caller's part of the path is converted along with the
    // fixed part.
    for (char& c : path) {
        if (c == '/') {
            c = '\\';
        }
    }

    return path;
#else
    return bundle_path + "/Contents/x86_64-linux/quirn.so";
#endif
}


/* Module */

Module::Module() noexcept
    : handle(nullptr),
      plugin_factory(nullptr)
{
}


Module::~Module()
{
    unload();
}


// Returns an untyped address that the caller casts to the matching function type.
void* Module::find_symbol(char const* name) const
{
    // With glibc a null handle means RTLD_DEFAULT, so dlsym would search the host's own symbols
    // instead of failing.
    if (handle == nullptr) {
        return nullptr;
    }

#if SMTG_OS_WINDOWS
    return (void*)GetProcAddress((HMODULE)handle, name);
#else
    return dlsym(handle, name);
#endif
}


// Unloads what was loaded before, so one Module can be used for several bundles in turn. A false
// answer leaves handle and plugin_factory null.
bool Module::load(std::string const& bundle_path)
{
    unload();

    std::string const path = bundle_binary_path(bundle_path);

#if SMTG_OS_WINDOWS
    handle = (void*)LoadLibraryA(path.c_str());

    if (handle == nullptr) {
        last_error = "cannot load " + path;

        return false;
    }

    InitDllFunction const init = (InitDllFunction)find_symbol("InitDll");

    // A missing entry function counts as a failure, just like one that answers false. The library
    // is freed directly rather than through unload(), which would call ExitDll on a module that
    // was not successfully entered.
    if (init == nullptr || !init()) {
        last_error = "InitDll failed";
        FreeLibrary((HMODULE)handle);
        handle = nullptr;

        return false;
    }
#else
    // RTLD_LOCAL keeps the plug-in's symbols from resolving references in libraries loaded later.
    handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);

    if (handle == nullptr) {
        // dlerror() clears its message when read, so it is called once and the pointer kept for
        // both the test and the text.
        char const* const message = dlerror();
        last_error = std::string("cannot load ") + path + ": " + (message ? message : "");

        return false;
    }

    ModuleEntryFunction const entry = (ModuleEntryFunction)find_symbol("ModuleEntry");

    // As with InitDll, a failed entry closes the library directly, so that ModuleExit is not
    // called without a successful ModuleEntry.
    if (entry == nullptr || !entry(handle)) {
        last_error = "ModuleEntry failed";
        dlclose(handle);
        handle = nullptr;

        return false;
    }
#endif

    plugin_factory = get_plugin_factory();

    if (plugin_factory == nullptr) {
        last_error = "no GetPluginFactory";
        // The module has been entered by now, so the full unload() is needed here: it runs the
        // exit function before closing the library.
        unload();

        return false;
    }

    return true;
}


IPluginFactory* Module::get_plugin_factory() const
{
    GetFactoryFunction const get_factory = (GetFactoryFunction)find_symbol("GetPluginFactory");

    return get_factory == nullptr ? nullptr : get_factory();
}


// The order matters: the factory's code is in the library, so it is released first, then the exit
// function runs, then the library goes. Objects created by the factory must be gone before this
// call. With nothing loaded it does nothing, which load() and the destructor rely on.
void Module::unload()
{
    if (plugin_factory != nullptr) {
        plugin_factory->release();
        plugin_factory = nullptr;
    }

    if (handle == nullptr) {
        return;
    }

#if SMTG_OS_WINDOWS
    // The exit function is optional: without one the library is still freed.
    if (ExitDllFunction const exit = (ExitDllFunction)find_symbol("ExitDll")) {
        exit();
    }

    FreeLibrary((HMODULE)handle);
#else
    if (ModuleExitFunction const exit = (ModuleExitFunction)find_symbol("ModuleExit")) {
        exit();
    }

    dlclose(handle);
#endif

    handle = nullptr;
}


/* EventList */

IMPLEMENT_FUNKNOWN_METHODS(EventList, IEventList, IEventList::iid)


EventList::EventList()
{
    // The reference count starts at one, held by the creator, so balanced addRef and release calls
    // from the plug-in do not delete a list that lives on the stack. The reserved room lets usual
    // blocks add events without allocating; clear() keeps it.
    FUNKNOWN_CTOR
    events.reserve(256);
}


EventList::~EventList(){
    FUNKNOWN_DTOR}


int32 PLUGIN_API EventList::getEventCount()
{
    return (int32)events.size();
}


tresult PLUGIN_API EventList::getEvent(int32 index, Event& event)
{
    if (index < 0 || index >= (int32)events.size()) {
        return kInvalidArgument;
    }

    // The caller gets a copy, so changing it leaves the list as it was.
    event = events[(std::size_t)index];

    return kResultOk;
}


// Events keep the order of the calls and are not sorted by offset, so callers should add them in
// rising sample offset, as the plug-in reads them by index.
tresult PLUGIN_API EventList::addEvent(Event& event)
{
    events.push_back(event);

    return kResultOk;
}


// Zeroes the whole event, union included, so that the fields the add_ methods leave alone, such as
// bus index, channel and flags, are 0 rather than stack rubbish.
static Event make_event(uint16 type, int32 sample_offset)
{
    Event event;

    std::memset(&event, 0, sizeof(event));
    event.type = type;
    event.sampleOffset = sample_offset;

    return event;
}


void EventList::add_note_on(int32 sample_offset, int16 pitch, float velocity)
{
    Event event = make_event(Event::kNoteOnEvent, sample_offset);
    event.noteOn.pitch = pitch;
    event.noteOn.velocity = velocity;
    // In VST 3 a note id of -1 means that the host gives none, so the plug-in matches note-off and
    // pressure to this note by channel and pitch.
    event.noteOn.noteId = -1;
    events.push_back(event);
}


void EventList::add_note_off(int32 sample_offset, int16 pitch, float velocity)
{
    Event event = make_event(Event::kNoteOffEvent, sample_offset);
    event.noteOff.pitch = pitch;
    event.noteOff.velocity = velocity;
    event.noteOff.noteId = -1;
    events.push_back(event);
}


void EventList::add_poly_pressure(int32 sample_offset, int16 pitch, float pressure)
{
    Event event = make_event(Event::kPolyPressureEvent, sample_offset);
    event.polyPressure.pitch = pitch;
    event.polyPressure.pressure = pressure;
    event.polyPressure.noteId = -1;
    events.push_back(event);
}


/* ParamValueQueue */

IMPLEMENT_FUNKNOWN_METHODS(ParamValueQueue, IParamValueQueue, IParamValueQueue::iid)


ParamValueQueue::ParamValueQueue(ParamID id)
    : id(id){
          FUNKNOWN_CTOR}


      ParamValueQueue::~ParamValueQueue(){FUNKNOWN_DTOR}


      ParamID PLUGIN_API ParamValueQueue::getParameterId()
{
    return id;
}


int32 PLUGIN_API ParamValueQueue::getPointCount()
{
    return (int32)points.size();
}


tresult PLUGIN_API ParamValueQueue::getPoint(int32 index, int32& sample_offset, ParamValue& value)
{
    if (index < 0 || index >= (int32)points.size()) {
        return kInvalidArgument;
    }

    sample_offset = points[(std::size_t)index].sample_offset;
    value = points[(std::size_t)index].value;

    return kResultOk;
}


// Appends without sorting or merging equal offsets. VST 3 expects a queue's points in rising
// sample offset, so callers must add them that way. The index returned is the new point's place: 0
// for the first, 1 for the second.
tresult PLUGIN_API ParamValueQueue::addPoint(int32 sample_offset, ParamValue value, int32& index)
{
    index = (int32)points.size();
    points.push_back(Point{sample_offset, value});

    return kResultOk;
}


/* ParameterChanges */

IMPLEMENT_FUNKNOWN_METHODS(ParameterChanges, IParameterChanges, IParameterChanges::iid)


ParameterChanges::ParameterChanges(){
    FUNKNOWN_CTOR}


ParameterChanges::~ParameterChanges()
{
    clear();
    FUNKNOWN_DTOR
}


// Drops the list's one reference to each queue, which deletes queues nobody else holds. Pointers
// got from getParameterData() or addParameterData() are borrowed and must not be used afterwards.
void ParameterChanges::clear()
{
    for (ParamValueQueue* const queue : queues) {
        queue->release();
    }

    queues.clear();
}


int32 PLUGIN_API ParameterChanges::getParameterCount()
{
    return (int32)queues.size();
}


IParamValueQueue* PLUGIN_API ParameterChanges::getParameterData(int32 index)
{
    if (index < 0 || index >= (int32)queues.size()) {
        return nullptr;
    }

    return queues[(std::size_t)index];
}


// Keeps one queue per parameter. With queues for ids 7 and 9, asking for 9 gives the existing
// queue and index 1; asking for 12 creates a third with index 2.
IParamValueQueue* PLUGIN_API ParameterChanges::addParameterData(ParamID const& id, int32& index)
{
    for (std::size_t i = 0; i != queues.size(); ++i) {
        if (queues[i]->getParameterId() == id) {
            index = (int32)i;

            return queues[i];
        }
    }

    index = (int32)queues.size();
    // A new queue is born with a reference count of one; that reference belongs to this list until
    // clear().
    queues.push_back(new ParamValueQueue(id));

    return queues.back();
}


void ParameterChanges::add(ParamID id, int32 sample_offset, ParamValue value)
{
    // Holds the queue's index first and is then overwritten with the point's index; neither is
    // passed on.
    int32 index = 0;

    if (IParamValueQueue* const queue = addParameterData(id, index)) {
        queue->addPoint(sample_offset, value, index);
    }
}


/* OutputBuffers */

OutputBuffers::OutputBuffers(int32 block_size)
    : left32((std::size_t)block_size, 0.0f),
      right32((std::size_t)block_size, 0.0f),
      left64((std::size_t)block_size, 0.0),
      right64((std::size_t)block_size, 0.0)
{
    // These pointers go straight into the vectors' storage, so the vectors must not be resized
    // after construction. A copied object would still point at the original's samples, which is
    // why Instrument hands out a reference.
    channels32[0] = left32.data();
    channels32[1] = right32.data();
    channels64[0] = left64.data();
    channels64[1] = right64.data();
}


// Sets up the bus for one stereo block. The 32 and 64 bit channel pointers share a union in
// AudioBusBuffers, so just the one matching the sample size may be set. The bus borrows the
// pointers and owns nothing.
void OutputBuffers::bind(AudioBusBuffers& bus, int32 symbolic_sample_size)
{
    bus.numChannels = 2;
    bus.silenceFlags = 0;

    if (symbolic_sample_size == kSample64) {
        bus.channelBuffers64 = channels64;
    } else {
        bus.channelBuffers32 = channels32;
    }
}


/* Instrument */

Instrument::Instrument()
    : host_application(nullptr),
      processor_component(nullptr),
      audio_processor(nullptr),
      edit_controller(nullptr),
      processor_connection(nullptr),
      controller_connection(nullptr),
      output_buffers(nullptr),
      is_active(false),
      is_processing(false),
      symbolic_sample_size(kSample32)
{
}


Instrument::~Instrument()
{
    destroy();
}


// Builds the pair step by step and returns at the first failure. What was already created stays in
// the members, where the next create() or the destructor cleans it up through destroy().
bool Instrument::create(Module const& module)
{
    destroy();

    IPluginFactory* const factory = module.factory();

    if (factory == nullptr) {
        last_error = "no factory";

        return false;
    }

    host_application = new HostApplication();

    /* The first "Audio Module Class" is the instrument. */
    TUID processor_class_id;
    bool found = false;

    for (int32 i = 0; i < factory->countClasses(); ++i) {
        PClassInfo info;

        if (
            factory->getClassInfo(i, &info) == kResultOk && std::strcmp(info.category, kVstAudioEffectClass) == 0
        ) {
            // The id is copied out because info ends with this pass of the loop.
            std::memcpy(processor_class_id, info.cid, sizeof(TUID));
            found = true;
            break;
        }
    }

    if (!found) {
        last_error = "no audio module class";

        return false;
    }

    void* object = nullptr;

    if (factory->createInstance(processor_class_id, IComponent::iid, &object) != kResultOk) {
        last_error = "cannot create the processor";

        return false;
    }

    processor_component = (IComponent*)object;

    if (processor_component->initialize(host_application) != kResultOk) {
        last_error = "the processor's initialize failed";
        // Released and nulled at once, so that destroy() does not call terminate() on a component
        // whose initialize() failed. The controller below is treated the same way.
        processor_component->release();
        processor_component = nullptr;

        return false;
    }

    // This is a second interface of the processor with a reference of its own, so destroy()
    // releases it separately from processor_component.
    if (processor_component->queryInterface(IAudioProcessor::iid, &object) != kResultOk) {
        last_error = "the processor is no IAudioProcessor";

        return false;
    }

    audio_processor = (IAudioProcessor*)object;

    TUID controller_class_id;

    if (processor_component->getControllerClassId(controller_class_id) != kResultOk) {
        last_error = "no controller class";

        return false;
    }

    if (factory->createInstance(controller_class_id, IEditController::iid, &object) != kResultOk) {
        last_error = "cannot create the controller";

        return false;
    }

    edit_controller = (IEditController*)object;

    if (edit_controller->initialize(host_application) != kResultOk) {
        last_error = "the controller's initialize failed";
        edit_controller->release();
        edit_controller = nullptr;

        return false;
    }

    // Connection points are optional: a missing one is no error, but the two sides are connected
    // only when both have one.
    if (
        processor_component->queryInterface(IConnectionPoint::iid, &object) == kResultOk
    ) {
        processor_connection = (IConnectionPoint*)object;
    }

    if (edit_controller->queryInterface(IConnectionPoint::iid, &object) == kResultOk) {
        controller_connection = (IConnectionPoint*)object;
    }

    if (processor_connection != nullptr && controller_connection != nullptr) {
        processor_connection->connect(controller_connection);
        controller_connection->connect(processor_connection);
    }

    /* A host hands the processor's state to the controller after creating both. */
    MemoryStream* const state = new MemoryStream();

    if (processor_component->getState(state) == kResultOk) {
        int64 position = 0;
        // getState() leaves the stream's position at the end of what it wrote; without going back
        // to 0 the controller would read nothing.
        state->seek(0, IBStream::kIBSeekSet, &position);
        edit_controller->setComponentState(state);
    }

    state->release();

    return true;
}


// The sequence follows the VST 3 rules: arrangements and set-up are settled while the processor is
// inactive, then buses are activated, then the processor, and only then does processing begin.
bool Instrument::start(double sample_rate, int32 max_block_size, int32 sample_size)
{
    if (audio_processor == nullptr) {
        last_error = "not created";

        return false;
    }

    SpeakerArrangement stereo = SpeakerArr::kStereo;

    if (audio_processor->setBusArrangements(nullptr, 0, &stereo, 1) != kResultTrue) {
        last_error = "the stereo output was refused";

        return false;
    }

    ProcessSetup setup;
    setup.processMode = kRealtime;
    setup.symbolicSampleSize = sample_size;
    setup.maxSamplesPerBlock = max_block_size;
    setup.sampleRate = sample_rate;

    if (audio_processor->setupProcessing(setup) != kResultOk) {
        last_error = "setupProcessing failed";

        return false;
    }

    // Stored only after the plug-in has accepted the set-up, so process() uses the format that was
    // agreed on.
    symbolic_sample_size = sample_size;
    delete output_buffers;
    // Holds at least 8192 frames: a block size of 512 gives 8192, one of 16384 gives 16384.
    // References from an earlier output() call end with the old buffers.
    output_buffers = new OutputBuffers(std::max(max_block_size, (int32)8192));

    processor_component->activateBus(kAudio, kOutput, 0, true);
    processor_component->activateBus(kEvent, kInput, 0, true);

    if (processor_component->setActive(true) != kResultOk) {
        last_error = "setActive failed";

        return false;
    }

    is_active = true;
    audio_processor->setProcessing(true);
    is_processing = true;

    return true;
}


// Undoes start() in reverse: processing ends before deactivation. The two flags make a repeated
// call, or one without a start(), do nothing.
void Instrument::stop()
{
    if (is_processing && audio_processor != nullptr) {
        audio_processor->setProcessing(false);
        is_processing = false;
    }

    if (is_active && processor_component != nullptr) {
        processor_component->setActive(false);
        is_active = false;
    }
}


tresult Instrument::process(int32 number_of_samples, EventList* events, ParameterChanges* changes)
{
    AudioBusBuffers output;
    ProcessData data;

    // Before a successful set-up there are no buffers, and a larger block would be written past
    // their end. The limit is the buffers' length, not the block size given to start().
    if (output_buffers == nullptr || number_of_samples > (int32)output_buffers->left32.size()) {
        return kInvalidArgument;
    }

    // ProcessData's constructor nulls the fields not set here, so the plug-in gets no process
    // context and no output queues. The bus is a local that lives just for this call, while the
    // samples stay in output_buffers until the next block.
    output_buffers->bind(output, symbolic_sample_size);
    data.processMode = kRealtime;
    data.symbolicSampleSize = symbolic_sample_size;
    data.numSamples = number_of_samples;
    data.numInputs = 0;
    data.numOutputs = 1;
    data.outputs = &output;
    data.inputEvents = events;
    data.inputParameterChanges = changes;

    return audio_processor->process(data);
}


// Needs a successful create(). On failure text is left unchanged; on success it holds raw bytes
// with an explicit length, so zero bytes survive.
bool Instrument::get_state(std::string& text)
{
    MemoryStream* const stream = new MemoryStream();
    bool const is_ok = processor_component->getState(stream) == kResultOk;

    if (is_ok) {
        text.assign(stream->getData(), (std::size_t)stream->getSize());
    }

    stream->release();

    return is_ok;
}


tresult Instrument::set_state(std::string const& text)
{
    /* As hosts restore a project: the processor's state, then the same bytes to the controller. */
    MemoryStream* const stream = new MemoryStream();
    int32 written = 0;

    stream->write((void*)text.data(), (int32)text.size(), &written);
    // Writing moved the position to the end, so it is set back before the processor reads, and
    // again below before the controller reads the same bytes.
    stream->seek(0, IBStream::kIBSeekSet, nullptr);

    // This result alone is returned; the controller gets the state only if the processor accepted
    // it.
    tresult const result = processor_component->setState(stream);

    if (result == kResultOk && edit_controller != nullptr) {
        stream->seek(0, IBStream::kIBSeekSet, nullptr);
        edit_controller->setComponentState(stream);
    }

    stream->release();

    return result;
}


// Copes with a half-finished create() by testing each pointer, and nulls them so that it can run
// again. Processing stops first, then the two sides are disconnected while both still exist, and
// the component is terminated after its other interfaces are released.
void Instrument::destroy()
{
    if (processor_component != nullptr) {
        stop();
    }

    if (processor_connection != nullptr && controller_connection != nullptr) {
        processor_connection->disconnect(controller_connection);
        controller_connection->disconnect(processor_connection);
    }

    if (processor_connection != nullptr) {
        processor_connection->release();
        processor_connection = nullptr;
    }

    if (controller_connection != nullptr) {
        controller_connection->release();
        controller_connection = nullptr;
    }

    if (edit_controller != nullptr) {
        edit_controller->terminate();
        edit_controller->release();
        edit_controller = nullptr;
    }

    if (audio_processor != nullptr) {
        audio_processor->release();
        audio_processor = nullptr;
    }

    if (processor_component != nullptr) {
        processor_component->terminate();
        processor_component->release();
        processor_component = nullptr;
    }

    // Deleted after both terminate() calls, since the plug-in may use its host context until then.
    if (host_application != nullptr) {
        /* It keeps no reference count of its own: it lives as long as its owner. */
        delete host_application;
        host_application = nullptr;
    }

    delete output_buffers;
    output_buffers = nullptr;
}


/* WAV */

static void put_u16(std::FILE* file, std::uint16_t value)
{
    // Writes the low byte first whatever the host's byte order, as WAV requires: 0x0102 becomes 02
    // 01.
    unsigned char const bytes[2] = {(unsigned char)value, (unsigned char)(value >> 8)};
    std::fwrite(bytes, 1, 2, file);
}


static void put_u32(std::FILE* file, std::uint32_t value)
{
    unsigned char const bytes[4] = {
        (unsigned char)value,
        (unsigned char)(value >> 8),
        (unsigned char)(value >> 16),
        (unsigned char)(value >> 24),
    };
    std::fwrite(bytes, 1, 4, file);
}


bool write_wav(
    std::string const& path,
    std::vector<float> const& left,
    std::vector<float> const& right,
    std::uint32_t sample_rate
)
{
    // Binary mode stops Windows from turning each 0x0A byte in the samples into two bytes.
    std::FILE* const file = std::fopen(path.c_str(), "wb");

    if (file == nullptr) {
        return false;
    }

    // The shorter channel sets the length, so the loop below stays within both vectors.
    std::uint32_t const frames = (std::uint32_t)std::min(left.size(), right.size());
    std::uint32_t const data_size = frames * 2 * 4;

    /* Floating point samples want the 18-byte format chunk and a fact chunk. */
    std::fwrite("RIFF", 1, 4, file);
    // Counts what follows this field: 100 frames make 800 data bytes and a value of 850, in a file
    // of 858 bytes. It must change with the chunks below.
    put_u32(file, 4 + (8 + 18) + (8 + 4) + 8 + data_size);
    std::fwrite("WAVE", 1, 4, file);
    std::fwrite("fmt ", 1, 4, file);
    put_u32(file, 18);
    put_u16(file, 3); /* IEEE floating point */
    put_u16(file, 2);
    put_u32(file, sample_rate);
    put_u32(file, sample_rate * 2 * 4);
    put_u16(file, 2 * 4);
    put_u16(file, 32);
    put_u16(file, 0);
    std::fwrite("fact", 1, 4, file);
    put_u32(file, 4);
    put_u32(file, frames);
    std::fwrite("data", 1, 4, file);
    put_u32(file, data_size);

    for (std::uint32_t i = 0; i != frames; ++i) {
        float const frame[2] = {left[i], right[i]};
        std::uint32_t bits[2];
        // Copies the bit patterns without converting the values, so put_u32 can write them in
        // little-endian order: 1.0f is 0x3F800000 and becomes 00 00 80 3F.
        std::memcpy(bits, frame, sizeof(bits));
        put_u32(file, bits[0]);
        put_u32(file, bits[1]);
    }

    // fclose() writes out what is still buffered, so a disk that fills up at that point is
    // reported as false.
    return std::fclose(file) == 0;
}


std::string to_string(String128 const text)
{
    // Room for the 128 characters of a String128 and a closing zero.
    char buffer[129];

    // UString's constructor takes a non-const pointer, hence the cast; the conversion only reads
    // the text.
    UString(const_cast<TChar*>(text), 128).toAscii(buffer, 129);

    return std::string(buffer);
}

}

}
