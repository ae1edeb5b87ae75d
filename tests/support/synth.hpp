#ifndef QUIRN__TESTS__SUPPORT__SYNTH_HPP
#define QUIRN__TESTS__SUPPORT__SYNTH_HPP

// A synthesizer set up as a host would (block size, sample rate, resume), with functions that
// change parameters through its message queue and collect rendered blocks into two channels.

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

#include "synth/synth.hpp"


namespace QUIRN::Testing
{

struct StereoSignal
{
        std::vector<double> left;
        std::vector<double> right;

        std::size_t size() const noexcept { return left.size(); }

        std::vector<double> left_from(std::size_t const first) const
        {
            return std::vector<double>(left.begin() + (std::ptrdiff_t)std::min(first, left.size()), left.end());
        }

        std::vector<double> right_from(std::size_t const first) const
        {
            return std::vector<double>(right.begin() + (std::ptrdiff_t)std::min(first, right.size()), right.end());
        }
};


class SynthRunner
{
    public:
        explicit SynthRunner(double const sample_rate = 44100.0, Integer const block_size = 128)
            : synth(new Synth()),
              sample_rate(sample_rate),
              block_size(block_size),
              round(0)
        {
            synth->set_block_size(block_size);
            synth->set_sample_rate(sample_rate);
            synth->resume();
        }

        Synth& operator*() noexcept { return *synth; }
        Synth* operator->() noexcept { return synth.get(); }

        /// Sets a parameter by its ratio and applies the message at once.
        void set_ratio(Synth::ParamId const param_id, double const ratio)
        {
            synth->push_message(Synth::SET_PARAM, param_id, ratio, 0);
            synth->process_messages();
        }

        /// Sets a continuous parameter by its value in its own range.
        void set_value(Synth::ParamId const param_id, double const value)
        {
            double const min = synth->float_param_ratio_to_display_value(param_id, 0.0);
            double const max = synth->get_param_max_value(param_id);

            set_ratio(param_id, (value - min) / (max - min));
        }

        /// Sets a discrete parameter to one of its values.
        void set_option(Synth::ParamId const param_id, int const value)
        {
            set_ratio(param_id, (double)value / synth->get_param_max_value(param_id));
        }

        void assign(Synth::ParamId const param_id, Byte const controller_id)
        {
            synth->push_message(Synth::ASSIGN_CONTROLLER, param_id, 0.0, controller_id);
            synth->process_messages();
        }

        /// Publishes the parameter's current ratio again.
        void refresh(Synth::ParamId const param_id)
        {
            synth->push_message(Synth::REFRESH_PARAM, param_id, 0.0, 0);
            synth->process_messages();
        }

        /// Time offset of a sample position within the next block.
        double at_sample(Integer const sample) const noexcept
        {
            return (double)sample / sample_rate;
        }

        /// Renders whole blocks until at least sample_count samples are collected.
        StereoSignal render(std::size_t const sample_count)
        {
            StereoSignal signal;

            signal.left.reserve(sample_count + (std::size_t)block_size);
            signal.right.reserve(sample_count + (std::size_t)block_size);

            while (signal.size() < sample_count) {
                append_block(signal, block_size);
            }

            signal.left.resize(sample_count);
            signal.right.resize(sample_count);

            return signal;
        }

        /// Renders one block of the given length and appends it.
        void append_block(StereoSignal& signal, Integer const sample_count)
        {
            Sample const* const* const block = synth->generate_samples(round++, sample_count);

            signal.left.insert(signal.left.end(), block[0], block[0] + sample_count);
            signal.right.insert(signal.right.end(), block[1], block[1] + sample_count);
        }

        Integer next_round() noexcept { return round++; }

        double get_sample_rate() const noexcept { return sample_rate; }
        Integer get_block_size() const noexcept { return block_size; }

    private:
        std::unique_ptr<Synth> synth;
        double const sample_rate;
        Integer const block_size;
        Integer round;
};

}

#endif
