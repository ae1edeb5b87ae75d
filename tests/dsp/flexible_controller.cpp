/*
 * Checks how a FlexibleController turns six parameters into one number: the input is bent by
 * distortion and then by randomness, scaled by the amount and mapped from min towards max. Tests
 * set or bind parameters, let update() take the changes up, and then read the value; the change
 * index tells whether an update recomputed anything. Later tests drive the input from a MIDI
 * controller, from the controller itself and from a second controller in a cycle. The last one
 * follows the value into a bound parameter's rendered samples.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dsp/dsp.hpp"
#include "tests/support/param_rendering.hpp"


using namespace QUIRN;


namespace
{

constexpr Integer BLOCK_SIZE = 128;


// The cases fill this by position, so the order of the fields must stay input, min, max, amount,
// distortion, randomness.
struct Settings
{
        double input;
        double min;
        double max;
        double amount;
        double distortion;
        double randomness;
};


void apply(FlexibleController& controller, Settings const& settings)
{
    controller.input.set_value(settings.input);
    controller.min.set_value(settings.min);
    controller.max.set_value(settings.max);
    controller.amount.set_value(settings.amount);
    controller.distortion.set_value(settings.distortion);
    controller.randomness.set_value(settings.randomness);
}


// Calls update() first because set_value() alone does not step the change index; the change is
// taken up only at the next update.
double value_of(FlexibleController& controller)
{
    controller.update();

    return controller.get_value();
}

}


// The second read shows that a further update without any change leaves both the value and the
// index alone.
TEST(FlexibleController, DefaultsGiveTheMiddleWithoutRecomputing)
{
    FlexibleController controller("F1");

    EXPECT_DOUBLE_EQ(0.5, value_of(controller));
    EXPECT_EQ(0, controller.get_change_index());
    EXPECT_DOUBLE_EQ(0.5, value_of(controller));
    EXPECT_EQ(0, controller.get_change_index());
}


TEST(FlexibleController, MapsItsInputBetweenMinAndMaxScaledByTheAmount)
{
    struct Case
    {
            Settings settings;
            double expected;
    };

    for (Case const& c : {
             Case{{0.25, 0.2, 0.6, 1.0, 0.0, 0.0}, 0.3},
             Case{{0.25, 0.2, 0.6, 0.5, 0.0, 0.0}, 0.25},
             Case{{1.0, 0.8, 0.2, 1.0, 0.0, 0.0}, 0.2},
             Case{{0.0, 0.8, 0.2, 1.0, 0.0, 0.0}, 0.8},
             Case{{0.7, 0.0, 1.0, 0.0, 0.0, 0.0}, 0.0},
             Case{{0.6, 0.0, 1.0, 1.0, 0.0000999, 0.0000999}, 0.6},
         }) {
        Settings const& s = c.settings;
        SCOPED_TRACE(
            ::testing::Message() << "input=" << s.input << " min=" << s.min << " max=" << s.max
                                 << " amount=" << s.amount << " distortion=" << s.distortion
        );

        // A new controller for each case, so that no value or change index carries over from the
        // case before.
        FlexibleController controller("F1");
        apply(controller, s);

        EXPECT_NEAR(c.expected, value_of(controller), 1e-12);
    }
}


// Each case has at least one level at or above 0.0001, the smallest that has an effect.
TEST(FlexibleController, DistortionAndRandomnessBendTheInputAboveTheirThreshold)
{
    struct Case
    {
            double distortion;
            double randomness;
    };

    for (Case const& c : {
             Case{0.0001, 0.0},
             Case{0.5, 0.0},
             Case{1.0, 0.0},
             Case{0.0, 0.0001},
             Case{0.0, 1.0},
             Case{0.4, 0.6},
         }) {
        SCOPED_TRACE(::testing::Message() << "distortion=" << c.distortion << " randomness=" << c.randomness);

        FlexibleController controller("F1");
        apply(controller, {0.3, 0.1, 0.9, 0.75, c.distortion, c.randomness});

        // The order matters: distortion is applied to the raw input, and randomness to the
        // distorted result.
        double const bent = Math::randomize(c.randomness, Math::distort(c.distortion, 0.3));
        double const expected = bent * 0.75 * (0.9 - 0.1) + 0.1;

        EXPECT_DOUBLE_EQ(expected, value_of(controller));
        // The unbent result would be 0.3 x 0.75 x 0.8 + 0.1 = 0.28; this rules out a match that
        // comes from no bending at all.
        EXPECT_NE(0.3 * 0.75 * 0.8 + 0.1, value_of(controller));
    }
}


TEST(FlexibleController, SettingAnyOfItsParametersStepsTheChangeIndexAtTheNextRead)
{
    FlexibleController controller("F1");
    FloatParam* const params[] = {
        &controller.input,
        &controller.min,
        &controller.max,
        &controller.amount,
        &controller.distortion,
        &controller.randomness,
    };
    Integer expected_index = 0;

    for (FloatParam* const param : params) {
        SCOPED_TRACE(param->get_name());

        // Writes back the value the parameter already has: the act of setting counts as a change,
        // not a difference in value.
        param->set_value(param->get_value());
        EXPECT_EQ(expected_index, controller.get_change_index());

        controller.update();
        ++expected_index;
        EXPECT_EQ(expected_index, controller.get_change_index());

        // Nothing was set since the last update, so the index must stay where it is.
        controller.update();
        EXPECT_EQ(expected_index, controller.get_change_index());
    }
}


TEST(FlexibleController, ParametersAreNamedWithThePrefix)
{
    FlexibleController controller("F10");

    EXPECT_EQ("F10IN", controller.input.get_name());
    EXPECT_EQ("F10MIN", controller.min.get_name());
    EXPECT_EQ("F10MAX", controller.max.get_name());
    EXPECT_EQ("F10AMT", controller.amount.get_name());
    EXPECT_EQ("F10DST", controller.distortion.get_name());
    EXPECT_EQ("F10RND", controller.randomness.get_name());
}


// With min at 0.5 the controller's ends map to 0.5 + 0 x 0.5 = 0.5 and 0.5 + 1 x 0.5 = 1.0.
TEST(FlexibleController, InputFollowsAMidiController)
{
    FlexibleController controller("F1");
    MidiController midi_controller;

    controller.min.set_value(0.5);
    controller.input.set_midi_controller(&midi_controller);

    midi_controller.change(0.0);
    EXPECT_DOUBLE_EQ(0.5, value_of(controller));

    midi_controller.change(1.0);
    EXPECT_DOUBLE_EQ(1.0, value_of(controller));
}


TEST(FlexibleController, InputBoundToItselfUsesItsPreviousValueWithoutRecursing)
{
    FlexibleController controller("F1");

    controller.min.set_value(0.2);
    // This read comes before the binding and fixes the previous value the next one builds on: 0.2
    // + 0.8 x 0.5 = 0.6.
    EXPECT_DOUBLE_EQ(0.6, value_of(controller));

    controller.input.set_flexible_controller(&controller);

    /* Each read takes the previous value as input: 0.2 + 0.8 x 0.6, and so on. */
    EXPECT_DOUBLE_EQ(0.2 + 0.8 * 0.6, value_of(controller));
    EXPECT_TRUE(std::isfinite(controller.input.get_value()));
}


