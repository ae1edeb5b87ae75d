/*
Hostile patch text through the reader: the bytes are imported into the synthesizer and its
queue is applied. Besides the sanitizers' reports, the program aborts when the written patch is
not the 545 lines it must be, or when reading the written patch back changes it. (Rendering
with hostile patches is the business of the state loader's target, which reads the same text.)

Building a synthesizer costs far more than a run, so one is kept for the whole program; each
input starts from the default patch, so no setting carries over.
*/
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "synth/serializer.hpp"
#include "synth/synth.hpp"


namespace
{

using QUIRN::Serializer;
using QUIRN::Synth;

constexpr std::size_t PATCH_LINES = 545;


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

}


extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    static Synth* const synth = new Synth();

    std::string const text((char const*)data, size);

    /* An empty text is the default patch; a text that is no patch is refused and changes nothing. */
    load(*synth, "");
    load(*synth, text);

    std::string const written = Serializer::serialize(synth);

    if (written.compare(0, 9, "[quirn]\r\n") != 0 || count_lines(written) != PATCH_LINES) {
        fail("the written patch is not a header and 544 parameter lines");
    }

    /* What is written reads back as the same patch. */
    load(*synth, written);

    if (Serializer::serialize(synth) != written) {
        fail("reading the written patch back changed it");
    }

    return 0;
}
