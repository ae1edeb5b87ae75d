/*
quirn-host: loads a VST 3 bundle the way a workstation does and renders a score through it.

    quirn-host info BUNDLE
    quirn-host render BUNDLE SCORE OUTPUT.wav [PATCH]
    quirn-host editor BUNDLE OUTPUT.png [PATCH]     (Windows) opens the editor, writes its picture

A score is a text of one command per line ('#' starts a comment), times in seconds:

    rate 44100                          sample rate (default 44100)
    block 256                           host block size (default 256)
    note START LENGTH NOTE VELOCITY     a note; velocity 0 to 1
    cc TIME CONTROLLER VALUE            a host parameter change of a MIDI controller, 0 to 1
    pitch TIME VALUE                    the pitch wheel, 0 to 1 (0.5 is the centre)
    end SECONDS                         how long to render (default: last note off + 2 s)
*/
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tools/host/editor_window.hpp"
#include "tools/host/host.hpp"


using namespace Steinberg;
using namespace Steinberg::Vst;


namespace
{

// One struct serves all three kinds, so number and value change meaning with kind. For notes they
// are the note number and the velocity; for PARAMETER they are the parameter ID and its value from
// 0 to 1. The value of a NOTE_OFF is not read by render.
struct ScoreEvent
{
        enum Kind { NOTE_ON,
                    NOTE_OFF,
                    PARAMETER };

        // Seconds from the start of the score; render converts to samples, so parsing does not
        // depend on where the rate line stands.
        double time;
        Kind kind;
        int number;
        double value;
};


struct Score
{
        double sample_rate = 44100.0;
        int block_size = 256;
        // Negative means "not given": parse_score then works out an end from the events.
        double end = -1.0;
        std::vector<ScoreEvent> events;
};


// Reads scores and patches alike. Binary mode matters for patches, whose bytes must arrive without
// newline translation. An empty file succeeds with an empty text; false means the file could not
// be opened.
bool read_file(std::string const& path, std::string& text)
{
    std::ifstream file(path, std::ios::binary);

    if (!file) {
        return false;
    }

    text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());

    return true;
}


// Stops at the first line it cannot read and names it on stderr. On success the events are in time
// order and the end is set, which render relies on.
bool parse_score(std::string const& text, Score& score)
{
    std::istringstream lines(text);
    std::string line;
    int line_number = 0;

    while (std::getline(lines, line)) {
        ++line_number;
        // Without a '#', find gives npos and substr keeps the whole line.
        line = line.substr(0, line.find('#'));

        std::istringstream words(line);
        std::string command;

        // Blank and comment-only lines end here. Extraction skips whitespace, including the '\r'
        // that binary reading leaves at the end of Windows lines.
        if (!(words >> command)) {
            continue;
        }

        bool ok = true;

        if (command == "rate") {
            ok = bool(words >> score.sample_rate);
        } else if (command == "block") {
            ok = bool(words >> score.block_size);
        } else if (command == "end") {
            ok = bool(words >> score.end);
        } else if (command == "note") {
            double start, length, velocity;
            int note;
            ok = bool(words >> start >> length >> note >> velocity);
            // One note line becomes two independent events: "note 1.0 0.5 60 0.8" gives a NOTE_ON
            // at 1.0 s and a NOTE_OFF at 1.5 s.
            score.events.push_back({start, ScoreEvent::NOTE_ON, note, velocity});
            score.events.push_back({start + length, ScoreEvent::NOTE_OFF, note, 0.0});
        } else if (command == "cc") {
            double time, value;
            int controller;
            ok = bool(words >> time >> controller >> value);
            score.events.push_back({time, ScoreEvent::PARAMETER, controller, value});
        } else if (command == "pitch") {
            double time, value;
            ok = bool(words >> time >> value);
            // VST 3 numbers the pitch wheel 129, just past the MIDI controllers 0 to 127 and
            // aftertouch at 128, so the wheel can travel as an ordinary PARAMETER event.
            score.events.push_back({time, ScoreEvent::PARAMETER, 129, value});
        } else {
            ok = false;
        }

        if (!ok) {
            std::fprintf(stderr, "score line %d: cannot read \"%s\"\n", line_number, line.c_str());

            return false;
        }
    }

    // render walks the events once, forwards, so they must be in time order. The sort is stable so
    // that equal times keep score order: with "note 0 1 60 0.8" followed by "note 1 1 60 0.8", the
    // first note's off at 1.0 s stays ahead of the second note's on.
    std::stable_sort(
        score.events.begin(),
        score.events.end(),
        [](ScoreEvent const& a, ScoreEvent const& b) { return a.time < b.time; }
    );

    // The last event of whatever kind sets the end: a final cc at 10 s gives 12 s. A score without
    // events renders one second.
    if (score.end < 0.0) {
        score.end = score.events.empty() ? 1.0 : score.events.back().time + 2.0;
    }

    // render advances by block_size, so zero would keep its loop from ever moving on.
    return score.sample_rate > 0.0 && score.block_size > 0;
}


