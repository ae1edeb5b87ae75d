/*
 * Checks the bitmaps built into the plugin against the constants and tables that the drawing and
 * layout code share. Each test loads a bitmap by resource name and compares pixels exactly, either
 * with a fresh drawing from the generator, with another frame, or with a named colour at a place
 * the layout gives. The parameterized fixtures carry only an index, a flag or a table entry, from
 * which the bitmap's name and the expected result both follow. The last test compares names alone:
 * no text that a bitmap widget carries may also name a resource.
 */
#include <cctype>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "gui/gui.hpp"
#include "gui/layout.hpp"
#include "resources/artwork.hpp"
#include "tests/support/editor.hpp"

namespace QUIRN
{

namespace
{

using Artwork::Color;
using TestBitmaps::Bitmap;

/// Declares a bitmap and loads it, ending the test when it cannot be loaded.
#define LOAD_BITMAP(variable, name) \
    Bitmap variable; \
    ASSERT_TRUE(TestBitmaps::load((name), variable)) << (name)

// Walks both strings together until they differ or one of them ends. Neither pointer may be null.
bool equal_ignoring_case(char const* a, char const* b)
{
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        // The casts matter because toupper is undefined for negative values other than EOF, which
        // a plain char can hold.
        if (std::toupper((unsigned char)*a) != std::toupper((unsigned char)*b)) {
            return false;
        }
    }

    // At least one string has ended here, so equality means that both have. "TAB" against "TABS"
    // leaves '\0' against 'S' and gives false, so a mere prefix does not match.
    return *a == *b;
}

// Counts the pixels that differ between two squares of the given size, both starting at column 0,
// with their top rows at a_top and b_top. Any difference in colour counts as one, however small.
// The caller keeps both squares inside their bitmaps.
int count_differences(Bitmap const& a, int const a_top, Bitmap const& b, int const b_top, int const size)
{
    int count = 0;

    for (int y = 0; y != size; ++y) {
        for (int x = 0; x != size; ++x) {
            count += a.get(x, a_top + y) != b.get(x, b_top + y) ? 1 : 0;
        }
    }

    return count;
}

}


class EveryBitmap : public ::testing::TestWithParam<Artwork::Resource>
{
};


TEST_P(EveryBitmap, IsAnUncompressedBottomUp24BitBitmapOfItsSize)
{
    Artwork::Resource const& resource = GetParam();
    // The macro declares the variable and holds an ASSERT, which returns from the enclosing
    // function, so it belongs directly in a test body or another void function.
    LOAD_BITMAP(bitmap, resource.name);

    EXPECT_EQ(bitmap.width, resource.width);
    EXPECT_EQ(bitmap.height, resource.height);
    EXPECT_EQ(bitmap.bits_per_pixel, 24);
    // In a bitmap header, compression 0 means plain, uncompressed pixel rows.
    EXPECT_EQ(bitmap.compression, 0u);
    EXPECT_TRUE(bitmap.is_bottom_up);
}


TEST_P(EveryBitmap, IsWhatTheGeneratorDrawsEveryTime)
{
    int index = 0;

    // The drawing function takes an index, while the test parameter is a table entry, so the index
    // is found again by name. The loop has no bound: it ends because every parameter comes from
    // this same table.
    while (std::strcmp(Artwork::RESOURCES[index].name, GetParam().name) != 0) {
        ++index;
    }

    LOAD_BITMAP(stored, GetParam().name);
    Artwork::Canvas const drawn = Artwork::draw(index);

    // These must stop the test, since the loops below use the drawn size to read the stored bitmap
    // too.
    ASSERT_EQ(stored.width, drawn.width);
    ASSERT_EQ(stored.height, drawn.height);

    // Summing first gives a single failure with the total instead of one for every wrong pixel.
    int differences = 0;

    for (int y = 0; y != drawn.height; ++y) {
        for (int x = 0; x != drawn.width; ++x) {
            differences += stored.get(x, y) != drawn.get(x, y) ? 1 : 0;
        }
    }

    EXPECT_EQ(differences, 0);
}


