#ifndef QUIRN__SYNTH__SERIALIZER_HPP
#define QUIRN__SYNTH__SERIALIZER_HPP

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include "synth/synth.hpp"


namespace QUIRN
{

/**
 * The patch text: a "[quirn]" section with two lines per parameter, its ratio and its
 * controller identifier divided by 256, each a fixed-point number with 15 decimals:
 *
 *     [quirn]
 *     MIX = 1.000000000000000
 *     MIXctl = 0.000000000000000
 *     ...
 *
 * Writing reads only the synthesizer's published values, so any thread may do it. Reading
 * turns the text into messages on the synthesizer's queue and never touches a parameter;
 * the queue's consumer applies them. Numbers are written and read with "." as the decimal
 * point whatever locale the host process has set.
 */
class Serializer
{
    public:
        typedef std::vector<std::string> Lines;

        static constexpr std::size_t MAX_SIZE = 262144;
        static constexpr std::size_t MAX_LINE_LENGTH = MAX_SIZE - 1;
        static constexpr std::size_t LINE_BUFFER_SIZE = 128;

        static std::string serialize(Synth const* synth);

        /**
         * Queues the patch: every parameter first goes back to its default with no controller,
         * then each accepted line is applied in order. A non-empty text without a "[quirn]"
         * section is not a patch: it is refused, nothing is queued and the result is false.
         * Messages that do not fit into a full queue are dropped.
         */
        static bool import(Synth* synth, std::string const& text);

        /**
         * The same, but when the queue is full, drain() is called (it is expected to let the
         * queue's consumer apply what is queued, for example Synth::process_messages() while
         * nothing renders) and the push is tried once more, so a patch longer than the queue
         * holds is applied whole.
         */
        template<class DrainFunction>
        static bool import(Synth* synth, std::string const& text, DrainFunction drain);

        /**
         * The messages that import() would queue, in the same order, for a consumer that
         * applies them all in one go; false, and nothing collected, for a text that is not a
         * patch.
         */
        static bool collect(
            Synth const* synth,
            std::string const& text,
            std::vector<Synth::Message>& messages
        );

        /// The number that a ratio, written into a patch, reads back as.
        static Number as_written(Number const ratio);

        /// Whether import() would accept the text.
        static bool is_patch(std::string const& text);

        static Lines parse_lines(std::string const& text);

        static Synth::ControllerId float_to_controller_id(Number const value) noexcept;
        static Number controller_id_to_float(Synth::ControllerId const controller_id) noexcept;

        static Number to_number(std::string const& text) noexcept;

        static bool parse_section_name(std::string const& line, char* name) noexcept;

    private:
        static constexpr std::size_t SECTION_NAME_SIZE = 7;
        static constexpr std::size_t SECTION_NAME_MAX_LENGTH = SECTION_NAME_SIZE - 1;
        static constexpr std::size_t PARAM_NAME_MAX_LENGTH = 6;
        static constexpr std::size_t SUFFIX_MAX_LENGTH = 3;

        typedef std::string::const_iterator Position;

        class SilentDrain
        {
            public:
                void operator()() const noexcept {}
        };

        /// Takes the place of the drain when the messages are collected instead of queued.
        class Collector
        {
            public:
                explicit Collector(std::vector<Synth::Message>& messages) noexcept;

                std::vector<Synth::Message>& messages;
        };

        template<class DrainFunction>
        static bool import_lines(Synth* synth, Lines const& lines, DrainFunction& drain);

        template<class DrainFunction>
        static void push(Synth* synth, Synth::Message const& message, DrainFunction& drain);

        static void push(Synth* synth, Synth::Message const& message, Collector& collector);

        template<class DrainFunction>
        static void reset_all_params_to_default(Synth* synth, DrainFunction& drain);

        template<class DrainFunction>
        static void process_lines(Synth* synth, Lines const& lines, DrainFunction& drain);

        template<class DrainFunction>
        static void process_line(Synth* synth, std::string const& line, DrainFunction& drain);

        static bool has_patch_section(Lines const& lines) noexcept;
        static bool is_blank(Lines const& lines) noexcept;
        static bool is_patch_section_name(char const* name) noexcept;

        static void append_line(
            std::string& text,
            std::string const& name,
            char const* separator,
            Number const number
        );

        static std::size_t skip_byte_order_mark(std::string const& text) noexcept;

