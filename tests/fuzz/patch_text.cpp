/*
Hostile patch text through the reader: the bytes are imported into the synthesizer and its
queue is applied. Besides the sanitizers' reports, the program aborts when the written patch is
not the 545 lines it must be, or when reading the written patch back changes it. (Rendering
with hostile patches is the business of the state loader's target, which reads the same text.)

Building a synthesizer costs far more than a run, so one is kept for the whole program; no
setting carries over from one input to the next, since a text that is refused changes nothing
and an accepted one first sets every parameter back to its default. For the same reason, the
read-back reads only the written lines that differ from the default patch's: every import
starts from the default patch, which is checked once to read back whole.
*/
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "synth/serializer.hpp"
#include "synth/synth.hpp"
#include "tests/fuzz/changed_lines.hpp"


namespace
{

using QUIRN::Serializer;
using QUIRN::Synth;

constexpr std::size_t PATCH_LINES = 545;

/*
Longer inputs are not tried (tools/fuzz.sh makes none): they cost more to read and to mutate,
and a patch that names every parameter is already the default patch checked at the start.
*/
constexpr std::size_t MAX_INPUT_SIZE = 8192;


[[noreturn]] void fail(char const* what)
{
    std::fprintf(stderr, "patch_text: %s\n", what);
    std::abort();
}


/* Applies the patch whole, however long: a full queue is applied before the next push. */
void load(Synth& synth, std::string const& text)
{
    Serializer::import(&synth, text, [&synth] { synth.process_messages(); });
    synth.process_messages();
}


std::size_t count_lines(std::string const& text)
{
    std::size_t lines = 0;

    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) {
        ++lines;
    }

    return lines;
}


void check_written_patch(std::string const& written)
{
    if (written.compare(0, 9, "[quirn]\r\n") != 0 || count_lines(written) != PATCH_LINES) {
        fail("the written patch is not a header and 544 parameter lines");
    }
}


Synth& default_synth(std::string& default_patch)
{
    static Synth* const synth = new Synth();

    load(*synth, "");
    default_patch = Serializer::serialize(synth);
    check_written_patch(default_patch);
    load(*synth, default_patch);

    if (Serializer::serialize(synth) != default_patch) {
        fail("reading the default patch back changed it");
    }

    return *synth;
}

}


extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    static std::string default_patch;
    static Synth& synth = default_synth(default_patch);

    if (size > MAX_INPUT_SIZE) {
        return -1;
    }

    std::string const text((char const*)data, size);

    if (!Serializer::import(&synth, text, [] { synth.process_messages(); })) {
        return 0;
    }

    synth.process_messages();

    std::string const written = Serializer::serialize(&synth);

    check_written_patch(written);

    /* What is written reads back as the same patch. */
    load(synth, QUIRN::changed_lines(written, default_patch));

    if (Serializer::serialize(&synth) != written) {
        fail("reading the written patch back changed it");
    }

    return 0;
}
