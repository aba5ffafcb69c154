#include "conversion/PercentHexKernel.h"

// Both kernels take sixteen escapes at a time with SSSE3 byte shuffles where the processor has
// them, checked at run time so that the program still runs on any x86-64. Elsewhere they take
// nothing.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QUORVEL_SSSE3 1
#define QUORVEL_TARGET_SSSE3 __attribute__((target("ssse3")))
#include <tmmintrin.h>
#endif

#include <cstdint>

namespace percenthex {

#if QUORVEL_SSSE3

namespace {

// Sixteen digits, one vector: the encoder shuffles nibbles into them.
constexpr char kHexDigits[] = "0123456789ABCDEF";

bool HasSsse3() {
    // The check may run before the constructors that normally fill in what it reads.
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("ssse3") != 0;
    }();
    return has;
}

// A group is sixteen escapes: sixteen plain bytes, forty-eight encoded ones in three vectors. For
// byte k of encoded vector v: the shuffle index of the plain byte whose first (second) digit goes
// there, or -128, which shuffles in a zero; and "%" where an escape starts.
struct GroupLayout {
    alignas(16) std::int8_t firstDigit[3][16];
    alignas(16) std::int8_t secondDigit[3][16];
    alignas(16) std::int8_t percent[3][16];
};
constexpr GroupLayout kGroup = [] {
    GroupLayout layout{};
    for (int v = 0; v < 3; ++v) {
        for (int k = 0; k < 16; ++k) {
            const int at = 16 * v + k, escape = at / 3, part = at % 3;
            layout.firstDigit[v][k] = static_cast<std::int8_t>(part == 1 ? escape : -128);
            layout.secondDigit[v][k] = static_cast<std::int8_t>(part == 2 ? escape : -128);
            layout.percent[v][k] = part == 0 ? '%' : 0;
        }
    }
    return layout;
}();
// The same layout from the decoding side: for each escape e of a group, where its "%", its first
// and its second digit are in encoded vector v, as a shuffle index (-128 if in another vector).
struct EscapeSources {
    alignas(16) std::int8_t percent[3][16];
    alignas(16) std::int8_t first[3][16];
    alignas(16) std::int8_t second[3][16];
};
constexpr EscapeSources kEscapeSources = [] {
    EscapeSources sources{};
    const auto index = [](int at, int v) {
        return static_cast<std::int8_t>(at / 16 == v ? at % 16 : -128);
    };
    for (int v = 0; v < 3; ++v) {
        for (int e = 0; e < 16; ++e) {
            sources.percent[v][e] = index(3 * e, v);
            sources.first[v][e] = index(3 * e + 1, v);
            sources.second[v][e] = index(3 * e + 2, v);
        }
    }
    return sources;
}();

QUORVEL_TARGET_SSSE3 inline __m128i Load(const void* p) {
    return _mm_loadu_si128(static_cast<const __m128i*>(p));
}

QUORVEL_TARGET_SSSE3 inline __m128i Bytes(int c) { return _mm_set1_epi8(static_cast<char>(c)); }

// One vector of a group's encoding: the first and second digits of its sixteen bytes shuffled into
// place, and the "%" signs.
QUORVEL_TARGET_SSSE3 inline __m128i EncodedVector(__m128i first, __m128i second, int v) {
    return _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(first, Load(kGroup.firstDigit[v])),
                                     _mm_shuffle_epi8(second, Load(kGroup.secondDigit[v]))),
                        Load(kGroup.percent[v]));
}

// Encodes groups of sixteen bytes from in[0, n) into 3 times as many at out, and returns where it
// stopped (fewer than sixteen bytes before n).
template <bool kStream>
QUORVEL_TARGET_SSSE3 std::size_t EncodeGroupsFrom(const unsigned char* in, std::size_t n,
                                                  char* out) {
    std::size_t i = 0;
    const __m128i digits = Load(kHexDigits);
    const __m128i nibble = Bytes(0x0F);
    for (; i + 16 <= n; i += 16) {
        const __m128i plain = Load(in + i);
        const __m128i first =
            _mm_shuffle_epi8(digits, _mm_and_si128(_mm_srli_epi16(plain, 4), nibble));
        const __m128i second = _mm_shuffle_epi8(digits, _mm_and_si128(plain, nibble));
        auto* to = reinterpret_cast<__m128i*>(out + 3 * i);
        const __m128i e0 = EncodedVector(first, second, 0);
        const __m128i e1 = EncodedVector(first, second, 1);
        const __m128i e2 = EncodedVector(first, second, 2);
        if constexpr (kStream) {
            _mm_stream_si128(to, e0);
            _mm_stream_si128(to + 1, e1);
            _mm_stream_si128(to + 2, e2);
        } else {
            _mm_storeu_si128(to, e0);
            _mm_storeu_si128(to + 1, e1);
            _mm_storeu_si128(to + 2, e2);
        }
    }
    return i;
}

