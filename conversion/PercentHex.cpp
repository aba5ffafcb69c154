#include "conversion/PercentHex.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>

// Both conversions take sixteen escapes at a time with SSSE3 byte shuffles where the processor has
// them (checked at run time, so the program still runs on any x86-64). Other machines, and what
// the wide paths leave (a short tail, escapes that are not well formed), take the narrow paths,
// which are the reference for what the wide ones must produce.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <tmmintrin.h>
#define QUORVEL_SSSE3 1
#define QUORVEL_TARGET_SSSE3 __attribute__((target("ssse3")))
#endif

namespace {

// The longest text whose encoding, three bytes for each, still fits a CString.
constexpr int kMaxEncodable = std::numeric_limits<int>::max() / 3;

// "%XY" for every byte value, four bytes wide so that one store writes an escape; the fourth byte
// lands where the next escape (or the terminator) goes and is overwritten.
using Escape = std::array<char, 4>;
constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr std::array<Escape, 256> kEscapes = [] {
    std::array<Escape, 256> table{};
    for (unsigned b = 0; b < 256; ++b)
        table[b] = {'%', kHexDigits[b >> 4], kHexDigits[b & 15], '\0'};
    return table;
}();

// The two digits of every byte value as they lie in memory on a little-endian machine: first
// digit in the low byte.
constexpr std::array<std::uint16_t, 256> kDigitPairs = [] {
    std::array<std::uint16_t, 256> table{};
    for (unsigned b = 0; b < 256; ++b)
        table[b] = static_cast<std::uint16_t>(kHexDigits[b >> 4] | kHexDigits[b & 15] << 8);
    return table;
}();

// Digit value of a byte as it reads once upper-cased, or kNotDigit. Lower-case a-f count, since
// decoding upper-cases them first; no other byte does.
constexpr std::uint8_t kNotDigit = 0xFF;
constexpr std::array<std::uint8_t, 256> kDigitValue = [] {
    std::array<std::uint8_t, 256> table{};
    table.fill(kNotDigit);
    for (int i = 0; i < 10; ++i) table['0' + i] = static_cast<std::uint8_t>(i);
    for (int i = 0; i < 6; ++i) {
        table['A' + i] = static_cast<std::uint8_t>(10 + i);
        table['a' + i] = static_cast<std::uint8_t>(10 + i);
    }
    return table;
}();

constexpr std::array<unsigned char, 256> kUpper = [] {
    std::array<unsigned char, 256> table{};
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<unsigned char>(i >= 'a' && i <= 'z' ? i - 0x20 : i);
    return table;
}();

// Eight bytes in, twenty-four out, as three word stores instead of eight. Little-endian only.
void EncodeEight(const unsigned char* in, char* out) {
    const auto pair = [in](int k) -> std::uint64_t { return kDigitPairs[in[k]]; };
    constexpr std::uint64_t P = '%';
    const std::uint64_t w0 =
        P | pair(0) << 8 | P << 24 | pair(1) << 32 | P << 48 | (pair(2) & 0xFF) << 56;
    const std::uint64_t w1 =
        pair(2) >> 8 | P << 8 | pair(3) << 16 | P << 32 | pair(4) << 40 | P << 56;
    const std::uint64_t w2 = pair(5) | P << 16 | pair(6) << 24 | P << 40 | pair(7) << 48;
    // One copy per word: a single copy of an array of them goes through the stack.
    std::memcpy(out, &w0, sizeof w0);
    std::memcpy(out + 8, &w1, sizeof w1);
    std::memcpy(out + 16, &w2, sizeof w2);
}

#if QUORVEL_SSSE3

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

#endif  // QUORVEL_SSSE3

// The wide paths where the machine has them; elsewhere they take nothing and the narrow ones do
// it all.
std::size_t EncodeWide(const unsigned char* in, std::size_t n, char* out) {
#if QUORVEL_SSSE3
    if (HasSsse3()) return EncodeGroups(in, n, out);
#endif
    (void)in, (void)n, (void)out;
    return 0;
}

std::size_t DecodeWide(unsigned char* in, std::size_t n, unsigned char* out) {
#if QUORVEL_SSSE3
    if (HasSsse3()) return DecodeGroups(in, n, out);
#endif
    (void)in, (void)n, (void)out;
    return 0;
}

// Encoded bytes the wide decoding path takes at a time.
constexpr int kWideGroup = 48;

// Where the wide path is next tried after a failed look or try at i (kept clear of int overflow).
int NextWideTry(int i, int n) { return n - i > kWideGroup ? i + kWideGroup : n; }

// Whether the wide path might take a group at p[i]: its first, second and last escapes must start
// with a "%", which tells most other text apart for the cost of three bytes.
bool LooksWide(const unsigned char* p, int i, int n) {
    return n - i >= kWideGroup &&
           ((p[i] ^ '%') | (p[i + 3] ^ '%') | (p[i + kWideGroup - 3] ^ '%')) == 0;
}

}  // namespace