int info(std::string const& bundle)
{
    QUIRN::Host::Module module;

    if (!module.load(bundle)) {
        std::fprintf(stderr, "%s\n", module.error().c_str());

        return 1;
    }

    IPluginFactory* const factory = module.factory();
    PFactoryInfo factory_info;
    factory->getFactoryInfo(&factory_info);
    std::printf("vendor: %s\nurl: %s\n", factory_info.vendor, factory_info.url);

    // This interface is optional in a VST 3 factory. If the query fails the pointer stays null and
    // no class lines are printed.
    IPluginFactory2* factory2 = nullptr;
    factory->queryInterface(IPluginFactory2::iid, (void**)&factory2);

    for (int32 i = 0; i < factory->countClasses(); ++i) {
        PClassInfo2 class_info;

        if (factory2 != nullptr && factory2->getClassInfo2(i, &class_info) == kResultOk) {
            std::printf(
                "class %d: %s (%s; %s) %s, %s\n",
                (int)i,
                class_info.name,
                class_info.category,
                class_info.subCategories,
                class_info.version,
                class_info.sdkVersion
            );
        }
    }

    // Balances the reference that a successful queryInterface added.
    if (factory2 != nullptr) {
        factory2->release();
    }

    // Declared after module, so it is destroyed first, while the module object still exists.
    QUIRN::Host::Instrument instrument;

    if (!instrument.create(module)) {
        std::fprintf(stderr, "%s\n", instrument.error().c_str());

        return 1;
    }

    IEditController* const controller = instrument.controller();

    for (int32 i = 0; i < controller->getParameterCount(); ++i) {
        ParameterInfo parameter;

        // The ID printed here is the number a PARAMETER event addresses, so this list shows what a
        // cc line can reach.
        if (controller->getParameterInfo(i, parameter) == kResultOk) {
            std::printf(
                "parameter %u: %s (%s)\n",
                (unsigned)parameter.id,
                QUIRN::Host::to_string(parameter.title).c_str(),
                QUIRN::Host::to_string(parameter.shortTitle).c_str()
            );
        }
    }

    return 0;
}


/// Loads the bundle and creates its instrument, with the patch if one is given; says what failed.
bool create_instrument(
    std::string const& bundle,
    std::string const& patch_path,
    QUIRN::Host::Module& module,
    QUIRN::Host::Instrument& instrument
)
{
    if (!module.load(bundle)) {
        std::fprintf(stderr, "%s\n", module.error().c_str());

        return false;
    }

    if (!instrument.create(module)) {
        std::fprintf(stderr, "%s\n", instrument.error().c_str());

        return false;
    }

    // An empty path means no patch was asked for. Both callers call start only after this
    // function, so the patch is in place before processing begins.
    if (!patch_path.empty()) {
        std::string patch;

        if (!read_file(patch_path, patch) || instrument.set_state(patch) != kResultOk) {
            std::fprintf(stderr, "cannot load the patch %s\n", patch_path.c_str());

            return false;
        }
    }

    return true;
}


