#pragma once
// Whether two rows of pixels hold the same bytes: how a present finds the rows
// it need not send again. Every present compares all 480 rows of the picture,
// so this runs sixteen bytes at a time rather than through the C library's
// memcmp, which is a byte loop in some runtimes (the msvcrt that Wine gives
// the Windows build among them: a still frame cost 63 µs to compare there,
// most of a one-line present).

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

inline bool rowsEqual(const uint8_t* a, const uint8_t* b, size_t bytes) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 64 <= bytes; i += 64) {
        const __m128i* p = reinterpret_cast<const __m128i*>(a + i);
        const __m128i* q = reinterpret_cast<const __m128i*>(b + i);
        __m128i d0 = _mm_xor_si128(_mm_loadu_si128(p), _mm_loadu_si128(q));
        __m128i d1 = _mm_xor_si128(_mm_loadu_si128(p + 1), _mm_loadu_si128(q + 1));
        __m128i d2 = _mm_xor_si128(_mm_loadu_si128(p + 2), _mm_loadu_si128(q + 2));
        __m128i d3 = _mm_xor_si128(_mm_loadu_si128(p + 3), _mm_loadu_si128(q + 3));
        __m128i any = _mm_or_si128(_mm_or_si128(d0, d1), _mm_or_si128(d2, d3));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(any, zero)) != 0xFFFF) {
            return false;
        }
    }
#endif
    for (; i + 8 <= bytes; i += 8) {
        uint64_t x;
        uint64_t y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y) {
            return false;
        }
    }
    for (; i < bytes; ++i) {
        if (a[i] != b[i]) {
            return false;
        }
    }
    return true;
}
