/*
The module as a host sees it, loaded from the bundle of this build tree: exports, factory and
class information, busses, sample sizes, tail, set-up and arrangement answers.
*/
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "pluginterfaces/base/ustring.h"
#include "pluginterfaces/vst/vstspeaker.h"

#include "tests/support/plugin.hpp"
#include "tests/support/spectrum.hpp"


using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace QUIRN;
using namespace QUIRN::PluginTesting;


namespace
{

// Checks the built plug-in from outside, through the interfaces a host would call, against literal
// values kept here, so an accidental change of an id, name or bus shows up as a failure. The tests
// go in the order a host does: module() gives the loaded bundle, its factory describes and creates
// the two classes, and the Processor fixture makes a new instance for each test that asks about
// busses, sample sizes and set-up. What a test obtains by queryInterface() or createInstance() it
// must release itself, because the factory test counts references exactly.
FUID const PROCESSOR_ID(0x00565354, 0x4B5A5437, 0x71756972, 0x6E000000);
// Hosts store class ids in their projects and find the plug-in again by them, so both ids must
// stay as they are. The two differ in their first word alone.
FUID const CONTROLLER_ID(0x00565345, 0x4B5A5437, 0x71756972, 0x6E000000);


// Ids are compared as text because a TUID is a plain char array: EXPECT_EQ on two of them would
// compare addresses, and a failure would print nothing readable.
std::string id_string(TUID const id)
{
    // 16 bytes make 32 hexadecimal digits, and the terminating null makes 33.
    char text[33];
    FUID::fromTUID(id).toString(text);

    return text;
}


std::string id_string(FUID const& id)
{
    char text[33];
    id.toString(text);

    return text;
}

}


TEST(Module, ExportsItsEntryPoints)
{
    Host::Module& m = module();

    ASSERT_TRUE(m.is_loaded()) << m.error();
    EXPECT_NE(nullptr, m.find_symbol("GetPluginFactory"));

#if SMTG_OS_WINDOWS
    EXPECT_NE(nullptr, m.find_symbol("InitDll"));
    EXPECT_NE(nullptr, m.find_symbol("ExitDll"));
    // Each platform must export its own pair of entry points and not the other's.
    EXPECT_EQ(nullptr, m.find_symbol("ModuleEntry"));
#else
    EXPECT_NE(nullptr, m.find_symbol("ModuleEntry"));
    EXPECT_NE(nullptr, m.find_symbol("ModuleExit"));
    EXPECT_EQ(nullptr, m.find_symbol("InitDll"));
    // This is the mangled name of a method inside the synth. It must not be found, which shows
    // that internal symbols stay hidden and cannot clash with those of other modules in the host's
    // process.
    EXPECT_EQ(nullptr, m.find_symbol("_ZN5QUIRN5Synth14process_messagesEv"));
#endif
}


TEST(Module, LoadsAgainAfterUnloading)
{
    // The second round finds what the first left behind, such as static state that is not set up
    // anew when the entry point runs again.
    for (int round = 0; round != 2; ++round) {
        SCOPED_TRACE(::testing::Message() << "round " << round);
        Host::Module m;
        ASSERT_TRUE(m.load(bundle_path())) << m.error();

        // Declared after the module, so it is destroyed before it: the instance must be gone while
        // the code of its destructors is still loaded.
        Host::Instrument instrument;
        ASSERT_TRUE(instrument.create(m)) << instrument.error();
    }
}


TEST(Factory, IsOneObjectWithOneMoreReferencePerCall)
{
    Host::Module& m = module();
    ASSERT_TRUE(m.is_loaded()) << m.error();

    IPluginFactory* const first = m.get_plugin_factory();
    IPluginFactory* const second = m.get_plugin_factory();

    EXPECT_EQ(m.factory(), first);
    EXPECT_EQ(first, second);

    /* The module's own reference, then one per call: the next addRef() makes it four. */
    EXPECT_EQ(4u, first->addRef());
    // Gives back the addRef() above; the two releases at the end give back the two
    // get_plugin_factory() calls, and the module's own reference remains. The count is absolute,
    // so a reference leaked on this factory by another test in the same process would make this
    // one fail.
    first->release();
    EXPECT_EQ(2, first->countClasses());

    second->release();
    first->release();
}


TEST(Factory, TellsItsVendor)
{
    PFactoryInfo info;

    ASSERT_EQ(kResultOk, module().factory()->getFactoryInfo(&info));
    EXPECT_STREQ("Velmora", info.vendor);
    // The address must be there, but its text is not pinned, while the e-mail field must be empty.
    EXPECT_STRNE("", info.url);
    EXPECT_STREQ("", info.email);
    EXPECT_EQ(0x10, info.flags);
}


