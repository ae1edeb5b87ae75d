#ifndef QUIRN__SYNTH__SYNTH_HPP
#define QUIRN__SYNTH__SYNTH_HPP

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "dsp/dsp.hpp"
#include "synth/effects.hpp"
#include "synth/identifiers.hpp"
#include "synth/voice.hpp"


namespace QUIRN
{

/* The voices and the effects chain are instantiated once, in synth/synth.cpp. */
extern template class Voice<SignalProducer>;
extern template class Voice<Voice<SignalProducer>::VolumeApplier>;

/**
 * The whole sound engine: 16 modulator voices paired with 16 carrier voices, a bus that mixes
 * them (the modulators scaled by "MIX"), an effects chain, and the output clamped to +-2.8.
 *
 * Threads: the main thread talks to a running synthesizer only through push_message() and the
 * published per-parameter values (atomic ratios and controller identifiers); the thread that
 * renders applies the queued messages at the start of every block. The MIDI entry points and
 * generate_samples() run on the audio thread.
 */
class Synth : public Midi::EventHandler, public SignalProducer, public SynthIdentifiers
{
    public:
        typedef Voice<SignalProducer> Modulator;
        typedef Voice<Modulator::VolumeApplier> Carrier;

        /// Operating modes: mode m of 1 to 13 sends notes m + 47 and above to the carrier.
        enum Mode {
            MIX_AND_MOD = 0,
            SPLIT_AT_C3 = 1,
            SPLIT_AT_DB3 = 2,
            SPLIT_AT_D3 = 3,
            SPLIT_AT_EB3 = 4,
            SPLIT_AT_E3 = 5,
            SPLIT_AT_F3 = 6,
            SPLIT_AT_GB3 = 7,
            SPLIT_AT_G3 = 8,
            SPLIT_AT_AB3 = 9,
            SPLIT_AT_A3 = 10,
            SPLIT_AT_BB3 = 11,
            SPLIT_AT_B3 = 12,
            SPLIT_AT_C4 = 13,
        };

        static constexpr Integer POLYPHONY = 16;
        static constexpr Integer MIDI_CHANNELS = 16;
        static constexpr Integer MIDI_NOTES = 128;
        static constexpr Integer MIDI_CONTROLLERS = 128;
        static constexpr Integer ENVELOPES = 6;
        static constexpr Integer LFOS = 8;
        static constexpr Integer FLEXIBLE_CONTROLLERS = 10;
        static constexpr Integer BIQUAD_FILTER_SHARED_CACHES = 4;
        static constexpr Sample OUTPUT_LIMIT = 2.8;

        class ModeParam : public Param<Byte>
        {
            public:
                explicit ModeParam(std::string const& name) noexcept;
        };

        /// One of the synthesizer's own continuous parameters, built as its table row says.
        class OwnFloatParam : public FloatParam
        {
            public:
                explicit OwnFloatParam(ParamId const param_id) noexcept;
        };

        class Message
        {
            public:
                Message() noexcept;

                Message(
                    MessageType const type,
                    ParamId const param_id,
                    Number const number_param,
                    Byte const byte_param
                ) noexcept;

                Message(Message const& message) noexcept = default;
                Message& operator=(Message const& message) noexcept = default;

                MessageType type;
                ParamId param_id;
                Number number_param;
                Byte byte_param;
        };

        /**
         * A lock-free ring of 4096 message slots (4095 usable) between one producer thread and
         * one consumer thread: the producer publishes a written slot with a release store of
         * next_push, the consumer frees a read slot with a release store of next_pop, and each
         * side reads the other's index with an acquire load.
         */
        class SingleProducerSingleConsumerMessageQueue
        {
            public:
                static constexpr std::size_t SIZE = 4096;
                static constexpr std::size_t SIZE_MASK = SIZE - 1;

                SingleProducerSingleConsumerMessageQueue() noexcept;

                bool is_lock_free() const noexcept;
                bool push(Message const& message) noexcept;
                bool pop(Message& message) noexcept;
                std::size_t size() const noexcept;

            private:
                static std::size_t advance(std::size_t const index) noexcept;

