#ifndef QUIRN__RESOURCES__SHORT_LABELS_HPP
#define QUIRN__RESOURCES__SHORT_LABELS_HPP

/*
 * The short captions that the tab bitmaps carry above every knob: at most 9 characters of the
 * artwork's 5 x 7 font, so that a caption fits the 58-pixel width of a parameter editor. The
 * full label of every parameter is the editor's tooltip.
 */

#include "synth/param_table.hpp"


namespace QUIRN
{

namespace ShortLabels
{

constexpr int MAX_LENGTH = 9;

/// The caption of a parameter's knob; empty outside 0 to 271.
inline constexpr char const* of(int const param_id) noexcept
{
    return ParamTable::is_valid(param_id) ? ParamTable::row(param_id).short_label : "";
}


namespace Detail
{

constexpr bool fits(char const* const label) noexcept
{
    int length = 0;

    while (label[length] != '\x00') {
        ++length;
    }

    return length <= MAX_LENGTH;
}


constexpr bool every_label_fits() noexcept
{
    for (ParamDescription const& row : ParamTable::ROWS) {
        if (!fits(row.short_label)) {
            return false;
        }
    }

    return true;
}

static_assert(every_label_fits(), "a knob's caption has at most MAX_LENGTH characters");

}

}

}

#endif
