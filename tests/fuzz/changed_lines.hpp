#ifndef QUIRN__TESTS__FUZZ__CHANGED_LINES_HPP
#define QUIRN__TESTS__FUZZ__CHANGED_LINES_HPP

#include <cstddef>
#include <string>


namespace QUIRN
{

/*
The lines of a written patch (or state) that a reader starting from the default patch needs to
arrive at the same settings: the first line (the section header), and every line that is not
the same line of the default text, in their order. Lines end with "\r\n", as written ones do.
*/
inline std::string changed_lines(std::string const& written, std::string const& defaults)
{
    std::string changed;
    std::size_t at = 0;
    std::size_t default_at = 0;

    while (at < written.size()) {
        std::size_t const line_break = written.find("\r\n", at);
        std::size_t const end = line_break == std::string::npos ? written.size() : line_break + 2;
        std::size_t const default_break = defaults.find("\r\n", default_at);
        bool const has_default_line = default_break != std::string::npos;

        if (
            at == 0 || !has_default_line || written.compare(at, end - at, defaults, default_at, default_break + 2 - default_at) != 0
        ) {
            changed.append(written, at, end - at);
        }

        at = end;
        default_at = has_default_line ? default_break + 2 : defaults.size();
    }

    return changed;
}

}

#endif