                Message messages[SIZE];
                std::atomic<std::size_t> next_push;
                std::atomic<std::size_t> next_pop;
        };

        /// Sums the 16 modulator voices, scaled by "MIX", and the 16 carrier voices.
        class Bus : public SignalProducer
        {
                friend class SignalProducer;

            public:
                Bus(
                    Integer const channels,
                    Modulator** modulators,
                    Carrier** carriers,
                    Integer const polyphony,
                    FloatParam& modulator_add_volume
                ) noexcept;

                Sample const* const* initialize_rendering(
                    Integer const round,
                    Integer const sample_count
                ) noexcept;

                void render(
                    Integer const round,
                    Integer const first_sample_index,
                    Integer const last_sample_index,
                    Sample** buffer
                ) noexcept;

                bool is_silent_in_last_round() const noexcept { return is_silent; }

            private:
                static constexpr Number LEVEL_OFF = 0.000001;

                void mix_modulators(
                    Integer const round,
                    Integer const first_sample_index,
                    Integer const last_sample_index,
                    Sample** buffer
                ) const noexcept;

                void mix_carriers(
                    Integer const round,
                    Integer const first_sample_index,
                    Integer const last_sample_index,
                    Sample** buffer
                ) const noexcept;

                Integer const polyphony;
                Modulator* const* const modulators;
                Carrier* const* const carriers;
                FloatParam& modulator_add_volume;
                Sample const* modulator_add_volume_buffer;
                Sample const* const* modulator_buffers[POLYPHONY];
                Sample const* const* carrier_buffers[POLYPHONY];
                bool modulators_on[POLYPHONY];
                bool carriers_on[POLYPHONY];
                bool is_silent;
        };

        /**
         * Name to ParamId lookup: 128 buckets of inline entries with owned overflow chains.
         * A bucket is chosen from at most the first 5 characters of a name.
         */
        class ParamIdHashTable
        {
            public:
                static constexpr Integer ENTRIES = 128;
                static constexpr Integer MULTIPLIER = 15757;
                static constexpr Integer SHIFT = 11;
                static constexpr Integer MASK = 127;

                ParamIdHashTable() noexcept;
                ~ParamIdHashTable();

                ParamIdHashTable(ParamIdHashTable const&) = delete;
                ParamIdHashTable& operator=(ParamIdHashTable const&) = delete;

                void add(char const* name, ParamId const param_id);
                ParamId lookup(char const* name) const noexcept;

                void get_statistics(
                    Integer& max_collisions,
                    Number& avg_collisions,
                    Number& avg_bucket_size
                ) const noexcept;

                static Integer hash(char const* name) noexcept;

            private:
                class Entry
                {
                    public:
                        static constexpr std::size_t NAME_SIZE = 8;
                        static constexpr std::size_t NAME_MAX_INDEX = NAME_SIZE - 1;

                        Entry() noexcept;
                        Entry(char const* name, ParamId const param_id) noexcept;

                        Entry(Entry const&) = delete;
                        Entry& operator=(Entry const&) = delete;

                        void set(char const* name, ParamId const param_id) noexcept;

                        Entry* next;
                        char name[NAME_SIZE];
                        ParamId param_id;
                };

                void lookup(
                    char const* name,
                    Entry const** root,
                    Entry const** parent,
                    Entry const** entry
                ) const noexcept;

                Entry entries[ENTRIES];
        };

        static bool is_supported_midi_controller(Byte const controller) noexcept;

        static ParamId get_param_id(std::string const& name) noexcept;
        static std::string get_param_name(ParamId const param_id);

        static void get_param_id_hash_table_statistics(
            Integer& max_collisions,
            Number& avg_collisions,
            Number& avg_bucket_size
        ) noexcept;

        Synth();
        virtual ~Synth() override;

        Synth(Synth const&) = delete;
        Synth& operator=(Synth const&) = delete;

        bool is_lock_free() const noexcept;

        /// Queues a message for the renderer; answers false when the ring was full and the
        /// message was dropped.
        bool push_message(
            MessageType const type,
            ParamId const param_id,
            Number const number_param,
            Byte const byte_param
        ) noexcept;

