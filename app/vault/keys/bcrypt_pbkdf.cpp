#include "vault/keys/bcrypt_pbkdf.h"

#include "vault/keys/blowfish_tables.h"

#include <openssl/evp.h>
#include <sodium.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace quorindal {

namespace {

// Blowfish with the "expensive key schedule" (eksblowfish) that bcrypt builds on.
struct Blowfish {
  uint32_t p[18];
  uint32_t s[4][256];

  Blowfish() {
    std::memcpy(p, blowfish_init::kP, sizeof p);
    std::memcpy(s[0], blowfish_init::kS0, sizeof s[0]);
    std::memcpy(s[1], blowfish_init::kS1, sizeof s[1]);
    std::memcpy(s[2], blowfish_init::kS2, sizeof s[2]);
    std::memcpy(s[3], blowfish_init::kS3, sizeof s[3]);
  }
  ~Blowfish() { sodium_memzero(this, sizeof *this); }

  uint32_t f(uint32_t x) const {
    return ((s[0][x >> 24] + s[1][(x >> 16) & 0xff]) ^ s[2][(x >> 8) & 0xff]) + s[3][x & 0xff];
  }

  void encipher(uint32_t& left, uint32_t& right) const {
    uint32_t l = left ^ p[0];
    uint32_t r = right;
    for (int i = 1; i <= 16; i += 2) {
      r ^= f(l) ^ p[i];
      l ^= f(r) ^ p[i + 1];
    }
    left = r ^ p[17];
    right = l;
  }

  // The next four bytes of `data` as a big-endian word, wrapping around its end.
  static uint32_t streamWord(const uint8_t* data, size_t size, size_t& at) {
    uint32_t word = 0;
    for (int i = 0; i < 4; ++i, ++at) {
      if (at >= size) at = 0;
      word = (word << 8) | data[at];
    }
    return word;
  }

  void expand(const uint8_t* data, size_t dataSize, const uint8_t* key, size_t keySize) {
    size_t at = 0;
    for (uint32_t& word : p) word ^= streamWord(key, keySize, at);
    at = 0;
    uint32_t left = 0, right = 0;
    auto next = [&](uint32_t& a, uint32_t& b) {
      if (dataSize > 0) {
        left ^= streamWord(data, dataSize, at);
        right ^= streamWord(data, dataSize, at);
      }
      encipher(left, right);
      a = left;
      b = right;
    };
    for (int i = 0; i < 18; i += 2) next(p[i], p[i + 1]);
    for (auto& box : s) {
      for (int k = 0; k < 256; k += 2) next(box[k], box[k + 1]);
    }
  }
};

constexpr size_t kHashSize = 32;
constexpr unsigned char kBcryptMagic[] = "OxychromaticBlowfishSwatDynamite";

void sha512(const uint8_t* data, size_t size, uint8_t out[64]) {
  unsigned int length = 64;
  EVP_Digest(data, size, out, &length, EVP_sha512(), nullptr);
}

void bcryptHash(const uint8_t sha2pass[64], const uint8_t sha2salt[64], uint8_t out[kHashSize]) {
  Blowfish state;
  state.expand(sha2salt, 64, sha2pass, 64);
  for (int i = 0; i < 64; ++i) {
    state.expand(nullptr, 0, sha2salt, 64);
    state.expand(nullptr, 0, sha2pass, 64);
  }
  uint32_t words[8];
  size_t at = 0;
  for (uint32_t& word : words) word = Blowfish::streamWord(kBcryptMagic, 32, at);
  for (int i = 0; i < 64; ++i) {
    for (int block = 0; block < 8; block += 2) state.encipher(words[block], words[block + 1]);
  }
  for (int i = 0; i < 8; ++i) {
    out[4 * i + 3] = uint8_t(words[i] >> 24);
    out[4 * i + 2] = uint8_t(words[i] >> 16);
    out[4 * i + 1] = uint8_t(words[i] >> 8);
    out[4 * i + 0] = uint8_t(words[i]);
  }
  sodium_memzero(words, sizeof words);
}

}  // namespace

QByteArray bcryptPbkdf(QByteArrayView passphrase, QByteArrayView salt, unsigned rounds, qsizetype length) {
  if (rounds < 1 || length <= 0 || length > qsizetype(kHashSize) * qsizetype(kHashSize)) return {};
  QByteArray key(length, '\0');
  const size_t stride = (size_t(length) + kHashSize - 1) / kHashSize;
  size_t amount = (size_t(length) + stride - 1) / stride;

  uint8_t sha2pass[64], sha2salt[64], block[kHashSize], output[kHashSize];
  sha512(reinterpret_cast<const uint8_t*>(passphrase.data()), size_t(passphrase.size()), sha2pass);

  QByteArray countSalt = salt.toByteArray();
  countSalt.append(4, '\0');
  size_t left = size_t(length);
  for (uint32_t count = 1; left > 0; ++count) {
    uint8_t* counter = reinterpret_cast<uint8_t*>(countSalt.data()) + salt.size();
    counter[0] = uint8_t(count >> 24);
    counter[1] = uint8_t(count >> 16);
    counter[2] = uint8_t(count >> 8);
    counter[3] = uint8_t(count);

    sha512(reinterpret_cast<const uint8_t*>(countSalt.constData()), size_t(countSalt.size()), sha2salt);
    bcryptHash(sha2pass, sha2salt, block);
    std::memcpy(output, block, kHashSize);
    for (unsigned round = 1; round < rounds; ++round) {
      sha512(block, kHashSize, sha2salt);
      bcryptHash(sha2pass, sha2salt, block);
      for (size_t j = 0; j < kHashSize; ++j) output[j] ^= block[j];
    }

    // Output bytes are spread across the key, so every block contributes to every part.
    amount = std::min(amount, left);
    size_t i = 0;
    for (; i < amount; ++i) {
      const size_t dest = i * stride + (count - 1);
      if (dest >= size_t(length)) break;
      key[qsizetype(dest)] = char(output[i]);
    }
    left -= i;
  }
  sodium_memzero(sha2pass, sizeof sha2pass);
  sodium_memzero(sha2salt, sizeof sha2salt);
  sodium_memzero(block, sizeof block);
  sodium_memzero(output, sizeof output);
  return key;
}

}  // namespace quorindal