// A result this large will not stay in the caches anyway, so it is written past them: that
// saves reading every line of it from memory before overwriting it.
constexpr std::size_t kStreamFrom = 4 << 20;

// Encodes the first n - n % 16 bytes of in into 3 times as many at out; returns how many it took.
QUORVEL_TARGET_SSSE3 std::size_t EncodeGroups(const unsigned char* in, std::size_t n, char* out) {
    // Streaming stores need 16-byte aligned targets. Every group starts 48 bytes after the last,
    // so an aligned start is all it takes, and storage straight from the allocator is aligned.
    if (3 * n < kStreamFrom || reinterpret_cast<std::uintptr_t>(out) % 16 != 0)
        return EncodeGroupsFrom<false>(in, n, out);
    const std::size_t taken = EncodeGroupsFrom<true>(in, n, out);
    _mm_sfence();  // streamed bytes are ordered before whatever is stored next
    return taken;
}

// One byte of each of a group's sixteen escapes, from wherever it is in the group's vectors.
QUORVEL_TARGET_SSSE3 inline __m128i Gather(const __m128i (&group)[3],
                                           const std::int8_t (&from)[3][16]) {
    return _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(group[0], Load(from[0])),
                                     _mm_shuffle_epi8(group[1], Load(from[1]))),
                        _mm_shuffle_epi8(group[2], Load(from[2])));
}

// The value of each byte that is a digit, either case, with isDigit set to 0xFF there (and the
// value anything elsewhere).
QUORVEL_TARGET_SSSE3 inline __m128i DigitValues(__m128i bytes, __m128i& isDigit) {
    // Range checks by moving the range to the bottom of the signed bytes, where one compare bounds
    // it: "0"-"9" as it is, and A-F and a-f alike once bit 5 is set.
    const __m128i decimal =
        _mm_cmpgt_epi8(Bytes(-128 + 10), _mm_add_epi8(bytes, Bytes(-128 - '0')));
    const __m128i letter = _mm_cmpgt_epi8(
        Bytes(-128 + 6), _mm_add_epi8(_mm_or_si128(bytes, Bytes(0x20)), Bytes(-128 - 'a')));
    isDigit = _mm_or_si128(decimal, letter);
    return _mm_add_epi8(_mm_and_si128(bytes, Bytes(0x0F)), _mm_and_si128(letter, Bytes(9)));
}

// Decodes whole groups of sixteen well-formed escapes from the start of in[0, n), upper-casing
// them in place, and stops at the first group that is anything else, so that the careful path
// takes it from there. Returns the input bytes taken (a multiple of 48), a third as many written.
QUORVEL_TARGET_SSSE3 std::size_t DecodeGroups(unsigned char* in, std::size_t n,
                                              unsigned char* out) {
    std::size_t i = 0;
    for (; i + 48 <= n; i += 48, out += 16) {
        const __m128i group[3] = {Load(in + i), Load(in + i + 16), Load(in + i + 32)};
        const __m128i first = Gather(group, kEscapeSources.first);
        const __m128i second = Gather(group, kEscapeSources.second);
        __m128i firstIsDigit, secondIsDigit;
        const __m128i high = DigitValues(first, firstIsDigit);
        const __m128i low = DigitValues(second, secondIsDigit);
        const __m128i wellFormed =
            _mm_and_si128(_mm_cmpeq_epi8(Gather(group, kEscapeSources.percent), Bytes('%')),
                          _mm_and_si128(firstIsDigit, secondIsDigit));
        if (_mm_movemask_epi8(wellFormed) != 0xFFFF) break;
        // In a well-formed group only a-f lie above "Z". Text that is already upper-case, as the
        // encoder makes it, is not written at all.
        if (_mm_movemask_epi8(_mm_or_si128(_mm_cmpgt_epi8(first, Bytes('Z')),
                                           _mm_cmpgt_epi8(second, Bytes('Z')))) != 0) {
            for (int v = 0; v < 3; ++v) {
                const __m128i lower =
                    _mm_and_si128(_mm_cmpgt_epi8(group[v], Bytes('Z')), Bytes(0x20));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(in + i + 16 * v),
                                 _mm_sub_epi8(group[v], lower));
            }
        }
        // Digits are at most 15, so shifting in 16-bit lanes carries nothing across bytes.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                         _mm_or_si128(_mm_slli_epi16(high, 4), low));
    }
    return i;
}

}  // namespace

std::size_t EncodeKernel(const unsigned char* in, std::size_t n, char* out) {
    return HasSsse3() ? EncodeGroups(in, n, out) : 0;
}

std::size_t DecodeKernel(unsigned char* in, std::size_t n, unsigned char* out) {
    static_assert(kDecodeGroup == 48, "a group is three vectors");
    return HasSsse3() ? DecodeGroups(in, n, out) : 0;
}

#else

std::size_t EncodeKernel(const unsigned char*, std::size_t, char*) { return 0; }
std::size_t DecodeKernel(unsigned char*, std::size_t, unsigned char*) { return 0; }

#endif  // QUORVEL_SSSE3

}  // namespace percenthex
