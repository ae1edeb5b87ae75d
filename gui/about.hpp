#ifndef QUIRN__GUI__ABOUT_HPP
#define QUIRN__GUI__ABOUT_HPP

#include <string>
#include <vector>

#include "gui/widget.hpp"


namespace QUIRN
{

/**
 * The About tab's text: the product's name and version, a line on what it is and short usage
 * notes, centred line by line, with the logo to its left when the editor shows it. The one
 * widget without a tooltip.
 */
class AboutText : public Widget
{
    public:
        static constexpr int LEFT = 10;
        static constexpr int TOP = 10;
        static constexpr int WIDTH = 960;
        static constexpr int HEIGHT = 546;

        static constexpr int FIRST_LINE_TOP = 23;
        static constexpr int LINE_HEIGHT = 25;
        static constexpr int EMPTY_LINE_HEIGHT = 12;
        static constexpr int FONT_SIZE = 14;
        static constexpr int PADDING = 10;

        static constexpr int LOGO_LEFT = 5;
        static constexpr int LOGO_TOP = 123;
        static constexpr int LOGO_WIDTH = 320;
        static constexpr int LOGO_HEIGHT = 299;

        /// With a logo the text keeps to the column right of it.
        static constexpr int TEXT_LEFT_WITH_LOGO = 330;

        /// Lines separated by line feeds, the last one ended by one too.
        static char const* const TEXT;

        /// Splits a text at its line feeds: k line feeds give k + 1 lines, empty ones kept.
        static std::vector<std::string> split_lines(char const* const text);

        /// logo: a bitmap that the editor owns, or null for none.
        explicit AboutText(Image const logo);
        virtual ~AboutText() override;

        virtual bool paint() override;

        std::vector<std::string> const& get_lines() const noexcept { return lines; }
        Image get_logo() const noexcept { return logo; }

    private:
        Image const logo;
        std::vector<std::string> lines;
};

}

#endif