INSTANTIATE_TEST_SUITE_P(
    Resources,
    EveryBitmap,
    ::testing::ValuesIn(Artwork::RESOURCES),
    [](::testing::TestParamInfo<Artwork::Resource> const& info) {
        // Becomes part of the test's name, so googletest needs it to be unique and made of
        // letters, digits and underscores.
        return std::string(info.param.name);
    }
);


class KnobStrip : public ::testing::TestWithParam<bool>
{
    protected:
        char const* name() const
        {
            return GetParam() ? Artwork::CONTROLLED_KNOB_RESOURCE : Artwork::FREE_KNOB_RESOURCE;
        }
};


TEST_P(KnobStrip, EveryFrameIsFoundByItsPixelsInItsOwnStripOnly)
{
    LOAD_BITMAP(strip, name());

    for (int frame = 0; frame != Artwork::KNOB_FRAMES; ++frame) {
        SCOPED_TRACE(frame);
        // Frames are stacked vertically, so row y of a frame lies frame * KNOB_SIZE rows further
        // down the strip.
        auto const pixel = [&](int x, int y) {
            return strip.get(x, frame * Artwork::KNOB_SIZE + y);
        };

        EXPECT_EQ(TestBitmaps::knob_frame_shown(pixel, GetParam()), frame);
        // Looking for the other kind of knob must find nothing, or a frame could be mistaken for
        // one of the other strip.
        EXPECT_EQ(TestBitmaps::knob_frame_shown(pixel, !GetParam()), -1);
    }
}


/* The shipped artwork carries nothing but the knob: its centre is the plain body colour. */
TEST_P(KnobStrip, EveryFrameIsThePlainBodyAtItsCentre)
{
    LOAD_BITMAP(strip, name());
    Color const body = (GetParam() ? Artwork::CONTROLLED_KNOB : Artwork::FREE_KNOB).body;
    int const centre = Artwork::KNOB_SIZE / 2;

    /* The centre pixel and its four neighbours lie nearer the centre than the pointer's root. */
    int const offsets[5][2] = {{0, 0}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}};

    for (int frame = 0; frame != Artwork::KNOB_FRAMES; ++frame) {
        for (auto const& offset : offsets) {
            int const x = centre + offset[0];
            int const y = centre + offset[1];

            ASSERT_EQ(strip.get(x, frame * Artwork::KNOB_SIZE + y), body)
                << "frame " << frame << " at " << x << ", " << y;
        }
    }
}


TEST_P(KnobStrip, FramesStandOnThePanelColourOutsideTheKnob)
{
    LOAD_BITMAP(strip, name());

    for (int frame = 0; frame != Artwork::KNOB_FRAMES; ++frame) {
        for (int y = 0; y != Artwork::KNOB_SIZE; ++y) {
            for (int x = 0; x != Artwork::KNOB_SIZE; ++x) {
                // The half moves from the pixel's corner to its middle. Distances are compared
                // squared: offsets of 20.5 and 12.5 give 576.5, just over 576, so that pixel must
                // be panel colour, while 20.5 and 11.5 give 552.5 and are not checked.
                double const dx = x + 0.5 - Artwork::KNOB_CENTER;
                double const dy = y + 0.5 - Artwork::KNOB_CENTER;

                if (dx * dx + dy * dy > 24.0 * 24.0) {
                    ASSERT_EQ(strip.get(x, frame * Artwork::KNOB_SIZE + y), Artwork::PANEL)
                        << "frame " << frame << " at " << x << ", " << y;
                }
            }
        }
    }
}