void PercentEncodeInto(const CString& plain, CString& out) {
    if (&plain == &out) {
        out = PercentEncode(plain);
        return;
    }
    const auto* in = reinterpret_cast<const unsigned char*>(plain.GetString());
    const int n = plain.GetLength();
    if (n > kMaxEncodable)
        throw std::length_error("PercentEncode: the encoded text would be too long");
    // Emptied first so that growing the storage does not copy the old text along.
    out.Empty();
    char* dst = out.GetBufferSetLength(3 * n);
    int i = static_cast<int>(EncodeWide(in, static_cast<std::size_t>(n), dst));
    dst += 3 * i;
    if constexpr (std::endian::native == std::endian::little) {
        for (; i + 8 <= n; i += 8, dst += 24) EncodeEight(in + i, dst);
    }
    // The storage keeps a byte past the text, so the last four-byte store stays inside it.
    for (; i < n; ++i, dst += 3) std::memcpy(dst, kEscapes[in[i]].data(), sizeof(Escape));
    out.ReleaseBuffer(3 * n);  // restores the terminator the last store overwrote
}

CString PercentEncode(const CString& plain) {
    CString result;
    PercentEncodeInto(plain, result);
    return result;
}

void PercentDecodeInto(CString& encoded, CString& out) {
    if (&encoded == &out) {
        out = PercentDecode(encoded);
        return;
    }
    const int n = encoded.GetLength();
    // Upper-casing is done in the same pass as the decoding: a byte's digit value and its copy are
    // taken from what it becomes once upper-cased, which is what it is written back as.
    auto* p = reinterpret_cast<unsigned char*>(encoded.GetBuffer());
    // One allocation, as large as the input: no step writes more bytes than it reads. Pages that
    // the result never reaches are never touched, so a third of it is all a fresh result pays for
    // when the text is all escapes.
    out.Empty();
    auto* start = reinterpret_cast<unsigned char*>(out.GetBuffer(n));
    unsigned char* dst = start;
    int i = 0;
    if (LooksWide(p, 0, n)) {
        i = static_cast<int>(DecodeWide(p, static_cast<std::size_t>(n), dst));
        dst += i / 3;
    }
    // A failed look or try at the wide path leaves the next stretch to the careful one: text with
    // escapes mixed in pays once per stretch, not once per escape.
    int nextWideTry = NextWideTry(i, n);
    while (i < n) {
        const unsigned char c = p[i];
        if (c == '%') {
            if (i >= nextWideTry) [[unlikely]] {
                const auto taken =
                    LooksWide(p, i, n)
                        ? static_cast<int>(DecodeWide(p + i, static_cast<std::size_t>(n - i), dst))
                        : 0;
                i += taken;
                dst += taken / 3;
                if (taken != 0) continue;
                nextWideTry = NextWideTry(i, n);
            }
            if (i + 1 < n) {
                const std::uint8_t h = kDigitValue[p[i + 1]];
                if (h != kNotDigit) {
                    p[i + 1] = kUpper[p[i + 1]];
                    const std::uint8_t l = i + 2 < n ? kDigitValue[p[i + 2]] : kNotDigit;
                    if (l != kNotDigit) {
                        p[i + 2] = kUpper[p[i + 2]];
                        *dst++ = static_cast<unsigned char>(h << 4 | l);
                        i += 3;
                    } else {
                        *dst++ = h;
                        i += 2;
                    }
                    continue;
                }
            }
        }
        p[i] = kUpper[c];
        *dst++ = p[i];
        ++i;
    }
    encoded.ReleaseBuffer(n);
    out.ReleaseBuffer(static_cast<int>(dst - start));
}

CString PercentDecode(CString& encoded) {
    CString result;
    PercentDecodeInto(encoded, result);
    return result;
}
