#ifndef KX_STRINGS_KEYED_HASH_H_
#define KX_STRINGS_KEYED_HASH_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "strings/eight_bytes.h"

// A hash of words keyed for each run: multiply-shift over the word eight
// bytes at a time, by an odd multiplier and from a seed drawn at random for
// the process, so that words chosen to crowd one slot under any fixed
// function crowd none under a key no one knows; and a few instructions a
// word, where a tag set hashes a run's every tag and every list line's.
namespace kx {

struct HashKey {
  std::uint64_t multiplier = 1;  // odd
  std::uint64_t seed = 0;
};

// The hash of `word` with each of a to z upper-cased, read as it is: the
// hash of the word that UpperCased gives, without making it. Inline, as a
// tag set's every lookup takes it.
//   UpperCasedHash(key, "Tools") == UpperCasedHash(key, "TOOLS")
// The same, with the word's first eight bytes (all of a shorter word)
// upper-cased given as `first`, as a table that compares words by them
// has them already.
[[nodiscard]] inline std::uint32_t UpperCasedHash(const HashKey& key,
                                                  std::string_view word,
                                                  std::uint64_t first) {
  std::size_t left = word.size();
  std::uint64_t hash = key.seed ^ left;
  if (left > 0) {
    hash = (hash ^ first) * key.multiplier;
    if (left >= 8) hash ^= hash >> 32;
  }
  const char* at = word.data() + 8;
  for (left = left > 8 ? left - 8 : 0; left >= 8; at += 8, left -= 8) {
    hash = (hash ^ eight::UpperCased(eight::Load(at))) * key.multiplier;
    hash ^= hash >> 32;
  }
  if (left > 0) {
    hash = (hash ^ eight::UpperCased(eight::LoadPart(at, left))) *
           key.multiplier;
  }
  // The high half of a product mixes every bit of the word; a table takes
  // its slot from the low bits of what is given.
  return static_cast<std::uint32_t>((hash ^ hash >> 29) * key.multiplier >> 32);
}

// A word's first eight bytes (all of a shorter word, the bytes above it
// zero), as they are.
[[nodiscard]] inline std::uint64_t FirstBytes(std::string_view word) {
  return word.size() >= 8 ? eight::Load(word.data())
                          : eight::LoadPart(word.data(), word.size());
}

// The same for a word with eight bytes readable from its start, whatever
// the bytes past it hold: one load, the bytes past the word cleared.
[[nodiscard]] inline std::uint64_t FirstBytesPadded(std::string_view word) {
  const std::uint64_t bytes = eight::Load(word.data());
  return word.size() >= 8
             ? bytes
             : bytes & ((std::uint64_t{1} << 8 * word.size()) - 1);
}

// A word's first eight bytes upper-cased.
[[nodiscard]] inline std::uint64_t UpperCasedFirst(std::string_view word) {
  return eight::UpperCased(FirstBytes(word));
}

[[nodiscard]] inline std::uint32_t UpperCasedHash(const HashKey& key,
                                                  std::string_view word) {
  return UpperCasedHash(key, word, UpperCasedFirst(word));
}

// A key drawn at random once for the process, from the system's source of
// random bits.
[[nodiscard]] const HashKey& ProcessHashKey();

}  // namespace kx

#endif  // KX_STRINGS_KEYED_HASH_H_
