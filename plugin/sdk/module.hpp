#ifndef QUIRN__PLUGIN__SDK__MODULE_HPP
#define QUIRN__PLUGIN__SDK__MODULE_HPP


namespace QUIRN
{

/**
 * The module's instance handle: the HINSTANCE that Windows gives DllMain, or the handle that a
 * host passes to ModuleEntry on Linux; null before the module is entered. The editor loads its
 * bitmaps through it.
 */
extern void* platform_data;

}

#endif
