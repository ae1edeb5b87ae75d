/*
 * Turns the layout tables into pictures held in memory and encodes them as bitmap files. draw()
 * maps a position in RESOURCES to a tab background, a knob strip or the logo; each of these fills
 * a Canvas and returns it by value, and Canvas::to_bmp makes the file bytes. There are no layers:
 * a later call paints over an earlier one, so the order of the drawing calls is part of the
 * result. Canvas drops pixels outside its area, so shapes may overlap its edges. Tab numbers, name
 * tables, RESOURCES and the switch in draw() are matched by position only and have to change
 * together.
 */
#ifndef QUIRN__RESOURCES__ARTWORK_HPP
#define QUIRN__RESOURCES__ARTWORK_HPP

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "gui/layout.hpp"
#include "resources/bitmap_font.hpp"
#include "resources/short_labels.hpp"

/*
 * The editor's artwork, drawn from the tab layouts: six 980 x 600 tab backgrounds, two strips
 * of 128 knob frames (48 x 48, stacked from the top) and the logo of the About tab. Everything
 * is computed from constants (no outside font, image or tool), so the same program always
 * draws the same pixels.
 */

namespace QUIRN
{

namespace Artwork
{

typedef std::uint32_t Color; ///< 0xRRGGBB

// Also serves as an eraser: the gaps for group headings and the cut corner of the patch icons are
// filled with it. They vanish only because tab_background starts from the same colour.
constexpr Color PANEL = 0x202024; ///< everywhere under the knobs
constexpr Color STRIP = 0x141417; ///< the tab header strip
constexpr Color TAB = 0x26262C;
constexpr Color TAB_TEXT = 0x8E8E96;
constexpr Color ACTIVE_TAB_TEXT = 0xE1E1EB;
constexpr Color ACCENT = 0x2FB5A8;
constexpr Color OUTLINE = 0x3A3A42;
constexpr Color HEADING = 0xB5B5BD;
constexpr Color CAPTION = 0x9A9AA2;
constexpr Color LOGO_BACKGROUND = 0x101014;

constexpr int WIDTH = 980;
constexpr int HEIGHT = 600;

constexpr int KNOB_SIZE = 48;
constexpr int KNOB_FRAMES = 128;
constexpr int KNOB_LEFT_IN_EDITOR = 5;
constexpr int KNOB_TOP_IN_EDITOR = 16;

constexpr int LOGO_WIDTH = 320;
constexpr int LOGO_HEIGHT = 299;

/// Tab numbers in the order of the headers; the bitmap resource of each.
enum Tab {
    // These values index TAB_NAMES, Layout::TABS and the first entries of RESOURCES, so a
    // renumbered tab means reordering those tables too.
    SYNTH_TAB = 0,
    EFFECTS_TAB = 1,
    CONTROLLERS_TAB = 2,
    ENVELOPES_TAB = 3,
    LFOS_TAB = 4,
    ABOUT_TAB = 5,
};

inline constexpr char const* TAB_NAMES[Layout::TAB_COUNT] = {
    "Synth",
    "Effects",
    "Controllers",
    "Envelopes",
    "LFOs",
    "About",
};

// The same names stand again in RESOURCES, in the same order; nothing here checks that the two
// agree.
inline constexpr char const* TAB_RESOURCES[Layout::TAB_COUNT] = {
    "SYNTH",
    "EFFECTS",
    "CONTROLLERS",
    "ENVELOPES",
    "LFOS",
    "ABOUT",
};

constexpr char const* FREE_KNOB_RESOURCE = "KNOBSTATESFREE";
constexpr char const* CONTROLLED_KNOB_RESOURCE = "KNOBSTATESCONTROLLED";
constexpr char const* LOGO_RESOURCE = "VSTLOGO";

/// A picture of 0xRRGGBB pixels, rows from the top.
class Canvas
{
    public:
        // Neither dimension may be negative: converted to std::size_t it would ask for an enormous
        // buffer. The conversion comes before the multiplication, so the product is not computed
        // in int.
        Canvas(int const width, int const height, Color const fill)
            : width(width),
              height(height),
              pixels(std::size_t(width) * height, fill)
        {
        }

