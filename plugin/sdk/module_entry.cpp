/*
The module's entry points. A host enters the module once after loading it and leaves it once
before unloading it (Windows: InitDll and ExitDll, besides the loader's DllMain; Linux:
ModuleEntry and ModuleExit). Entries are counted, so nested entries from several hosts of one
process balance out.
*/
#include "pluginterfaces/base/fplatform.h"

#include "plugin/sdk/module.hpp"

#if SMTG_OS_WINDOWS
#include <windows.h>
#endif


namespace QUIRN
{

void* platform_data = nullptr;

namespace Sdk
{

static int module_entry_count = 0;


static bool enter_module(void* handle) noexcept
{
    if (module_entry_count++ == 0 && handle != nullptr) {
        platform_data = handle;
    }

    return true;
}


static bool leave_module() noexcept
{
    if (module_entry_count <= 0) {
        return false;
    }

    --module_entry_count;

    return true;
}

}

}


#if SMTG_OS_WINDOWS

static HINSTANCE module_instance = nullptr;


extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        module_instance = instance;
        QUIRN::platform_data = (void*)instance;
    }

    return TRUE;
}


extern "C" __declspec(dllexport) bool InitDll()
{
    return QUIRN::Sdk::enter_module((void*)module_instance);
}


extern "C" __declspec(dllexport) bool ExitDll()
{
    return QUIRN::Sdk::leave_module();
}

#else

extern "C" __attribute__((visibility("default"))) bool ModuleEntry(void* handle)
{
    return QUIRN::Sdk::enter_module(handle);
}


extern "C" __attribute__((visibility("default"))) bool ModuleExit()
{
    return QUIRN::Sdk::leave_module();
}

#endif
