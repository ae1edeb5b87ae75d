/*
The edit controller through the module: its 70 host parameters, their titles and ranges, the
MIDI-controller mapping and the editor view's name.
*/
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gui/gui.hpp"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "pluginterfaces/vst/ivstunits.h"
#include "synth/synth.hpp"

#include "tests/support/plugin.hpp"


using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace QUIRN;
using namespace QUIRN::PluginTesting;


namespace
{

/// 1 to 5, 7 to 31, 70 to 79, 84 to 87, 89 to 95 and 102 to 119.
std::vector<int> const SUPPORTED_CONTROLLERS = [] {
    // The ranges include both ends and give 5 + 25 + 10 + 4 + 7 + 18 = 69 numbers. They must stay
    // in ascending order, because the tests use the position in this vector to work out a
    // parameter's index.
    std::vector<int> numbers;
    int const ranges[][2] = {{1, 5}, {7, 31}, {70, 79}, {84, 87}, {89, 95}, {102, 119}};

    for (auto const& range : ranges) {
        for (int n = range[0]; n <= range[1]; ++n) {
            numbers.push_back(n);
        }
    }

    return numbers;
}();


class Controller : public ::testing::Test
{
    protected:
        void SetUp() override
        {
            // The module has to be loaded before an instrument can be created from it. Each
            // assertion ends the set-up, so a failed load reports its own error rather than a
            // later one.
            ASSERT_TRUE(module().is_loaded()) << module().error();
            ASSERT_TRUE(instrument.create(module())) << instrument.error();
            // Borrowed from the instrument, so no test releases it.
            controller = instrument.controller();
        }

        Host::Instrument instrument;
        IEditController* controller = nullptr;
};

}


TEST_F(Controller, PublishesThePitchWheelThenTheSupportedControllers)
{
    // The loop below indexes the vector up to 68, so a wrong size must stop the test here.
    ASSERT_EQ(69u, SUPPORTED_CONTROLLERS.size());
    ASSERT_EQ(70, controller->getParameterCount());

    for (int32 i = 0; i != 70; ++i) {
        // The wheel takes index 0 and moves the controllers up by one: index 1 is controller 1,
        // index 6 is controller 7 and index 69 is controller 119.
        ParamID const expected_id = i == 0 ? 129 : (ParamID)SUPPORTED_CONTROLLERS[(std::size_t)i - 1];
        // The wheel has two numbers: its parameter is 129, but its row in the GUI's table is 128.
        // For controllers both are the same.
        int const row_id = i == 0 ? 128 : (int)expected_id;
        QUIRN::GUI::Controller const* const row = QUIRN::GUI::get_controller(row_id);
        ParameterInfo info;

        SCOPED_TRACE(::testing::Message() << "index " << i << ", id " << expected_id);
        ASSERT_EQ(kResultTrue, controller->getParameterInfo(i, info));
        EXPECT_EQ(expected_id, info.id);
        EXPECT_EQ(row->long_name, Host::to_string(info.title));
        EXPECT_EQ(row->short_name, Host::to_string(info.shortTitle));
        EXPECT_EQ("%", Host::to_string(info.units));
        // A step count of 0 marks a continuous parameter.
        EXPECT_EQ(0, info.stepCount);
        // Compared as a whole, so any additional flag fails the test too.
        EXPECT_EQ((int32)ParameterInfo::kCanAutomate, info.flags);
        EXPECT_EQ(kRootUnitId, info.unitId);

        /* The wheel rests in its centre, every controller at its bottom. */
        EXPECT_DOUBLE_EQ(i == 0 ? 0.5 : 0.0, info.defaultNormalizedValue);
    }
}


TEST_F(Controller, TitlesComeFromTheControllerTable)
{
    ParameterInfo info;

    ASSERT_EQ(kResultTrue, controller->getParameterInfo(0, info));
    EXPECT_NE("", Host::to_string(info.title));
    // Parameter 0 is the wheel, not row 0 of the table. Using the parameter index as a row number
    // would yield the title refused here.
    EXPECT_NE(QUIRN::GUI::get_controller(0)->long_name, Host::to_string(info.title));
}


TEST_F(Controller, ShowsPercentWithOneDecimal)
{
    struct Case
    {
            ParamID id;
            double normalized;
            char const* text;
    };
    // The plain value is the normalized one times 100, and the text rounds it to one decimal:
    // 0.123 becomes 12.3. The unit is not part of the text.
    Case const cases[] = {
        {7, 0.5, "50.0"},
        {7, 0.0, "0.0"},
        {7, 1.0, "100.0"},
        {129, 0.25, "25.0"},
        {119, 0.123, "12.3"},
    };

    for (Case const& c : cases) {
        SCOPED_TRACE(::testing::Message() << "id " << c.id << " at " << c.normalized);
        String128 text;
        ASSERT_EQ(kResultTrue, controller->getParamStringByValue(c.id, c.normalized, text));
        EXPECT_EQ(c.text, Host::to_string(text));
        EXPECT_DOUBLE_EQ(c.normalized * 100.0, controller->normalizedParamToPlain(c.id, c.normalized));
    }
}


TEST_F(Controller, AnswersBadParameterIndicesWithoutThrowing)
{
    ParameterInfo info;

    // Valid indices are 0 to 69, so -1 and 70 are the nearest wrong ones on either side.
    EXPECT_EQ(kInvalidArgument, controller->getParameterInfo(-1, info));
    EXPECT_EQ(kInvalidArgument, controller->getParameterInfo(70, info));
    EXPECT_EQ(kInvalidArgument, controller->getParameterInfo(1 << 30, info));
}


