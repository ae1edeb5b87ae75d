#ifndef QUIRN__TESTS__SUPPORT__PLUGIN_HPP
#define QUIRN__TESTS__SUPPORT__PLUGIN_HPP

/// Shared code for tests that drive the built module through the host: loading the bundle once per
/// test program, rendering blocks with scheduled events, and patch texts.

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tools/host/host.hpp"


namespace QUIRN
{

namespace PluginTesting
{

constexpr double SAMPLE_RATE = 44100.0;
constexpr Steinberg::int32 BLOCK_SIZE = 256;


inline std::string bundle_path()
{
    return QUIRN_TEST_BUNDLE;
}


/// The bundle, loaded on first use and kept for the whole test program, as a host keeps it.
inline Host::Module& module()
{
    static Host::Module* const loaded = [] {
        Host::Module* const m = new Host::Module();
        m->load(bundle_path());
        return m;
    }();

    return *loaded;
}


/// Frequency of a note in twelve-tone equal temperament with A4 (note 69) at 440 Hz.
inline double note_frequency(double const note)
{
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}


/// Schedules the events of the block that starts at sample `first`.
typedef std::function<
    void(Steinberg::int32 first, Host::EventList& events, Host::ParameterChanges& changes)>
    Schedule;


/// Renders `total` samples in host blocks of `block` and returns both channels, as doubles.
inline std::vector<std::vector<double>> render(
    Host::Instrument& instrument,
    std::size_t const total,
    Steinberg::int32 const block,
    Schedule const& schedule
)
{
    std::vector<std::vector<double>> channels(2);
    Host::EventList events;
    Host::ParameterChanges changes;

    for (std::size_t first = 0; first < total; first += (std::size_t)block) {
        Steinberg::int32 const count = (Steinberg::int32)std::min(
            (std::size_t)block, total - first
        );

        events.clear();
        changes.clear();

        if (schedule) {
            schedule((Steinberg::int32)first, events, changes);
        }

        instrument.process(count, &events, &changes);

        Host::OutputBuffers const& output = instrument.output();

        for (Steinberg::int32 i = 0; i != count; ++i) {
            if (instrument.sample_size() == Steinberg::Vst::kSample64) {
                channels[0].push_back(output.left64[(std::size_t)i]);
                channels[1].push_back(output.right64[(std::size_t)i]);
            } else {
                channels[0].push_back((double)output.left32[(std::size_t)i]);
                channels[1].push_back((double)output.right32[(std::size_t)i]);
            }
        }
    }

    return channels;
}


/// A note-on at sample `at` of the whole rendering (nothing else).
inline Schedule note_at(Steinberg::int32 const at, Steinberg::int16 const note, float const velocity = 1.0f)
{
    return [=](Steinberg::int32 first, Host::EventList& events, Host::ParameterChanges&) {
        if (at >= first && at < first + BLOCK_SIZE) {
            events.add_note_on(at - first, note, velocity);
        }
    };
}


/// An instrument of the shared module, created and started; fails the test when it cannot be.
inline std::unique_ptr<Host::Instrument> start_instrument(
    Steinberg::int32 const sample_size = Steinberg::Vst::kSample32,
    std::string const& patch = "",
    Steinberg::int32 const max_block = BLOCK_SIZE
)
{
    std::unique_ptr<Host::Instrument> instrument(new Host::Instrument());

    EXPECT_TRUE(module().is_loaded()) << module().error();
    EXPECT_TRUE(instrument->create(module())) << instrument->error();

    if (!patch.empty()) {
        EXPECT_EQ(Steinberg::kResultOk, instrument->set_state(patch));
    }

    EXPECT_TRUE(instrument->start(SAMPLE_RATE, max_block, sample_size)) << instrument->error();

    return instrument;
}


inline std::vector<double> tail(std::vector<double> const& samples, std::size_t const from)
{
    return std::vector<double>(samples.begin() + (std::ptrdiff_t)from, samples.end());
}

}

}

#endif