struct ClassCase
{
        int32 index;
        // Points to one of the constants above. The address can be taken while the cases are being
        // registered; the id is read when the test runs.
        FUID const* id;
        char const* category;
        char const* name;
        char const* sub_categories;
};


class FactoryClass : public ::testing::TestWithParam<ClassCase>
{
};


// Asks for the same class through the three generations of the factory interface, which must
// agree, since hosts of different ages use different ones.
TEST_P(FactoryClass, HasItsInformation)
{
    ClassCase const& expected = GetParam();
    IPluginFactory* const factory = module().factory();
    IPluginFactory2* factory2 = nullptr;
    IPluginFactory3* factory3 = nullptr;
    PClassInfo info;
    PClassInfo2 info2;
    PClassInfoW info_w;

    // A successful query adds a reference to the factory, given back at the end of the test.
    ASSERT_EQ(kResultOk, factory->queryInterface(IPluginFactory2::iid, (void**)&factory2));
    ASSERT_EQ(kResultOk, factory->queryInterface(IPluginFactory3::iid, (void**)&factory3));

    ASSERT_EQ(kResultOk, factory->getClassInfo(expected.index, &info));
    ASSERT_EQ(kResultOk, factory2->getClassInfo2(expected.index, &info2));
    ASSERT_EQ(kResultOk, factory3->getClassInfoUnicode(expected.index, &info_w));

    EXPECT_EQ(id_string(*expected.id), id_string(info.cid));
    EXPECT_EQ(id_string(*expected.id), id_string(info2.cid));
    EXPECT_EQ(0x7FFFFFFF, info.cardinality);
    EXPECT_STREQ(expected.category, info.category);
    EXPECT_STREQ(expected.name, info.name);
    EXPECT_STREQ(expected.category, info2.category);
    EXPECT_STREQ(expected.name, info2.name);
    EXPECT_EQ(0u, info2.classFlags);
    EXPECT_STREQ(expected.sub_categories, info2.subCategories);
    // An empty vendor here leaves the one in the factory's information in force.
    EXPECT_STREQ("", info2.vendor);
    // Both strings are pinned: a new plug-in version or another SDK needs these two lines changed
    // as well.
    EXPECT_STREQ("1.1.2", info2.version);
    EXPECT_STREQ("VST 3.7.7", info2.sdkVersion);

    char name[PClassInfo::kNameSize];
    // The Unicode record holds 16-bit characters, so the name is narrowed before it can be
    // compared with the plain one.
    UString(info_w.name, PClassInfo::kNameSize).toAscii(name, PClassInfo::kNameSize);
    EXPECT_STREQ(expected.name, name);

    factory3->release();
    factory2->release();
}


// The index is the place in the factory's list, so registering the two classes in another order
// fails here.
INSTANTIATE_TEST_SUITE_P(
    BothClasses,
    FactoryClass,
    ::testing::Values(
        ClassCase{0, &PROCESSOR_ID, "Audio Module Class", "QUIRN", "Instrument|Synth"},
        ClassCase{1, &CONTROLLER_ID, "Component Controller Class", "QUIRNController", ""}
    )
);


TEST(Factory, RefusesBadIndicesAndUnknownClasses)
{
    IPluginFactory* const factory = module().factory();
    PClassInfo info;

    EXPECT_EQ(kInvalidArgument, factory->getClassInfo(-1, &info));
    // With two classes the valid indices are 0 and 1, which makes 2 the first one past the end.
    EXPECT_EQ(kInvalidArgument, factory->getClassInfo(2, &info));

    FUID const unknown(1, 2, 3, 4);
    // Starts as a non-null pointer, so that the null check below proves that createInstance()
    // cleared it on failure.
    void* object = &info;

    EXPECT_NE(kResultOk, factory->createInstance(unknown.toTUID(), IComponent::iid, &object));
    EXPECT_EQ(nullptr, object);
}