        // Does no range check, unlike set(): the caller must pass a position inside the canvas.
        // blend() tests first, and to_bmp() loops over valid positions only.
        Color get(int const x, int const y) const
        {
            return pixels[std::size_t(y) * width + x];
        }

        void set(int const x, int const y, Color const color)
        {
            // Clipping happens here, pixel by pixel, so fill, outline and text need no bounds
            // tests of their own.
            if (x >= 0 && y >= 0 && x < width && y < height) {
                pixels[std::size_t(y) * width + x] = color;
            }
        }

        // Covers left to left + w - 1 and top to top + h - 1. A zero or negative size paints
        // nothing, since the loops never start.
        void fill(int const left, int const top, int const w, int const h, Color const color)
        {
            for (int y = top; y < top + h; ++y) {
                for (int x = left; x < left + w; ++x) {
                    set(x, y, color);
                }
            }
        }

        /// A one-pixel frame with its corner pixels left out.
        void outline(int const left, int const top, int const w, int const h, Color const color)
        {
            // The edges start one pixel in and are two shorter than the side. With w = 66 the top
            // edge covers columns left + 1 to left + 64, which leaves both corners untouched.
            fill(left + 1, top, w - 2, 1, color);
            fill(left + 1, top + h - 1, w - 2, 1, color);
            fill(left, top + 1, 1, h - 2, color);
            fill(left + w - 1, top + 1, 1, h - 2, color);
        }

        /// Text of the 5 x 7 font, each font pixel a scale x scale square; bold doubles every
        /// stroke one pixel to the right.
        void text(
            int const left,
            int const top,
            char const* const text,
            Color const color,
            int const scale = 1,
            bool const bold = false
        )
        {
            int x = left;

            for (char const* c = text; *c != '\0'; ++c) {
                BitmapFont::Glyph const* const glyph = BitmapFont::find(*c);

                if (glyph != nullptr) {
                    glyph_at(x, top, *glyph, color, scale, bold);
                }

                // Advances even when the font has no glyph for the character, so an unknown
                // character leaves a blank cell and the rest keeps its place.
                x += BitmapFont::ADVANCE * scale;
            }
        }

        void centered_text(
            int const left,
            int const top,
            int const w,
            int const h,
            char const* const text,
            Color const color,
            int const scale = 1,
            bool const bold = false
        )
        {
            // Bold strokes reach one pixel further right than text_width counts, hence the extra
            // pixel. Text larger than the box is not cut: the offset turns negative and it spills
            // over on both sides.
            int const text_w = BitmapFont::text_width(text, scale) + (bold ? 1 : 0);
            int const text_h = BitmapFont::GLYPH_HEIGHT * scale;

            // The parameter named text hides the method of that name, so the call needs this->.
            this->text(left + (w - text_w) / 2, top + (h - text_h) / 2, text, color, scale, bold);
        }

        /// Mixes color over the pixel with the given coverage (0 to 1).
        void blend(int const x, int const y, Color const color, double const coverage)
        {
            // Has to come before get(), which would read outside the buffer for a position off the
            // canvas.
            if (coverage <= 0.0 || x < 0 || y < 0 || x >= width || y >= height) {
                return;
            }

            Color const under = get(x, y);
            double const a = std::min(coverage, 1.0);
            Color mixed = 0;

            // Handles blue, green and red in turn, at shifts 0, 8 and 16, so that no channel
            // carries into its neighbour.
            for (int shift = 0; shift <= 16; shift += 8) {
                double const c = double((color >> shift) & 0xFF);
                double const u = double((under >> shift) & 0xFF);
                // Moves the channel from the old value towards the new one by the coverage. For
                // the red of ACCENT (47) over that of PANEL (32) at 0.5 this is 32 + 15 * 0.5 =
                // 39.5, rounded to 40. The result lies between the two inputs, so it fits in a
                // byte.
                Color const channel = Color(std::lround(u + (c - u) * a));

                mixed |= (channel & 0xFF) << shift;
            }

            set(x, y, mixed);
        }

