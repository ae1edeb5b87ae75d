/*
Work on the synthesizer's speed must not change a single output sample. Each case renders a
fixed performance and folds every sample's bytes into a hash that was taken from the release
whose sound this one must keep: the benchmarks' patches (the default patch with one note and with
a chord of 16, idle, the patch with every stage on as the benchmarks had it), the demo (its
patch and score from the repository) and the random sweeps, played exactly as tests/synth/
sweeps.cpp plays them.

When a case fails, the sound changed: find the change that did it rather than the hash.
*/
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "synth/serializer.hpp"
#include "synth/synth.hpp"

#include "tests/support/stress.hpp"


using namespace QUIRN;
using namespace QUIRN::Stress;


namespace
{

/// Folds the bytes of every sample into a 64-bit FNV-1a hash.
class SampleHash
{
    public:
        void add(Sample const* const* const channels, Integer const count)
        {
            for (Integer i = 0; i != count; ++i) {
                add(channels[0][i]);
                add(channels[1][i]);
            }
        }

        std::uint64_t value() const { return hash; }

    private:
        void add(Sample const sample)
        {
            unsigned char bytes[sizeof(Sample)];

            std::memcpy(bytes, &sample, sizeof(Sample));

            for (unsigned char const byte : bytes) {
                hash = (hash ^ byte) * 0x100000001b3ULL;
            }
        }

        std::uint64_t hash = 0xcbf29ce484222325ULL;
};


/// The synthesizer driven as the stress tests drive it, with every output block hashed.
class HashingDriver : public SynthDriver
{
    public:
        HashingDriver(Synth& synth, double const sample_rate)
            : SynthDriver(synth, sample_rate),
              synth(synth)
        {
        }

        void end_block(Integer const, Integer const count)
        {
            hash.add(synth.generate_samples(round, count), count);
            round = (round + 1) & 0x7FFF;
        }

        SampleHash hash;

    private:
        Synth& synth;
        Integer round = 0;
};


/*
The Windows module's runtime library rounds some of the mathematical functions differently, so
its sound has hashes of its own.
*/
template<typename Hash>
Hash on_this_platform(Hash const hash, Hash const windows_hash)
{
#ifdef _WIN32
    (void)hash;

    return windows_hash;
#else
    (void)windows_hash;

    return hash;
#endif
}


std::string hex(std::uint64_t const value)
{
    char text[19];

    std::snprintf(text, sizeof(text), "0x%016llx", (unsigned long long)value);

    return text;
}


std::unique_ptr<Synth> started_synth(double const sample_rate, Integer const block_size)
{
    std::unique_ptr<Synth> synth(new Synth());

    synth->set_block_size(block_size);
    synth->set_sample_rate(sample_rate);
    synth->resume();

    return synth;
}


/*
The patch with every stage on as the benchmarks played it when these hashes were taken, frozen
here so that the benchmarks may change theirs.
*/
constexpr char const* EVERY_STAGE_PATCH = R"([quirn]
MIX = 0.700000000000000
PM = 0.200000000000000
FM = 0.062500000000000
AM = 0.166666666666667
MFLD = 0.363636363636364
MPRT = 0.016666666666667
MFINctl = 0.500000000000000
MPANctl = 0.507812500000000
MVOLctl = 0.589843750000000
MC1 = 1.000000000000000
MC2 = 0.750000000000000
MC3 = 0.666666666666667
MC4 = 0.625000000000000
MC5 = 0.600000000000000
MC6 = 0.583333333333333
MC7 = 0.571428571428571
MC8 = 0.562500000000000
MC9 = 0.555555555555556
MC10 = 0.550000000000000
MF1FRQ = 0.124963540147506
MF1FRQctl = 0.550781250000000
MF2FRQ = 0.008292012167174
CFLD = 0.272727272727273
CPRT = 0.016666666666667
CFINctl = 0.500000000000000
CPANctl = 0.554687500000000
CVOLctl = 0.585937500000000
CC1 = 0.750000000000000
CC2 = 0.625000000000000
CC3 = 0.583333333333333
CC4 = 0.562500000000000
CC5 = 0.550000000000000
CC6 = 0.541666666666667
CC7 = 0.535714285714286
CC8 = 0.531250000000000
CC9 = 0.527777777777778
CC10 = 0.525000000000000
CF1FRQ = 0.083295137297387
CF1FRQctl = 0.582031250000000
CF2FRQ = 0.208300345847744
CF2Qctl = 0.558593750000000
CF2G = 0.583333333333333
EOG = 0.300000000000000
EDG = 0.200000000000000
EF1FRQ = 0.250000000000000
EF1FRQctl = 0.511718750000000
EF1G = 0.750000000000000
EF2FRQ = 0.001625067711155
EEDEL = 0.066666666666667
EEDF = 0.249968748697862
EEWID = 0.750000000000000
EEWET = 0.500000000000000
EEDRY = 0.800000000000000
ERDF = 0.333305554398100
ERWID = 0.250000000000000
ERWET = 0.500000000000000
ERDRY = 0.800000000000000
F1INctl = 0.003906250000000
F1AMT = 0.500000000000000
L1FRQ = 0.099699899966656
L2FRQ = 0.023007669223074
L3FRQ = 0.366455485161721
L3AMT = 0.600000000000000
MWAV = 1.000000000000000
CWAV = 1.000000000000000
MF2TYP = 0.166666666666667
CF1TYP = 0.333333333333333
CF2TYP = 1.000000000000000
EF1TYP = 0.666666666666667
EF2TYP = 0.166666666666667
)";


