#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dsp/dsp.hpp"
#include "dsp/biquad_filter.hpp"
#include "dsp/denormals.hpp"
#include "tests/support/effects_input.hpp"


using namespace QUIRN;


#ifdef QUIRN__DSP__DENORMALS__HAS_MXCSR

namespace
{

constexpr unsigned int FTZ_DAZ = ScopedFlushToZero::FLUSH_TO_ZERO_BITS;

/// Sets the thread's MXCSR for the test and gives the original back after.
class HostMode : public ::testing::Test
{
    protected:
        HostMode()
            : original(_mm_getcsr())
        {
        }
        ~HostMode() override { _mm_setcsr(original); }

    private:
        unsigned int const original;
};


/* Volatile keeps the compiler from folding the arithmetic at build time. */
double multiply(double const a, double const b)
{
    volatile double x = a;
    volatile double y = b;

    return x * y;
}

}


TEST_F(HostMode, ScopeSetsBothBitsAndGivesTheHostsWholeModeBack)
{
    struct Mode
    {
            char const* label;
            unsigned int mxcsr;
    };

    /* 0x1F80 is the power-on default; bits 13-14 select the rounding mode. */
    for (Mode const& mode : {
             Mode{"default", 0x1F80u},
             Mode{"flush-to-zero already on", 0x9F80u},
             Mode{"denormals-are-zero already on", 0x1FC0u},
             Mode{"round toward zero", 0x7F80u},
             Mode{"divide-by-zero unmasked", 0x1D80u}}) {
        SCOPED_TRACE(mode.label);
        _mm_setcsr(mode.mxcsr);

        {
            ScopedFlushToZero const scope;
            EXPECT_EQ(_mm_getcsr() & ~0x3Fu, (mode.mxcsr | FTZ_DAZ) & ~0x3Fu);
        }

        /* Bits 0-5 are sticky exception flags that arithmetic may raise. */
        EXPECT_EQ(_mm_getcsr() & ~0x3Fu, mode.mxcsr & ~0x3Fu);
    }
}


TEST_F(HostMode, NestedScopesRestoreInOrder)
{
    _mm_setcsr(0x1F80u);

    {
        ScopedFlushToZero const outer;

        {
            ScopedFlushToZero const inner;
            EXPECT_EQ(_mm_getcsr() & FTZ_DAZ, FTZ_DAZ);
        }

        EXPECT_EQ(_mm_getcsr() & FTZ_DAZ, FTZ_DAZ);
    }

    EXPECT_EQ(_mm_getcsr() & FTZ_DAZ, 0u);
}


TEST_F(HostMode, SubnormalResultsAndOperandsBecomeZeroOnlyInsideTheScope)
{
    _mm_setcsr(0x1F80u);

    double const subnormal = 1e-310;
    ASSERT_EQ(std::fpclassify(subnormal), FP_SUBNORMAL);

    /* Without the scope: a subnormal product, and a subnormal operand that counts. */
    EXPECT_EQ(std::fpclassify(multiply(1e-300, 1e-10)), FP_SUBNORMAL);
    EXPECT_NEAR(multiply(subnormal, 1e10), 1e-300, 1e-310);

    {
        ScopedFlushToZero const scope;

        EXPECT_EQ(multiply(1e-300, 1e-10), 0.0);            // flush-to-zero
        EXPECT_EQ(multiply(subnormal, 1e10), 0.0);          // denormals-are-zero
        EXPECT_EQ(multiply(0x1p-1000, 0x1p-10), 0x1p-1010); // normal numbers are untouched
    }
}


TEST_F(HostMode, ResonantFilterTailEndsInExactZerosWithoutSubnormals)
{
    using Biquad = BiquadFilter<Testing::SignalSource>;
    constexpr Integer BLOCK_SIZE = 128;

    _mm_setcsr(0x1F80u);

    /* One impulse into a resonant low-pass; its tail decays by ~0.03 dB per sample. */
    Testing::SignalSource source(1, {{1.0}});
    Biquad::TypeParam type("T");
    Biquad filter("F", source, type);
    filter.frequency.set_value(100.0);
    filter.q.set_value(24.0);

    ScopedFlushToZero const scope;
    Integer subnormals = 0;
    Integer first_silent_block = -1;

    for (Integer round = 0; round != 12000 && first_silent_block < 0; ++round) {
        Sample const* const* const block = SignalProducer::produce(&filter, round, BLOCK_SIZE);
        bool is_silent = true;

        for (Integer i = 0; i != BLOCK_SIZE; ++i) {
            subnormals += std::fpclassify(block[0][i]) == FP_SUBNORMAL ? 1 : 0;
            is_silent = is_silent && block[0][i] == 0.0;
        }

        if (is_silent) {
            first_silent_block = round;
        }
    }

    EXPECT_EQ(subnormals, 0);
    ASSERT_GT(first_silent_block, 0);

    /* Once silent, it stays so: the recursion holds exact zeros. */
    for (Integer round = first_silent_block + 1; round != first_silent_block + 64; ++round) {
        Sample const* const* const block = SignalProducer::produce(&filter, round, BLOCK_SIZE);

        for (Integer i = 0; i != BLOCK_SIZE; ++i) {
            ASSERT_EQ(block[0][i], 0.0) << "round=" << round << " sample=" << i;
        }
    }
}

#else

TEST(ScopedFlushToZero, DoesNothingWithoutAnSseControlRegister)
{
    static_assert(!ScopedFlushToZero::is_supported(), "no MXCSR on this processor");
    ScopedFlushToZero const scope;
    GTEST_SKIP() << "no MXCSR on this processor";
}

#endif
