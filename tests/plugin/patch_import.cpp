/*
The editor's Import button in the plug-in: a patch is applied whole and at once, like a host's
state, however many lines it has, whether the host renders or not.
*/
#include <string>

#include <gtest/gtest.h>

#include "gui/gui.hpp"
#include "gui/patch_buttons.hpp"
#include "plugin/plugin.hpp"
#include "plugin/view.hpp"
#include "public.sdk/source/vst/hosting/hostclasses.h"
#include "synth/synth.hpp"


using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace QUIRN;


TEST(PatchImport, AppliesAPatchLongerThanTheQueueWholeBeforeItReturns)
{
    HostApplication host;
    Vst3Plugin::Processor* const processor = new Vst3Plugin::Processor();
    ASSERT_EQ(kResultOk, processor->initialize(&host));
    ASSERT_EQ(kResultOk, processor->setActive(true));

    /* The view installs the plug-in's way of loading a patch into the editor. */
    Vst3Plugin::GUI* const view = new Vst3Plugin::GUI(nullptr);
    Synth& synth = const_cast<Synth&>(processor->get_synth());
    TabBody body("synth");
    ImportPatchButton const button(0, 0, 10, 10, synth, body);
    std::string text = "[quirn]\r\n";

    for (std::size_t i = 0; i != 2 * Synth::SingleProducerSingleConsumerMessageQueue::SIZE; ++i) {
        text += "FM = 0.3\r\n";
    }

    text += "MIX = 0.25\r\nPMctl = 0.5\r\n";
    ASSERT_TRUE(button.import_patch(text.data(), text.size()));

    EXPECT_EQ(0.25, synth.get_param_ratio_atomic(Synth::MIX));
    EXPECT_NEAR(0.3, synth.get_param_ratio_atomic(Synth::FM), 1e-12);
    EXPECT_EQ(Synth::PITCH_WHEEL_CONTROLLER, synth.get_param_controller_id_atomic(Synth::PM));
    EXPECT_EQ(0u, synth.get_message_queue_size());

    std::string const not_a_patch = "MIX = 0.5\r\n";
    EXPECT_FALSE(button.import_patch(not_a_patch.data(), not_a_patch.size()));
    EXPECT_EQ(0.25, synth.get_param_ratio_atomic(Synth::MIX));

    view->release();
    processor->setActive(false);
    processor->terminate();
    processor->release();
}
