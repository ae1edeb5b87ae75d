#ifndef QUIRN__TOOLS__HOST__HOST_HPP
#define QUIRN__TOOLS__HOST__HOST_HPP

#include <cstdint>
#include <string>
#include <vector>

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"


namespace QUIRN
{

/**
 * A small VST 3 host: it loads a bundle the way a digital audio workstation does and drives one
 * instrument through set-up, blocks of events and state calls. Used by the module's tests, the
 * demo renderer and anyone who wants to listen to a build without a workstation.
 */
namespace Host
{

/// The binary inside a bundle folder for the platform that this host was built for.
std::string bundle_binary_path(std::string const& bundle_path);


/// A loaded module: dlopen() + ModuleEntry() on Linux, LoadLibrary() + InitDll() on Windows.
class Module
{
    public:
        Module() noexcept;
        ~Module();

        Module(Module const&) = delete;
        Module& operator=(Module const&) = delete;

        /// Loads the bundle's binary, enters it and gets its factory; false with error() set.
        bool load(std::string const& bundle_path);

        /// Releases the factory, leaves the module and unloads it.
        void unload();

        Steinberg::IPluginFactory* factory() const noexcept { return plugin_factory; }
        std::string const& error() const noexcept { return last_error; }
        bool is_loaded() const noexcept { return handle != nullptr; }

        /// Asks the module's factory again (one more reference for the caller to release).
        Steinberg::IPluginFactory* get_plugin_factory() const;

        /// The address of an exported symbol, null when the module does not export it.
        void* find_symbol(char const* name) const;

    private:
        void* handle;
        Steinberg::IPluginFactory* plugin_factory;
        std::string last_error;
};


/// A host-side event list of one block.
class EventList : public Steinberg::Vst::IEventList
{
    public:
        EventList();
        virtual ~EventList();

        Steinberg::int32 PLUGIN_API getEventCount() SMTG_OVERRIDE;
        Steinberg::tresult PLUGIN_API getEvent(
            Steinberg::int32 index,
            Steinberg::Vst::Event& event
        ) SMTG_OVERRIDE;
        Steinberg::tresult PLUGIN_API addEvent(Steinberg::Vst::Event& event) SMTG_OVERRIDE;

        void clear() noexcept { events.clear(); }

        void add_note_on(Steinberg::int32 sample_offset, Steinberg::int16 pitch, float velocity);
        void add_note_off(Steinberg::int32 sample_offset, Steinberg::int16 pitch, float velocity);
        void add_poly_pressure(Steinberg::int32 sample_offset, Steinberg::int16 pitch, float pressure);

        DECLARE_FUNKNOWN_METHODS

    private:
        std::vector<Steinberg::Vst::Event> events;
};


/// The changes of one host parameter within a block.
class ParamValueQueue : public Steinberg::Vst::IParamValueQueue
{
    public:
        explicit ParamValueQueue(Steinberg::Vst::ParamID id);
        virtual ~ParamValueQueue();

        Steinberg::Vst::ParamID PLUGIN_API getParameterId() SMTG_OVERRIDE;
        Steinberg::int32 PLUGIN_API getPointCount() SMTG_OVERRIDE;
        Steinberg::tresult PLUGIN_API getPoint(
            Steinberg::int32 index,
            Steinberg::int32& sample_offset,
            Steinberg::Vst::ParamValue& value
        ) SMTG_OVERRIDE;
        Steinberg::tresult PLUGIN_API addPoint(
            Steinberg::int32 sample_offset,
            Steinberg::Vst::ParamValue value,
            Steinberg::int32& index
        ) SMTG_OVERRIDE;

        DECLARE_FUNKNOWN_METHODS

    private:
        class Point
        {
            public:
                Steinberg::int32 sample_offset;
                Steinberg::Vst::ParamValue value;
        };

        Steinberg::Vst::ParamID id;
        std::vector<Point> points;
};


/// The parameter changes of one block.
class ParameterChanges : public Steinberg::Vst::IParameterChanges
{
    public:
        ParameterChanges();
        virtual ~ParameterChanges();

        Steinberg::int32 PLUGIN_API getParameterCount() SMTG_OVERRIDE;
        Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData(
            Steinberg::int32 index
        ) SMTG_OVERRIDE;
        Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData(
            Steinberg::Vst::ParamID const& id,
            Steinberg::int32& index
        ) SMTG_OVERRIDE;

        void clear();

        /// Adds one point to the parameter's queue (created on first use).
        void add(
            Steinberg::Vst::ParamID id,
            Steinberg::int32 sample_offset,
            Steinberg::Vst::ParamValue value
        );

        DECLARE_FUNKNOWN_METHODS

    private:
        std::vector<ParamValueQueue*> queues;
};


/// A block's stereo output, in both sample sizes (only the one asked for is written).
class OutputBuffers
{
    public:
        explicit OutputBuffers(Steinberg::int32 block_size);

        void bind(Steinberg::Vst::AudioBusBuffers& bus, Steinberg::int32 symbolic_sample_size);

        std::vector<float> left32;
        std::vector<float> right32;
        std::vector<double> left64;
        std::vector<double> right64;

    private:
        float* channels32[2];
        double* channels64[2];
};


/**
 * One instance of the module's instrument with its controller, connected and set up in the
 * order that hosts use. Everything is torn down in reverse order by the destructor.
 */
class Instrument
{
    public:
        Instrument();
        ~Instrument();

        Instrument(Instrument const&) = delete;
        Instrument& operator=(Instrument const&) = delete;

        /// Creates, initialises and connects the processor and its controller.
        bool create(Module const& module);

        /// Bus arrangements, set-up, activation and processing; false when any step fails.
        bool start(
            double sample_rate,
            Steinberg::int32 max_block_size,
            Steinberg::int32 symbolic_sample_size = Steinberg::Vst::kSample32
        );

        /// Stops processing and deactivates.
        void stop();

        /// Renders a block of the given size with the events and changes given.
        Steinberg::tresult process(
            Steinberg::int32 number_of_samples,
            EventList* events = nullptr,
            ParameterChanges* changes = nullptr
        );

        /// The processor's state.
        bool get_state(std::string& text);

        /// Gives the processor the state, then the controller (as its component's state).
        Steinberg::tresult set_state(std::string const& text);

        Steinberg::Vst::IComponent* component() const noexcept { return processor_component; }
        Steinberg::Vst::IAudioProcessor* processor() const noexcept { return audio_processor; }
        Steinberg::Vst::IEditController* controller() const noexcept { return edit_controller; }
        OutputBuffers& output() noexcept { return *output_buffers; }
        std::string const& error() const noexcept { return last_error; }
        Steinberg::int32 sample_size() const noexcept { return symbolic_sample_size; }

    private:
        void destroy();

        Steinberg::Vst::HostApplication* host_application;
        Steinberg::Vst::IComponent* processor_component;
        Steinberg::Vst::IAudioProcessor* audio_processor;
        Steinberg::Vst::IEditController* edit_controller;
        Steinberg::Vst::IConnectionPoint* processor_connection;
        Steinberg::Vst::IConnectionPoint* controller_connection;
        OutputBuffers* output_buffers;
        bool is_active;
        bool is_processing;
        Steinberg::int32 symbolic_sample_size;
        std::string last_error;
};


/// Writes interleaved stereo float samples as a 32-bit floating point WAV file.
bool write_wav(
    std::string const& path,
    std::vector<float> const& left,
    std::vector<float> const& right,
    std::uint32_t sample_rate
);

std::string to_string(Steinberg::Vst::String128 const text);

}

}

#endif
