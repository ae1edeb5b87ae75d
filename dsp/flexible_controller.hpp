/*
Included before the guard: dsp/param.hpp includes this header again at its
end, and its bodies need this class complete by then.
*/
#include "dsp/param.hpp"

#ifndef QUIRN__DSP__FLEXIBLE_CONTROLLER_HPP
#define QUIRN__DSP__FLEXIBLE_CONTROLLER_HPP

/// A controller whose value is reshaped from six parameters of its own:
///
///     x = randomize(randomness, distort(distortion, input))
///     value = x * amount * (max - min) + min
///
/// All six are 0 to 1, so the value stays within 0 to 1; with min above max
/// the mapping runs the other way. The value is recomputed lazily: only when
/// someone reads it and one of the six parameters has moved (their change
/// indices are polled, six comparisons per read). Parameters bound to it
/// glide to its value once per block (FloatParam::initialize_rendering()).

#include <string>

#include "dsp/math.hpp"
#include "dsp/midi_controller.hpp"


namespace QUIRN
{

class FlexibleController : public MidiController
{
    public:
        explicit FlexibleController(std::string const& name_prefix);

        /// Brings the value up to date. A read from inside a recomputation of
        /// this same controller (a cycle through its input) gets the current
        /// value instead of recursing.
        void update() noexcept;

        FloatParam input;
        FloatParam min;
        FloatParam max;
        FloatParam amount;
        FloatParam distortion;
        FloatParam randomness;

    private:
        bool update_change_indices() noexcept;

        bool update_change_index(FloatParam const& param, Integer& remembered) const noexcept;

        Integer input_change_index;
        Integer min_change_index;
        Integer max_change_index;
        Integer amount_change_index;
        Integer distortion_change_index;
        Integer randomness_change_index;
        bool is_updating;
};


inline FlexibleController::FlexibleController(std::string const& name_prefix)
    : MidiController(),
      input(name_prefix + "IN", 0.0, 1.0, 0.5),
      min(name_prefix + "MIN", 0.0, 1.0, 0.0),
      max(name_prefix + "MAX", 0.0, 1.0, 1.0),
      amount(name_prefix + "AMT", 0.0, 1.0, 1.0),
      distortion(name_prefix + "DST", 0.0, 1.0, 0.0),
      randomness(name_prefix + "RND", 0.0, 1.0, 0.0),
      input_change_index(0),
      min_change_index(0),
      max_change_index(0),
      amount_change_index(0),
      distortion_change_index(0),
      randomness_change_index(0),
      is_updating(false)
{
}


inline void FlexibleController::update() noexcept
{
    if (is_updating) {
        return;
    }

    is_updating = true;

    if (!update_change_indices()) {
        is_updating = false;

        return;
    }

    Number const min_value = min.get_value();
    Number x = input.get_value();

    x = Math::distort(distortion.get_value(), x);
    x = Math::randomize(randomness.get_value(), x);

    Number const amount_value = amount.get_value();
    Number const max_value = max.get_value();

    is_updating = false;
    change_index = next_change_index(change_index);
    value = x * amount_value * (max_value - min_value) + min_value;
}


inline bool FlexibleController::update_change_indices() noexcept
{
    /* All six are polled every time, so that each remembers its latest index. */
    bool is_changed = update_change_index(input, input_change_index);
    is_changed = update_change_index(min, min_change_index) || is_changed;
    is_changed = update_change_index(max, max_change_index) || is_changed;
    is_changed = update_change_index(amount, amount_change_index) || is_changed;
    is_changed = update_change_index(distortion, distortion_change_index) || is_changed;
    is_changed = update_change_index(randomness, randomness_change_index) || is_changed;

    return is_changed;
}


inline bool FlexibleController::update_change_index(
    FloatParam const& param,
    Integer& remembered
) const noexcept
{
    Integer const change_index = param.get_change_index();

    if (change_index == remembered) {
        return false;
    }

    remembered = change_index;

    return true;
}

}

#endif
