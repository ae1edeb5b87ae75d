/*
 * Builds and paints the text of the About tab. The constructor splits the fixed text into lines
 * once, and paint() then walks that stored list from top to bottom, so painting does not parse the
 * text again. The optional logo decides which column the lines are centred in.
 */
#include "gui/about.hpp"

#include "gui/gui.hpp"
#include "plugin/version.hpp"


namespace QUIRN
{

// QUIRN_VERSION has to be a string literal, because the compiler joins it to the literals around
// it.
char const* const AboutText::TEXT = ("QUIRN (version " QUIRN_VERSION ")\n"
                                     "A MIDI driven, performance oriented, versatile synthesizer\n"
                                     "\n"
                                     "\n"
                                     "\n"
                                     "Usage\n"
                                     "\n"
                                     "Move the cursor over a knob, and use the mouse wheel\n"
                                     "for adjusting its value, or start dragging it.\n"
                                     "\n"
                                     "Hold down the \"Control\" key while adjusting a knob\n"
                                     "for fine grained adjustments.\n"
                                     "\n"
                                     "Double click on a knob to reset it to its default value.\n"
                                     "\n"
                                     "Click on the area below a knob to assign a controller to it.\n"
                                     "\n"
                                     "It is recommended to use a small buffer size for lower latency,\n"
                                     "for example, 3-6 milliseconds, or 128 or 256 samples\n"
                                     "at 44.1 kHz sample rate.\n"
);


std::vector<std::string> AboutText::split_lines(char const* const text)
{
    std::vector<std::string> lines;
    std::string line;

    for (char const* c = text; *c != '\0'; ++c) {
        if (*c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += *c;
        }
    }

    // Adds what follows the last line feed, even if that is nothing: "a\n\nb" gives "a", "" and
    // "b", and an empty text gives one empty line.
    lines.push_back(line);

    return lines;
}


AboutText::AboutText(Image const logo)
    : Widget(TEXT, LEFT, TOP, WIDTH, HEIGHT, ABOUT_TEXT),
      logo(logo),
      lines(split_lines(TEXT))
{
}


AboutText::~AboutText()
{
    lines.clear();
}


bool AboutText::paint()
{
    fill_rectangle(0, 0, width, height, 0x000000);

    // Without a logo the column spans all 960 pixels. With one it starts at 330 and is 630 wide,
    // clear of the logo, which ends at 5 + 320 = 325.
    int const column_left = logo == nullptr ? 0 : TEXT_LEFT_WITH_LOGO;
    int const column_width = width - column_left;
    int top = FIRST_LINE_TOP;

    for (std::string const& line : lines) {
        draw_text(
            line.c_str(),
            FONT_SIZE,
            column_left,
            top,
            column_width,
            LINE_HEIGHT,
            GUI::TEXT_COLOR,
            0x000000,
            FontWeight::NORMAL,
            PADDING,
            TextAlignment::CENTER
        );

        // The first two lines lie at 23 and 48, the three empty ones at 73, 85 and 97, and "Usage"
        // at 109.
        top += line.empty() ? EMPTY_LINE_HEIGHT : LINE_HEIGHT;
    }

    if (logo != nullptr) {
        draw_image(logo, LOGO_LEFT, LOGO_TOP, LOGO_WIDTH, LOGO_HEIGHT);
    }

    return true;
}

}