/* The benchmarks' cases: blocks of 128 samples at 44.1 kHz, notes from 36 up in minor thirds. */

struct BenchmarkCase
{
        char const* name;
        char const* patch;
        int notes;
        std::uint64_t hash;
        std::uint64_t windows_hash;
};


void PrintTo(BenchmarkCase const& render, std::ostream* out)
{
    *out << render.name;
}


class BenchmarkRender : public ::testing::TestWithParam<BenchmarkCase>
{
};


TEST_P(BenchmarkRender, EverySampleIsAsBefore)
{
    constexpr double SAMPLE_RATE = 44100.0;
    constexpr Integer BLOCK_SIZE = 128;
    constexpr Integer BLOCKS = 700;

    BenchmarkCase const& render = GetParam();
    std::unique_ptr<Synth> synth = started_synth(SAMPLE_RATE, BLOCK_SIZE);
    SampleHash hash;

    if (render.patch != nullptr) {
        ASSERT_TRUE(Serializer::import(synth.get(), render.patch));
    }

    synth->process_messages();

    for (int i = 0; i != render.notes; ++i) {
        synth->note_on(0.0, 0, (Midi::Note)(36 + 3 * i), 0.8);
    }

    for (Integer round = 0; round != BLOCKS; ++round) {
        hash.add(synth->generate_samples(round, BLOCK_SIZE), BLOCK_SIZE);
    }

    EXPECT_EQ(hex(on_this_platform(render.hash, render.windows_hash)), hex(hash.value()));
}


INSTANTIATE_TEST_SUITE_P(
    Benchmarks,
    BenchmarkRender,
    ::testing::Values(
        BenchmarkCase{"idle", nullptr, 0, 0x1dab6167c2a7a325ULL, 0x1dab6167c2a7a325ULL},
        BenchmarkCase{"default_patch_1_note", nullptr, 1, 0xefbeedb761896b7aULL, 0x940311f97d60cffcULL},
        BenchmarkCase{"default_patch_16_notes", nullptr, 16, 0xf633eccc542a3f79ULL, 0x0661c62be344f86dULL},
        BenchmarkCase{"every_stage_16_notes", EVERY_STAGE_PATCH, 16, 0x182e8315afc9a9aaULL, 0x0bfaffe2ee7919c4ULL}
    ),
    [](::testing::TestParamInfo<BenchmarkCase> const& info) { return std::string(info.param.name); }
);


