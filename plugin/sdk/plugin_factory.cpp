/*
 * Serves a host's queries from a vector of class records filled by registerClass(): the position
 * of a record is the index that the getClassInfo calls take, while createInstance() searches by
 * identifier. The object counts its own references and deletes itself at the last release(), which
 * also clears the global pointer and lets go of the host context.
 */
#include <cstring>

#include "pluginterfaces/base/funknown.h"
#include "pluginterfaces/base/ustring.h"

#include "plugin/sdk/plugin_factory.hpp"


namespace QUIRN
{

namespace Sdk
{

using namespace Steinberg;


IPluginFactory* global_plugin_factory = nullptr;


PluginFactory::PluginFactory(PFactoryInfo const& info)
    : factory_info(info),
      host_context(nullptr),
      reference_count(1)
{
}


PluginFactory::~PluginFactory()
{
    // The comparison keeps the end of some other factory from clearing the pointer to the current
    // one.
    if (global_plugin_factory == this) {
        global_plugin_factory = nullptr;
    }

    if (host_context != nullptr) {
        host_context->release();
        host_context = nullptr;
    }
}


// Copies the information, so info may go after the call, but keeps context as a bare pointer that
// must stay valid while instances can be created.
bool PluginFactory::registerClass(
    PClassInfo2 const* info,
    CreateFunction create_function,
    void* context
)
{
    if (info == nullptr || create_function == nullptr) {
        return false;
    }

    ClassEntry entry;
    entry.info = *info;
    entry.create_function = create_function;
    entry.context = context;
    classes.push_back(entry);

    return true;
}


bool PluginFactory::isClassRegistered(FUID const& class_id) const
{
    for (ClassEntry const& entry : classes) {
        if (FUnknownPrivate::iidEqual(entry.info.cid, class_id.toTUID())) {
            return true;
        }
    }

    return false;
}


tresult PLUGIN_API PluginFactory::queryInterface(TUID const iid, void** object)
{
    if (object == nullptr) {
        return kInvalidArgument;
    }

    // A macro that matches stores the pointer, adds a reference and returns, so the code below
    // them runs only for an unknown interface.
    QUERY_INTERFACE(iid, object, IPluginFactory::iid, IPluginFactory)
    QUERY_INTERFACE(iid, object, IPluginFactory2::iid, IPluginFactory2)
    QUERY_INTERFACE(iid, object, IPluginFactory3::iid, IPluginFactory3)
    QUERY_INTERFACE(iid, object, FUnknown::iid, IPluginFactory)

    *object = nullptr;

    return kNoInterface;
}


uint32 PLUGIN_API PluginFactory::addRef()
{
    return (uint32)FUnknownPrivate::atomicAdd(reference_count, 1);
}


uint32 PLUGIN_API PluginFactory::release()
{
    int32 const count = FUnknownPrivate::atomicAdd(reference_count, -1);

    // Decides on the value that the atomic step returned, as reading the field again could see
    // another thread's change.
    if (count == 0) {
        delete this;

        return 0;
    }

    return (uint32)count;
}


tresult PLUGIN_API PluginFactory::getFactoryInfo(PFactoryInfo* info)
{
    if (info == nullptr) {
        return kInvalidArgument;
    }

    std::memcpy(info, &factory_info, sizeof(PFactoryInfo));

    return kResultOk;
}


int32 PLUGIN_API PluginFactory::countClasses()
{
    return (int32)classes.size();
}


bool PluginFactory::is_valid_index(int32 index) const noexcept
{
    // The lower bound matters because callers cast the index to std::size_t, where -1 would become
    // huge.
    return index >= 0 && index < (int32)classes.size();
}


tresult PLUGIN_API PluginFactory::getClassInfo(int32 index, PClassInfo* info)
{
    if (info == nullptr || !is_valid_index(index)) {
        return kInvalidArgument;
    }

    PClassInfo2 const& source = classes[(std::size_t)index].info;

    *info = PClassInfo();
    std::memcpy(info->cid, source.cid, sizeof(TUID));
    info->cardinality = source.cardinality;
    strncpy8(info->category, source.category, PClassInfo::kCategorySize);
    strncpy8(info->name, source.name, PClassInfo::kNameSize);

    return kResultOk;
}


tresult PLUGIN_API PluginFactory::getClassInfo2(int32 index, PClassInfo2* info)
{
    if (info == nullptr || !is_valid_index(index)) {
        return kInvalidArgument;
    }

    std::memcpy(info, &classes[(std::size_t)index].info, sizeof(PClassInfo2));

    return kResultOk;
}


tresult PLUGIN_API PluginFactory::getClassInfoUnicode(int32 index, PClassInfoW* info)
{
    if (info == nullptr || !is_valid_index(index)) {
        return kInvalidArgument;
    }

    info->fromAscii(classes[(std::size_t)index].info);

    return kResultOk;
}


tresult PLUGIN_API PluginFactory::createInstance(
    FIDString class_id,
    FIDString interface_id,
    void** object
)
{
    if (object == nullptr) {
        return kInvalidArgument;
    }

    *object = nullptr;

    if (class_id == nullptr || interface_id == nullptr) {
        return kInvalidArgument;
    }

    for (ClassEntry const& entry : classes) {
        // The identifier is typed as a string but compared as the 16 raw bytes of a TUID, so zero
        // bytes do not end it.
        if (!FUnknownPrivate::iidEqual(entry.info.cid, class_id)) {
            continue;
        }

        FUnknown* const instance = entry.create_function(entry.context);

        if (instance == nullptr) {
            return kOutOfMemory;
        }

        /* The caller receives the queried interface's reference; the creation one goes. */
        tresult const result = instance->queryInterface(interface_id, object);
        // Creation gives a count of 1 and a successful query makes it 2, so this leaves the
        // caller's 1; after a failed query the count falls to 0 and the instance goes.
        instance->release();

        if (result != kResultOk) {
            *object = nullptr;
        }

        return result;
    }

    return kNoInterface;
}


tresult PLUGIN_API PluginFactory::setHostContext(FUnknown* context)
{
    // Takes the new reference before dropping the old: if the same context comes twice and this is
    // its sole holder, the count goes 1, 2, 1 rather than reaching 0 in between. Null just drops
    // the old one.
    if (context != nullptr) {
        context->addRef();
    }

    if (host_context != nullptr) {
        host_context->release();
    }

    host_context = context;

    return kResultOk;
}

}

}