        bool push_message(Message const& message) noexcept;

        /// Applies the messages that are in the queue when it is called.
        void process_messages() noexcept;

        /// Applies a message at once, as process_messages() does with a queued one; only the
        /// thread that consumes the queue may call it.
        void apply_message(Message const& message) noexcept;

        /// Publishes the ratio of every parameter again.
        void update_param_states() noexcept;

        Number get_param_ratio_atomic(ParamId const param_id) const noexcept;

        /// The published ratio as a patch stores it: a discrete parameter's as the ratio of the
        /// step it selects, which is what reading it back gives.
        Number get_param_ratio_to_store(ParamId const param_id) const noexcept;
        ControllerId get_param_controller_id_atomic(ParamId const param_id) const noexcept;
        Number get_param_default_ratio(ParamId const param_id) const noexcept;
        Number get_param_max_value(ParamId const param_id) const noexcept;

        Number float_param_ratio_to_display_value(
            ParamId const param_id,
            Number const ratio
        ) const noexcept;

        Byte int_param_ratio_to_display_value(
            ParamId const param_id,
            Number const ratio
        ) const noexcept;

        void suspend() noexcept;
        void resume() noexcept;

        /// Renders the round once (later calls with the same round return the same block).
        Sample const* const* generate_samples(
            Integer const round,
            Integer const sample_count = -1
        ) noexcept;

        void note_on(
            Seconds const time_offset,
            Midi::Channel const channel,
            Midi::Note const note,
            Number const velocity
        ) noexcept;

        void note_off(
            Seconds const time_offset,
            Midi::Channel const channel,
            Midi::Note const note,
            Number const velocity
        ) noexcept;

        void aftertouch(
            Seconds const time_offset,
            Midi::Channel const channel,
            Midi::Note const note,
            Number const pressure
        ) noexcept;

        void pitch_wheel_change(
            Seconds const time_offset,
            Midi::Channel const channel,
            Number const value
        ) noexcept;

        void control_change(
            Seconds const time_offset,
            Midi::Channel const channel,
            Midi::Controller const controller,
            Number const value
        ) noexcept;

        void all_sound_off(Seconds const time_offset, Midi::Channel const channel) noexcept;
        void reset_all_controllers(Seconds const time_offset, Midi::Channel const channel) noexcept;
        void all_notes_off(Seconds const time_offset, Midi::Channel const channel) noexcept;

        Sample const* const* initialize_rendering(
            Integer const round,
            Integer const sample_count
        ) noexcept;

        void render(
            Integer const round,
            Integer const first_sample_index,
            Integer const last_sample_index,
            Sample** buffer
        ) noexcept;

        /// The output limit: +-2.8, and silence for a non-number.
        static Sample clamp_output(Sample const sample) noexcept;

        /// Parameters that nothing rendered in the round still advance by the round's length.
        void keep_float_params_in_step(Integer const round, Integer const sample_count) noexcept;

        /* Read-only views for diagnostics and tests. */
        Modulator const& get_modulator(Integer const index) const noexcept { return *modulators[index]; }
        Carrier const& get_carrier(Integer const index) const noexcept { return *carriers[index]; }
        Integer get_next_voice() const noexcept { return next_voice; }
        Midi::Note get_previous_note() const noexcept { return previous_note; }
        MidiController const& get_pitch_wheel() const noexcept { return pitch_wheel; }
        MidiController const& get_note_controller() const noexcept { return note; }
        MidiController const& get_velocity_controller() const noexcept { return velocity; }
        MidiController const* get_midi_controller(Byte const number) const noexcept;
        Frequency get_note_frequency(Midi::Note const note) const noexcept;
        Bus const& get_bus() const noexcept { return bus; }
        std::size_t get_message_queue_size() const noexcept { return message_queue.size(); }

        /// The name of the parameter object registered under an identifier.
        std::string const& get_registered_param_name(ParamId const param_id) const noexcept;

    private:
        static constexpr Number LN_2 = 0.69314718055994530942;
        static constexpr Frequency LOWEST_NOTE_FREQUENCY = 8.175798915643707;

