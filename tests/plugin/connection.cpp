/*
The processor and the controller linked in, as the module builds them: how the synthesizer's
address travels between them, which messages each accepts, and the processor's audio-thread
promises (round counter, no allocation).
*/
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plugin/plugin.hpp"
#include "public.sdk/source/vst/hosting/hostclasses.h"

#include "tests/support/alloc_counter.hpp"
#include "tests/support/plugin.hpp"


using namespace Steinberg;
using namespace Steinberg::Vst;
using QUIRN::Vst3Plugin;


namespace
{

/// A peer that keeps what it is sent.
class RecordingPeer : public IConnectionPoint
{
    public:
        // FUNKNOWN_CTOR starts the reference count at one, so a peer made with new belongs to its
        // maker until release() brings the count to zero and deletes it.
        RecordingPeer() { FUNKNOWN_CTOR }
        virtual ~RecordingPeer(){FUNKNOWN_DTOR}

        tresult PLUGIN_API connect(IConnectionPoint*) SMTG_OVERRIDE
        {
            return kResultOk;
        }
        tresult PLUGIN_API disconnect(IConnectionPoint*) SMTG_OVERRIDE { return kResultOk; }

        // Copies the identifier into a string, because the message may be gone once the call
        // returns. The message has to carry both an identifier and an attribute list. The address
        // starts at 0, so that is what gets recorded if getInt writes nothing.
        tresult PLUGIN_API notify(IMessage* message) SMTG_OVERRIDE
        {
            int64 address = 0;
            message->getAttributes()->getInt("Synth", address);
            ids.push_back(message->getMessageID());
            addresses.push_back(address);

            return kResultOk;
        }

        // Each message adds one entry to both vectors, so ids[n] and addresses[n] describe the
        // same message.
        std::vector<std::string> ids;
        std::vector<int64> addresses;

        DECLARE_FUNKNOWN_METHODS
};

IMPLEMENT_FUNKNOWN_METHODS(RecordingPeer, IConnectionPoint, IConnectionPoint::iid)


/// A message whose identifier and attribute list may be missing.
class BareMessage : public IMessage
{
    public:
        // Both pointers are kept as given, with no copy and no addRef, so the identifier and the
        // list must outlive the message. That is why the tests release a message before its
        // attribute list.
        BareMessage(char const* id, IAttributeList* attributes)
            : id(id),
              attributes(attributes)
        {
            FUNKNOWN_CTOR
        }

        virtual ~BareMessage(){FUNKNOWN_DTOR}

        FIDString PLUGIN_API getMessageID() SMTG_OVERRIDE
        {
            return id;
        }
        // The identifier is fixed at construction, so setting another has no effect.
        void PLUGIN_API setMessageID(FIDString) SMTG_OVERRIDE {}
        IAttributeList* PLUGIN_API getAttributes() SMTG_OVERRIDE { return attributes; }

        DECLARE_FUNKNOWN_METHODS

    private:
        char const* id;
        IAttributeList* attributes;
};

IMPLEMENT_FUNKNOWN_METHODS(BareMessage, IMessage, IMessage::iid)


class Linked : public ::testing::Test
{
    protected:
        void SetUp() override
        {
            // All three objects are made before the first assertion. GoogleTest runs TearDown even
            // when SetUp fails, and TearDown uses the pointers without checking them.
            host = new HostApplication();
            processor = new Vst3Plugin::Processor();
            controller = new Vst3Plugin::Controller();
            ASSERT_EQ(kResultOk, processor->initialize(host));
            ASSERT_EQ(kResultOk, controller->initialize(host));
        }

        void TearDown() override
        {
            // Each part is terminated before its last reference is dropped. The host goes last
            // because both parts were given it in initialize().
            controller->terminate();
            processor->terminate();
            controller->release();
            processor->release();
            delete host;
        }

        // A plain void pointer, so that it can be compared with what a controller holds or turned
        // into the integer that a message carries.
        void* synth_address() const { return (void*)&processor->get_synth(); }

        HostApplication* host = nullptr;
        Vst3Plugin::Processor* processor = nullptr;
        Vst3Plugin::Controller* controller = nullptr;
};

}


// Uses no fixture, since Linked would already have made a processor. The 70 parameters are the
// pitch wheel and 69 controllers.
TEST(LinkedController, PublishesEveryParameterEvenBeforeAnyProcessorExists)
{
    HostApplication* const host = new HostApplication();
    Vst3Plugin::Controller* const controller = new Vst3Plugin::Controller();

    ASSERT_EQ(kResultOk, controller->initialize(host));
    EXPECT_EQ(70, controller->getParameterCount());

    controller->terminate();
    controller->release();
    delete host;
}


