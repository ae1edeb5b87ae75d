#include "plugin/state.hpp"

#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

#include "synth/serializer.hpp"
#include "synth/synth.hpp"

#include "plugin/plugin.hpp"


namespace QUIRN
{

namespace PluginState
{

using namespace Steinberg;


static char const* const SECTION_NAME = "levels";


std::string read_text(IBStream& stream, std::size_t const max_size)
{
    /* Grown as the bytes come: a state is far shorter than the most that may be read. */
    std::string text;

    while (text.size() != max_size) {
        char byte = '\x00';
        int32 read = 0;

        if (stream.read(&byte, 1, &read) != kResultOk || read != 1 || byte == '\x00') {
            break;
        }

        text.push_back(byte);
    }

    /* A full buffer loses its last byte to the end of the text. */
    if (text.size() == max_size && !text.empty()) {
        text.pop_back();
    }

    return text;
}


bool HostLevels::is_host_parameter(std::size_t const index) noexcept
{
    return index < COUNT && index_of(param_id_of(index)) == index;
}


std::size_t HostLevels::index_of(Vst::ParamID const id) noexcept
{
    if (id == Vst3Plugin::Controller::PITCH_WHEEL_PARAM_ID) {
        return PITCH_WHEEL;
    }

    return id < 128 && Synth::is_supported_midi_controller((Byte)id) ? (std::size_t)id : COUNT;
}


Vst::ParamID HostLevels::param_id_of(std::size_t const index) noexcept
{
    return index == PITCH_WHEEL ? Vst3Plugin::Controller::PITCH_WHEEL_PARAM_ID : (Vst::ParamID)index;
}


HostLevels::HostLevels() noexcept
{
    std::fill_n(levels, COUNT, UNSET);
}


std::string HostLevels::line_name(std::size_t const index)
{
    return index == PITCH_WHEEL ? "PW" : "CC" + std::to_string(index);
}


void HostLevels::append_number(std::string& text, Number const number)
{
    /*
    The shortest decimal that reads back as the same double, locale-free: 15 decimals, as in
    the patch, would round a level such as 64/127 that a host hands on from MIDI, and the
    restored sound would differ from the saved one. It is padded to the patch's 15 decimals, so
    that a level they hold exactly reads as before. In fixed notation, a number from 0 to 1
    takes at most 326 characters (the tiniest, some 300 zeros before their digits); adding 0.0
    turns a -0.0 into 0.0.
    */
    char buffer[352];
    std::to_chars_result const result = std::to_chars(
        buffer, buffer + sizeof(buffer), number + 0.0, std::chars_format::fixed
    );

    if (result.ec != std::errc()) {
        return;
    }

    std::string digits(buffer, result.ptr);

    if (digits.find('.') == std::string::npos) {
        digits += '.';
    }

    std::size_t const decimals = digits.size() - digits.find('.') - 1;

    text += digits;
    text.append(decimals < DECIMALS ? DECIMALS - decimals : 0, '0');
}


void HostLevels::write(std::string& text) const
{
    bool has_section = false;

    for (std::size_t index = 0; index != COUNT; ++index) {
        if (levels[index] == UNSET) {
            continue;
        }

        if (!has_section) {
            text += "[";
            text += SECTION_NAME;
            text += "]\r\n";
            has_section = true;
        }

        text += line_name(index);
        text += " = ";
        append_number(text, levels[index]);
        text += "\r\n";
    }
}


void HostLevels::read(std::string const& text)
{
    std::fill_n(levels, COUNT, UNSET);

    char section[8];
    bool is_in_section = false;

    for (std::string const& line : Serializer::parse_lines(text)) {
        std::size_t index;
        Number level;

        if (Serializer::parse_section_name(line, section)) {
            is_in_section = std::strcmp(section, SECTION_NAME) == 0;
        } else if (is_in_section && parse_line(line, index, level)) {
            levels[index] = level;
        }
    }
}


static std::string trimmed(std::string const& text)
{
    std::size_t const first = text.find_first_not_of(" \t");

    if (first == std::string::npos) {
        return "";
    }

    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}


bool HostLevels::parse_line(std::string const& line, std::size_t& index, Number& level)
{
    std::size_t const equal_sign = line.find('=');

    if (equal_sign == std::string::npos) {
        return false;
    }

    std::string const name = trimmed(line.substr(0, equal_sign));
    std::string const value = trimmed(line.substr(equal_sign + 1));

    for (index = 0; index != COUNT; ++index) {
        if (is_host_parameter(index) && line_name(index) == name) {
            break;
        }
    }

    if (index == COUNT || value.empty()) {
        return false;
    }

    char const* const end = value.data() + value.size();
    std::from_chars_result const result = std::from_chars(value.data(), end, level);

    if (result.ec != std::errc() || result.ptr != end || !(level >= 0.0 && level <= 1.0)) {
        return false;
    }

    level += 0.0;

    return true;
}

}

}