// Each object comes with one reference. It must be cast to the very interface asked for, since a
// void pointer carries no type and an object's interfaces can lie at different addresses.
TEST(Factory, CreatesTheClassesForTheirInterfaces)
{
    IPluginFactory* const factory = module().factory();
    void* object = nullptr;

    ASSERT_EQ(kResultOk, factory->createInstance(PROCESSOR_ID.toTUID(), IAudioProcessor::iid, &object));
    ((IAudioProcessor*)object)->release();

    ASSERT_EQ(kResultOk, factory->createInstance(CONTROLLER_ID.toTUID(), IEditController::iid, &object));
    ((IEditController*)object)->release();

    ASSERT_EQ(kResultOk, factory->createInstance(CONTROLLER_ID.toTUID(), IMidiMapping::iid, &object));
    ((IMidiMapping*)object)->release();
}


// Creates an instance without starting it, so a test can make its own set-up calls first. A failed
// assertion in SetUp() keeps the test body from running on a missing instance.
class Processor : public ::testing::Test
{
    protected:
        void SetUp() override
        {
            ASSERT_TRUE(module().is_loaded()) << module().error();
            ASSERT_TRUE(instrument.create(module())) << instrument.error();
        }

        Host::Instrument instrument;
};


// A host takes this id to the factory to create the matching controller, so it must be the one
// listed there as class 1.
TEST_F(Processor, NamesItsController)
{
    TUID id;

    ASSERT_EQ(kResultTrue, instrument.component()->getControllerClassId(id));
    EXPECT_EQ(id_string(CONTROLLER_ID), id_string(id));
}


TEST_F(Processor, HasOneEventInputAndOneStereoOutput)
{
    IComponent* const component = instrument.component();
    BusInfo info;

    EXPECT_EQ(1, component->getBusCount(kEvent, kInput));
    EXPECT_EQ(0, component->getBusCount(kEvent, kOutput));
    EXPECT_EQ(0, component->getBusCount(kAudio, kInput));
    EXPECT_EQ(1, component->getBusCount(kAudio, kOutput));

    ASSERT_EQ(kResultTrue, component->getBusInfo(kEvent, kInput, 0, info));
    EXPECT_EQ("Event Input", Host::to_string(info.name));
    // For an event bus this counts event channels, not audio ones.
    EXPECT_EQ(1, info.channelCount);
    EXPECT_EQ(kMain, info.busType);
    EXPECT_EQ((uint32)BusInfo::kDefaultActive, info.flags);

    ASSERT_EQ(kResultTrue, component->getBusInfo(kAudio, kOutput, 0, info));
    EXPECT_EQ("AudioOutput", Host::to_string(info.name));
    EXPECT_EQ(2, info.channelCount);
    EXPECT_EQ(kMain, info.busType);
    EXPECT_EQ((uint32)BusInfo::kDefaultActive, info.flags);

    EXPECT_EQ(kInvalidArgument, component->getBusInfo(kAudio, kOutput, 1, info));
    EXPECT_EQ(kInvalidArgument, component->getBusInfo(kAudio, kOutput, -1, info));

    // Starts at a value other than stereo, so the comparison below can pass only if the call
    // filled it in.
    SpeakerArrangement arrangement = 0;
    EXPECT_EQ(kResultTrue, instrument.processor()->getBusArrangement(kOutput, 0, arrangement));
    EXPECT_EQ(SpeakerArr::kStereo, arrangement);
    EXPECT_EQ(kInvalidArgument, instrument.processor()->getBusArrangement(kOutput, 1, arrangement));
    // There is no audio input, so even index 0 is out of range.
    EXPECT_EQ(kInvalidArgument, instrument.processor()->getBusArrangement(kInput, 0, arrangement));
}


TEST_F(Processor, ProcessesBothSampleSizesWithAnInfiniteTail)
{
    IAudioProcessor* const processor = instrument.processor();

    EXPECT_EQ(kResultTrue, processor->canProcessSampleSize(kSample32));
    EXPECT_EQ(kResultTrue, processor->canProcessSampleSize(kSample64));
    // The two known sizes are 0 and 1, so 2 and -1 are their nearest neighbours outside the range.
    EXPECT_EQ(kResultFalse, processor->canProcessSampleSize(2));
    EXPECT_EQ(kResultFalse, processor->canProcessSampleSize(-1));
    // The largest 32-bit value is the SDK's infinite tail: the host should not stop calling
    // process() some time after the last note.
    EXPECT_EQ(0xFFFFFFFFu, processor->getTailSamples());
    EXPECT_EQ(0u, processor->getLatencySamples());
}


struct ArrangementCase
{
        char const* description;
        std::vector<SpeakerArrangement> inputs;
        std::vector<SpeakerArrangement> outputs;
        tresult expected;
};