TEST_F(Linked, TheControllerLearnsTheAddressWhicheverSideConnectsFirst)
{
    for (bool const processor_first : {true, false}) {
        SCOPED_TRACE(processor_first ? "processor first" : "controller first");
        // Each pass needs a new controller, because one that learnt the address in the first pass
        // would pass the second whatever the order did.
        Vst3Plugin::Controller* const fresh = new Vst3Plugin::Controller();
        ASSERT_EQ(kResultOk, fresh->initialize(host));

        if (processor_first) {
            // The host links both directions, hence two calls. The processor sends its address
            // from its own connect(), so that call reaches the controller whether it comes first
            // or second.
            processor->connect(fresh);
            fresh->connect(processor);
        } else {
            fresh->connect(processor);
            processor->connect(fresh);
        }

        EXPECT_EQ(synth_address(), (void*)fresh->get_synth());

        // The processor outlives this pass, so both links are undone before the controller is
        // released. Otherwise the processor would be left with a peer that no longer exists.
        processor->disconnect(fresh);
        fresh->disconnect(processor);
        fresh->terminate();
        fresh->release();
    }
}


TEST_F(Linked, TheProcessorSendsItsAddressOnConnectingAndOnEveryRequest)
{
    RecordingPeer* const peer = new RecordingPeer();

    processor->connect(peer);
    ASSERT_EQ(1u, peer->ids.size());
    EXPECT_EQ("QUIRNSynth", peer->ids[0]);
    // The pointer travels as an integer attribute named "Synth", cast through intptr_t to int64,
    // and the receiver has to cast it back.
    EXPECT_EQ((int64)(std::intptr_t)synth_address(), peer->addresses[0]);

    HostAttributeList* const attributes = new HostAttributeList();
    BareMessage* const request = new BareMessage("QUIRNCtl", attributes);

    /* The request is passed on to the SDK, which knows only text messages. */
    EXPECT_EQ(kResultFalse, processor->notify(request));
    // The answer is sent from within notify(), so it is already recorded here. The count has to be
    // checked, as the kResultFalse above does not tell whether anything was sent.
    ASSERT_EQ(2u, peer->ids.size());
    EXPECT_EQ("QUIRNSynth", peer->ids[1]);

    processor->disconnect(peer);
    request->release();
    attributes->release();
    peer->release();
}


TEST_F(Linked, TheControllerTakesOnlyTheAddressOfALiveSynthesizer)
{
    HostAttributeList* const attributes = new HostAttributeList();

    struct Case
    {
            char const* description;
            char const* id;
            IAttributeList* list;
            int64 address;
    };
    // This processor is neither initialized nor connected. Its synthesizer exists from
    // construction on, which is enough for the controller to take its address below.
    Vst3Plugin::Processor* const other = new Vst3Plugin::Processor();
    int64 const other_address = (int64)(std::intptr_t)&other->get_synth();
    // The address of a living synthesizer, so that the last three refused cases can fail only for
    // their missing list or wrong identifier, not for the address.
    int64 const this_address = (int64)(std::intptr_t)synth_address();

    Case const refused[] = {
        {"a made-up address", "QUIRNSynth", attributes, 0x12345678},
        {"null", "QUIRNSynth", attributes, 0},
        {"no attribute list", "QUIRNSynth", nullptr, this_address},
        {"no identifier", nullptr, attributes, this_address},
        {"another identifier", "QUIRNSynthX", attributes, this_address},
    };

    for (Case const& c : refused) {
        SCOPED_TRACE(c.description);
        attributes->setInt("Synth", c.address);
        BareMessage* const message = new BareMessage(c.id, c.list);
        EXPECT_NE(kResultOk, controller->notify(message));
        // Holds for each case only while no earlier message was accepted, so the accepted one must
        // stay after this loop.
        EXPECT_EQ(nullptr, controller->get_synth());
        message->release();
    }

    attributes->setInt("Synth", other_address);
    BareMessage* const message = new BareMessage("QUIRNSynth", attributes);
    EXPECT_EQ(kResultOk, controller->notify(message));
    EXPECT_EQ((void*)&other->get_synth(), (void*)controller->get_synth());

    /* Once its processor is gone, the same address is refused. */
    Vst3Plugin::Controller* const late = new Vst3Plugin::Controller();
    // Drops the only reference, which destroys the processor and its synthesizer. The message
    // still carries the old address, now belonging to nothing.
    other->release();
    EXPECT_NE(kResultOk, late->notify(message));
    EXPECT_EQ(nullptr, late->get_synth());

    /* A controller that learnt it before builds no editor on it. */
    EXPECT_EQ(nullptr, controller->createView(ViewType::kEditor));

    // It was never initialized, so it is released without terminate().
    late->release();
    message->release();
    attributes->release();
}


TEST_F(Linked, NullMessagesAreInvalidArguments)
{
    // A null message gets its own result, distinct from the kResultFalse that the processor
    // returns even for a request it has answered.
    EXPECT_EQ(kInvalidArgument, processor->notify(nullptr));
    EXPECT_EQ(kInvalidArgument, controller->notify(nullptr));
}


