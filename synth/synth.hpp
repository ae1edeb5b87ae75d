#ifndef QUIRN__SYNTH__SYNTH_HPP
#define QUIRN__SYNTH__SYNTH_HPP

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "dsp/dsp.hpp"
#include "synth/effects.hpp"
#include "synth/voice.hpp"


namespace QUIRN
{

/**
 * The whole sound engine: 16 modulator voices paired with 16 carrier voices, a bus that mixes
 * them (the modulators scaled by "MIX"), an effects chain, and the output clamped to +-2.8.
 *
 * Threads: the main thread talks to a running synthesizer only through push_message() and the
 * published per-parameter values (atomic ratios and controller identifiers); the thread that
 * renders applies the queued messages at the start of every block. The MIDI entry points and
 * generate_samples() run on the audio thread.
 */
class Synth : public Midi::EventHandler, public SignalProducer
{
    public:
        typedef Voice<SignalProducer> Modulator;
        typedef Voice<Modulator::VolumeApplier> Carrier;

        enum ParamId : int {
            MIX = 0,
            PM = 1,
            FM = 2,
            AM = 3,
            MAMP = 4,
            MVS = 5,
            MFLD = 6,
            MPRT = 7,
            MPRD = 8,
            MDTN = 9,
            MFIN = 10,
            MWID = 11,
            MPAN = 12,
            MVOL = 13,
            MC1 = 14,
            MC2 = 15,
            MC3 = 16,
            MC4 = 17,
            MC5 = 18,
            MC6 = 19,
            MC7 = 20,
            MC8 = 21,
            MC9 = 22,
            MC10 = 23,
            MF1FRQ = 24,
            MF1Q = 25,
            MF1G = 26,
            MF2FRQ = 27,
            MF2Q = 28,
            MF2G = 29,
            CAMP = 30,
            CVS = 31,
            CFLD = 32,
            CPRT = 33,
            CPRD = 34,
            CDTN = 35,
            CFIN = 36,
            CWID = 37,
            CPAN = 38,
            CVOL = 39,
            CC1 = 40,
            CC2 = 41,
            CC3 = 42,
            CC4 = 43,
            CC5 = 44,
            CC6 = 45,
            CC7 = 46,
            CC8 = 47,
            CC9 = 48,
            CC10 = 49,
            CF1FRQ = 50,
            CF1Q = 51,
            CF1G = 52,
            CF2FRQ = 53,
            CF2Q = 54,
            CF2G = 55,
            EOG = 56,
            EDG = 57,
            EF1FRQ = 58,
            EF1Q = 59,
            EF1G = 60,
            EF2FRQ = 61,
            EF2Q = 62,
            EF2G = 63,
            EEDEL = 64,
            EEFB = 65,
            EEDF = 66,
            EEDG = 67,
            EEWID = 68,
            EEHPF = 69,
            EEWET = 70,
            EEDRY = 71,
            ERRS = 72,
            ERDF = 73,
            ERDG = 74,
            ERWID = 75,
            ERHPF = 76,
            ERWET = 77,
            ERDRY = 78,
            F1IN = 79,
            F1MIN = 80,
            F1MAX = 81,
            F1AMT = 82,
            F1DST = 83,
            F1RND = 84,
            F2IN = 85,
            F2MIN = 86,
            F2MAX = 87,
            F2AMT = 88,
            F2DST = 89,
            F2RND = 90,
            F3IN = 91,
            F3MIN = 92,
            F3MAX = 93,
            F3AMT = 94,
            F3DST = 95,
            F3RND = 96,
            F4IN = 97,
            F4MIN = 98,
            F4MAX = 99,
            F4AMT = 100,
            F4DST = 101,
            F4RND = 102,
            F5IN = 103,
            F5MIN = 104,
            F5MAX = 105,
            F5AMT = 106,
            F5DST = 107,
            F5RND = 108,
            F6IN = 109,
            F6MIN = 110,
            F6MAX = 111,
            F6AMT = 112,
            F6DST = 113,
            F6RND = 114,
            F7IN = 115,
            F7MIN = 116,
            F7MAX = 117,
            F7AMT = 118,
            F7DST = 119,
            F7RND = 120,
            F8IN = 121,
            F8MIN = 122,
            F8MAX = 123,
            F8AMT = 124,
            F8DST = 125,
            F8RND = 126,
            F9IN = 127,
            F9MIN = 128,
            F9MAX = 129,
            F9AMT = 130,
            F9DST = 131,
            F9RND = 132,
            F10IN = 133,
            F10MIN = 134,
            F10MAX = 135,
            F10AMT = 136,
            F10DST = 137,
            F10RND = 138,
            N1AMT = 139,
            N1INI = 140,
            N1DEL = 141,
            N1ATK = 142,
            N1PK = 143,
            N1HLD = 144,
            N1DEC = 145,
            N1SUS = 146,
            N1REL = 147,
            N1FIN = 148,
            N2AMT = 149,
            N2INI = 150,
            N2DEL = 151,
            N2ATK = 152,
            N2PK = 153,
            N2HLD = 154,
            N2DEC = 155,
            N2SUS = 156,
            N2REL = 157,
            N2FIN = 158,
            N3AMT = 159,
            N3INI = 160,
            N3DEL = 161,
            N3ATK = 162,
            N3PK = 163,
            N3HLD = 164,
            N3DEC = 165,
            N3SUS = 166,
            N3REL = 167,
            N3FIN = 168,
            N4AMT = 169,
            N4INI = 170,
            N4DEL = 171,
            N4ATK = 172,
            N4PK = 173,
            N4HLD = 174,
            N4DEC = 175,
            N4SUS = 176,
            N4REL = 177,
            N4FIN = 178,
            N5AMT = 179,
            N5INI = 180,
            N5DEL = 181,
            N5ATK = 182,
            N5PK = 183,
            N5HLD = 184,
            N5DEC = 185,
            N5SUS = 186,
            N5REL = 187,
            N5FIN = 188,
            N6AMT = 189,
            N6INI = 190,
            N6DEL = 191,
            N6ATK = 192,
            N6PK = 193,
            N6HLD = 194,
            N6DEC = 195,
            N6SUS = 196,
            N6REL = 197,
            N6FIN = 198,
            L1FRQ = 199,
            L1PHS = 200,
            L1MIN = 201,
            L1MAX = 202,
            L1AMT = 203,
            L1DST = 204,
            L1RND = 205,
            L2FRQ = 206,
            L2PHS = 207,
            L2MIN = 208,
            L2MAX = 209,
            L2AMT = 210,
            L2DST = 211,
            L2RND = 212,
            L3FRQ = 213,
            L3PHS = 214,
            L3MIN = 215,
            L3MAX = 216,
            L3AMT = 217,
            L3DST = 218,
            L3RND = 219,
            L4FRQ = 220,
            L4PHS = 221,
            L4MIN = 222,
            L4MAX = 223,
            L4AMT = 224,
            L4DST = 225,
            L4RND = 226,
            L5FRQ = 227,
            L5PHS = 228,
            L5MIN = 229,
            L5MAX = 230,
            L5AMT = 231,
            L5DST = 232,
            L5RND = 233,
            L6FRQ = 234,
            L6PHS = 235,
            L6MIN = 236,
            L6MAX = 237,
            L6AMT = 238,
            L6DST = 239,
            L6RND = 240,
            L7FRQ = 241,
            L7PHS = 242,
            L7MIN = 243,
            L7MAX = 244,
            L7AMT = 245,
            L7DST = 246,
            L7RND = 247,
            L8FRQ = 248,
            L8PHS = 249,
            L8MIN = 250,
            L8MAX = 251,
            L8AMT = 252,
            L8DST = 253,
            L8RND = 254,
            MODE = 255,
            MWAV = 256,
            CWAV = 257,
            MF1TYP = 258,
            MF2TYP = 259,
            CF1TYP = 260,
            CF2TYP = 261,
            EF1TYP = 262,
            EF2TYP = 263,
            L1WAV = 264,
            L2WAV = 265,
            L3WAV = 266,
            L4WAV = 267,
            L5WAV = 268,
            L6WAV = 269,
            L7WAV = 270,
            L8WAV = 271,
            PARAM_ID_COUNT = 272,
        };

