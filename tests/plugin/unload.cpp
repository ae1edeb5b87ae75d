/*
The module leaves the process when the host unloads it: nothing of it (no GNU-unique symbol, no
thread, no leaked reference) keeps it mapped. This program never keeps the module loaded
between tests, so the check sees only its own loads.
*/
#include <string>

#include <gtest/gtest.h>

#include "tests/support/plugin.hpp"

#if SMTG_OS_WINDOWS
#include <windows.h>
#else
#include <dlfcn.h>
#endif


using namespace QUIRN;


namespace
{

bool is_mapped()
{
#if SMTG_OS_WINDOWS
    return GetModuleHandleA("quirn.vst3") != nullptr;
#else
    std::string const path = Host::bundle_binary_path(PluginTesting::bundle_path());
    void* const handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);

    if (handle != nullptr) {
        dlclose(handle);
    }

    return handle != nullptr;
#endif
}

}


TEST(Unload, RemovesTheModuleAfterAnInstrumentHasPlayed)
{
    ASSERT_FALSE(is_mapped());

    for (int round = 0; round != 2; ++round) {
        SCOPED_TRACE(::testing::Message() << "round " << round);

        {
            Host::Module module;
            ASSERT_TRUE(module.load(PluginTesting::bundle_path())) << module.error();
            EXPECT_TRUE(is_mapped());

            Host::Instrument instrument;
            ASSERT_TRUE(instrument.create(module)) << instrument.error();
            ASSERT_TRUE(instrument.start(PluginTesting::SAMPLE_RATE, PluginTesting::BLOCK_SIZE));

            Host::EventList events;
            events.add_note_on(0, 69, 1.0f);
            EXPECT_EQ(Steinberg::kResultOk, instrument.process(PluginTesting::BLOCK_SIZE, &events));
        }

        EXPECT_FALSE(is_mapped());
    }
}
