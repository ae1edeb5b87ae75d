#ifndef QUIRN__PLUGIN__STATE_HPP
#define QUIRN__PLUGIN__STATE_HPP

#include <cstddef>
#include <string>

#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/vst/vsttypes.h"

#include "dsp/dsp.hpp"


namespace QUIRN
{

/**
 * What the processor's state holds: the patch text, then, after its "[quirn]" section, a
 * "[levels]" section with the levels that the host has given its parameters (the pitch wheel
 * and the MIDI controllers). A patch reader skips the second section, and a state without one,
 * like that of a fresh instance, is the plain patch text.
 */
namespace PluginState
{

/// Reads the stream one byte per call, up to its end, a NUL byte or max_size - 1 bytes.
std::string read_text(Steinberg::IBStream& stream, std::size_t const max_size);


/// The host parameters' levels, by index: the MIDI controllers by number, then the pitch wheel.
class HostLevels
{
    public:
        static constexpr std::size_t PITCH_WHEEL = 128;
        static constexpr std::size_t COUNT = 129;

        /// The level of a parameter that the host has not set.
        static constexpr Number UNSET = -1.0;

        /// The index of a host parameter; COUNT for any other id.
        static std::size_t index_of(Steinberg::Vst::ParamID const id) noexcept;

        static Steinberg::Vst::ParamID param_id_of(std::size_t const index) noexcept;

        /// Whether the index belongs to a host parameter (not every controller number has one).
        static bool is_host_parameter(std::size_t const index) noexcept;

        HostLevels() noexcept;

        /// Appends the "[levels]" section, unless no level is set.
        void write(std::string& text) const;

        /// The levels of the text's "[levels]" section; every other one is unset.
        void read(std::string const& text);

        Number levels[COUNT];

    private:
        /// As many decimals as the patch's numbers have, or more where they would not be exact.
        static constexpr std::size_t DECIMALS = 15;

        static std::string line_name(std::size_t const index);
        static void append_number(std::string& text, Number const number);
        static bool parse_line(std::string const& line, std::size_t& index, Number& level);
};

}

}

#endif