TEST_F(Linked, TheControllerKnowsItsTypeNames)
{
    EXPECT_STREQ("Controller", controller->isA());
    // isA with a name matches the class itself only, so the base class name in the next line is
    // refused.
    EXPECT_TRUE(controller->isA("Controller"));
    EXPECT_FALSE(controller->isA("EditController"));

    // With true as its second argument isTypeOf also searches the base classes, up to FObject.
    // With false, as below, it stops at the class itself.
    for (char const* base : {"Controller", "EditController", "ComponentBase", "FObject"}) {
        EXPECT_TRUE(controller->isTypeOf(base, true)) << base;
    }

    EXPECT_FALSE(controller->isTypeOf("EditController", false));
    EXPECT_FALSE(controller->isTypeOf("Processor", true));
}


class LinkedProcessing : public Linked
{
    protected:
        void SetUp() override
        {
            Linked::SetUp();
            // The processor must know sample rate, sample size and largest block before it is
            // activated, so setupProcessing() comes before setActive().
            ProcessSetup setup;
            setup.processMode = kRealtime;
            setup.symbolicSampleSize = kSample32;
            setup.sampleRate = 44100.0;
            setup.maxSamplesPerBlock = 256;
            ASSERT_EQ(kResultOk, processor->setupProcessing(setup));
            ASSERT_EQ(kResultOk, processor->setActive(true));
            // The pointers run from data to bus to channels to the two buffers. All are members of
            // the fixture, so they stay valid for the whole test.
            channels[0] = left;
            channels[1] = right;
            bus.numChannels = 2;
            bus.channelBuffers32 = channels;
            data.symbolicSampleSize = kSample32;
            data.numOutputs = 1;
            data.outputs = &bus;
        }

        void TearDown() override
        {
            // Processing is switched off before the base fixture terminates the processor.
            processor->setActive(false);
            Linked::TearDown();
        }

        // The buffers must hold the longest block that a test asks for, which is 1000 samples.
        float left[4096];
        float right[4096];
        float* channels[2];
        AudioBusBuffers bus;
        ProcessData data;
};


TEST_F(LinkedProcessing, CountsRoundsOnlyForRenderedBlocks)
{
    // The counter is the index of the last rendered round, so -1 means that none has been rendered
    // and the first block brings it to 0.
    EXPECT_EQ(-1, processor->get_round());

    data.numSamples = 0;
    processor->process(data);
    EXPECT_EQ(-1, processor->get_round());

    data.numSamples = 256;
    processor->process(data);
    EXPECT_EQ(0, processor->get_round());

    // Without an output bus nothing is rendered, so the counter stays where it was.
    data.numOutputs = 0;
    processor->process(data);
    EXPECT_EQ(0, processor->get_round());

    /* A block longer than the set-up's maximum renders as several rounds. */
    data.numOutputs = 1;
    data.numSamples = 1000;
    processor->process(data);
    // With at most 256 samples a round, 1000 samples make three full rounds and one of 232. Four
    // rounds on top of index 0 give 4.
    EXPECT_EQ(4, processor->get_round());
}


TEST_F(LinkedProcessing, TheRoundCounterNeverComesBackRound)
{
    data.numSamples = 1;

    // Each one-sample block is one round, so 32769 of them lead from -1 to 32768. That is one more
    // than a signed 16-bit integer can hold, so a counter of that width would fail here.
    for (int i = 0; i != 32769; ++i) {
        processor->process(data);
    }

    EXPECT_EQ(32768, processor->get_round());
}


TEST_F(LinkedProcessing, ProcessAllocatesNothing)
{
    QUIRN::Host::EventList events;
    QUIRN::Host::ParameterChanges changes;

    // The first argument stays below the block's 256 samples and the second within the 128 MIDI
    // notes. The list is filled before counting starts, so its own growth is not counted.
    for (int i = 0; i != 5000; ++i) {
        events.add_note_on(i % 256, (int16)(i % 128), 1.0f);
    }

    changes.add(129, 0, 0.7);
    changes.add(7, 10, 0.3);
    // 263 is not among the identifiers that the controller publishes, so the block also carries a
    // change for an unknown parameter.
    changes.add(263, 20, 0.3);
    data.numSamples = 256;
    data.inputEvents = &events;
    data.inputParameterChanges = &changes;

    processor->process(data); /* the first block may touch lazily made room */

    // Counting begins with this object, after the warm-up block. The eight blocks that follow get
    // the same events and changes again.
    QUIRN::Testing::CountAllocations counter;
    for (int i = 0; i != 8; ++i) {
        processor->process(data);
    }

    EXPECT_EQ(0, counter.counts().allocations);
}


TEST(LinkedFactory, IsBuiltAgainAfterItsLastRelease)
{
    IPluginFactory* const first = GetPluginFactory();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, QUIRN::Sdk::global_plugin_factory);

    first->release();
    // The global pointer is cleared only when the last reference goes, so this expects that
    // nothing else in the program holds the factory.
    EXPECT_EQ(nullptr, QUIRN::Sdk::global_plugin_factory);

    IPluginFactory* const second = GetPluginFactory();
    ASSERT_NE(nullptr, second);
    // The two classes are the processor and the controller.
    EXPECT_EQ(2, second->countClasses());

    PClassInfo info;
    EXPECT_EQ(kResultOk, second->getClassInfo(0, &info));
    EXPECT_STREQ("QUIRN", info.name);
    second->release();
}