/* The demo: the repository's patch and score, the score's notes placed as the host places them. */

std::string repository_file(std::string const& path)
{
    std::string const here(__FILE__);
    std::string const root = here.substr(0, here.rfind("tests/synth/"));
    std::ifstream file(root + path, std::ios::binary);
    std::stringstream text;

    text << file.rdbuf();

    return text.str();
}


struct ScoreNote
{
        double start;
        double length;
        int note;
        double velocity;
};


struct Score
{
        double sample_rate = 0.0;
        Integer block_size = 0;
        double end = 0.0;
        std::vector<ScoreNote> notes;
};


Score read_score(std::string const& text)
{
    Score score;
    std::istringstream lines(text);
    std::string line;

    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string command;

        words >> command;

        if (command == "rate") {
            words >> score.sample_rate;
        } else if (command == "block") {
            words >> score.block_size;
        } else if (command == "end") {
            words >> score.end;
        } else if (command == "note") {
            ScoreNote note;
            words >> note.start >> note.length >> note.note >> note.velocity;
            score.notes.push_back(note);
        }
    }

    return score;
}


constexpr std::uint64_t DEMO_HASH = 0x298dc6c4726f7878ULL;
constexpr std::uint64_t WINDOWS_DEMO_HASH = 0x3946ba2962c4621eULL;


TEST(DemoRender, EverySampleIsAsBefore)
{
    std::string const patch = repository_file("presets/demo.quirn");
    Score const score = read_score(repository_file("tools/host/demo.score"));

    ASSERT_FALSE(patch.empty());
    ASSERT_EQ(19u, score.notes.size());

    std::unique_ptr<Synth> synth = started_synth(score.sample_rate, score.block_size);
    HashingDriver driver(*synth, score.sample_rate);
    Performance performance;

    ASSERT_TRUE(Serializer::import(synth.get(), patch));
    synth->process_messages();

    for (ScoreNote const& note : score.notes) {
        performance.add(std::llround(note.start * score.sample_rate), Action::NOTE_ON, note.note, note.velocity);
        performance.add(
            std::llround((note.start + note.length) * score.sample_rate), Action::NOTE_OFF, note.note, 0.0
        );
    }

    performance.length = (Integer)std::ceil(score.end * score.sample_rate);
    performance.sort();
    play(performance, score.block_size, driver);

    EXPECT_EQ(hex(on_this_platform(DEMO_HASH, WINDOWS_DEMO_HASH)), hex(driver.hash.value()));
}


/* The random sweeps: the cases, patches, chords and sweeps of tests/synth/sweeps.cpp. */

struct SweepCase
{
        std::uint64_t seed;
        double sample_rate;
        Integer block_size;
};


std::vector<SweepCase> sweep_cases()
{
    Integer const block_sizes[] = {1, 61, 128, 1000, 4096};
    std::vector<SweepCase> cases;
    std::uint64_t seed = 20270101;

    for (double const sample_rate : sample_rates()) {
        for (Integer const block_size : block_sizes) {
            int const seeds = block_size == 1 ? (sample_rate <= 44100.0 ? 1 : 0) : 2;

            for (int i = 0; i != seeds; ++i) {
                cases.push_back(SweepCase{seed++, sample_rate, block_size});
            }
        }
    }

    return cases;
}


