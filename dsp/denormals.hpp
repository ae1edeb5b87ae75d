#ifndef QUIRN__DSP__DENORMALS_HPP
#define QUIRN__DSP__DENORMALS_HPP

/// Subnormal numbers (magnitudes below about 2.2e-308 for doubles) take a
/// slow path in the x86 floating-point unit that costs tens to hundreds of
/// cycles per operation. Decaying filter, delay and reverb tails sink into
/// that range and would make a quiet block many times more expensive than a
/// loud one.
///
/// ScopedFlushToZero sets two bits of the SSE control register (MXCSR) for
/// as long as it lives:
///  - flush-to-zero (FTZ, bit 15): a result that would be subnormal is 0;
///  - denormals-are-zero (DAZ, bit 6): a subnormal operand counts as 0.
/// Its destructor puts back the whole register as it found it, so the host's
/// own floating-point mode is untouched outside rendering. Scopes nest.
///
/// The register is per thread, so the scope belongs on the thread that
/// renders, around the whole block. On processors without MXCSR the scope
/// does nothing (is_supported() is false) and the blocks' own flushing of
/// their state is what keeps tails cheap.

#if defined(__x86_64__) || defined(_M_X64) || defined(__SSE2__)
#include <xmmintrin.h>
#define QUIRN__DSP__DENORMALS__HAS_MXCSR 1
#endif


namespace QUIRN
{

class ScopedFlushToZero
{
    public:
        /// The MXCSR bits that the scope sets: FTZ | DAZ.
        static constexpr unsigned int FLUSH_TO_ZERO_BITS = 0x8040u;

        static constexpr bool is_supported() noexcept
        {
#ifdef QUIRN__DSP__DENORMALS__HAS_MXCSR
            return true;
#else
            return false;
#endif
        }

        ScopedFlushToZero() noexcept
#ifdef QUIRN__DSP__DENORMALS__HAS_MXCSR
            : saved_mode(_mm_getcsr())
        {
            _mm_setcsr(saved_mode | FLUSH_TO_ZERO_BITS);
        }
#else
        {
        }
#endif

        ~ScopedFlushToZero() noexcept
        {
#ifdef QUIRN__DSP__DENORMALS__HAS_MXCSR
            _mm_setcsr(saved_mode);
#endif
        }

        ScopedFlushToZero(ScopedFlushToZero const&) = delete;
        ScopedFlushToZero(ScopedFlushToZero&&) = delete;
        ScopedFlushToZero& operator=(ScopedFlushToZero const&) = delete;
        ScopedFlushToZero& operator=(ScopedFlushToZero&&) = delete;

    private:
#ifdef QUIRN__DSP__DENORMALS__HAS_MXCSR
        unsigned int const saved_mode;
#endif
};

}

#endif