        static bool parse_param_name(Position& it, Position const& end, std::string& name);
        static bool parse_suffix(Position& it, Position const& end, std::string& suffix);
        static bool parse_equal_sign(Position& it, Position const& end) noexcept;
        static bool parse_number(Position& it, Position const& end, Number& number);
        static bool is_at_least_one(std::string const& number) noexcept;

        static bool skipping_remaining_whitespace_or_comment_reaches_the_end(
            Position& it,
            Position const& end
        ) noexcept;

        static void skip_whitespace(Position& it, Position const& end) noexcept;

        static bool is_digit(char const c) noexcept;
        static bool is_capital_letter(char const c) noexcept;
        static bool is_lowercase_letter(char const c) noexcept;
        static bool is_line_break(char const c) noexcept;
        static bool is_inline_whitespace(char const c) noexcept;
        static bool is_comment_leader(char const c) noexcept;
        static bool is_section_name_char(char const c) noexcept;
};


inline std::string Serializer::serialize(Synth const* synth)
{
    std::string text;

    text.reserve(16 * 1024);
    text += "[quirn]\r\n";

    for (int i = 0; i != Synth::PARAM_ID_COUNT; ++i) {
        Synth::ParamId const param_id = (Synth::ParamId)i;
        std::string const name = Synth::get_param_name(param_id);

        if (name.empty()) {
            continue;
        }

        append_line(text, name, " = ", synth->get_param_ratio_to_store(param_id));
        append_line(
            text,
            name,
            "ctl = ",
            controller_id_to_float(synth->get_param_controller_id_atomic(param_id))
        );
    }

    return text;
}


inline void Serializer::append_line(
    std::string& text,
    std::string const& name,
    char const* separator,
    Number const number
)
{
    /*
    std::to_chars() is locale-free, and in fixed notation with a precision it gives the same
    correctly rounded digits as the "%.15f" printf format.
    */
    char buffer[LINE_BUFFER_SIZE];
    char* const end = buffer + LINE_BUFFER_SIZE - 3;
    std::size_t const name_length = std::min(name.size(), (std::size_t)32);
    std::size_t const separator_length = std::strlen(separator);
    char* position = buffer;

    std::memcpy(position, name.data(), name_length);
    position += name_length;
    std::memcpy(position, separator, separator_length);
    position += separator_length;

    /* The reader refuses a sign: -0.0 and anything below 0 are written as 0. */
    Number const unsigned_number = number > 0.0 ? number : 0.0;
    std::to_chars_result const result = std::to_chars(
        position, end, unsigned_number, std::chars_format::fixed, 15
    );

    position = result.ec == std::errc() ? result.ptr : position;
    *position++ = '\r';
    *position++ = '\n';

    text.append(buffer, (std::size_t)(position - buffer));
}


inline Number Serializer::controller_id_to_float(Synth::ControllerId const controller_id) noexcept
{
    return (Number)controller_id * 0.00390625;
}


inline Synth::ControllerId Serializer::float_to_controller_id(Number const value) noexcept
{
    /* round() rounds half away from zero; 1.0 gives 256, which wraps to 0 (no controller). */
    return (Synth::ControllerId)(Byte)(unsigned int)std::round(value * 256.0);
}


inline bool Serializer::import(Synth* synth, std::string const& text)
{
    SilentDrain drain;

    return import(synth, text, drain);
}


template<class DrainFunction>
bool Serializer::import(Synth* synth, std::string const& text, DrainFunction drain)
{
    return import_lines(synth, parse_lines(text), drain);
}


inline Serializer::Collector::Collector(std::vector<Synth::Message>& messages) noexcept
    : messages(messages)
{
}


inline bool Serializer::collect(
    Synth const* synth,
    std::string const& text,
    std::vector<Synth::Message>& messages
)
{
    Collector collector(messages);

    messages.clear();

    /* Nothing is pushed onto the synthesizer's queue, so its address stays unwritten. */
    return import_lines(const_cast<Synth*>(synth), parse_lines(text), collector);
}


inline void Serializer::push(Synth*, Synth::Message const& message, Collector& collector)
{
    collector.messages.push_back(message);
}


inline bool Serializer::is_patch(std::string const& text)
{
    Lines const lines = parse_lines(text);

    return is_blank(lines) || has_patch_section(lines);
}


template<class DrainFunction>
bool Serializer::import_lines(Synth* synth, Lines const& lines, DrainFunction& drain)
{
    if (!is_blank(lines) && !has_patch_section(lines)) {
        return false;
    }

    reset_all_params_to_default(synth, drain);
    process_lines(synth, lines, drain);

    return true;
}


template<class DrainFunction>
void Serializer::push(Synth* synth, Synth::Message const& message, DrainFunction& drain)
{
    if (synth->push_message(message)) {
        return;
    }

    drain();
    synth->push_message(message);
}


template<class DrainFunction>
void Serializer::reset_all_params_to_default(Synth* synth, DrainFunction& drain)
{
    /*
    The controller goes first: releasing a controller leaves the parameter at the
    controller's level, which would override a default set before it.
    */
    for (int i = 0; i != Synth::PARAM_ID_COUNT; ++i) {
        Synth::ParamId const param_id = (Synth::ParamId)i;

        push(
            synth,
            Synth::Message(Synth::ASSIGN_CONTROLLER, param_id, 0.0, Synth::NO_CONTROLLER),
            drain
        );
        push(
            synth,
            Synth::Message(Synth::SET_PARAM, param_id, synth->get_param_default_ratio(param_id), 0),
            drain
        );
    }
}


inline std::size_t Serializer::skip_byte_order_mark(std::string const& text) noexcept
{
    return (
               text.size() >= 3 && text[0] == '\xef' && text[1] == '\xbb' && text[2] == '\xbf'
           )
        ? 3
        : 0;
}


inline Serializer::Lines Serializer::parse_lines(std::string const& text)
{
    Lines lines;
    std::size_t const size = text.size();
    std::size_t position = skip_byte_order_mark(text);

    while (position < size) {
        std::size_t line_end = position;

        while (line_end < size && !is_line_break(text[line_end])) {
            ++line_end;
        }

        std::size_t const length = std::min(line_end - position, MAX_LINE_LENGTH);

        if (length > 0) {
            lines.emplace_back(text, position, length);
        }

        position = line_end + 1;
    }

    return lines;
}


inline bool Serializer::is_blank(Lines const& lines) noexcept
{
    for (std::string const& line : lines) {
        for (char const c : line) {
            if (!is_inline_whitespace(c)) {
                return false;
            }
        }
    }

    return true;
}


inline bool Serializer::has_patch_section(Lines const& lines) noexcept
{
    char name[SECTION_NAME_SIZE];

    for (std::string const& line : lines) {
        if (parse_section_name(line, name) && is_patch_section_name(name)) {
            return true;
        }
    }

    return false;
}


inline bool Serializer::is_patch_section_name(char const* name) noexcept
{
    return std::strncmp(name, "quirn", SECTION_NAME_SIZE) == 0;
}


template<class DrainFunction>
void Serializer::process_lines(Synth* synth, Lines const& lines, DrainFunction& drain)
{
    char section_name[SECTION_NAME_SIZE];
    bool is_in_section = false;

    for (std::string const& line : lines) {
        if (parse_section_name(line, section_name)) {
            is_in_section = is_patch_section_name(section_name);
        } else if (is_in_section) {
            process_line(synth, line, drain);
        }
    }
}


inline bool Serializer::parse_section_name(std::string const& line, char* name) noexcept
{
    Position it = line.begin();
    Position const end = line.end();
    std::size_t length = 0;

    std::fill_n(name, SECTION_NAME_SIZE, '\x00');

    skip_whitespace(it, end);

    if (it == end || *it != '[') {
        return false;
    }

    ++it;
    skip_whitespace(it, end);

    for (; it != end && is_section_name_char(*it); ++it) {
        if (length != SECTION_NAME_MAX_LENGTH) {
            name[length++] = *it;
        }
    }

    skip_whitespace(it, end);

    if (it == end || *it != ']') {
        return false;
    }

    ++it;

    return skipping_remaining_whitespace_or_comment_reaches_the_end(it, end);
}


template<class DrainFunction>
void Serializer::process_line(Synth* synth, std::string const& line, DrainFunction& drain)
{
    Position it = line.begin();
    Position const end = line.end();
    std::string param_name;
    std::string suffix;
    Number number;

    skip_whitespace(it, end);

    if (it == end || is_comment_leader(*it)) {
        return;
    }

    if (
        !parse_param_name(it, end, param_name) || !parse_suffix(it, end, suffix) || !parse_equal_sign(it, end) || !parse_number(it, end, number) || !skipping_remaining_whitespace_or_comment_reaches_the_end(it, end)
    ) {
        return;
    }

    Synth::ParamId const param_id = Synth::get_param_id(param_name);

    if (param_id == Synth::PARAM_ID_COUNT) {
        return;
    }

    if (suffix.empty()) {
        push(synth, Synth::Message(Synth::SET_PARAM, param_id, number, 0), drain);
    } else if (suffix == "ctl") {
        push(
            synth,
            Synth::Message(Synth::ASSIGN_CONTROLLER, param_id, 0.0, float_to_controller_id(number)),
            drain
        );
    }
}


inline bool Serializer::parse_param_name(Position& it, Position const& end, std::string& name)
{
    while (it != end && (is_capital_letter(*it) || is_digit(*it))) {
        if (name.size() == PARAM_NAME_MAX_LENGTH) {
            return false;
        }

        name += *it;
        ++it;
    }

    return !name.empty() && it != end;
}


inline bool Serializer::parse_suffix(Position& it, Position const& end, std::string& suffix)
{
    while (it != end && is_lowercase_letter(*it)) {
        if (suffix.size() == SUFFIX_MAX_LENGTH) {
            return false;
        }

        suffix += *it;
        ++it;
    }

    return suffix.empty() || suffix == "ctl";
}


inline bool Serializer::parse_equal_sign(Position& it, Position const& end) noexcept
{
    skip_whitespace(it, end);

    if (it == end || *it != '=') {
        return false;
    }

    ++it;
    skip_whitespace(it, end);

    return true;
}


inline bool Serializer::parse_number(Position& it, Position const& end, Number& number)
{
    std::string digits;
    bool has_point = false;

    for (; it != end && (is_digit(*it) || *it == '.'); ++it) {
        if (*it == '.') {
            if (has_point) {
                return false;
            }

            has_point = true;
        }

        digits += *it;
    }

    if (digits.empty()) {
        return false;
    }

    Number const value = to_number(digits);

    number = value < 0.0 ? 0.0 : (value > 1.0 ? 1.0 : value);

    return true;
}


inline Number Serializer::as_written(Number const ratio)
{
    std::string line;

    append_line(line, "", "", ratio);
    line.resize(line.size() - 2); /* the line break */

    return to_number(line);
}


inline Number Serializer::to_number(std::string const& text) noexcept
{
    /*
    std::from_chars() is locale-free and gives the nearest double. It wants a digit before
    a trailing point and after a leading one, so ".5" and "5." are completed first; a lone
    point has no digits at all and counts as 0.
    */
    std::string number = text;

    if (number.empty() || number == ".") {
        return 0.0;
    }

    if (number.front() == '.') {
        number.insert(number.begin(), '0');
    }

    if (number.back() == '.') {
        number.push_back('0');
    }

    Number value = 0.0;
    char const* const first = number.data();
    char const* const last = first + number.size();
    std::from_chars_result const result = std::from_chars(first, last, value, std::chars_format::fixed);

    if (result.ec == std::errc::result_out_of_range) {
        return is_at_least_one(number) ? 1.0 : 0.0;
    }

    if (result.ec != std::errc() || !std::isfinite(value)) {
        return 0.0;
    }

    return value;
}


inline bool Serializer::is_at_least_one(std::string const& number) noexcept
{
    /*
    Without a sign or an exponent, only a whole part of over 300 digits can overflow; any other
    number out of range lies below the smallest double, and its nearest double is 0.
    */
    std::size_t const first_significant_digit = number.find_first_not_of('0');

    return first_significant_digit < number.size() && number[first_significant_digit] != '.';
}


inline bool Serializer::skipping_remaining_whitespace_or_comment_reaches_the_end(
    Position& it,
    Position const& end
) noexcept
{
    skip_whitespace(it, end);

    return it == end || is_comment_leader(*it);
}


inline void Serializer::skip_whitespace(Position& it, Position const& end) noexcept
{
    while (it != end && is_inline_whitespace(*it)) {
        ++it;
    }
}


inline bool Serializer::is_digit(char const c) noexcept
{
    return c >= '0' && c <= '9';
}


inline bool Serializer::is_capital_letter(char const c) noexcept
{
    return c >= 'A' && c <= 'Z';
}


inline bool Serializer::is_lowercase_letter(char const c) noexcept
{
    return c >= 'a' && c <= 'z';
}


inline bool Serializer::is_line_break(char const c) noexcept
{
    return c == '\r' || c == '\n';
}


inline bool Serializer::is_inline_whitespace(char const c) noexcept
{
    return c == ' ' || c == '\t';
}


inline bool Serializer::is_comment_leader(char const c) noexcept
{
    return c == ';';
}


inline bool Serializer::is_section_name_char(char const c) noexcept
{
    return is_digit(c) || is_capital_letter(c) || is_lowercase_letter(c);
}

}

#endif
