/*
 * Runs a polyphonic synthesizer whose voices are pairs of a modulator and a carrier, from note and
 * controller events down to finished sample blocks. Parameter changes arrive as messages in a
 * single-producer, single-consumer ring, are applied at the start of the next block, and are
 * published as atomic ratios for other threads to read. A block is pulled from its end: the
 * effects chain asks the bus, the bus asks the sounding voices, and the result is clamped on its
 * way out. Parameters, LFOs and shared filter caches are brought into step after that pull, and
 * the controllers are cleared last. Identifiers below FLOAT_PARAMS index the float parameters; the
 * rest index the discrete ones, shifted down by FLOAT_PARAMS.
 */
#include "synth/synth.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "dsp/denormals.hpp"
#include "synth/param_table.hpp"


namespace QUIRN
{

// Name, range, default and rounding step all come from the parameter's table row, so changing that
// row changes the parameter without an edit here.
Synth::OwnFloatParam::OwnFloatParam(ParamId const param_id) noexcept
    : FloatParam(
          ParamTable::row(param_id).name,
          ParamTable::row(param_id).min_value,
          ParamTable::row(param_id).max_value,
          ParamTable::row(param_id).default_value,
          ParamTable::row(param_id).round_to
      )
{
}


// The numeric values of the modes matter beyond this range: note_on adds any value other than
// MIX_AND_MOD to a constant to find the split note, so renumbering the modes moves the splits.
Synth::ModeParam::ModeParam(std::string const& name) noexcept
    : Param<Byte>(name, MIX_AND_MOD, SPLIT_AT_C4, MIX_AND_MOD)
{
}


// A message left in this state does nothing when applied: its identifier fails the range check in
// apply_message, and its type matches none of the handled cases.
Synth::Message::Message() noexcept
    : type(INVALID_MESSAGE_TYPE),
      param_id(PARAM_ID_COUNT),
      number_param(0.0),
      byte_param(0)
{
}


Synth::Message::Message(
    MessageType const type,
    ParamId const param_id,
    Number const number_param,
    Byte const byte_param
) noexcept
    : type(type),
      param_id(param_id),
      number_param(number_param),
      byte_param(byte_param)
{
}


// Equal indices mean an empty queue, so both start at the same slot.
Synth::SingleProducerSingleConsumerMessageQueue::SingleProducerSingleConsumerMessageQueue() noexcept
    : next_push(0),
      next_pop(0)
{
}


// The two indices are the only synchronization between the threads; the slots are handed over
// through the release and acquire operations on them.
bool Synth::SingleProducerSingleConsumerMessageQueue::is_lock_free() const noexcept
{
    return next_push.is_lock_free() && next_pop.is_lock_free();
}


// Wraps by masking instead of dividing, which needs SIZE to be a power of two and SIZE_MASK to be
// SIZE - 1. With 8 slots and a mask of 7, index 6 becomes 7, and index 7 becomes 8 & 7 = 0.
std::size_t Synth::SingleProducerSingleConsumerMessageQueue::advance(
    std::size_t const index
) noexcept
{
    return (index + 1) & SIZE_MASK;
}


// May be called from one thread at a time, the producer. Returns false without storing anything
// when the queue is full. One slot stays unused, so that a full queue can be told from an empty
// one: at most SIZE - 1 messages wait at once.
bool Synth::SingleProducerSingleConsumerMessageQueue::push(Message const& message) noexcept
{
    // A relaxed load is enough, since the producer is the one that writes this index.
    std::size_t const push_index = next_push.load(std::memory_order_relaxed);
    std::size_t const next_push_index = advance(push_index);

    // The acquire pairs with the release in pop: once the freed slot is visible here, the consumer
    // has finished copying out of it and it may be overwritten.
    if (next_push_index == next_pop.load(std::memory_order_acquire)) {
        return false;
    }

    messages[push_index] = message;
    // Published after the slot is filled. With the two steps swapped, or without the release, the
    // consumer could read a half-written message.
    next_push.store(next_push_index, std::memory_order_release);

    return true;
}


// The consumer's half, mirroring push: it owns next_pop and reads next_push with acquire, so the
// message behind the index is complete. When the queue is empty it returns false and leaves the
// argument as it was.
bool Synth::SingleProducerSingleConsumerMessageQueue::pop(Message& message) noexcept
{
    std::size_t const pop_index = next_pop.load(std::memory_order_relaxed);

    if (pop_index == next_push.load(std::memory_order_acquire)) {
        return false;
    }

    message = messages[pop_index];
    // The slot is given back after the copy has been made; from this store on the producer may
    // write into it again.
    next_pop.store(advance(pop_index), std::memory_order_release);

    return true;
}


// Called from the consumer, as in process_messages, the pop index cannot move between the two
// loads, so at least this many messages are ready to be popped. After a wrap SIZE is added: with
// SIZE 8, a push index of 2 and a pop index of 6, the result is 2 + 8 - 6 = 4.
std::size_t Synth::SingleProducerSingleConsumerMessageQueue::size() const noexcept
{
    std::size_t const push_index = next_push.load(std::memory_order_acquire);
    std::size_t const pop_index = next_pop.load(std::memory_order_acquire);

    return push_index >= pop_index ? push_index - pop_index : push_index + SIZE - pop_index;
}


// Keeps the two voice arrays by address and must not look into them yet: the synthesizer
// constructs its bus before create_voices fills the arrays. The polyphony is capped at POLYPHONY
// because the per-voice buffers and flags have that many places.
Synth::Bus::Bus(
    Integer const channels,
    Modulator** modulators,
    Carrier** carriers,
    Integer const polyphony,
    FloatParam& modulator_add_volume
) noexcept
    : SignalProducer(channels, 0),
      polyphony(std::min(polyphony, POLYPHONY)),
      modulators(modulators),
      carriers(carriers),
      modulator_add_volume(modulator_add_volume),
      modulator_add_volume_buffer(nullptr),
      is_silent(true)
{
    for (Integer i = 0; i != POLYPHONY; ++i) {
        modulator_buffers[i] = nullptr;
        carrier_buffers[i] = nullptr;
        modulators_on[i] = false;
        carriers_on[i] = false;
    }
}


// Collects the buffers of all sounding voices before render mixes them. Within a pair the
// modulator is produced first; the carrier was constructed with a pointer to that modulator's
// modulation_out. Nothing is mixed here, so no finished buffer is returned.
Sample const* const* Synth::Bus::initialize_rendering(
    Integer const round,
    Integer const sample_count
) noexcept
{
    is_silent = true;

    for (Integer i = 0; i != polyphony; ++i) {
        Modulator* const modulator = modulators[i];

        // The answer is stored for the whole block. The mixing loops go by this flag alone,
        // because the buffer pointer of a voice that is not sounding is null or left over from an
        // earlier block.
        modulators_on[i] = modulator->is_sounding();

        if (modulators_on[i]) {
            is_silent = false;
            modulator_buffers[i] = SignalProducer::produce<Modulator>(modulator, round, sample_count);
        }

        Carrier* const carrier = carriers[i];

        carriers_on[i] = carrier->is_sounding();

        if (carriers_on[i]) {
            is_silent = false;
            carrier_buffers[i] = SignalProducer::produce<Carrier>(carrier, round, sample_count);
        }
    }

    // With no voice sounding the volume is not needed, and the buffer pointer may stay stale,
    // since render returns before using it. The parameter is then moved on by
    // keep_float_params_in_step.
    if (!is_silent) {
        modulator_add_volume_buffer = FloatParam::produce_if_not_constant<FloatParam>(
            &modulator_add_volume, round, sample_count
        );
    }

    return nullptr;
}


void Synth::Bus::render(
    Integer const round,
    Integer const first_sample_index,
    Integer const last_sample_index,
    Sample** buffer
) noexcept
{
    // The mixing methods add to what is in the buffer, so it has to be zeroed first. For a silent
    // bus this is already the whole result.
    render_silence(round, first_sample_index, last_sample_index, buffer);

    if (is_silent) {
        return;
    }

    mix_modulators(round, first_sample_index, last_sample_index, buffer);
    mix_carriers(round, first_sample_index, last_sample_index, buffer);
}


// Adds the modulators to the output, scaled by the volume parameter; the carriers are mixed
// without it. The volume is either one constant for the block or a buffer with a value per sample.
void Synth::Bus::mix_modulators(
    Integer const,
    Integer const first_sample_index,
    Integer const last_sample_index,
    Sample** buffer
) const noexcept
{
    Sample const* const volumes = modulator_add_volume_buffer;
    // A null buffer means that the parameter is constant in this block and its plain value counts.
    // Otherwise the 0.0 is a filler that is not read.
    Number const volume = volumes == nullptr ? modulator_add_volume.get_value() : 0.0;

    // The shortcut is limited to a constant volume: a volume given per sample may start at zero
    // and rise within the block.
    if (volumes == nullptr && volume <= LEVEL_OFF) {
        return;
    }

    for (Integer v = 0; v != polyphony; ++v) {
        if (!modulators_on[v]) {
            continue;
        }

        Sample const* const* const voice_buffer = modulator_buffers[v];

        for (Integer c = 0; c != channels; ++c) {
            Sample const* const in = voice_buffer[c];
            Sample* const out = buffer[c];

            // Decided once per channel, outside the sample loops, so that the inner loops stay
            // free of branches.
            if (volumes == nullptr) {
                for (Integer i = first_sample_index; i != last_sample_index; ++i) {
                    out[i] += volume * in[i];
                }
            } else {
                for (Integer i = first_sample_index; i != last_sample_index; ++i) {
                    out[i] += volumes[i] * in[i];
                }
            }
        }
    }
}


void Synth::Bus::mix_carriers(
    Integer const,
    Integer const first_sample_index,
    Integer const last_sample_index,
    Sample** buffer
) const noexcept
{
    for (Integer v = 0; v != polyphony; ++v) {
        if (!carriers_on[v]) {
            continue;
        }

        Sample const* const* const voice_buffer = carrier_buffers[v];

        for (Integer c = 0; c != channels; ++c) {
            Sample const* const in = voice_buffer[c];
            Sample* const out = buffer[c];

            for (Integer i = first_sample_index; i != last_sample_index; ++i) {
                out[i] += in[i];
            }
        }
    }
}


// PARAM_ID_COUNT marks an unused root entry. Lookups stop at it, so it must not be stored as the
// identifier of a real name.
Synth::ParamIdHashTable::Entry::Entry() noexcept
    : next(nullptr),
      param_id(PARAM_ID_COUNT)
{
    std::fill_n(name, NAME_SIZE, '\x00');
}


Synth::ParamIdHashTable::Entry::Entry(char const* name, ParamId const param_id) noexcept
    : next(nullptr)
{
    set(name, param_id);
}


void Synth::ParamIdHashTable::Entry::set(char const* name, ParamId const param_id) noexcept
{
    // Clearing the whole buffer first leaves a terminator behind a name that fills all
    // NAME_MAX_INDEX characters, where strncpy writes none. Names have to fit into that length to
    // be found again, because lookup compares up to NAME_SIZE characters.
    std::fill_n(this->name, NAME_SIZE, '\x00');
    std::strncpy(this->name, name, NAME_MAX_INDEX);
    this->param_id = param_id;
}


Synth::ParamIdHashTable::ParamIdHashTable() noexcept
{
}


// Only the chained entries were allocated with new; the roots are part of the table's array. The
// next pointer is read before its entry is deleted.
Synth::ParamIdHashTable::~ParamIdHashTable()
{
    for (Integer i = 0; i != ENTRIES; ++i) {
        Entry* entry = entries[i].next;

        while (entry != nullptr) {
            Entry* const next = entry->next;
            delete entry;
            entry = next;
        }

        entries[i].next = nullptr;
    }
}


// Builds a number from at most the first five characters and their count, then scatters it with a
// multiply and shift. Names that agree in their first five characters share a bucket if both are
// at least that long; lookup tells them apart by comparing the names themselves.
Integer Synth::ParamIdHashTable::hash(char const* name) noexcept
{
    /*
    '0' to '6' map to 0 to 6 and 'A' to 'Z' to 10 to 35 (so '7' to '9' share values with
    '0' to '2'); five such characters and the length fit well within 64 bits.
    */
    if (name[0] == '\x00') {
        return 0;
    }

    Integer hash = 0;
    Integer length = 0;

    for (; length != 5 && name[length] != '\x00'; ++length) {
        signed char const c = (signed char)name[length];
        signed char const value = (signed char)(c <= '6' ? c - 48 : c - 55);

        hash = length == 0 ? (Integer)value : hash * 36 + (Integer)value;
    }

    // The low three bits hold the length minus one, so that "0" (key 0) and "00" (key 1) differ
    // although their digits are all zero. For "MIX" the values are 22, 18 and 33: 22 * 36 + 18 =
    // 810, 810 * 36 + 33 = 29193, and the key is 29193 * 8 + 2 = 233546.
    Integer const key = hash * 8 + (length - 1);
    // Characters below '0' have negative values: a single space gives 32 - 48 = -16 and a key of
    // -128, which is folded to 128.
    Integer const magnitude = key < 0 ? -key : key;

    // The shift keeps the higher bits of the product, where the characters are mixed best, and the
    // mask bounds the index. MASK must therefore stay below ENTRIES.
    return ((magnitude * MULTIPLIER) >> SHIFT) & MASK;
}


// Reports three things at once so that add can reuse the search. The root is the bucket's first
// entry, entry is the match or null, and parent is the entry visited just before the search ended.
// After a miss, a null parent means an empty bucket, and any other parent is the last entry of the
// chain.
void Synth::ParamIdHashTable::lookup(
    char const* name,
    Entry const** root,
    Entry const** parent,
    Entry const** entry
) const noexcept
{
    Entry const* current = &entries[hash(name)];

    *root = current;
    *parent = nullptr;
    *entry = nullptr;

    // An unused root has no name to compare and no chain behind it.
    if (current->param_id == PARAM_ID_COUNT) {
        return;
    }

    while (current != nullptr) {
        if (std::strncmp(current->name, name, Entry::NAME_SIZE) == 0) {
            *entry = current;

            return;
        }

        *parent = current;
        current = current->next;
    }
}


// A name that is already present keeps its first identifier, and the new one is ignored.
// Allocation may throw here; during the first fill that would pass through the noexcept
// param_id_hash_table and end the program.
void Synth::ParamIdHashTable::add(char const* name, ParamId const param_id)
{
    Entry const* root;
    Entry const* parent;
    Entry const* entry;

    lookup(name, &root, &parent, &entry);

    if (entry != nullptr) {
        return;
    }

    if (parent == nullptr) {
        // The casts are allowed because this method is not const: lookup merely hands out const
        // pointers to entries that the table itself owns and may change.
        const_cast<Entry*>(root)->set(name, param_id);
    } else {
        const_cast<Entry*>(parent)->next = new Entry(name, param_id);
    }
}


// An unknown name gives PARAM_ID_COUNT, which callers must test for before they use the result as
// an index.
Synth::ParamId Synth::ParamIdHashTable::lookup(char const* name) const noexcept
{
    Entry const* root;
    Entry const* parent;
    Entry const* entry;

    lookup(name, &root, &parent, &entry);

    return entry == nullptr ? PARAM_ID_COUNT : entry->param_id;
}


// A collision figure counts the full size of a bucket with more than one entry, not just the
// surplus. For buckets of 1, 2 and 4 entries the maximum is 4, the collision average is (2 + 4) /
// 2 = 3, and the average bucket size is 7 / 3. Without collisions the first two are 0.
void Synth::ParamIdHashTable::get_statistics(
    Integer& max_collisions,
    Number& avg_collisions,
    Number& avg_bucket_size
) const noexcept
{
    Integer collision_buckets = 0;
    Integer collision_entries = 0;
    Integer non_empty_buckets = 0;
    Integer all_entries = 0;

    max_collisions = 0;

    for (Integer i = 0; i != ENTRIES; ++i) {
        Entry const& root = entries[i];

        if (root.param_id == PARAM_ID_COUNT) {
            continue;
        }

        Integer bucket_size = 1;

        for (Entry const* entry = root.next; entry != nullptr; entry = entry->next) {
            ++bucket_size;
        }

        ++non_empty_buckets;
        all_entries += bucket_size;

        if (bucket_size > 1) {
            ++collision_buckets;
            collision_entries += bucket_size;
            max_collisions = std::max(max_collisions, bucket_size);
        }
    }

    avg_collisions = collision_buckets == 0 ? 0.0 : (Number)collision_entries / (Number)collision_buckets;
    avg_bucket_size = non_empty_buckets == 0 ? 0.0 : (Number)all_entries / (Number)non_empty_buckets;
}


// This test decides both which controller objects exist and which incoming changes are accepted,
// so the two cannot drift apart. The highest accepted number, 119, has to stay below
// MIDI_CONTROLLERS. The gaps include bank select (0), data entry (6) and the channel mode messages
// (120 and up).
bool Synth::is_supported_midi_controller(Byte const controller) noexcept
{
    return (
        (controller >= 1 && controller <= 5) || (controller >= 7 && controller <= 31) || (controller >= 70 && controller <= 79) || (controller >= 84 && controller <= 87) || (controller >= 89 && controller <= 95) || (controller >= 102 && controller <= 119)
    );
}


Synth::ParamIdHashTable& Synth::param_id_hash_table() noexcept
{
    /* Function-local statics: the first lookup fills the table, thread-safely. */
    static ParamIdHashTable table;
    static bool const is_filled = add_param_names(table);

    (void)is_filled;

    return table;
}


// The returned true carries no information; it gives the static in param_id_hash_table a value to
// be initialized with, which is what makes the fill run once.
bool Synth::add_param_names(ParamIdHashTable& table)
{
    for (ParamDescription const& row : ParamTable::ROWS) {
        table.add(row.name, row.id);
    }

    return true;
}


// Returns PARAM_ID_COUNT for an unknown name. The first lookup in the process also fills the table
// and may allocate, so it costs far more than later ones.
Synth::ParamId Synth::get_param_id(std::string const& name) noexcept
{
    return param_id_hash_table().lookup(name.c_str());
}


// Both ends are checked, so PARAM_ID_COUNT, the result of a failed name lookup, can be passed in
// and yields an empty string.
std::string Synth::get_param_name(ParamId const param_id)
{
    if ((int)param_id < 0 || (int)param_id >= PARAM_ID_COUNT) {
        return std::string();
    }

    return ParamTable::row(param_id).name;
}


void Synth::get_param_id_hash_table_statistics(
    Integer& max_collisions,
    Number& avg_collisions,
    Number& avg_bucket_size
) noexcept
{
    param_id_hash_table().get_statistics(max_collisions, avg_collisions, avg_bucket_size);
}


/*
Room for the children registered below: 5 main parameters, the bus, 29 parameters of each part,
the effects chain, 32 voices, 60 flexible controller parameters, 60 envelope parameters and
8 LFOs.
*/
Synth::Synth()
    : SignalProducer(2, 225),
      mode(ParamTable::row(MODE).name),
      modulator_add_volume(MIX),
      phase_modulation_level(PM),
      frequency_modulation_level(FM),
      amplitude_modulation_level(AM),
      modulation_level_placeholder("", 0.0, 0.0, 0.0),
      modulator_params("M"),
      carrier_params("C"),
      pitch_wheel(),
      note(),
      velocity(),
      message_queue(),
      bus(2, modulators, carriers, POLYPHONY, modulator_add_volume),
      effects("E", bus),
      raw_output(nullptr),
      next_voice(0),
      previous_note(MIDI_NOTES)
{
    // The caches have to exist before create_voices, which passes their addresses to the voices.
    for (Integer i = 0; i != BIQUAD_FILTER_SHARED_CACHES; ++i) {
        biquad_filter_shared_caches[i] = new BiquadFilterSharedCache();
    }

    for (Integer id = 0; id != FLOAT_PARAMS; ++id) {
        float_params[id] = nullptr;
    }

    // One bit for each float parameter, rounded up to whole words: 130 parameters would need (130
    // + 63) / 64 = 3. The words are cleared before registration hands them to the parameters, so
    // no reported motion is wiped out.
    std::fill_n(float_params_in_motion, (FLOAT_PARAMS + 63) / 64, (std::uint64_t)0);

    for (Integer id = 0; id != PARAM_ID_COUNT - FLOAT_PARAMS; ++id) {
        discrete_params[id] = nullptr;
    }

    for (Integer id = 0; id != PARAM_ID_COUNT; ++id) {
        param_ratios[id].store(0.0);
        param_controller_ids[id].store(NO_CONTROLLER);
    }

    frequencies[0] = LOWEST_NOTE_FREQUENCY;

    for (Integer n = 1; n != MIDI_NOTES; ++n) {
        // Equal temperament around note 69 at 440 Hz, where each semitone multiplies by the
        // twelfth root of two: note 81 is 12 semitones up, so exp(LN_2) doubles it to 880. Entry 0
        // is set apart from the formula, hence the start at 1.
        frequencies[n] = 440.0 * std::exp(((Number)n - 69.0) * (1.0 / 12.0) * LN_2);
    }

    register_main_params();
    register_child(bus);
    register_modulator_params();
    register_carrier_params();
    register_child(effects);
    register_effects_params();

    create_voices();
    create_midi_controllers();
    create_flexible_controllers();
    create_envelopes();
    create_lfos();

    // Replaces the 0.0 placeholders with the real starting ratios. Every identifier must be
    // registered by now, since the pointers set to null above are followed here without a test; a
    // new parameter that is not registered crashes at this point.
    for (Integer id = 0; id != PARAM_ID_COUNT; ++id) {
        handle_refresh_param((ParamId)id);
    }
}


// Each carrier goes before its modulator, because it was given a pointer into that modulator.
// Unsupported MIDI controller numbers hold null, which delete accepts.
Synth::~Synth()
{
    for (Integer i = 0; i != POLYPHONY; ++i) {
        delete carriers[i];
        delete modulators[i];
        carriers[i] = nullptr;
        modulators[i] = nullptr;
    }

    for (Integer i = 0; i != ENVELOPES; ++i) {
        delete envelopes[i];
        envelopes[i] = nullptr;
    }

    for (Integer i = 0; i != MIDI_CONTROLLERS; ++i) {
        delete midi_controllers[i];
        midi_controllers[i] = nullptr;
    }

    for (Integer i = 0; i != FLEXIBLE_CONTROLLERS; ++i) {
        delete flexible_controllers[i];
        flexible_controllers[i] = nullptr;
    }

    for (Integer i = 0; i != LFOS; ++i) {
        delete lfos[i];
        lfos[i] = nullptr;
    }

    for (Integer i = 0; i != BIQUAD_FILTER_SHARED_CACHES; ++i) {
        delete biquad_filter_shared_caches[i];
        biquad_filter_shared_caches[i] = nullptr;
    }
}


// Also tells the parameter which bit to set when it starts to move. Identifier 70 gets bit 6 of
// word 1, and keep_float_params_in_step turns that back into 1 * 64 + 6 = 70.
void Synth::register_float_param(ParamId const param_id, FloatParam& param) noexcept
{
    float_params[param_id] = &param;
    param.report_motion_to(&float_params_in_motion[param_id / 64], (Byte)(param_id % 64));
}


// For parameters whose owner is not itself a child of the synthesizer. Those inside the effects
// chain and the LFOs are registered by identifier alone, since their owner is already registered
// as a child.
void Synth::register_float_param_as_child(ParamId const param_id, FloatParam& param) noexcept
{
    register_child(param);
    register_float_param(param_id, param);
}


// The identifier must be at least FLOAT_PARAMS; a smaller one would index before the start of the
// array.
void Synth::register_discrete_param(ParamId const param_id, Param<Byte>& param) noexcept
{
    discrete_params[param_id - FLOAT_PARAMS] = &param;
}


void Synth::register_discrete_param_as_child(ParamId const param_id, Param<Byte>& param) noexcept
{
    register_child(param);
    register_discrete_param(param_id, param);
}


void Synth::register_main_params() noexcept
{
    register_discrete_param_as_child(MODE, mode);
    register_float_param_as_child(MIX, modulator_add_volume);
    register_float_param_as_child(PM, phase_modulation_level);
    register_float_param_as_child(FM, frequency_modulation_level);
    register_float_param_as_child(AM, amplitude_modulation_level);
}


// All modulators are constructed with this one parameter set, so a single registration controls
// every voice. Each line adds a child, and the count passed to the base class constructor has to
// grow with any line added here.
void Synth::register_modulator_params() noexcept
{
    Modulator::Params& p = modulator_params;

    register_discrete_param_as_child(MWAV, p.waveform);
    register_float_param_as_child(MAMP, p.amplitude);
    register_float_param_as_child(MVS, p.velocity_sensitivity);
    register_float_param_as_child(MFLD, p.folding);
    register_float_param_as_child(MPRT, p.portamento_length);
    register_float_param_as_child(MPRD, p.portamento_depth);
    register_float_param_as_child(MDTN, p.detune);
    register_float_param_as_child(MFIN, p.fine_detune);
    register_float_param_as_child(MWID, p.width);
    register_float_param_as_child(MPAN, p.panning);
    register_float_param_as_child(MVOL, p.volume);
    register_float_param_as_child(MC1, p.harmonic_0);
    register_float_param_as_child(MC2, p.harmonic_1);
    register_float_param_as_child(MC3, p.harmonic_2);
    register_float_param_as_child(MC4, p.harmonic_3);
    register_float_param_as_child(MC5, p.harmonic_4);
    register_float_param_as_child(MC6, p.harmonic_5);
    register_float_param_as_child(MC7, p.harmonic_6);
    register_float_param_as_child(MC8, p.harmonic_7);
    register_float_param_as_child(MC9, p.harmonic_8);
    register_float_param_as_child(MC10, p.harmonic_9);
    register_discrete_param_as_child(MF1TYP, p.filter_1_type);
    register_float_param_as_child(MF1FRQ, p.filter_1_frequency);
    register_float_param_as_child(MF1Q, p.filter_1_q);
    register_float_param_as_child(MF1G, p.filter_1_gain);
    register_discrete_param_as_child(MF2TYP, p.filter_2_type);
    register_float_param_as_child(MF2FRQ, p.filter_2_frequency);
    register_float_param_as_child(MF2Q, p.filter_2_q);
    register_float_param_as_child(MF2G, p.filter_2_gain);
}


// Registers the same 29 fields as register_modulator_params, in the same order but under the
// carrier's identifiers.
void Synth::register_carrier_params() noexcept
{
    Carrier::Params& p = carrier_params;

    register_discrete_param_as_child(CWAV, p.waveform);
    register_float_param_as_child(CAMP, p.amplitude);
    register_float_param_as_child(CVS, p.velocity_sensitivity);
    register_float_param_as_child(CFLD, p.folding);
    register_float_param_as_child(CPRT, p.portamento_length);
    register_float_param_as_child(CPRD, p.portamento_depth);
    register_float_param_as_child(CDTN, p.detune);
    register_float_param_as_child(CFIN, p.fine_detune);
    register_float_param_as_child(CWID, p.width);
    register_float_param_as_child(CPAN, p.panning);
    register_float_param_as_child(CVOL, p.volume);
    register_float_param_as_child(CC1, p.harmonic_0);
    register_float_param_as_child(CC2, p.harmonic_1);
    register_float_param_as_child(CC3, p.harmonic_2);
    register_float_param_as_child(CC4, p.harmonic_3);
    register_float_param_as_child(CC5, p.harmonic_4);
    register_float_param_as_child(CC6, p.harmonic_5);
    register_float_param_as_child(CC7, p.harmonic_6);
    register_float_param_as_child(CC8, p.harmonic_7);
    register_float_param_as_child(CC9, p.harmonic_8);
    register_float_param_as_child(CC10, p.harmonic_9);
    register_discrete_param_as_child(CF1TYP, p.filter_1_type);
    register_float_param_as_child(CF1FRQ, p.filter_1_frequency);
    register_float_param_as_child(CF1Q, p.filter_1_q);
    register_float_param_as_child(CF1G, p.filter_1_gain);
    register_discrete_param_as_child(CF2TYP, p.filter_2_type);
    register_float_param_as_child(CF2FRQ, p.filter_2_frequency);
    register_float_param_as_child(CF2Q, p.filter_2_q);
    register_float_param_as_child(CF2G, p.filter_2_gain);
}


void Synth::register_effects_params() noexcept
{
    /* The effects chain is one child of the synthesizer and owns its parameters. */
    register_float_param(EOG, effects.overdrive.gain);
    register_float_param(EDG, effects.distortion.gain);

    register_discrete_param(EF1TYP, effects.filter_1_type);
    register_float_param(EF1FRQ, effects.filter_1.frequency);
    register_float_param(EF1Q, effects.filter_1.q);
    register_float_param(EF1G, effects.filter_1.gain);

    register_discrete_param(EF2TYP, effects.filter_2_type);
    register_float_param(EF2FRQ, effects.filter_2.frequency);
    register_float_param(EF2Q, effects.filter_2.q);
    register_float_param(EF2G, effects.filter_2.gain);

    register_float_param(EEDEL, effects.echo.delay_time);
    register_float_param(EEFB, effects.echo.feedback);
    register_float_param(EEDF, effects.echo.damping_frequency);
    register_float_param(EEDG, effects.echo.damping_gain);
    register_float_param(EEWID, effects.echo.width);
    register_float_param(EEHPF, effects.echo.high_pass_frequency);
    register_float_param(EEWET, effects.echo.wet);
    register_float_param(EEDRY, effects.echo.dry);

    register_float_param(ERRS, effects.reverb.room_size);
    register_float_param(ERDF, effects.reverb.damping_frequency);
    register_float_param(ERDG, effects.reverb.damping_gain);
    register_float_param(ERWID, effects.reverb.width);
    register_float_param(ERHPF, effects.reverb.high_pass_frequency);
    register_float_param(ERWET, effects.reverb.wet);
    register_float_param(ERDRY, effects.reverb.dry);
}


// Needs the note frequencies, the filter caches and the parameter sets to be ready. Each pair adds
// two children.
void Synth::create_voices()
{
    for (Integer i = 0; i != POLYPHONY; ++i) {
        // A modulator has no modulation source of its own, so it gets a null pointer where the
        // carrier gets one, and a placeholder fixed at zero for the three modulation levels.
        // Caches 0 and 1 are shared among the modulators, one for each filter.
        modulators[i] = new Modulator(
            frequencies,
            (Midi::Note)MIDI_NOTES,
            modulator_params,
            biquad_filter_shared_caches[0],
            biquad_filter_shared_caches[1],
            nullptr,
            modulation_level_placeholder,
            modulation_level_placeholder,
            modulation_level_placeholder
        );
        register_child(*modulators[i]);

        // Created after its modulator, whose modulation_out it points to. The levels are passed in
        // the order amplitude, frequency, phase. The carriers use caches 2 and 3, because their
        // filters have other parameters than the modulators' and the coefficients would not match.
        carriers[i] = new Carrier(
            frequencies,
            (Midi::Note)MIDI_NOTES,
            carrier_params,
            biquad_filter_shared_caches[2],
            biquad_filter_shared_caches[3],
            &modulators[i]->modulation_out,
            amplitude_modulation_level,
            frequency_modulation_level,
            phase_modulation_level
        );
        register_child(*carriers[i]);
    }

    // The table has no defined content until now, and note_on takes anything but -1 for a key that
    // is already held.
    clear_note_assignments();
}


void Synth::create_midi_controllers()
{
    for (Integer i = 0; i != MIDI_CONTROLLERS; ++i) {
        // Unsupported numbers get null instead of an object, so whoever reads this array has to
        // expect gaps.
        midi_controllers[i] = (is_supported_midi_controller((Byte)i) ? new MidiController() : nullptr);
    }
}


void Synth::create_flexible_controllers()
{
    // Identifiers are counted up from the first one, so the enumeration must list six consecutive
    // parameters for each controller in exactly the order registered below. The second controller
    // starts at F1IN + 6.
    Integer id = F1IN;

    for (Integer i = 0; i != FLEXIBLE_CONTROLLERS; ++i) {
        FlexibleController* const controller = new FlexibleController(
            std::string("F") + std::to_string(i + 1)
        );

        flexible_controllers[i] = controller;

        register_float_param_as_child((ParamId)id++, controller->input);
        register_float_param_as_child((ParamId)id++, controller->min);
        register_float_param_as_child((ParamId)id++, controller->max);
        register_float_param_as_child((ParamId)id++, controller->amount);
        register_float_param_as_child((ParamId)id++, controller->distortion);
        register_float_param_as_child((ParamId)id++, controller->randomness);
    }
}


void Synth::create_envelopes()
{
    // As with the flexible controllers, the order of the enumeration is binding, here with ten
    // parameters for each envelope: the third envelope's amount is N1AMT + 20.
    Integer id = N1AMT;

    for (Integer i = 0; i != ENVELOPES; ++i) {
        Envelope* const envelope = new Envelope(std::string("N") + std::to_string(i + 1));

        envelopes[i] = envelope;

        register_float_param_as_child((ParamId)id++, envelope->amount);
        register_float_param_as_child((ParamId)id++, envelope->initial_value);
        register_float_param_as_child((ParamId)id++, envelope->delay_time);
        register_float_param_as_child((ParamId)id++, envelope->attack_time);
        register_float_param_as_child((ParamId)id++, envelope->peak_value);
        register_float_param_as_child((ParamId)id++, envelope->hold_time);
        register_float_param_as_child((ParamId)id++, envelope->decay_time);
        register_float_param_as_child((ParamId)id++, envelope->sustain_value);
        register_float_param_as_child((ParamId)id++, envelope->release_time);
        register_float_param_as_child((ParamId)id++, envelope->final_value);
    }
}


void Synth::create_lfos()
{
    // Seven consecutive identifiers for each LFO. The LFO itself is registered as the child, so
    // its parameters are registered by identifier alone.
    Integer id = L1FRQ;

    for (Integer i = 0; i != LFOS; ++i) {
        LFO* const lfo = new LFO(std::string("L") + std::to_string(i + 1));

        lfos[i] = lfo;
        register_child(*lfo);

        register_float_param((ParamId)id++, lfo->frequency);
        register_float_param((ParamId)id++, lfo->phase);
        register_float_param((ParamId)id++, lfo->min);
        register_float_param((ParamId)id++, lfo->max);
        register_float_param((ParamId)id++, lfo->amount);
        register_float_param((ParamId)id++, lfo->distortion);
        register_float_param((ParamId)id++, lfo->randomness);
    }

    // The waveforms are discrete parameters, so their identifiers lie in the other range, one
    // after another from L1WAV, and cannot be counted along with the seven above.
    for (Integer i = 0; i != LFOS; ++i) {
        register_discrete_param((ParamId)(L1WAV + i), lfos[i]->waveform);
    }
}


// Does no range check: the identifier must lie from FLOAT_PARAMS up to, but not including,
// PARAM_ID_COUNT.
Param<Byte>* Synth::get_discrete_param(ParamId const param_id) const noexcept
{
    return discrete_params[param_id - FLOAT_PARAMS];
}


// Asks the registered object, where get_param_name reads the table. The identifier must be valid,
// as nothing is checked here.
std::string const& Synth::get_registered_param_name(ParamId const param_id) const noexcept
{
    if (param_id < FLOAT_PARAMS) {
        return float_params[param_id]->get_name();
    }

    return get_discrete_param(param_id)->get_name();
}


bool Synth::is_lock_free() const noexcept
{
    return message_queue.is_lock_free();
}


// Counts as the queue's single producer, together with the overload below, so calls to the two
// must not overlap. A false result means that the queue was full and the message was not stored;
// the caller has to send it again. The contents are checked later, in apply_message.
bool Synth::push_message(
    MessageType const type,
    ParamId const param_id,
    Number const number_param,
    Byte const byte_param
) noexcept
{
    return message_queue.push(Message(type, param_id, number_param, byte_param));
}


bool Synth::push_message(Message const& message) noexcept
{
    return message_queue.push(message);
}


Number Synth::clamp_ratio(Number const ratio) noexcept
{
    /*
    Written so that a NaN becomes 0, and so does -0.0, which a host may send: a controller's
    level is published as a parameter's ratio, and a patch number must carry no sign.
    */
    if (!(ratio > 0.0)) {
        return 0.0;
    }

    return ratio > 1.0 ? 1.0 : ratio;
}


void Synth::process_messages() noexcept
{
    // The count is taken once. Messages pushed while this loop runs wait for the next block, so a
    // busy producer cannot keep the rendering thread here.
    std::size_t const count = message_queue.size();

    for (std::size_t i = 0; i != count; ++i) {
        Message message;

        if (message_queue.pop(message)) {
            apply_message(message);
        }
    }
}


// Seen as unsigned, a negative identifier becomes a very large one, so a single comparison rejects
// both ends of the range. Ratios are clamped here as well, and unknown message types are dropped.
void Synth::apply_message(Message const& message) noexcept
{
    /* Producers are other threads and files: an identifier is checked before it indexes. */
    if ((unsigned int)message.param_id >= (unsigned int)PARAM_ID_COUNT) {
        return;
    }

    switch (message.type) {
        case SET_PARAM:
            handle_set_param(message.param_id, clamp_ratio(message.number_param));
            break;

        case ASSIGN_CONTROLLER:
            handle_assign_controller(message.param_id, message.byte_param);
            break;

        case REFRESH_PARAM:
            handle_refresh_param(message.param_id);
            break;

        default:
            break;
    }
}


// Publishes the ratios that controllers have moved since the last refresh; the rendering path does
// not do this by itself. Reading a ratio can bring a flexible controller up to date, so this is
// more than a passive copy and belongs on the thread that owns the parameters.
void Synth::update_param_states() noexcept
{
    for (Integer id = 0; id != PARAM_ID_COUNT; ++id) {
        handle_refresh_param((ParamId)id);
    }
}


void Synth::handle_set_param(ParamId const param_id, Number const ratio) noexcept
{
    if (param_id < FLOAT_PARAMS) {
        float_params[param_id]->set_ratio(ratio);
    } else {
        get_discrete_param(param_id)->set_ratio(ratio);
    }

    // Publishes what the parameter now reports instead of the ratio passed in, because a parameter
    // with steps or rounding may settle on a nearby value.
    handle_refresh_param(param_id);
}


void Synth::handle_refresh_param(ParamId const param_id) noexcept
{
    param_ratios[param_id].store(get_param_ratio(param_id));
}


Number Synth::get_param_ratio(ParamId const param_id) const noexcept
{
    if (param_id < FLOAT_PARAMS) {
        return float_params[param_id]->get_ratio();
    }

    return get_discrete_param(param_id)->get_ratio();
}


void Synth::handle_assign_controller(ParamId const param_id, Byte const controller_id) noexcept
{
    param_controller_ids[param_id].store(controller_id);

    /*
    Releasing a controller whose level the parameter follows freezes that level into the value,
    so the published ratio must follow it, or a saved patch would hold a stale ratio and load
    back as another one. Binding publishes the controller identifier alone: the ratio saved next
    to it stays the one that was set, wherever the controller's level happens to be, so a
    written patch reads back as the same text.
    */
    if (follows_controller_level(param_id)) {
        bind_controller(param_id, NO_CONTROLLER);
        handle_refresh_param(param_id);
    }

    bind_controller(param_id, controller_id);

    /*
    Reading the ratio brings a newly bound flexible controller up to date at once, as binding
    always has. What a chain or a loop of flexible controllers plays depends on when each one
    was brought up to date, so the read stays, unpublished, and patches keep their sound.
    */
    (void)get_param_ratio(param_id);
}


// Discrete parameters can be bound to MIDI controllers alone, so that is all they are asked for.
// Envelopes and LFOs do not count as levels here, and replacing one publishes no new ratio.
bool Synth::follows_controller_level(ParamId const param_id) const noexcept
{
    if (param_id < FLOAT_PARAMS) {
        FloatParam const& param = *float_params[param_id];

        return param.get_midi_controller() != nullptr || param.get_flexible_controller() != nullptr;
    }

    return get_discrete_param(param_id)->get_midi_controller() != nullptr;
}


void Synth::bind_controller(ParamId const param_id, Byte const controller_id) noexcept
{
    if (param_id < FLOAT_PARAMS) {
        assign_controller_to_float_param(param_id, controller_id);
    } else {
        assign_controller_to_param(param_id, controller_id);
    }
}


// The pitch wheel, note and velocity are members of their own, outside the array, and are picked
// out by number first. The result is null for an unsupported number as well as for one past the
// array.
MidiController* Synth::find_midi_controller(Byte const controller_id) noexcept
{
    switch (controller_id) {
        case PITCH_WHEEL_CONTROLLER:
            return &pitch_wheel;
        case NOTE_CONTROLLER:
            return &note;
        case VELOCITY_CONTROLLER:
            return &velocity;
        default:
            break;
    }

    return controller_id < MIDI_CONTROLLERS ? midi_controllers[controller_id] : nullptr;
}


// Lets go of the old source completely before binding a new one, so a parameter follows at most
// one. A number that matches no range, or a MIDI controller that is not supported, leaves the
// parameter without any controller.
void Synth::assign_controller_to_float_param(ParamId const param_id, Byte const controller_id) noexcept
{
    FloatParam& param = *float_params[param_id];
    MidiController const* const old_midi_controller = param.get_midi_controller();

    if (old_midi_controller != nullptr) {
        /* The parameter keeps the level that the controller gave it. */
        Number const min = param.get_min_value();
        Number const max = param.get_max_value();
        // Read while the controller is still bound. For a range of 20 to 100 and a level of 0.25,
        // the value kept is 20 + 0.25 * 80 = 40; the clamp on the next step catches rounding past
        // either limit.
        Number const value = min + old_midi_controller->get_value() * (max - min);

        param.set_value(std::min(max, std::max(min, value)));
        param.set_midi_controller(nullptr);
    }

    param.set_flexible_controller(nullptr);
    param.set_envelope(nullptr);
    param.set_lfo(nullptr);

    // Each kind is found by its distance from the first number of its range, so the numbers within
    // a range must be consecutive and match the length of the array.
    if (controller_id >= FLEXIBLE_CONTROLLER_1 && controller_id <= FLEXIBLE_CONTROLLER_10) {
        param.set_flexible_controller(flexible_controllers[controller_id - FLEXIBLE_CONTROLLER_1]);
    } else if (controller_id >= LFO_1 && controller_id <= LFO_8) {
        param.set_lfo(lfos[controller_id - LFO_1]);
    } else if (controller_id >= ENVELOPE_1 && controller_id <= ENVELOPE_6) {
        param.set_envelope(envelopes[controller_id - ENVELOPE_1]);
    } else if (controller_id <= VELOCITY_CONTROLLER) {
        MidiController* const midi_controller = find_midi_controller(controller_id);

        if (midi_controller != nullptr) {
            param.set_midi_controller(midi_controller);
        }
    }
}


// Flexible controllers, envelopes and LFOs cannot drive a discrete parameter. Choosing one passes
// null on, which removes the current MIDI controller.
void Synth::assign_controller_to_param(ParamId const param_id, Byte const controller_id) noexcept
{
    MidiController const* const midi_controller = (controller_id <= VELOCITY_CONTROLLER ? find_midi_controller(controller_id) : nullptr);

    get_discrete_param(param_id)->set_midi_controller(midi_controller);
}


// Returns the ratio as last published, which may lag behind a parameter that a controller is
// moving. It does not touch the parameter object, so other threads can call it during rendering.
// The identifier is not checked.
Number Synth::get_param_ratio_atomic(ParamId const param_id) const noexcept
{
    return param_ratios[param_id].load();
}


Number Synth::get_param_ratio_to_store(ParamId const param_id) const noexcept
{
    Number const ratio = get_param_ratio_atomic(param_id);

    /*
    A discrete parameter that follows a MIDI controller publishes the controller's level, which
    may lie between two steps; stored as it is, it would read back as its step's ratio, and a
    written patch would not read back as the same text. The step's limits are constants, so any
    thread may ask.
    */
    return param_id < FLOAT_PARAMS ? ratio : get_discrete_param(param_id)->ratio_to_step_ratio(ratio);
}


Synth::ControllerId Synth::get_param_controller_id_atomic(ParamId const param_id) const noexcept
{
    return (ControllerId)param_controller_ids[param_id].load();
}


// The unsigned comparisons let a negative identifier fall through both ranges to the final 0.0, so
// any value may be passed.
Number Synth::get_param_default_ratio(ParamId const param_id) const noexcept
{
    if ((unsigned int)param_id < (unsigned int)FLOAT_PARAMS) {
        return float_params[param_id]->get_default_ratio();
    }

    if ((unsigned int)param_id < (unsigned int)PARAM_ID_COUNT) {
        return get_discrete_param(param_id)->get_default_ratio();
    }

    return 0.0;
}


Number Synth::get_param_max_value(ParamId const param_id) const noexcept
{
    if ((unsigned int)param_id < (unsigned int)FLOAT_PARAMS) {
        return float_params[param_id]->get_max_value();
    }

    if ((unsigned int)param_id < (unsigned int)PARAM_ID_COUNT) {
        return (Number)get_discrete_param(param_id)->get_max_value();
    }

    return 0.0;
}


// Converts a given ratio using the parameter's limits, without reading its current value. For
// limits of -10 and 10, a ratio of 0.75 gives -10 + 0.75 * 20 = 5; ratios outside 0 to 1 end at
// the nearer limit. Discrete or invalid identifiers give 0.
Number Synth::float_param_ratio_to_display_value(
    ParamId const param_id,
    Number const ratio
) const noexcept
{
    if ((unsigned int)param_id >= (unsigned int)FLOAT_PARAMS) {
        return 0.0;
    }

    FloatParam const& param = *float_params[param_id];
    Number const min = param.get_min_value();
    Number const max = param.get_max_value();

    return std::min(max, std::max(min, min + ratio * (max - min)));
}


// The counterpart for discrete parameters: float and invalid identifiers give 0, which can also be
// a genuine value, so the caller has to know the kind.
Byte Synth::int_param_ratio_to_display_value(
    ParamId const param_id,
    Number const ratio
) const noexcept
{
    if (
        (unsigned int)param_id < (unsigned int)FLOAT_PARAMS || (unsigned int)param_id >= (unsigned int)PARAM_ID_COUNT
    ) {
        return 0;
    }

    return get_discrete_param(param_id)->ratio_to_value(ratio);
}


// Null does not just mean a number out of range: unsupported controllers within the array are null
// too.
MidiController const* Synth::get_midi_controller(Byte const number) const noexcept
{
    return number < MIDI_CONTROLLERS ? midi_controllers[number] : nullptr;
}


Frequency Synth::get_note_frequency(Midi::Note const note) const noexcept
{
    return note < MIDI_NOTES ? frequencies[note] : 0.0;
}


// Both halves must be free, even when the mode will start just one of them, because a voice number
// stands for the pair and note_off reaches both.
bool Synth::is_pair_free(Integer const index, Seconds const time_offset) const noexcept
{
    return modulators[index]->is_free_at(time_offset) && carriers[index]->is_free_at(time_offset);
}


Byte Synth::get_mode() const noexcept
{
    return mode.get_value();
}


void Synth::note_on(
    Seconds const time_offset,
    Midi::Channel const channel,
    Midi::Note const note,
    Number const velocity
) noexcept
{
    // Both values index the assignment table below, so they are checked before anything else
    // happens.
    if (channel >= MIDI_CHANNELS || note >= MIDI_NOTES) {
        return;
    }

    Number const velocity_ratio = clamp_ratio(velocity);

    // These two controllers follow every valid note-on, even if the key is already held or no
    // voice is free. Note 127 maps to a level of 1.
    this->note.change(time_offset, (Number)note * (1.0 / 127.0));
    this->velocity.change(time_offset, velocity_ratio);

    // A second note-on for a held key starts nothing; the key has to be released first. Otherwise
    // the first voice would lose its assignment, and no note-off could reach it.
    if (midi_note_to_voice_assignments[channel][note] != -1) {
        return;
    }

    Integer voice = -1;

    // Searches in a circle from the pair used last. If all pairs are busy, next_voice has gone
    // round once and is back where it started, and the note is dropped: sounding voices are not
    // cut off to make room.
    for (Integer tries = 0; tries != POLYPHONY; ++tries) {
        if (is_pair_free(next_voice, time_offset)) {
            voice = next_voice;
            break;
        }

        next_voice = (next_voice + 1) % POLYPHONY;
    }

    if (voice == -1) {
        return;
    }

    // MIDI_NOTES stands for no previous note. The very first note then takes itself as the
    // starting point, which leaves no distance for a glide.
    if (previous_note >= MIDI_NOTES) {
        previous_note = note;
    }

    Midi::Note const previous = previous_note;

    midi_note_to_voice_assignments[channel][note] = voice;

    // Read once at the start of the note, so a later change of mode affects new notes, not the
    // ones that are sounding.
    Byte const mode = get_mode();

    // In the split modes the key decides which half of the pair plays: notes above mode + 46 go to
    // the carrier, the rest to the modulator. With a mode value of 2 the limit is 48, so note 48
    // plays the modulator and note 49 the carrier.
    if (mode == MIX_AND_MOD) {
        modulators[voice]->note_on(time_offset, note, velocity_ratio, previous);
        carriers[voice]->note_on(time_offset, note, velocity_ratio, previous);
    } else if ((Integer)note > (Integer)mode + 46) {
        carriers[voice]->note_on(time_offset, note, velocity_ratio, previous);
    } else {
        modulators[voice]->note_on(time_offset, note, velocity_ratio, previous);
    }

    // One memory for all channels. Notes dropped for lack of a voice do not reach this line and
    // leave it unchanged.
    previous_note = note;
}


void Synth::note_off(
    Seconds const time_offset,
    Midi::Channel const channel,
    Midi::Note const note,
    Number const velocity
) noexcept
{
    if (channel >= MIDI_CHANNELS || note >= MIDI_NOTES) {
        return;
    }

    Integer const voice = midi_note_to_voice_assignments[channel][note];

    // Nothing to release: the note-on was dropped for lack of a voice, the key was already
    // released, or the assignments were cleared in between.
    if (voice == -1) {
        return;
    }

    // The key is freed at once, while its voice may still be fading out. Pressing it again then
    // takes whichever pair is free.
    midi_note_to_voice_assignments[channel][note] = -1;

    Number const velocity_ratio = clamp_ratio(velocity);

    // Both halves are told, since the split that applied at the note-on is not stored and the mode
    // may have changed meanwhile.
    modulators[voice]->note_off(time_offset, note, velocity_ratio);
    carriers[voice]->note_off(time_offset, note, velocity_ratio);
}


// The pressure itself is not used; the event just moves the note controller to the key concerned.
void Synth::aftertouch(
    Seconds const time_offset,
    Midi::Channel const channel,
    Midi::Note const note,
    Number const
) noexcept
{
    if (channel >= MIDI_CHANNELS || note >= MIDI_NOTES) {
        return;
    }

    this->note.change(time_offset, (Number)note * (1.0 / 127.0));
}


// The channel is ignored: there is one pitch wheel for the whole synthesizer.
void Synth::pitch_wheel_change(
    Seconds const time_offset,
    Midi::Channel const,
    Number const value
) noexcept
{
    pitch_wheel.change(time_offset, clamp_ratio(value));
}


void Synth::control_change(
    Seconds const time_offset,
    Midi::Channel const,
    Midi::Controller const controller,
    Number const value
) noexcept
{
    // This check also guards the pointer used below, because create_midi_controllers leaves null
    // for exactly the numbers refused here.
    if (!is_supported_midi_controller(controller)) {
        return;
    }

    midi_controllers[controller]->change(time_offset, clamp_ratio(value));
}


void Synth::all_sound_off(Seconds const, Midi::Channel const) noexcept
{
}


void Synth::reset_all_controllers(Seconds const, Midi::Channel const) noexcept
{
}


void Synth::all_notes_off(Seconds const, Midi::Channel const) noexcept
{
}


// Runs at the end of each rendered block and whenever the synthesizer is resumed or suspended. The
// null test skips the numbers that have no controller object.
void Synth::clear_midi_controllers() noexcept
{
    pitch_wheel.clear();
    note.clear();
    velocity.clear();

    for (Integer i = 0; i != MIDI_CONTROLLERS; ++i) {
        if (midi_controllers[i] != nullptr) {
            midi_controllers[i]->clear();
        }
    }
}


void Synth::clear_note_assignments() noexcept
{
    for (Integer channel = 0; channel != MIDI_CHANNELS; ++channel) {
        for (Integer note = 0; note != MIDI_NOTES; ++note) {
            midi_note_to_voice_assignments[channel][note] = -1;
        }
    }
}


void Synth::start_lfos() noexcept
{
    for (Integer i = 0; i != LFOS; ++i) {
        lfos[i]->start(0.0);
    }
}


void Synth::stop_lfos() noexcept
{
    for (Integer i = 0; i != LFOS; ++i) {
        lfos[i]->stop(0.0);
    }
}


void Synth::resume() noexcept
{
    reset();

    /*
    The reset turned every voice off, so an assignment left from before would make the next
    note of a held key silent, and its late note-off would release another note.
    */
    clear_note_assignments();
    clear_midi_controllers();
    // Started last, on the state that the reset left behind.
    start_lfos();
}


// Clears assignments and controllers as resume does, so a key held at this moment is forgotten and
// its late note-off finds no voice.
void Synth::suspend() noexcept
{
    stop_lfos();
    reset();
    clear_note_assignments();
    clear_midi_controllers();
}


Sample const* const* Synth::generate_samples(
    Integer const round,
    Integer const sample_count
) noexcept
{
    /*
    Decaying filter and delay tails would otherwise end in subnormal numbers, which cost many
    times more per operation: flush them to zero while rendering; the scope gives the host its
    own floating-point mode back afterwards.
    */
    ScopedFlushToZero const flush_to_zero;

    // This leads to initialize_rendering and render below, so all their work runs under the
    // flush-to-zero scope.
    return SignalProducer::produce<Synth>(this, round, sample_count);
}


Sample const* const* Synth::initialize_rendering(
    Integer const round,
    Integer const sample_count
) noexcept
{
    // Comes before anything is produced, so that changes waiting in the queue apply to this block
    // from its first sample.
    process_messages();

    /* Pulls the whole chain: reverb, echo, filters, distortions, the bus and the voices. */
    raw_output = SignalProducer::produce<Effects::Effects<Bus>>(&effects, round, sample_count);

    /*
    Parameters and LFOs that nothing rendered in this round still advance, by the round's own
    length: a host block shorter than the block size would otherwise run them ahead of the
    voices.
    */
    keep_float_params_in_step(round, sample_count);

    for (Integer i = 0; i != LFOS; ++i) {
        lfos[i]->skip_round(round, sample_count);
    }

    /*
    A shared filter coefficient entry is good for this block only: the block counter wraps, and
    a slot that was silent meanwhile would otherwise take the old entry for one of a later block.
    */
    for (Integer i = 0; i != BIQUAD_FILTER_SHARED_CACHES; ++i) {
        biquad_filter_shared_caches[i]->invalidate();
    }

    // Has to stay behind the rendering and the catching up above, which still need this block's
    // controller changes.
    clear_midi_controllers();

    // The effects' buffer is not handed out directly, because render still has to clamp it.
    return nullptr;
}


void Synth::keep_float_params_in_step(Integer const round, Integer const sample_count) noexcept
{
    /* Only those that something may move: a parameter at rest has nothing to catch up on. */
    for (Integer word = 0; word != (FLOAT_PARAMS + 63) / 64; ++word) {
        /* Read afresh for every bit: keeping one in step may set the bit of a later one. */
        for (Integer bit = 0; bit != 64 && float_params_in_motion[word] != 0; ++bit) {
            // The one is widened before the shift: a plain int could not be shifted to the upper
            // bits of the word.
            std::uint64_t const mask = (std::uint64_t)1 << bit;

            if ((float_params_in_motion[word] & mask) == 0) {
                continue;
            }

            FloatParam* const param = float_params[word * 64 + bit];

            // The bit is dropped once the parameter rests, which keeps later blocks cheap; the
            // parameter sets it again through the word it received in register_float_param.
            if (param->is_at_rest_in_round(round)) {
                float_params_in_motion[word] &= ~mask;
            } else if (param->is_constant_in_next_round(round, sample_count)) {
                // A parameter that stays constant for the block is advanced without computing
                // samples.
                param->skip_round(round, sample_count);
            } else {
                // Produced for its side effect of moving the parameter on by this block; the
                // returned samples are not used.
                FloatParam::produce<FloatParam>(param, round, sample_count);
            }
        }
    }
}


Sample Synth::clamp_output(Sample const sample) noexcept
{
    /*
    A non-number becomes silence: clamped to the negative limit it would be a constant offset
    far above full scale that never ends once it sits in a feedback ring.
    */
    if (sample < OUTPUT_LIMIT) {
        return sample > -OUTPUT_LIMIT ? sample : -OUTPUT_LIMIT;
    }

    // A NaN fails this comparison as well as the one above and ends as 0.0, while positive
    // infinity passes here and becomes OUTPUT_LIMIT. Negative infinity is already caught above as
    // -OUTPUT_LIMIT.
    return sample >= OUTPUT_LIMIT ? OUTPUT_LIMIT : 0.0;
}


// Relies on raw_output as set by initialize_rendering for the same block. Clamping happens while
// copying, so the buffers inside the effects chain keep their unclamped samples. The last index is
// exclusive.
void Synth::render(
    Integer const,
    Integer const first_sample_index,
    Integer const last_sample_index,
    Sample** buffer
) noexcept
{
    for (Integer c = 0; c != channels; ++c) {
        Sample const* const in = raw_output[c];
        Sample* const out = buffer[c];

        for (Integer i = first_sample_index; i != last_sample_index; ++i) {
            out[i] = clamp_output(in[i]);
        }
    }
}

}

/*
The engine's templates are instantiated here once; every other file sees the extern template
declarations of synth/synth.hpp and links these.
*/
namespace QUIRN
{

// Each extern template declaration in the header needs its matching line here, or linking fails
// with undefined symbols.
template class Voice<SignalProducer>;
template class Voice<Synth::Modulator::VolumeApplier>;
template class Effects::Effects<Synth::Bus>;

}