        static Number clamp_ratio(Number const ratio) noexcept;

        /* Shared by every synthesizer of the process: filled from the parameter table once. */
        static ParamIdHashTable& param_id_hash_table() noexcept;
        static bool add_param_names(ParamIdHashTable& table);

        void create_voices();
        void create_midi_controllers();
        void create_flexible_controllers();
        void create_envelopes();
        void create_lfos();

        void register_main_params() noexcept;
        void register_modulator_params() noexcept;
        void register_carrier_params() noexcept;
        void register_effects_params() noexcept;

        void register_float_param(ParamId const param_id, FloatParam& param) noexcept;
        void register_float_param_as_child(ParamId const param_id, FloatParam& param) noexcept;
        void register_discrete_param(ParamId const param_id, Param<Byte>& param) noexcept;
        void register_discrete_param_as_child(ParamId const param_id, Param<Byte>& param) noexcept;

        Param<Byte>* get_discrete_param(ParamId const param_id) const noexcept;

        void handle_set_param(ParamId const param_id, Number const ratio) noexcept;
        void handle_assign_controller(ParamId const param_id, Byte const controller_id) noexcept;
        void handle_refresh_param(ParamId const param_id) noexcept;
        Number get_param_ratio(ParamId const param_id) const noexcept;

        bool follows_controller_level(ParamId const param_id) const noexcept;
        void bind_controller(ParamId const param_id, Byte const controller_id) noexcept;
        void assign_controller_to_float_param(ParamId const param_id, Byte const controller_id) noexcept;
        void assign_controller_to_param(ParamId const param_id, Byte const controller_id) noexcept;
        MidiController* find_midi_controller(Byte const controller_id) noexcept;

        bool is_pair_free(Integer const index, Seconds const time_offset) const noexcept;
        Byte get_mode() const noexcept;
        void clear_midi_controllers() noexcept;
        void clear_note_assignments() noexcept;
        void start_lfos() noexcept;
        void stop_lfos() noexcept;

        ModeParam mode;
        OwnFloatParam modulator_add_volume;
        OwnFloatParam phase_modulation_level;
        OwnFloatParam frequency_modulation_level;
        OwnFloatParam amplitude_modulation_level;

        /*
        The modulator voices have no modulation input; their modulation levels follow this
        constant placeholder, one per synthesizer, because rendering writes to the leader's
        clock and round cache.
        */
        FloatParam modulation_level_placeholder;

        Modulator::Params modulator_params;
        Carrier::Params carrier_params;

        MidiController pitch_wheel;
        MidiController note;
        MidiController velocity;

        Frequency frequencies[MIDI_NOTES];

        SingleProducerSingleConsumerMessageQueue message_queue;

        Modulator* modulators[POLYPHONY];
        Carrier* carriers[POLYPHONY];

        Bus bus;
        Effects::Effects<Bus> effects;

        Sample const* const* raw_output;

        FloatParam* float_params[FLOAT_PARAMS];

        /// A bit per float parameter that something may move (see FloatParam::report_motion_to()).
        std::uint64_t float_params_in_motion[(FLOAT_PARAMS + 63) / 64];
        Param<Byte>* discrete_params[PARAM_ID_COUNT - FLOAT_PARAMS];
        BiquadFilterSharedCache* biquad_filter_shared_caches[BIQUAD_FILTER_SHARED_CACHES];
        std::atomic<Number> param_ratios[PARAM_ID_COUNT];
        std::atomic<Byte> param_controller_ids[PARAM_ID_COUNT];

        Envelope* envelopes[ENVELOPES];
        LFO* lfos[LFOS];
        FlexibleController* flexible_controllers[FLEXIBLE_CONTROLLERS];
        MidiController* midi_controllers[MIDI_CONTROLLERS];

        Integer midi_note_to_voice_assignments[MIDI_CHANNELS][MIDI_NOTES];

        Integer next_voice;
        Midi::Note previous_note;
};

extern template class Effects::Effects<Synth::Bus>;

}

#endif