TEST_P(KnobStrip, NeighbouringFramesShowDifferentPositions)
{
    LOAD_BITMAP(strip, name());
    int const size = Artwork::KNOB_SIZE;

    // Starts at 1 because each frame is compared with the one before it.
    for (int frame = 1; frame != Artwork::KNOB_FRAMES; ++frame) {
        SCOPED_TRACE(frame);
        EXPECT_GT(count_differences(strip, (frame - 1) * size, strip, frame * size, size), 4);
    }

    // The end positions lie far apart.
    EXPECT_GT(count_differences(strip, 0, strip, 127 * size, size), 300);
}


INSTANTIATE_TEST_SUITE_P(
    FreeAndControlled,
    KnobStrip,
    ::testing::Bool(),
    [](::testing::TestParamInfo<bool> const& info) {
        return std::string(info.param ? "Controlled" : "Free");
    }
);


TEST(KnobStrips, FreeAndControlledFramesAreClearlyDifferent)
{
    LOAD_BITMAP(free_strip, Artwork::FREE_KNOB_RESOURCE);
    LOAD_BITMAP(controlled_strip, Artwork::CONTROLLED_KNOB_RESOURCE);
    int const size = Artwork::KNOB_SIZE;

    // Samples every ninth frame. The condition is "less than" because steps of 9 need not land
    // exactly on the frame count.
    for (int frame = 0; frame < Artwork::KNOB_FRAMES; frame += 9) {
        SCOPED_TRACE(frame);
        EXPECT_GT(
            count_differences(free_strip, frame * size, controlled_strip, frame * size, size),
            size * size / 4
        );
    }
}


// The parameter is a tab index, used alike for the resource name, the tab expected from the header
// strip and the tab's place in the layout.
class TabBackground : public ::testing::TestWithParam<int>
{
    protected:
        char const* name() const
        {
            return Artwork::TAB_RESOURCES[GetParam()];
        }
};


TEST_P(TabBackground, IsFoundByItsHeaderStrip)
{
    LOAD_BITMAP(background, name());

    auto const pixel = [&](int x, int y) { return background.get(x, y); };

    EXPECT_EQ(TestBitmaps::tab_shown(pixel), GetParam());
}


/* Below the knobs and captions the background is the plain panel, up to its last pixel. */
TEST_P(TabBackground, EndsInThePlainPanelColour)
{
    LOAD_BITMAP(background, name());

    for (int x = Artwork::WIDTH - 8; x != Artwork::WIDTH; ++x) {
        for (int y = Artwork::HEIGHT - 8; y != Artwork::HEIGHT; ++y) {
            ASSERT_EQ(background.get(x, y), Artwork::PANEL) << x << ", " << y;
        }
    }
}


TEST_P(TabBackground, MarksOnlyItsOwnTabInTheHeaderStrip)
{
    LOAD_BITMAP(background, name());

    for (int k = 0; k != Layout::TAB_COUNT; ++k) {
        SCOPED_TRACE(k);
        int const x = Layout::tab_selector_left(k) + Layout::TAB_SELECTOR_WIDTH / 2;
        int const accent_y = Layout::TAB_SELECTOR_TOP + 1;
        int const inside_y = Layout::BODY_TOP - 1;

        // Comparing two truth values checks both directions: the tab's own selector must show the
        // colour, and every other selector must not.
        EXPECT_EQ(background.get(x, accent_y) == Artwork::ACCENT, k == GetParam());
        EXPECT_EQ(background.get(x, inside_y) == Artwork::PANEL, k == GetParam());
    }
}


INSTANTIATE_TEST_SUITE_P(
    Tabs,
    TabBackground,
    ::testing::Range(0, Layout::TAB_COUNT),
    [](::testing::TestParamInfo<int> const& info) {
        return std::string(Artwork::TAB_RESOURCES[info.param]);
    }
);


/// The tabs that hold knobs: all but About.
class KnobTabBackground : public TabBackground
{
};