        static constexpr Integer FLOAT_PARAMS = 255;

        enum ControllerId : Byte {
            NO_CONTROLLER = 0,
            PITCH_WHEEL_CONTROLLER = 128,
            NOTE_CONTROLLER = 129,
            VELOCITY_CONTROLLER = 130,
            FLEXIBLE_CONTROLLER_1 = 131,
            FLEXIBLE_CONTROLLER_2 = 132,
            FLEXIBLE_CONTROLLER_3 = 133,
            FLEXIBLE_CONTROLLER_4 = 134,
            FLEXIBLE_CONTROLLER_5 = 135,
            FLEXIBLE_CONTROLLER_6 = 136,
            FLEXIBLE_CONTROLLER_7 = 137,
            FLEXIBLE_CONTROLLER_8 = 138,
            FLEXIBLE_CONTROLLER_9 = 139,
            FLEXIBLE_CONTROLLER_10 = 140,
            LFO_1 = 141,
            LFO_2 = 142,
            LFO_3 = 143,
            LFO_4 = 144,
            LFO_5 = 145,
            LFO_6 = 146,
            LFO_7 = 147,
            LFO_8 = 148,
            ENVELOPE_1 = 149,
            ENVELOPE_2 = 150,
            ENVELOPE_3 = 151,
            ENVELOPE_4 = 152,
            ENVELOPE_5 = 153,
            ENVELOPE_6 = 154,
        };

        enum MessageType : int {
            SET_PARAM = 1,
            ASSIGN_CONTROLLER = 2,
            REFRESH_PARAM = 3,
            INVALID_MESSAGE_TYPE = 4,
        };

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

        /// Publishes the ratio of every parameter again.
        void update_param_states() noexcept;

        Number get_param_ratio_atomic(ParamId const param_id) const noexcept;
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

    private:
        static constexpr Number LN_2 = 0.69314718055994530942;
        static constexpr Frequency LOWEST_NOTE_FREQUENCY = 8.175798915643707;

        static Number clamp_ratio(Number const ratio) noexcept;

        /*
        Shared by every synthesizer of the process. They are filled once, by the first
        constructor (a function-local static guards it, so even concurrent constructors are
        safe), and are only read afterwards: no later constructor clears them.
        */
        static ParamIdHashTable& param_id_hash_table() noexcept;
        static std::string* param_names_by_id() noexcept;
        static bool register_names_once(Synth const& synth);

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
        std::string const& get_own_param_name(ParamId const param_id) const noexcept;

        void handle_set_param(ParamId const param_id, Number const ratio) noexcept;
        void handle_assign_controller(ParamId const param_id, Byte const controller_id) noexcept;
        void handle_refresh_param(ParamId const param_id) noexcept;
        Number get_param_ratio(ParamId const param_id) const noexcept;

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
        FloatParam modulator_add_volume;
        FloatParam phase_modulation_level;
        FloatParam frequency_modulation_level;
        FloatParam amplitude_modulation_level;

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

}

#include "synth/synth-impl.hpp"

#endif