TEST(FlexibleController, CycleOfTwoControllersStaysFinite)
{
    FlexibleController first("F1");
    FlexibleController second("F2");

    first.input.set_flexible_controller(&second);
    second.input.set_flexible_controller(&first);
    first.max.set_value(0.9);

    // Reads repeatedly, since a cycle that feeds on its own results could drift over time; each
    // controller may add at most 1 to the sum.
    for (int read = 0; read != 10; ++read) {
        double const value = value_of(first) + value_of(second);

        ASSERT_TRUE(std::isfinite(value));
        ASSERT_GE(value, 0.0);
        ASSERT_LE(value, 2.0);
    }
}


TEST(FlexibleController, BoundParamIsEvaluatedOncePerBlockAndGlidesToTheBlocksValue)
{
    FlexibleController controller("F1");
    MidiController midi_controller;
    FloatParam param("P", 0.0, 1.0, 0.5);

    controller.input.set_midi_controller(&midi_controller);
    param.set_flexible_controller(&controller);

    /* Two steps within the block; the bound parameter sees only the last one. */
    midi_controller.change(0.0005, 0.1);
    midi_controller.change(0.001, 0.9);

    std::vector<double> const samples = Testing::render_param(param, 1, BLOCK_SIZE);

    for (Integer i = 0; i != BLOCK_SIZE; ++i) {
        // The line runs from the old value at sample 0 to the new one at the last sample, hence
        // the division by 127: 0.5 at i = 0, 0.9 at i = 127. The intermediate 0.1 must leave no
        // trace.
        EXPECT_NEAR(0.5 + 0.4 * (double)i / (double)(BLOCK_SIZE - 1), samples[(std::size_t)i], 1e-12);
    }

    midi_controller.clear();
}