/// Plays one sweep as the sweeps play it: the held chord with its sweeps, the release of every
/// key, and the releases rendered to their end.
std::uint64_t render_sweep(SweepCase const& sweep)
{
    constexpr double HOLD = 0.08;

    std::mt19937_64 rng(sweep.seed);
    std::unique_ptr<Synth> synth = started_synth(sweep.sample_rate, sweep.block_size);
    HashingDriver driver(*synth, sweep.sample_rate);
    std::vector<Byte> notes;
    auto samples = [&](double const seconds) { return (Integer)(seconds * sweep.sample_rate); };

    push(*synth, random_patch(rng));
    synth->process_messages();

    std::uniform_int_distribution<int> note(0, 127);
    std::uniform_int_distribution<int> chord_size(1, 20);

    for (int i = chord_size(rng); i != 0; --i) {
        notes.push_back((Byte)note(rng));
    }

    Performance press;
    std::uniform_real_distribution<double> value(0.0, 1.0);
    std::uniform_int_distribution<Integer> early(0, samples(0.005));
    std::uniform_int_distribution<int> controller(0, 127);
    Integer const step = std::max((Integer)1, samples(0.002));

    press.length = std::max(samples(HOLD), 3 * sweep.block_size);

    for (Byte const n : notes) {
        press.add(early(rng), Action::NOTE_ON, n, value(rng));
    }

    for (Integer s = 0; s < press.length; s += step) {
        press.add(s, Action::PITCH_WHEEL, 0, value(rng));
        press.add(s, Action::CONTROL_CHANGE, controller(rng), value(rng));
        press.add(s, Action::AFTERTOUCH, notes[(std::size_t)s % notes.size()], value(rng));
    }

    press.sort();
    play(press, sweep.block_size, driver);

    Performance release;
    std::uniform_real_distribution<double> velocity(0.0, 1.0);

    release.length = 1;

    for (Byte const n : notes) {
        release.add(0, Action::NOTE_OFF, n, velocity(rng));
    }

    play(release, sweep.block_size, driver);

    Performance nothing;
    double const block = (double)sweep.block_size / sweep.sample_rate;

    nothing.length = std::max((Integer)1, samples(longest_release(*synth) + 2.0 * block + 0.002));
    play(nothing, sweep.block_size, driver);

    return driver.hash.value();
}


/*
One hash per case of sweep_cases(), in its order. Each part of a sweep's performance ends in a
shorter block, so the echo's and the reverb's feedback carry matters to them: these hashes were
taken after that carry was mended (a comb fed back from a producer still rendering took the
previous round's samples with this round's count), which changed the tails of most sweeps;
nothing since has changed a sample.
*/
std::uint64_t const SWEEP_HASHES[] = {
    0x506c72ac8361d2e5ULL,
    0xdb295c53a5c4a5b5ULL,
    0x4aa6299ccb040a0cULL,
    0x16e0283de923d404ULL,
    0x1c92476468e00925ULL,
    0x6948174812463cf7ULL,
    0xda8acba5a2ce75beULL,
    0xb46702eec82b8065ULL,
    0xa6153caca871f8a7ULL,
    0xcd32963a8d13c30bULL,
    0xf3a0e2053c2a13a5ULL,
    0x4d5b07bb2522a390ULL,
    0x358d6d3aa2a10be3ULL,
    0xc3d84ce763ce3500ULL,
    0xf6acf1fb7e47ce5eULL,
    0x23a92990c3d8b1daULL,
    0x77c7aaa1341cc63eULL,
    0x33cccd87cb2527e3ULL,
    0x0ce7e6a2812cd5c5ULL,
    0xaf27ca1a4fe4cd67ULL,
    0xa57bb148abda5464ULL,
    0x6ab0350b339209e0ULL,
    0x838d1dc97b028e77ULL,
    0xe2af2ff6db78c90eULL,
    0x4712b513013230e4ULL,
    0xadd150cf4ffeff8fULL,
    0x7493eaebeadaf4a4ULL,
    0x3caee6d5a0c682fbULL,
    0x04c5e2500bd2dd9bULL,
    0xbd6e6cee55b70e40ULL,
    0x686aed4235e7e7e1ULL,
    0x1cb8346cb4dcedbcULL,
    0x610850bb1dacc983ULL,
    0x897cbe805b87a9f7ULL,
    0x520bbb2e3436bf65ULL,
    0x523c1d575b773e65ULL,
    0x9c465d41c5c06578ULL,
    0xa624584673260e40ULL,
    0x0e3beb2e22d24d70ULL,
    0xac112971caaa776cULL,
    0x4de522708da138acULL,
    0x2e3b8ca5352bf973ULL,
    0x5808afc8f6f234b4ULL,
    0xc47b0589e45991ceULL,
    0xf2b69cb35683e3cdULL,
    0xb483eff33e0e1311ULL,
    0xeaac11f8ecbfe065ULL,
    0xa24810f4ac2a5b4cULL,
    0x7c46f503c18806bdULL,
    0xdda7d1d8e32465a6ULL,
};

