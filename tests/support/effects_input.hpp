#ifndef QUIRN__TESTS__SUPPORT__EFFECTS_INPUT_HPP
#define QUIRN__TESTS__SUPPORT__EFFECTS_INPUT_HPP

// A test input for filters and effects: a producer that plays back a
// prepared signal per channel, block after block, and counts how often it
// was rendered; plus functions that render a stage over many blocks and
// collect its output.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "dsp/dsp.hpp"


namespace QUIRN::Testing
{

/// Plays `signal[c]` on channel c, continuing where the previous round
/// stopped; silence after the end of the signal.
class SignalSource : public SignalProducer
{
        friend class SignalProducer;

    public:
        SignalSource(Integer const channels, std::vector<std::vector<double>> signal)
            : SignalProducer(channels),
              signal(std::move(signal)),
              block_start(0),
              next_block_start(0),
              rendered_rounds(0)
        {
            this->signal.resize((std::size_t)channels);
        }

        void set_signal(std::vector<std::vector<double>> new_signal)
        {
            signal = std::move(new_signal);
            signal.resize((std::size_t)channels);
            block_start = next_block_start = 0;
        }

        Integer get_rendered_rounds() const noexcept
        {
            return rendered_rounds;
        }

        /// Where the next round starts reading the signal.
        Integer get_position() const noexcept
        {
            return next_block_start;
        }

    protected:
        Sample const* const* initialize_rendering(Integer const, Integer const sample_count)
        {
            block_start = next_block_start;
            next_block_start += sample_count;
            ++rendered_rounds;

            return nullptr;
        }

        void render(
            Integer const,
            Integer const first_sample_index,
            Integer const last_sample_index,
            Sample** buffer
        )
        {
            for (Integer c = 0; c != channels; ++c) {
                std::vector<double> const& samples = signal[(std::size_t)c];

                for (Integer i = first_sample_index; i != last_sample_index; ++i) {
                    std::size_t const position = (std::size_t)(block_start + i);
                    buffer[c][i] = position < samples.size() ? samples[position] : 0.0;
                }
            }
        }

    private:
        std::vector<std::vector<double>> signal;
        Integer block_start;
        Integer next_block_start;
        Integer rendered_rounds;
};


/// A unit impulse at `position` in `length` samples.
inline std::vector<double> impulse(std::size_t const length, std::size_t const position = 0)
{
    std::vector<double> samples(length, 0.0);

    if (position < length) {
        samples[position] = 1.0;
    }

    return samples;
}


/// Renders `blocks` rounds of `block_size` samples from round `first_round`
/// and returns the output per channel, concatenated.
template<class Producer>
std::vector<std::vector<double>> render_rounds(
    Producer& producer,
    Integer const blocks,
    Integer const block_size,
    Integer const first_round = 0
)
{
    std::vector<std::vector<double>> output((std::size_t)producer.get_channels());

    for (Integer round = first_round; round != first_round + blocks; ++round) {
        Sample const* const* const block = SignalProducer::produce<Producer>(
            &producer, round, block_size
        );

        for (Integer c = 0; c != producer.get_channels(); ++c) {
            output[(std::size_t)c].insert(
                output[(std::size_t)c].end(), block[c], block[c] + block_size
            );
        }
    }

    return output;
}


/// Positions (sample indices) of the samples whose magnitude is above the
/// threshold.
inline std::vector<std::size_t> positions_above(
    std::vector<double> const& samples,
    double const threshold
)
{
    std::vector<std::size_t> positions;

    for (std::size_t i = 0; i != samples.size(); ++i) {
        if (std::fabs(samples[i]) > threshold) {
            positions.push_back(i);
        }
    }

    return positions;
}

}

#endif
