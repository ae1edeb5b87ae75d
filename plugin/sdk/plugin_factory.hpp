#ifndef QUIRN__PLUGIN__SDK__PLUGIN_FACTORY_HPP
#define QUIRN__PLUGIN__SDK__PLUGIN_FACTORY_HPP

#include <vector>

#include "pluginterfaces/base/ipluginbase.h"


namespace QUIRN
{

namespace Sdk
{

/**
 * The module's class factory: it keeps the factory information and one record per registered
 * class (its information and the function that creates an instance), and creates instances by
 * class identifier. Only the main thread registers; every query reads what registration left.
 */
class PluginFactory : public Steinberg::IPluginFactory3
{
    public:
        /// Creates a new object and returns it as an FUnknown with a reference count of one.
        typedef Steinberg::FUnknown* (*CreateFunction)(void* context);

        explicit PluginFactory(Steinberg::PFactoryInfo const& info);
        virtual ~PluginFactory();

        PluginFactory(PluginFactory const&) = delete;
        PluginFactory& operator=(PluginFactory const&) = delete;

        bool registerClass(
            Steinberg::PClassInfo2 const* info,
            CreateFunction create_function,
            void* context = nullptr
        );

        bool isClassRegistered(Steinberg::FUID const& class_id) const;

        /* FUnknown */
        Steinberg::tresult PLUGIN_API queryInterface(
            Steinberg::TUID const iid,
            void** object
        ) SMTG_OVERRIDE;

        Steinberg::uint32 PLUGIN_API addRef() SMTG_OVERRIDE;
        Steinberg::uint32 PLUGIN_API release() SMTG_OVERRIDE;

        /* IPluginFactory */
        Steinberg::tresult PLUGIN_API getFactoryInfo(Steinberg::PFactoryInfo* info) SMTG_OVERRIDE;
        Steinberg::int32 PLUGIN_API countClasses() SMTG_OVERRIDE;

        Steinberg::tresult PLUGIN_API getClassInfo(
            Steinberg::int32 index,
            Steinberg::PClassInfo* info
        ) SMTG_OVERRIDE;

        Steinberg::tresult PLUGIN_API createInstance(
            Steinberg::FIDString class_id,
            Steinberg::FIDString interface_id,
            void** object
        ) SMTG_OVERRIDE;

        /* IPluginFactory2 */
        Steinberg::tresult PLUGIN_API getClassInfo2(
            Steinberg::int32 index,
            Steinberg::PClassInfo2* info
        ) SMTG_OVERRIDE;

        /* IPluginFactory3 */
        Steinberg::tresult PLUGIN_API getClassInfoUnicode(
            Steinberg::int32 index,
            Steinberg::PClassInfoW* info
        ) SMTG_OVERRIDE;

        Steinberg::tresult PLUGIN_API setHostContext(Steinberg::FUnknown* context) SMTG_OVERRIDE;

    private:
        class ClassEntry
        {
            public:
                Steinberg::PClassInfo2 info;
                CreateFunction create_function;
                void* context;
        };

        bool is_valid_index(Steinberg::int32 index) const noexcept;

        Steinberg::PFactoryInfo factory_info;
        std::vector<ClassEntry> classes;
        Steinberg::FUnknown* host_context;
        Steinberg::int32 reference_count;
};


/**
 * The module's one factory while it exists, null otherwise: set by whoever creates the factory,
 * cleared by the factory's destructor, so that the next GetPluginFactory() after the last
 * release builds a fresh one instead of handing out a dead object.
 */
extern Steinberg::IPluginFactory* global_plugin_factory;

}

}

namespace Steinberg
{

/* The factory under the name that the rest of the SDK uses for it. */
typedef QUIRN::Sdk::PluginFactory CPluginFactory;

}

#endif
