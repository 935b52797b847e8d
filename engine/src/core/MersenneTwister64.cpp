/*
 * Makes 64-bit pseudo-random words a block at a time. The seed step spreads one number over the
 * state, and a refill renews that state in place, then tempers it into a separate output block,
 * with an index that starts again at zero. The SSE2 and scalar paths give the same words, so a
 * seed's sequence does not depend on the build.
 */
#include "engine/core/MersenneTwister64.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace engine {

namespace {
constexpr unsigned kShift = 156;  // the recurrence's middle term, m
constexpr std::uint64_t kTwist = 0xb5026f5aa96619e9ull;
constexpr std::uint64_t kUpper = ~std::uint64_t(0) << 31;
constexpr std::uint64_t kLower = ~kUpper;
constexpr std::uint64_t kTemperD = 0x5555555555555555ull;
constexpr std::uint64_t kTemperB = 0x71d67fffeda60000ull;
constexpr std::uint64_t kTemperC = 0xfff7eee000000000ull;

std::uint64_t twistOne(std::uint64_t here, std::uint64_t after, std::uint64_t far) {
  // The top 33 bits of one word joined to the low 31 of the next.
  std::uint64_t y = (here & kUpper) | (after & kLower);
  return far ^ (y >> 1) ^ ((y & 1) ? kTwist : 0);
}

std::uint64_t temperOne(std::uint64_t z) {
  z ^= (z >> 29) & kTemperD;
  z ^= (z << 17) & kTemperB;
  z ^= (z << 37) & kTemperC;
  return z ^ (z >> 43);
}

#ifdef __SSE2__
// Two neighbours at once, each lane the scalar steps: the first lane's newer neighbour is only read,
// and the second's is still the old one, as the one-at-a-time order has it.
__m128i twistTwo(const std::uint64_t* here, const std::uint64_t* far) {
  __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(here));
  __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i*>(here + 1));
  __m128i y = _mm_or_si128(_mm_and_si128(x, _mm_set1_epi64x(std::int64_t(kUpper))),
                           _mm_and_si128(after, _mm_set1_epi64x(std::int64_t(kLower))));
  // Zero minus the low bit is all ones for an odd y and zero for an even one: a mask in place of
  // the scalar choice.
  __m128i odd = _mm_sub_epi64(_mm_setzero_si128(), _mm_and_si128(y, _mm_set1_epi64x(1)));
  __m128i twist = _mm_and_si128(odd, _mm_set1_epi64x(std::int64_t(kTwist)));
  __m128i f = _mm_loadu_si128(reinterpret_cast<const __m128i*>(far));
  return _mm_xor_si128(_mm_xor_si128(f, _mm_srli_epi64(y, 1)), twist);
}

__m128i temperTwo(__m128i z) {
  z = _mm_xor_si128(z, _mm_and_si128(_mm_srli_epi64(z, 29), _mm_set1_epi64x(std::int64_t(kTemperD))));
  z = _mm_xor_si128(z, _mm_and_si128(_mm_slli_epi64(z, 17), _mm_set1_epi64x(std::int64_t(kTemperB))));
  z = _mm_xor_si128(z, _mm_and_si128(_mm_slli_epi64(z, 37), _mm_set1_epi64x(std::int64_t(kTemperC))));
  return _mm_xor_si128(z, _mm_srli_epi64(z, 43));
}
#endif
}  // namespace

void MersenneTwister64::seed(std::uint64_t value) {
  state_[0] = value;
  // Products wrap modulo 2^64. Adding i keeps a zero seed from leaving the state all zero: word 1
  // becomes 1.
  for (unsigned i = 1; i < kStates; ++i)
    state_[i] = 6364136223846793005ull * (state_[i - 1] ^ (state_[i - 1] >> 62)) + i;
  next_ = kStates;
}

void MersenneTwister64::refill() {
  std::uint64_t* x = state_;
  unsigned k = 0;
#ifdef __SSE2__
  for (; k + 2 <= kStates - kShift; k += 2)
    _mm_store_si128(reinterpret_cast<__m128i*>(x + k), twistTwo(x + k, x + k + kShift));
  // From here the far word lies behind k and is already renewed, as the recurrence needs. The
  // pairs stop short of the last word, whose neighbour wraps round.
  for (; k + 2 <= kStates - 1; k += 2)
    _mm_store_si128(reinterpret_cast<__m128i*>(x + k), twistTwo(x + k, x + k - (kStates - kShift)));
#endif
  for (; k < kStates - kShift; ++k) x[k] = twistOne(x[k], x[k + 1], x[k + kShift]);
  for (; k < kStates - 1; ++k) x[k] = twistOne(x[k], x[k + 1], x[k - (kStates - kShift)]);
  // Must come last: it reads the new x[0].
  x[kStates - 1] = twistOne(x[kStates - 1], x[0], x[kShift - 1]);
  k = 0;
#ifdef __SSE2__
  // Aligned loads and stores: both arrays must start on 16 bytes.
  for (; k + 2 <= kStates; k += 2)
    _mm_store_si128(reinterpret_cast<__m128i*>(out_ + k),
                    temperTwo(_mm_load_si128(reinterpret_cast<const __m128i*>(x + k))));
#endif
  for (; k < kStates; ++k) out_[k] = temperOne(x[k]);
  next_ = 0;
}

}  // namespace engine