TEST_F(Processor, AcceptsOnlyOneStereoOutput)
{
    // Each refused case departs from the accepted one in a single respect, so a failure tells
    // which check is missing.
    std::vector<ArrangementCase> const cases = {
        {"one stereo output", {}, {SpeakerArr::kStereo}, kResultTrue},
        {"an input", {SpeakerArr::kStereo}, {SpeakerArr::kStereo}, kResultFalse},
        {"two outputs", {}, {SpeakerArr::kStereo, SpeakerArr::kStereo}, kResultFalse},
        {"a mono output", {}, {SpeakerArr::kMono}, kResultFalse},
        {"a 5.1 output", {}, {SpeakerArr::k51}, kResultFalse},
        {"no output", {}, {}, kResultFalse},
    };

    // Copied, not referenced: setBusArrangements() takes pointers to non-const arrangements. An
    // empty list is passed as a null pointer with a count of 0.
    for (ArrangementCase c : cases) {
        SCOPED_TRACE(c.description);
        EXPECT_EQ(
            c.expected,
            instrument.processor()->setBusArrangements(
                c.inputs.empty() ? nullptr : c.inputs.data(),
                (int32)c.inputs.size(),
                c.outputs.empty() ? nullptr : c.outputs.data(),
                (int32)c.outputs.size()
            )
        );
    }
}


struct SetupCase
{
        char const* description;
        int32 sample_size;
        double sample_rate;
        int32 max_block;
        tresult expected;
};


TEST_F(Processor, ValidatesTheProcessSetup)
{
    double const inf = std::numeric_limits<double>::infinity();
    double const nan = std::numeric_limits<double>::quiet_NaN();
    // Each refused case spoils one field of an otherwise valid set-up. NaN has its own case
    // because every ordered comparison with it is false, so a check such as "rate <= 0" would let
    // it through. Of the upper limit this says only that it lies between 65536, accepted, and 1 <<
    // 24 = 16777216, refused.
    std::vector<SetupCase> const cases = {
        {"32-bit", kSample32, 44100.0, 512, kResultOk},
        {"64-bit", kSample64, 96000.0, 1024, kResultOk},
        {"one-sample blocks", kSample32, 48000.0, 1, kResultOk},
        {"very long blocks", kSample32, 48000.0, 65536, kResultOk},
        {"unknown sample size", 2, 44100.0, 512, kResultFalse},
        {"zero sample rate", kSample32, 0.0, 512, kResultFalse},
        {"negative sample rate", kSample32, -44100.0, 512, kResultFalse},
        {"infinite sample rate", kSample32, inf, 512, kResultFalse},
        {"no sample rate", kSample32, nan, 512, kResultFalse},
        {"zero block size", kSample32, 44100.0, 0, kResultFalse},
        {"negative block size", kSample32, 44100.0, -64, kResultFalse},
        {"absurd block size", kSample32, 44100.0, 1 << 24, kResultFalse},
    };

    // All cases go to the same instance, so the refused ones arrive after valid set-ups.
    for (SetupCase const& c : cases) {
        SCOPED_TRACE(c.description);
        ProcessSetup setup;
        setup.processMode = kRealtime;
        setup.symbolicSampleSize = c.sample_size;
        setup.sampleRate = c.sample_rate;
        setup.maxSamplesPerBlock = c.max_block;
        EXPECT_EQ(c.expected, instrument.processor()->setupProcessing(setup));
    }
}


// If any of the refused values were kept, the NaN rate would show in the rendered sound as samples
// that are not finite or as a wrong pitch.
TEST_F(Processor, StaysUsableAfterARefusedSetup)
{
    ProcessSetup setup;
    setup.processMode = kRealtime;
    setup.symbolicSampleSize = kSample32;
    setup.sampleRate = std::numeric_limits<double>::quiet_NaN();
    setup.maxSamplesPerBlock = 0;

    EXPECT_EQ(kResultFalse, instrument.processor()->setupProcessing(setup));
    ASSERT_TRUE(instrument.start(SAMPLE_RATE, BLOCK_SIZE, kSample32)) << instrument.error();

    std::vector<std::vector<double>> const out = render(instrument, 8192, BLOCK_SIZE, note_at(0, 69));
    // Key 69 is the A at 440 Hz. The pitch is measured on the tail, away from the note's onset,
    // with 2 Hz of tolerance.
    std::vector<double> const steady = tail(out[0], 2048);

    EXPECT_TRUE(Spectrum::all_finite(steady));
    EXPECT_NEAR(440.0, Spectrum::dominant_frequency(steady, SAMPLE_RATE), 2.0);
}