        /// Paints a shape given by an inside test on pixel coordinates, 4 x 4 samples a pixel.
        template<class Inside>
        void shape(int const left, int const top, int const w, int const h, Color const color, Inside inside)
        {
            // Sixteen samples give coverage in steps of 1/16, which smooths the edges. The inside
            // test receives positions on the whole canvas, not relative to left and top;
            // draw_knob_frame converts them itself.
            constexpr int SAMPLES = 4;

            for (int y = top; y < top + h; ++y) {
                for (int x = left; x < left + w; ++x) {
                    int hits = 0;

                    for (int sy = 0; sy != SAMPLES; ++sy) {
                        for (int sx = 0; sx != SAMPLES; ++sx) {
                            // Samples sit in the middle of their sub-cells, at 0.125, 0.375, 0.625
                            // and 0.875 of the pixel, so they are symmetric about its centre.
                            double const px = x + (sx + 0.5) / SAMPLES;
                            double const py = y + (sy + 0.5) / SAMPLES;

                            hits += inside(px, py) ? 1 : 0;
                        }
                    }

                    // Eight hits of sixteen blend at 0.5; without a hit blend() returns at once
                    // and the pixel keeps what was painted before.
                    blend(x, y, color, double(hits) / (SAMPLES * SAMPLES));
                }
            }
        }

        /// 24-bit uncompressed bottom-up device-independent bitmap with its file header.
        std::vector<unsigned char> to_bmp() const
        {
            // Bitmap rows are padded to a multiple of four bytes. A width of 5 needs 15 bytes and
            // gets (15 + 3) & ~3 = 16; a width of 980 needs 2940, already a multiple.
            std::size_t const row_size = (std::size_t(width) * 3 + 3) & ~std::size_t(3);
            std::size_t const data_size = row_size * height;
            // A 14-byte file header and a 40-byte info header precede the pixels. A tab background
            // takes 54 + 2940 * 600 = 1764054 bytes.
            std::size_t const file_size = 14 + 40 + data_size;
            // Zero-filled, so the header fields not written below and the padding at the end of
            // each row are already right.
            std::vector<unsigned char> bmp(file_size, 0);

            // Writes the low byte first, as the format demands, whatever the byte order of the
            // machine; writing single bytes also avoids unaligned access, as in the size field at
            // offset 2.
            auto put16 = [&](std::size_t at, unsigned value) {
                bmp[at] = (unsigned char)(value & 0xFF);
                bmp[at + 1] = (unsigned char)((value >> 8) & 0xFF);
            };
            auto put32 = [&](std::size_t at, std::uint32_t value) {
                put16(at, value & 0xFFFF);
                put16(at + 2, value >> 16);
            };

            bmp[0] = 'B';
            bmp[1] = 'M';
            put32(2, std::uint32_t(file_size));
            // Offset of the first pixel byte: right behind both headers, as a 24-bit bitmap needs
            // no palette here.
            put32(10, 14 + 40);
            put32(14, 40);
            put32(18, std::uint32_t(width));
            put32(22, std::uint32_t(height)); // positive: bottom-up
            put16(26, 1);                     // planes
            put16(28, 24);                    // bits per pixel
            put32(30, 0);                     // BI_RGB
            put32(34, std::uint32_t(data_size));
            // Pixels per metre, not per inch: 72 / 0.0254 is about 2835.
            put32(38, 2835); // 72 dpi
            put32(42, 2835);

            for (int y = 0; y != height; ++y) {
                // The format stores the bottom row first, so canvas row 0 goes last. In a 600-row
                // tab it starts at 54 + 2940 * 599 = 1761114.
                std::size_t const row = 54 + row_size * std::size_t(height - 1 - y);

                for (int x = 0; x != width; ++x) {
                    Color const color = get(x, y);

                    // Bytes go out as blue, green, red, the reverse of how the colour constant
                    // reads.
                    bmp[row + 3 * std::size_t(x)] = (unsigned char)(color & 0xFF);
                    bmp[row + 3 * std::size_t(x) + 1] = (unsigned char)((color >> 8) & 0xFF);
                    bmp[row + 3 * std::size_t(x) + 2] = (unsigned char)((color >> 16) & 0xFF);
                }
            }

            return bmp;
        }

        // Public but const, so the size cannot drift from the pixel buffer. A Canvas can therefore
        // be copied or moved into a new one, as returning it requires, but not assigned to.
        int const width;
        int const height;