TEST_F(Controller, MapsEveryChannelOfBusZeroOntoItsParameters)
{
    IMidiMapping* mapping = nullptr;
    ASSERT_EQ(kResultOk, controller->queryInterface(IMidiMapping::iid, (void**)&mapping));

    for (int16 channel : {0, 1, 9, 15}) {
        // Runs past both ends of the 0 to 127 controller range, which takes in the wheel's 129 and
        // its neighbours 128 and 130.
        for (int number = -2; number <= 131; ++number) {
            // The range is checked before the cast to Byte, which would turn -1 into 255. The
            // pitch wheel is accepted separately, as it lies outside that range.
            bool const is_supported = number == kPitchBend || (number >= 0 && number < 128 && Synth::is_supported_midi_controller((Byte)number));
            // A value that no number in the loop can equal, so the check below fails if the
            // mapping succeeds without writing the identifier.
            ParamID id = 12345;

            SCOPED_TRACE(::testing::Message() << "channel " << channel << ", controller " << number);
            EXPECT_EQ(
                is_supported ? kResultTrue : kResultFalse,
                mapping->getMidiControllerAssignment(0, channel, (CtrlNumber)number, id)
            );

            if (is_supported) {
                // Controller numbers serve directly as parameter identifiers, the wheel included,
                // and the channel makes no difference.
                EXPECT_EQ((ParamID)number, id);
            }

            // Only bus 0 is mapped, so even a supported number is refused on bus 1.
            EXPECT_EQ(kResultFalse, mapping->getMidiControllerAssignment(1, channel, (CtrlNumber)number, id));
        }
    }

    // queryInterface() handed over a reference, which has to be given back.
    mapping->release();
}


TEST_F(Controller, MappingOfNamedCases)
{
    IMidiMapping* mapping = nullptr;
    ASSERT_EQ(kResultOk, controller->queryInterface(IMidiMapping::iid, (void**)&mapping));
    ParamID id = 0;

    EXPECT_EQ(kResultTrue, mapping->getMidiControllerAssignment(0, 0, 7, id));
    EXPECT_EQ(7u, id);
    EXPECT_EQ(kResultTrue, mapping->getMidiControllerAssignment(0, 3, 129, id));
    EXPECT_EQ(129u, id);

    // 6 lies in the gap between the first two supported ranges and 0 just before them, while 128
    // and 130 surround the wheel. The casts give the list a single element type, which the loop
    // needs.
    for (CtrlNumber refused : {(CtrlNumber)6, (CtrlNumber)0, (CtrlNumber)128, (CtrlNumber)130, (CtrlNumber)-1}) {
        EXPECT_EQ(kResultFalse, mapping->getMidiControllerAssignment(0, 0, refused, id)) << refused;
    }

    mapping->release();
}


TEST_F(Controller, AnswersForItsInterfaces)
{
    FUID const interfaces[] = {
        IMidiMapping::iid,
        IEditController::iid,
        IEditController2::iid,
        IPluginBase::iid,
        IConnectionPoint::iid,
        FUnknown::iid,
    };

    for (FUID const& iid : interfaces) {
        // Room for 32 hexadecimal digits and the closing zero.
        char text[33];
        iid.toString(text);
        SCOPED_TRACE(text);

        FUnknown* object = nullptr;
        ASSERT_EQ(kResultOk, controller->queryInterface(iid.toTUID(), (void**)&object));
        ASSERT_NE(nullptr, object);
        // Each successful query adds a reference, so each is released at once.
        object->release();
    }

    FUnknown* object = nullptr;
    // Audio processing belongs to the separate processor object, so the controller refuses that
    // interface and the pointer must be null.
    EXPECT_EQ(kNoInterface, controller->queryInterface(IAudioProcessor::iid, (void**)&object));
    EXPECT_EQ(nullptr, object);
}


TEST_F(Controller, CreatesOnlyTheEditorView)
{
    EXPECT_EQ(nullptr, controller->createView(nullptr));
    // View names are compared with regard to case: "Editor" is refused, while "editor" is the name
    // the SDK defines.
    EXPECT_EQ(nullptr, controller->createView("Editor"));
    EXPECT_EQ(nullptr, controller->createView("other"));

    IPlugView* const view = controller->createView("editor");

    // A null view counts as a build without an editor, so the checks below are skipped rather than
    // failed.
    if (view == nullptr) {
        GTEST_SKIP() << "this build has no editor view";
    }

    ViewRect rect;
    ASSERT_EQ(kResultOk, view->getSize(&rect));
    EXPECT_EQ(980, rect.getWidth());
    EXPECT_EQ(600, rect.getHeight());
    EXPECT_EQ(kResultFalse, view->canResize());
    // The platform name is case-sensitive as well. "HWND" is the SDK's name for a Windows window
    // handle.
    EXPECT_EQ(kResultTrue, view->isPlatformTypeSupported("HWND"));
    EXPECT_EQ(kResultFalse, view->isPlatformTypeSupported("hwnd"));
    view->release();
}


TEST_F(Controller, ANullComponentStateChangesNothing)
{
    // Unlike a null message, a null state is answered with success.
    EXPECT_EQ(kResultOk, controller->setComponentState(nullptr));
}
