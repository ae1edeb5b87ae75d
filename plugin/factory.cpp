/*
 * Answers the host's request for the plug-in factory, through which it creates the processor and
 * the controller as separate objects. The first call builds the factory and registers both classes
 * with their createInstance() functions; later calls return the same object through a shared
 * global pointer.
 */
#include "plugin/plugin.hpp"
#include "plugin/version.hpp"


namespace QUIRN
{

Steinberg::PFactoryInfo const Vst3Plugin::factory_info(
    "Velmora",
    "https://velmora.example/quirn",
    "",
    Steinberg::PFactoryInfo::kUnicode
);


/* Class infos carry the SDK version that the interfaces match, not the subset's own string. */
static char const* const SDK_VERSION = "VST 3.7.7";

}


/* Factory */

static Steinberg::PClassInfo2 const& processor_class_info()
{
    /* A function-local static: built once, even if two threads ask first together. */
    static Steinberg::PClassInfo2 const info(
        QUIRN::Vst3Plugin::Processor::ID.toTUID(),
        Steinberg::PClassInfo::kManyInstances,
        kVstAudioEffectClass,
        "QUIRN",
        0,
        "Instrument|Synth",
        "",
        QUIRN_VERSION,
        QUIRN::SDK_VERSION
    );

    return info;
}


static Steinberg::PClassInfo2 const& controller_class_info()
{
    // This ID must stay the one that Processor's constructor passes to setControllerClass(), since
    // the host uses it to find the controller that belongs to a processor.
    static Steinberg::PClassInfo2 const info(
        QUIRN::Vst3Plugin::Controller::ID.toTUID(),
        Steinberg::PClassInfo::kManyInstances,
        kVstComponentControllerClass,
        "QUIRNController",
        0,
        "",
        "",
        QUIRN_VERSION,
        QUIRN::SDK_VERSION
    );

    return info;
}


Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory()
{
    using QUIRN::Sdk::global_plugin_factory;

    if (global_plugin_factory != nullptr) {
        // Each caller releases the factory it received, so a repeated call needs a reference of
        // its own.
        global_plugin_factory->addRef();

        return global_plugin_factory;
    }

    Steinberg::CPluginFactory* const factory = new Steinberg::CPluginFactory(
        QUIRN::Vst3Plugin::factory_info
    );
    global_plugin_factory = factory;

    factory->registerClass(
        &processor_class_info(), QUIRN::Vst3Plugin::Processor::createInstance
    );
    factory->registerClass(
        &controller_class_info(), QUIRN::Vst3Plugin::Controller::createInstance
    );

    return factory;
}