TEST_P(KnobTabBackground, IsThePanelColourUnderEveryKnobAndCaptionsEveryKnob)
{
    LOAD_BITMAP(background, name());
    Layout::TabEditors const& editors = Layout::TABS[GetParam()];

    for (int i = 0; i != editors.count; ++i) {
        Layout::EditorPlace const& place = editors.places[i];
        // Places are relative to the tab body, so its origin is added to get background
        // coordinates.
        int const left = Layout::BODY_LEFT + place.left;
        int const top = Layout::BODY_TOP + place.top;
        int caption_pixels = 0;

        SCOPED_TRACE(place.param_id);

        for (int y = 0; y != Artwork::KNOB_SIZE; ++y) {
            for (int x = 0; x != Artwork::KNOB_SIZE; ++x) {
                ASSERT_EQ(
                    background.get(left + Artwork::KNOB_LEFT_IN_EDITOR + x, top + Artwork::KNOB_TOP_IN_EDITOR + y),
                    Artwork::PANEL
                );
            }
        }

        // Scans the full editor width, but only the rows above the knob, and counts pixels of
        // exactly the caption colour.
        for (int y = 0; y != Artwork::KNOB_TOP_IN_EDITOR; ++y) {
            for (int x = 0; x != Layout::EDITOR_WIDTH; ++x) {
                caption_pixels += background.get(left + x, top + y) == Artwork::CAPTION ? 1 : 0;
            }
        }

        EXPECT_GT(caption_pixels, 6) << "no legible caption above the knob";
    }
}


// A fixture of its own lets these tests run over fewer tabs than the others. The range excludes
// its end, so the knob tabs must all come before the About tab.
INSTANTIATE_TEST_SUITE_P(
    Tabs,
    KnobTabBackground,
    ::testing::Range(0, int(Artwork::ABOUT_TAB)),
    [](::testing::TestParamInfo<int> const& info) {
        return std::string(Artwork::TAB_RESOURCES[info.param]);
    }
);


TEST(SynthBackground, ShowsTheImportAndExportIconsUnderTheirButtons)
{
    LOAD_BITMAP(background, "SYNTH");

    for (int const left : {Layout::IMPORT_BUTTON_LEFT, Layout::EXPORT_BUTTON_LEFT}) {
        SCOPED_TRACE(left);
        int accent_pixels = 0;

        for (int y = 0; y != Layout::PATCH_BUTTON_SIZE; ++y) {
            for (int x = 0; x != Layout::PATCH_BUTTON_SIZE; ++x) {
                Color const pixel = background.get(
                    left + x, Layout::BODY_TOP + Layout::PATCH_BUTTON_TOP + y
                );
                accent_pixels += pixel == Artwork::ACCENT ? 1 : 0;
            }
        }

        EXPECT_GT(accent_pixels, 20);
    }
}


TEST(Logo, IsOurOwnWordmarkOnItsOwnBackground)
{
    LOAD_BITMAP(logo, Artwork::LOGO_RESOURCE);
    int lit = 0;

    for (std::uint32_t const pixel : logo.pixels) {
        lit += pixel != Artwork::LOGO_BACKGROUND ? 1 : 0;
    }

    // One pixel near the corner shows the background colour, and the two bounds then reject both a
    // nearly blank logo and one mostly covered by other colours.
    EXPECT_EQ(logo.get(3, 3), Artwork::LOGO_BACKGROUND);
    EXPECT_GT(lit, 3000);
    EXPECT_LT(lit, logo.width * logo.height / 2);
}


TEST(ResourceNames, NoBitmapWidgetLabelNamesAResource)
{
    // A window that shows a bitmap loads its window text as a bitmap resource name: the
    // background ("QUIRN") and every knob (its parameter's label).
    std::vector<char const*> labels = {"QUIRN"};

    for (char const* const label : GUI::PARAMS) {
        labels.push_back(label);
    }

    for (Artwork::Resource const& resource : Artwork::RESOURCES) {
        for (char const* const label : labels) {
            // Case is ignored because Windows finds resources by name without regard to it, so a
            // label "Synth" would still match "SYNTH".
            EXPECT_FALSE(equal_ignoring_case(resource.name, label)) << label;
        }
    }
}

}