std::uint64_t const WINDOWS_SWEEP_HASHES[] = {
    0x506c72ac8361d2e5ULL,
    0xed184a6652861cf1ULL,
    0x4956736497de9b59ULL,
    0x0dbfc5e767a0cd3aULL,
    0x1c92476468e00925ULL,
    0xa28f038756635a97ULL,
    0xf2f3bc8c47a29e37ULL,
    0xb46702eec82b8065ULL,
    0xc2ca4b8a1db66978ULL,
    0x017f6f2bdebbaea1ULL,
    0xf3a0e2053c2a13a5ULL,
    0x5f14352e970dc780ULL,
    0x103bcd6d5e327ab1ULL,
    0x173b08a36f6e53b5ULL,
    0xf857563d3f7a8cd7ULL,
    0xaaa4ec81eb7990f5ULL,
    0x9eb360cb985b6142ULL,
    0xf40d90d49ccea232ULL,
    0x1241d7bcafba3f2dULL,
    0xbf918616176e2155ULL,
    0x6e566ee44c0e04baULL,
    0xcf8cf5f6ef2b2beaULL,
    0xc46110695848429fULL,
    0xde836c2a398b5273ULL,
    0x6eecdadd633106bbULL,
    0xeba80ab60b6eee23ULL,
    0x3aa633b2137174d9ULL,
    0x282ff92e4bae04a0ULL,
    0x1b9343cdcb43908eULL,
    0x50960511921b4f28ULL,
    0x008048bce1892427ULL,
    0xbb8b731a67647148ULL,
    0xbca18dd52260d156ULL,
    0xe1a46cd12b4072dcULL,
    0x520bbb2e3436bf65ULL,
    0x56d7c989e462b60dULL,
    0x5c82afd17a825dc1ULL,
    0x9a801fcec73755efULL,
    0xceeeff7b902c50b3ULL,
    0xe7231ec1aa83e041ULL,
    0x7a07eaeb25ac4d1bULL,
    0x226b7f9f1e568b05ULL,
    0x4810e38d44386fa4ULL,
    0xe2f891284aa0829fULL,
    0x318b83495f71d761ULL,
    0x26512af4ab6b429fULL,
    0x47d8e5b40f125d3aULL,
    0xbe860bf152612f0eULL,
    0x38292b240e9ef3e9ULL,
    0x7b765b9f76fcd448ULL,
};


TEST(SweepRender, EverySampleOfEverySweepIsAsBefore)
{
#if !defined(__OPTIMIZE__) || defined(__SANITIZE_ADDRESS__)
    /*
    The hashes are those of the plain optimised builds. Unoptimised or sanitised, a few of the
    random patches come out different in their last bits, the older release's builds alike: the
    build's arithmetic differs, not the sound.
    */
    GTEST_SKIP() << "the sweeps' hashes are those of the plain optimised builds";
#endif

    std::vector<SweepCase> const cases = sweep_cases();

    std::uint64_t const* const hashes = on_this_platform(SWEEP_HASHES, WINDOWS_SWEEP_HASHES);

    ASSERT_EQ(sizeof(SWEEP_HASHES) / sizeof(SWEEP_HASHES[0]), cases.size());
    ASSERT_EQ(sizeof(WINDOWS_SWEEP_HASHES) / sizeof(WINDOWS_SWEEP_HASHES[0]), cases.size());

    for (std::size_t i = 0; i != cases.size(); ++i) {
        SweepCase const& sweep = cases[i];

        EXPECT_EQ(hex(hashes[i]), hex(render_sweep(sweep)))
            << "seed " << sweep.seed << ", sample rate " << sweep.sample_rate
            << ", block size " << sweep.block_size;
    }
}

}