    private:
        void glyph_at(
            int const left,
            int const top,
            BitmapFont::Glyph const& glyph,
            Color const color,
            int const scale,
            bool const bold
        )
        {
            for (int row = 0; row != BitmapFont::GLYPH_HEIGHT; ++row) {
                for (int column = 0; column != BitmapFont::GLYPH_WIDTH; ++column) {
                    if (glyph.rows[row][column] != '#') {
                        continue;
                    }

                    // Bold widens the block by one pixel whatever the scale, so the extra pixel
                    // falls on the next column's area or, after the last column, just past the
                    // glyph.
                    fill(left + column * scale, top + row * scale, scale + (bold ? 1 : 0), scale, color);
                }
            }
        }

        // Row by row from the top: the pixel at x, y is element y * width + x.
        std::vector<Color> pixels;
};


/* Knob frames. */

constexpr double PI = 3.14159265358979323846;
// 24.0 is the corner between pixels 23 and 24, which centres the knob exactly in its even-sized
// frame.
constexpr double KNOB_CENTER = KNOB_SIZE / 2.0;
// The sweep runs from -135 to 135 degrees and leaves a quarter turn open at the bottom. The jump
// of angle_at from 180 to -180 falls into that opening, so a plain from-to comparison is enough
// for the ring.
constexpr double START_ANGLE = -135.0; ///< degrees from straight up, clockwise positive
constexpr double SWEEP = 270.0;

struct KnobColors
{
        // The constants below fill these fields by position, so reordering them would swap colours
        // without a compile error.
        Color track;
        Color arc;
        Color body;
        Color body_light;
        Color pointer;
};

constexpr KnobColors FREE_KNOB = {0x38383F, ACCENT, 0x2C2C33, 0x3A3A42, 0xECECF2};
constexpr KnobColors CONTROLLED_KNOB = {0x3F3444, 0xB65CD6, 0x33283A, 0x46384F, 0xF2D2FA};

inline double angle_of_frame(int const frame) noexcept
{
    // Divides by 127, not 128, so that the last frame reaches the end of the sweep. Frame 0 gives
    // -135 and frame 127 gives 135; frames 63 and 64 lie about one degree either side of straight
    // up.
    return START_ANGLE + SWEEP * double(frame) / double(KNOB_FRAMES - 1);
}

/// Angle of a point around the knob's centre, in degrees from straight up, clockwise.
inline double angle_at(double const x, double const y) noexcept
{
    // The arguments are the rightward and the upward distance, not the usual y and x, which puts
    // zero at the top and makes clockwise positive. The point (48, 24), right of the centre, gives
    // 90.
    return std::atan2(x - KNOB_CENTER, KNOB_CENTER - y) * 180.0 / PI;
}

inline double radius_at(double const x, double const y) noexcept
{
    return std::hypot(x - KNOB_CENTER, y - KNOB_CENTER);
}

// Paints one frame into the strip, from the back forwards: track, arc, body, dotted ring if
// controlled, pointer. The top is the frame's first row in the strip.
inline void draw_knob_frame(Canvas& canvas, int const top, int const frame, bool const is_controlled)
{
    KnobColors const& colors = is_controlled ? CONTROLLED_KNOB : FREE_KNOB;
    double const end_angle = angle_of_frame(frame);

    auto in_ring = [](double x, double y, double from, double to) {
        double const r = radius_at(x, y);
        double const a = angle_at(x, y);

        // The outer radius of 22.5 stays inside the half frame of 24, so the ring does not touch
        // the frames above and below it in the strip.
        return r >= 18.5 && r <= 22.5 && a >= from && a <= to;
    };

    // Shifts canvas rows to frame rows, since the radius and angle functions know only a knob at
    // the top of the canvas. With top = 144, row 168 becomes 24, the centre. The returned lambda
    // holds the test by value because the parameter is gone once local returns.
    auto local = [top](auto inside) {
        return [inside, top](double x, double y) { return inside(x, y - top); };
    };

    canvas.shape(0, top, KNOB_SIZE, KNOB_SIZE, colors.track, local([&](double x, double y) {
                     return in_ring(x, y, START_ANGLE, START_ANGLE + SWEEP);
                 }));

    // Painted over the track, so the unused part of the track stays visible beyond end_angle. In
    // the last frame the arc covers the whole sweep.
    canvas.shape(0, top, KNOB_SIZE, KNOB_SIZE, colors.arc, local([&](double x, double y) {
                     return in_ring(x, y, START_ANGLE, end_angle);
                 }));

    // The body, lit from above: its upper half lighter.
    canvas.shape(0, top, KNOB_SIZE, KNOB_SIZE, colors.body, local([](double x, double y) {
                     return radius_at(x, y) <= 15.5;
                 }));
    canvas.shape(0, top, KNOB_SIZE, KNOB_SIZE, colors.body_light, local([](double x, double y) {
                     return radius_at(x, y) <= 15.5 && radius_at(x, y + 3.0) > 15.0;
                 }));

    if (is_controlled) {
        // A controlled knob shows a dotted inner ring: it follows its controller.
        canvas.shape(0, top, KNOB_SIZE, KNOB_SIZE, colors.arc, local([](double x, double y) {
                         double const r = radius_at(x, y);
                         // The shift makes the angle run from 0 to 360. std::fmod keeps the sign
                         // of its first argument, so negative angles would all pass the test below
                         // and turn the left half into a solid line.
                         double const a = angle_at(x, y) + 180.0;

                         // Twelve degrees drawn out of each thirty give twelve dots around the
                         // ring.
                         return r >= 11.0 && r <= 12.5 && std::fmod(a, 30.0) < 12.0;
                     }));
    }

    double const radians = end_angle * PI / 180.0;
    // Unit vector along the pointer. The cosine is negated because rows grow downwards: at 135
    // degrees both parts are about 0.71, towards the lower right.
    double const dx = std::sin(radians);
    double const dy = -std::cos(radians);

    canvas.shape(0, top, KNOB_SIZE, KNOB_SIZE, colors.pointer, local([&](double x, double y) {
                     // Distance to the pointer's segment, from radius 4 to radius 14.
                     double const px = x - KNOB_CENTER;
                     double const py = y - KNOB_CENTER;
                     // Projects the point onto the pointer's direction and clamps it to the
                     // segment, which yields the nearest point on it. The clamping also rounds
                     // both ends.
                     double const along = std::clamp(px * dx + py * dy, 4.0, 14.0);

                     // Half the stroke's width. The tip reaches 14 + 1.4 = 15.4, just inside the
                     // body's radius of 15.5, so a longer or thicker pointer would stick out of
                     // the body.
                     return std::hypot(px - along * dx, py - along * dy) <= 1.4;
                 }));
}

inline Canvas knob_strip(bool const is_controlled)
{
    // 48 * 128 = 6144 rows; frame n starts at row 48 * n.
    Canvas canvas(KNOB_SIZE, KNOB_SIZE * KNOB_FRAMES, PANEL);

    for (int frame = 0; frame != KNOB_FRAMES; ++frame) {
        draw_knob_frame(canvas, frame * KNOB_SIZE, frame, is_controlled);
    }

    return canvas;
}


/* Tab backgrounds. */

/// A framed group of editors with a heading on its top edge, in window coordinates.
struct Group
{
        // Not owned, and must not be null: draw_group reads its first character to decide whether
        // there is a heading to draw.
        char const* heading;
        int left;
        int top;
        int width;
        int height;
};

/// The frame around a block of editors of columns x rows boxes whose first box is at the
/// given body position; the heading sits on the frame's top edge.
constexpr Group group_around(
    char const* const heading,
    int const body_left,
    int const body_top,
    int const columns,
    int const rows,
    int const row_pitch
) noexcept
{
    // The frame stands 4 pixels outside the editors at the left, right and bottom and 12 above
    // them, which makes the 8 and 16 added to the sizes. With one row the pitch is multiplied by
    // zero, so such callers pass 0.
    return Group{
        heading,
        body_left - 4,
        Layout::BODY_TOP + body_top - 12,
        columns * Layout::EDITOR_WIDTH + 8,
        (rows - 1) * row_pitch + Layout::EDITOR_HEIGHT + 16,
    };
}

/// The same frame around editors that span the given width.
constexpr Group widened(Group group, int const editors_width) noexcept
{
    // Only the width changes; the left edge stays. For editors from 87 to 967 the width becomes
    // 880 + 8 = 888, and the frame runs from 83 to 971, 4 pixels beyond them on both sides.
    group.width = editors_width + 8;

    return group;
}

// The positions are written out here rather than derived from Layout::TABS, so editors moved there
// need their frame moved here as well. The About tab and unknown numbers give an empty list.
inline std::vector<Group> groups_of(int const tab)
{
    std::vector<Group> groups;

    switch (tab) {
        case SYNTH_TAB:
            // The column of the mode and the modulation levels; it starts below the patch
            // buttons.
            groups.push_back(Group{"", 10, Layout::BODY_TOP + 30, 66, 532});
            // The voices' rows run from 87 to 967, with a gap before the filters.
            groups.push_back(widened(group_around("MODULATOR", 87, 36, 15, 2, 132), 967 - 87));
            groups.push_back(widened(group_around("CARRIER", 87, 316, 15, 2, 132), 967 - 87));
            break;

        case EFFECTS_TAB:
            groups.push_back(group_around("OVERDRIVE", 74, 57, 1, 1, 0));
            groups.push_back(group_around("DISTORTION", 237, 57, 1, 1, 0));
            groups.push_back(group_around("FILTER 1", 385, 57, 4, 1, 0));
            groups.push_back(group_around("FILTER 2", 690, 57, 4, 1, 0));
            groups.push_back(group_around("ECHO", 258, 242, 8, 1, 0));
            groups.push_back(group_around("REVERB", 287, 428, 7, 1, 0));
            break;

        case CONTROLLERS_TAB:
            for (int n = 1; n <= 10; ++n) {
                static constexpr char const* headings[10] = {
                    "FLEXIBLE CONTROLLER 1",
                    "FLEXIBLE CONTROLLER 2",
                    "FLEXIBLE CONTROLLER 3",
                    "FLEXIBLE CONTROLLER 4",
                    "FLEXIBLE CONTROLLER 5",
                    "FLEXIBLE CONTROLLER 6",
                    "FLEXIBLE CONTROLLER 7",
                    "FLEXIBLE CONTROLLER 8",
                    "FLEXIBLE CONTROLLER 9",
                    "FLEXIBLE CONTROLLER 10",
                };
                // Five columns and two rows. For n = 7 the remainder 6 % 5 = 1 gives left 21 + 190
                // = 211, and 6 / 5 = 1 gives top 44 + 280 = 324.
                groups.push_back(group_around(
                    headings[n - 1], 21 + 190 * ((n - 1) % 5), 44 + 280 * ((n - 1) / 5), 3, 2, 120
                ));
            }
            break;

        case ENVELOPES_TAB:
            for (int n = 1; n <= 6; ++n) {
                static constexpr char const* headings[6] = {
                    "ENVELOPE 1",
                    "ENVELOPE 2",
                    "ENVELOPE 3",
                    "ENVELOPE 4",
                    "ENVELOPE 5",
                    "ENVELOPE 6",
                };
                // Three columns and two rows: n = 5 lands in the second column of the second row,
                // at 37 + 306 = 343 and 44 + 280 = 324.
                groups.push_back(group_around(
                    headings[n - 1], 37 + 306 * ((n - 1) % 3), 44 + 280 * ((n - 1) / 3), 5, 2, 120
                ));
            }
            break;

        case LFOS_TAB:
            for (int n = 1; n <= 8; ++n) {
                static constexpr char const* headings[8] = {
                    "LFO 1",
                    "LFO 2",
                    "LFO 3",
                    "LFO 4",
                    "LFO 5",
                    "LFO 6",
                    "LFO 7",
                    "LFO 8",
                };
                // Two columns and four rows, filled row by row: n = 4 gets left 16 + 480 = 496 and
                // top 32 + 140 = 172.
                groups.push_back(group_around(
                    headings[n - 1], 16 + 480 * ((n - 1) % 2), 32 + 140 * ((n - 1) / 2), 8, 1, 0
                ));
            }
            break;

        default:
            break;
    }

    return groups;
}

inline void draw_tab_strip(Canvas& canvas, int const active_tab)
{
    canvas.fill(0, 0, WIDTH, Layout::BODY_TOP, STRIP);

    for (int k = 0; k != Layout::TAB_COUNT; ++k) {
        // Inset by one pixel at either side, so the strip's colour shows along the edges of a
        // header.
        int const left = Layout::tab_selector_left(k) + 1;
        int const top = Layout::TAB_SELECTOR_TOP + 1;
        int const w = Layout::TAB_SELECTOR_WIDTH - 2;
        bool const is_active = k == active_tab;

        // The shown tab opens into the body below it.
        canvas.fill(left, top, w, Layout::BODY_TOP - top, is_active ? PANEL : TAB);

        if (is_active) {
            // Comes after the header's fill, which would otherwise cover this line.
            canvas.fill(left, top, w, 2, ACCENT);
        }

        canvas.centered_text(
            left, top + 2, w, Layout::TAB_SELECTOR_HEIGHT - 3, TAB_NAMES[k], is_active ? ACTIVE_TAB_TEXT : TAB_TEXT, 1, true
        );
    }

    char const* const brand = "QUIRN";
    int const brand_width = BitmapFont::text_width(brand, 2);

    // Aligned to the right: the start is worked out from the text's width, leaving 14 pixels to
    // the edge.
    canvas.text(WIDTH - brand_width - 14, 8, brand, ACCENT, 2, false);
}

inline void draw_group(Canvas& canvas, Group const& group)
{
    canvas.outline(group.left, group.top, group.width, group.height, OUTLINE);

    if (group.heading[0] != '\0') {
        // One more pixel for the bold strokes, as in centered_text.
        int const text_width = BitmapFont::text_width(group.heading, 1) + 1;

        // Interrupts the frame's top edge before the heading is written over it. The patch spans
        // rows top - 4 to top + 4, one more than the 7-pixel letters above and below, and 3 pixels
        // more at either side.
        canvas.fill(group.left + 6, group.top - 4, text_width + 6, 9, PANEL);
        canvas.text(group.left + 9, group.top - 3, group.heading, HEADING, 1, true);
    }
}

/// The caption above a parameter editor's knob, in the 16 pixels above it.
inline void draw_caption(Canvas& canvas, Layout::EditorPlace const& place)
{
    // The box starts one row below the editor's top and is 15 rows high, so it ends exactly where
    // the knob begins.
    canvas.centered_text(
        Layout::BODY_LEFT + place.left,
        Layout::BODY_TOP + place.top + 1,
        Layout::EDITOR_WIDTH,
        KNOB_TOP_IN_EDITOR - 1,
        ShortLabels::of(place.param_id),
        CAPTION
    );
}

/// A page with a folded corner and an arrow into it (import) or out of it (export).
inline void draw_patch_icon(Canvas& canvas, int const left, int const top, bool const is_import)
{
    Color const page = 0x8E8E96;

    canvas.outline(left + 7, top + 4, 16, 22, page);
    // Erases the page's upper right corner, including its part of the outline; the two lines after
    // it draw the fold and so have to follow.
    canvas.fill(left + 18, top + 4, 5, 5, PANEL);
    canvas.fill(left + 18, top + 4, 1, 5, page);
    canvas.fill(left + 18, top + 8, 5, 1, page);

    for (int i = 0; i != 3; ++i) {
        canvas.fill(left + 10, top + 13 + 3 * i, 8, 1, 0x5A5A62);
    }

    // The arrow: a shaft and a head, pointing down into the page or up out of it.
    int const shaft_left = left + 24;
    canvas.fill(shaft_left, top + 10, 2, 14, ACCENT);

    for (int i = 0; i != 4; ++i) {
        int const y = is_import ? top + 23 - i : top + 10 + i;

        canvas.fill(shaft_left - 3 + i, y, 8 - 2 * i, 1, ACCENT);
    }
}

inline Canvas tab_background(int const tab)
{
    Canvas canvas(WIDTH, HEIGHT, PANEL);

    draw_tab_strip(canvas, tab);

    for (Group const& group : groups_of(tab)) {
        draw_group(canvas, group);
    }

    // Keeps the About tab, number 5, away from Layout::TABS: it gets no parameter captions.
    if (tab < 5) {
        Layout::TabEditors const& editors = Layout::TABS[tab];

        for (int i = 0; i != editors.count; ++i) {
            draw_caption(canvas, editors.places[i]);
        }
    }

    if (tab == SYNTH_TAB) {
        int const top = Layout::BODY_TOP + Layout::PATCH_BUTTON_TOP;

        draw_patch_icon(canvas, Layout::IMPORT_BUTTON_LEFT, top, true);
        draw_patch_icon(canvas, Layout::EXPORT_BUTTON_LEFT, top, false);
    }

    return canvas;
}


/* The About tab's logo: the product's own wordmark over a waveform. */

inline Canvas logo()
{
    Canvas canvas(LOGO_WIDTH, LOGO_HEIGHT, LOGO_BACKGROUND);

    canvas.outline(0, 0, LOGO_WIDTH, LOGO_HEIGHT, OUTLINE);

    // A sine whose harmonics grow from left to right: the oscillator's morph in one stroke.
    auto wave = [](double x) {
        // Runs from 0 at the left end of the curve, x = 30, to 1 at its right end, x = 290.
        double const t = (x - 30.0) / 260.0;
        double const phase = 2.0 * PI * 3.0 * t;
        // The second and third harmonics are scaled by t, so the curve starts as a pure sine and
        // gains them gradually over its three periods.
        double const y = std::sin(phase) + t * 0.45 * std::sin(2.0 * phase) + t * 0.3 * std::sin(3.0 * phase);

        // Centred on row 92 with 34 pixels per unit, subtracted because rows grow downwards: a
        // value of 1 lies on row 58, -1 on row 126.
        return 92.0 - 34.0 * y;
    };

    canvas.shape(30, 40, 260, 110, ACCENT, [&](double x, double y) {
        if (x < 30.0 || x > 290.0) {
            return false;
        }

        double const slope = (wave(x + 0.5) - wave(x - 0.5));
        // Turns the vertical distance into roughly the perpendicular one; without it steep parts
        // of the curve would look thinner. At a slope of 3 a point 5 pixels above the curve counts
        // as 5 / sqrt(10), about 1.58, and is still painted.
        double const distance = std::fabs(y - wave(x)) / std::sqrt(1.0 + slope * slope);

        return distance <= 1.6;
    });

    char const* const name = "QUIRN";
    int const name_width = BitmapFont::text_width(name, 8);

    // At scale 8 the letters are 56 pixels high and fill rows 160 to 215, which leaves 20 rows
    // free before the tagline at 236.
    canvas.text((LOGO_WIDTH - name_width) / 2, 160, name, ACTIVE_TAB_TEXT, 8, false);

    char const* const tagline = "SYNTHESIZER";
    int const tagline_width = BitmapFont::text_width(tagline, 2);

    canvas.text((LOGO_WIDTH - tagline_width) / 2, 236, tagline, TAB_TEXT, 2, false);

    return canvas;
}


/// Every bitmap resource: its name, its file name and how to draw it.
struct Resource
{
        char const* name;
        char const* file_name;
        int width;
        int height;
};

// The position of an entry is the argument draw() takes for it. The sizes repeat those of the
// canvases drawn there and must follow them when they change.
inline constexpr Resource RESOURCES[9] = {
    {"SYNTH", "synth.bmp", WIDTH, HEIGHT},
    {"EFFECTS", "effects.bmp", WIDTH, HEIGHT},
    {"CONTROLLERS", "controllers.bmp", WIDTH, HEIGHT},
    {"ENVELOPES", "envelopes.bmp", WIDTH, HEIGHT},
    {"LFOS", "lfos.bmp", WIDTH, HEIGHT},
    {"ABOUT", "about.bmp", WIDTH, HEIGHT},
    {"KNOBSTATESFREE", "knob_states_free.bmp", KNOB_SIZE, KNOB_SIZE* KNOB_FRAMES},
    {"KNOBSTATESCONTROLLED", "knob_states_controlled.bmp", KNOB_SIZE, KNOB_SIZE* KNOB_FRAMES},
    {"VSTLOGO", "vst_logo.bmp", LOGO_WIDTH, LOGO_HEIGHT},
};

// Expects 0 to 8, a position in RESOURCES. Positions below TAB_COUNT double as tab numbers, which
// is why the tabs come first in the table.
inline Canvas draw(int const resource_index)
{
    if (resource_index < Layout::TAB_COUNT) {
        return tab_background(resource_index);
    }

    switch (resource_index) {
        // Literal positions of the two knob strips, directly after the six tabs; another tab would
        // shift them and these cases with them.
        case 6:
            return knob_strip(false);
        case 7:
            return knob_strip(true);
        default:
            // Position 8, and also whatever larger number is passed.
            return logo();
    }
}

}

}

#endif
