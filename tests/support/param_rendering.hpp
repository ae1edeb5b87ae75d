#ifndef QUIRN__TESTS__SUPPORT__PARAM_RENDERING_HPP
#define QUIRN__TESTS__SUPPORT__PARAM_RENDERING_HPP

// Renders parameters block by block the way their readers do: through
// FloatParam::produce_if_not_constant(), using get_value() for a block that
// the parameter reports as constant.

#include <cstddef>
#include <vector>

#include "dsp/dsp.hpp"


namespace QUIRN::Testing
{

struct RenderedParam
{
        std::vector<double> samples;
        std::vector<bool> constant_blocks;
};


/// A modulator whose every sample is the same known number.
class ConstantModulator : public SignalProducer
{
    public:
        explicit ConstantModulator(double const sample_value)
            : SignalProducer(1),
              sample_value(sample_value)
        {
        }

        void render(
            Integer const round,
            Integer const first_sample_index,
            Integer const last_sample_index,
            Sample** buffer
        ) noexcept
        {
            (void)round;

            for (Integer i = first_sample_index; i != last_sample_index; ++i) {
                buffer[0][i] = sample_value;
            }
        }

        double sample_value;
};


/// Renders `blocks` rounds of `block_size` samples, starting at round
/// `first_round`.
template<class FloatParamClass>
RenderedParam render_param_blocks(
    FloatParamClass& param,
    Integer const blocks,
    Integer const block_size,
    Integer const first_round = 0
)
{
    RenderedParam rendered;

    rendered.samples.reserve((std::size_t)(blocks * block_size));

    for (Integer round = first_round; round != first_round + blocks; ++round) {
        Sample const* const samples = FloatParam::produce_if_not_constant(
            &param, round, block_size
        );
        rendered.constant_blocks.push_back(samples == nullptr);

        for (Integer i = 0; i != block_size; ++i) {
            rendered.samples.push_back(samples == nullptr ? param.get_value() : samples[i]);
        }
    }

    return rendered;
}


template<class FloatParamClass>
std::vector<double> render_param(
    FloatParamClass& param,
    Integer const blocks,
    Integer const block_size,
    Integer const first_round = 0
)
{
    return render_param_blocks(param, blocks, block_size, first_round).samples;
}

}

#endif