// Returns the exit status of the program: 0 on success, 1 after a message on stderr.
int render(
    std::string const& bundle,
    std::string const& score_path,
    std::string const& output_path,
    std::string const& patch_path
)
{
    std::string score_text;
    Score score;

    // The score is checked first, so a bad one is reported before any plug-in code is loaded.
    if (!read_file(score_path, score_text) || !parse_score(score_text, score)) {
        std::fprintf(stderr, "cannot read the score %s\n", score_path.c_str());

        return 1;
    }

    QUIRN::Host::Module module;
    QUIRN::Host::Instrument instrument;

    if (!create_instrument(bundle, patch_path, module, instrument)) {
        return 1;
    }

    if (!instrument.start(score.sample_rate, score.block_size)) {
        std::fprintf(stderr, "%s\n", instrument.error().c_str());

        return 1;
    }

    // Rounded up so that a fraction of a sample at the end still gets a whole one: 44100.4 becomes
    // 44101.
    std::size_t const total = (std::size_t)std::ceil(score.end * score.sample_rate);
    std::vector<float> left;
    std::vector<float> right;
    QUIRN::Host::EventList events;
    QUIRN::Host::ParameterChanges changes;
    // Lives outside the block loop, so each event is handed over once and the search resumes where
    // the previous block stopped.
    std::size_t next_event = 0;

    left.reserve(total);
    right.reserve(total);

    for (std::size_t first = 0; first < total; first += (std::size_t)score.block_size) {
        // The last block may be short: 1000 samples in blocks of 256 run as 256, 256, 256 and 232.
        int32 const count = (int32)std::min((std::size_t)score.block_size, total - first);
        double const block_end = (double)(first + (std::size_t)count);

        // Both lists are reused; without clearing, events of earlier blocks would be sent again.
        events.clear();
        changes.clear();

        // Takes the events that fall before the end of this block. Those at or after the end of
        // the render are never sent.
        while (
            next_event != score.events.size() && score.events[next_event].time * score.sample_rate < block_end
        ) {
            ScoreEvent const& event = score.events[next_event++];
            // The position within the block: at 44100 Hz an event at 0.01 s is sample 441, which
            // is offset 185 in the block starting at 256. A negative time is moved to the start.
            int32 const offset = std::max(
                (int32)0,
                (int32)(std::llround(event.time * score.sample_rate) - (long long)first)
            );
            // Rounding can land one past the block: sample 255.7 belongs to the first block of 256
            // but rounds to 256, so it is pulled back to 255.
            int32 const in_block = std::min(offset, count - 1);

            switch (event.kind) {
                case ScoreEvent::NOTE_ON:
                    events.add_note_on(in_block, (int16)event.number, (float)event.value);
                    break;

                case ScoreEvent::NOTE_OFF:
                    events.add_note_off(in_block, (int16)event.number, 0.0f);
                    break;

                case ScoreEvent::PARAMETER:
                    changes.add((ParamID)event.number, in_block, event.value);
                    break;
            }
        }

        instrument.process(count, &events, &changes);

        QUIRN::Host::OutputBuffers& output = instrument.output();
        // Only count samples are taken, since the last block may not fill the buffers.
        left.insert(left.end(), output.left32.begin(), output.left32.begin() + count);
        right.insert(right.end(), output.right32.begin(), output.right32.begin() + count);
    }

    instrument.stop();

    if (!QUIRN::Host::write_wav(output_path, left, right, (std::uint32_t)score.sample_rate)) {
        std::fprintf(stderr, "cannot write %s\n", output_path.c_str());

        return 1;
    }

    // The largest absolute sample of both channels; 0.000 in the report reveals a silent render.
    float peak = 0.0f;

    for (std::size_t i = 0; i != left.size(); ++i) {
        peak = std::max(peak, std::max(std::fabs(left[i]), std::fabs(right[i])));
    }

    std::printf(
        "rendered %.2f s at %.0f Hz to %s (peak %.3f)\n",
        (double)left.size() / score.sample_rate,
        score.sample_rate,
        output_path.c_str(),
        (double)peak
    );

    return 0;
}


// Shares its name with the function in QUIRN::Host that takes the picture, hence the full
// qualification of the call below.
int photograph_editor(
    std::string const& bundle,
    std::string const& output_path,
    std::string const& patch_path
)
{
    QUIRN::Host::Module module;
    QUIRN::Host::Instrument instrument;

    if (!create_instrument(bundle, patch_path, module, instrument)) {
        return 1;
    }

    /* A host starts processing before it opens the editor; the editor reads the running values. */
    if (!instrument.start(44100.0, 256)) {
        std::fprintf(stderr, "%s\n", instrument.error().c_str());

        return 1;
    }

    // One block without events, so that the processor has already run when the editor opens.
    instrument.process(256);

    QUIRN::Host::Picture picture;
    std::string error;

    if (!QUIRN::Host::photograph_editor(instrument, picture, error)) {
        std::fprintf(stderr, "no picture of the editor: %s\n", error.c_str());

        return 1;
    }

    // Comes after the picture, because the editor needs the processor running while it is drawn.
    instrument.stop();

    if (!QUIRN::Host::write_png(output_path, picture)) {
        std::fprintf(stderr, "cannot write %s\n", output_path.c_str());

        return 1;
    }

    std::printf(
        "editor (%d x %d) written to %s\n", picture.width, picture.height, output_path.c_str()
    );

    return 0;
}


void usage()
{
    std::fprintf(
        stderr,
        "usage: quirn-host info BUNDLE\n"
        "       quirn-host render BUNDLE SCORE OUTPUT.wav [PATCH]\n"
        "       quirn-host editor BUNDLE OUTPUT.png [PATCH]\n"
    );
}

}


int main(int argc, char** argv)
{
    // Drops the program name, so args[0] is the command.
    std::vector<std::string> const args(argv + 1, argv + argc);

    if (args.size() == 2 && args[0] == "info") {
        return info(args[1]);
    }

    // The larger count is the form with a patch; the empty string passed otherwise tells
    // create_instrument to skip it.
    if ((args.size() == 4 || args.size() == 5) && args[0] == "render") {
        return render(args[1], args[2], args[3], args.size() == 5 ? args[4] : "");
    }

    if ((args.size() == 3 || args.size() == 4) && args[0] == "editor") {
        return photograph_editor(args[1], args[2], args.size() == 4 ? args[3] : "");
    }

    usage();

    // Distinguishes a wrong command line from a command that failed, which returns 1.
    return 2;
}
