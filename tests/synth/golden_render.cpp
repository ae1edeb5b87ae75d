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
            : SynthDriver(synth, sample_rate), synth(synth)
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


/* One hash per case of sweep_cases(), in its order. */
std::uint64_t const SWEEP_HASHES[] = {
    0x506c72ac8361d2e5ULL, 0xdb295c53a5c4a5b5ULL, 0xc605677fd59bac45ULL, 0xfcab9cc3e8cf5016ULL,
    0x1c92476468e00925ULL, 0x6948174812463cf7ULL, 0xda8acba5a2ce75beULL, 0xb46702eec82b8065ULL,
    0xa6153caca871f8a7ULL, 0xcd32963a8d13c30bULL, 0xf3a0e2053c2a13a5ULL, 0x3254d61427e06a72ULL,
    0x6ccca3c96cc384caULL, 0x3be5052ec89e9ea3ULL, 0x6209512ded8835ffULL, 0x58574ac6a6ca2622ULL,
    0xaf9f802c23eee80aULL, 0x0fdee8531d376098ULL, 0xc22bec2eb6f7342eULL, 0xd439937470ede345ULL,
    0x6300f041458c7f12ULL, 0x8b13aa14fcbdbc0eULL, 0xd2cce1f25a792e9bULL, 0x0c79215f5d7270b1ULL,
    0xe3e6c76c12832b4dULL, 0xa15d72640d1148aeULL, 0xba278f65bf11535eULL, 0xc692f3684f77929eULL,
    0xdf1e7c9d44744149ULL, 0x332b57f82eceb023ULL, 0xe72090253478ebffULL, 0x0a258ee5b1872f1aULL,
    0xc2bab90c3a059fdcULL, 0xd3ad319a126e501cULL, 0x520bbb2e3436bf65ULL, 0xd6ab1fc5f8a4010aULL,
    0xb8c963792653f571ULL, 0x6d322499a6af60d0ULL, 0xfad5e805290eb098ULL, 0x1cdad44e372e7a94ULL,
    0xeeeef0a5e85a3216ULL, 0xdddb125898a7e226ULL, 0x4e411d8838ab6c36ULL, 0x562b15ac16288a23ULL,
    0xe43dceec80ab8d5dULL, 0xc5e85a5697c849f8ULL, 0x8624295abb82e64bULL, 0x5b08c88e71fc4ed1ULL,
    0xae72294b1ca8a64fULL, 0x7dffec777b432122ULL,
};

std::uint64_t const WINDOWS_SWEEP_HASHES[] = {
    0x506c72ac8361d2e5ULL, 0xed184a6652861cf1ULL, 0xfb8f7c8d3b27e716ULL, 0xe9aa9284d3768bdcULL,
    0x1c92476468e00925ULL, 0xa28f038756635a97ULL, 0xf2f3bc8c47a29e37ULL, 0xb46702eec82b8065ULL,
    0xc2ca4b8a1db66978ULL, 0x017f6f2bdebbaea1ULL, 0xf3a0e2053c2a13a5ULL, 0xeb5411779a24756fULL,
    0x7d43722261517c58ULL, 0x4102c1ecdc98fa81ULL, 0x8f2df265afbfced0ULL, 0xf82f84f1f5f192b3ULL,
    0xebf69fe939729bb8ULL, 0xe2290e87912541cbULL, 0xbd31f3c2d4d09747ULL, 0x29afa808843b3d2eULL,
    0x12f49c616c2fccddULL, 0x89ec14d92f060414ULL, 0xf27f273a8ab3b5f7ULL, 0x7d6296e0155b015dULL,
    0x89a86ff6cc1681b9ULL, 0x7aeaa79573fd9b3aULL, 0x41b3012ac8d134e9ULL, 0x8be4e99fbc9e4cc2ULL,
    0xe0bad2b85acbe7c0ULL, 0xaeeed428100f2273ULL, 0xf72a149ec67be558ULL, 0x8eb1be62b30ef2d5ULL,
    0xaddc1758917e5cc2ULL, 0xecc6117d65cd36c1ULL, 0x520bbb2e3436bf65ULL, 0x7ff462c3a2f058d5ULL,
    0x5c6fc9ef7ff32d0bULL, 0xe8a3595f00e2b5beULL, 0xeff231a7bfae0e79ULL, 0xae04dab601122921ULL,
    0x9cb23803b5118f28ULL, 0x3a06b3a67a387c23ULL, 0xae0df7064c88def1ULL, 0x32d5186d64e68a97ULL,
    0x00db1f8645c63710ULL, 0xc0adf70a836ed8bdULL, 0x6e1aa7390ca145d2ULL, 0x17617b71f1d9acfdULL,
    0x8a6bd69a60f4e0f5ULL, 0x7e534f9947df704fULL,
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
