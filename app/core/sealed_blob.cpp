#include "core/sealed_blob.h"

#include "core/json.h"

#include <array>
#include <cstring>

namespace quorindal {
namespace {

constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// By table: opening ten thousand records spent much of its time decoding with Qt's or
// libsodium's decoders, several times slower. Each of the four tables gives a character's six
// bits already in their place in the three bytes, and all ones (no place) for a character
// outside the alphabet.
using DecodingTable = std::array<quint32, 256>;

constexpr DecodingTable decodingTable(int shift) {
  DecodingTable values{};
  for (quint32& value : values) value = 0xffffffffu;
  for (int i = 0; i < 64; ++i) values[static_cast<unsigned char>(kBase64Alphabet[i])] = quint32(i) << shift;
  return values;
}

constexpr DecodingTable kFirst = decodingTable(18);
constexpr DecodingTable kSecond = decodingTable(12);
constexpr DecodingTable kThird = decodingTable(6);
constexpr DecodingTable kFourth = decodingTable(0);

bool plainJsonText(std::string_view text) {
  for (const char c : text) {
    if (c < 0x20 || c > 0x7e || c == '"' || c == '\\') return false;
  }
  return true;
}

}  // namespace

std::optional<QByteArray> decodeCanonicalBase64(std::string_view text) {
  const qsizetype size = qsizetype(text.size());
  if (size == 0 || size % 4 != 0) return std::nullopt;
  const qsizetype padding = text.ends_with("==") ? 2 : text.ends_with('=') ? 1 : 0;
  QByteArray out(size / 4 * 3 - padding, Qt::Uninitialized);
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  auto* to = reinterpret_cast<unsigned char*>(out.data());
  // Every group but the last: a character outside the alphabet sets the top bits, told once
  // at the end instead of a branch a group.
  quint32 outside = 0;
  const qsizetype last = size - 4;
  for (qsizetype i = 0; i < last; i += 4) {
    const quint32 value = kFirst[in[i]] | kSecond[in[i + 1]] | kThird[in[i + 2]] | kFourth[in[i + 3]];
    outside |= value;
    to[0] = static_cast<unsigned char>(value >> 16);
    to[1] = static_cast<unsigned char>(value >> 8);
    to[2] = static_cast<unsigned char>(value);
    to += 3;
  }
  const quint32 value = kFirst[in[last]] | kSecond[in[last + 1]] | (padding == 2 ? 0u : kThird[in[last + 2]]) |
                        (padding >= 1 ? 0u : kFourth[in[last + 3]]);
  if ((outside | value) > 0xffffffu) return std::nullopt;
  // Bits the padding drops must be zero, else two texts would stand for the same bytes.
  if (padding == 2 && (value & 0xffff) != 0) return std::nullopt;
  if (padding == 1 && (value & 0xff) != 0) return std::nullopt;
  to[0] = static_cast<unsigned char>(value >> 16);
  if (padding < 2) to[1] = static_cast<unsigned char>(value >> 8);
  if (padding < 1) to[2] = static_cast<unsigned char>(value);
  return out;
}

void appendBase64(std::string& out, const QByteArray& bytes) {
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.constData());
  const qsizetype size = bytes.size();
  const size_t start = out.size();
  out.resize(start + size_t((size + 2) / 3 * 4));
  char* to = out.data() + start;
  qsizetype i = 0;
  for (; i + 3 <= size; i += 3) {
    const unsigned value = unsigned(in[i]) << 16 | unsigned(in[i + 1]) << 8 | unsigned(in[i + 2]);
    *to++ = kBase64Alphabet[value >> 18];
    *to++ = kBase64Alphabet[(value >> 12) & 63];
    *to++ = kBase64Alphabet[(value >> 6) & 63];
    *to++ = kBase64Alphabet[value & 63];
  }
  if (i < size) {
    const bool two = i + 1 < size;
    const unsigned value = unsigned(in[i]) << 16 | (two ? unsigned(in[i + 1]) << 8 : 0u);
    *to++ = kBase64Alphabet[value >> 18];
    *to++ = kBase64Alphabet[(value >> 12) & 63];
    *to++ = two ? kBase64Alphabet[(value >> 6) & 63] : '=';
    *to++ = '=';
  }
}

SealedBlob SealedBlob::fromBytes(QByteArray sealed) {
  SealedBlob blob;
  // No bytes have the empty text, which is no base64 of anything: kept as that text, so that
  // equal texts stay equal blobs.
  blob.decoded_ = !sealed.isEmpty();
  blob.data_ = std::move(sealed);
  return blob;
}

SealedBlob SealedBlob::fromText(std::string_view text) {
  if (std::optional<QByteArray> bytes = decodeCanonicalBase64(text)) return fromBytes(std::move(*bytes));
  SealedBlob blob;
  blob.data_ = QByteArray(text.data(), qsizetype(text.size()));
  return blob;
}

SealedBlob SealedBlob::fromText(const QString& text) { return fromText(std::string_view(text.toStdString())); }

SealedBlob SealedBlob::inFile(SealedBlobFilePtr file, qint64 offset, qsizetype length, quint32 check) {
  SealedBlob blob;
  blob.data_ = Place{std::move(file), offset, quint32(length), check};
  return blob;
}

quint32 SealedBlob::textCheck(std::string_view text) {
  // A change made to the file in place shows, without a second copy of the text. Eight bytes a
  // step (each a bijection of the state): it runs over every row twice at each save.
  constexpr quint64 kMultiplier = 0xff51afd7ed558ccdull;
  quint64 hash = 0x9e3779b97f4a7c15ull ^ quint64(text.size());
  size_t at = 0;
  for (; at + 8 <= text.size(); at += 8) {
    quint64 word = 0;
    std::memcpy(&word, text.data() + at, 8);
    hash = (hash ^ word) * kMultiplier;
    hash ^= hash >> 32;
  }
  quint64 tail = 0;
  if (at < text.size()) std::memcpy(&tail, text.data() + at, text.size() - at);
  hash = (hash ^ tail) * kMultiplier;
  hash ^= hash >> 29;
  return quint32(hash);
}

QByteArray SealedBlob::readText(const Place& place) const {
  QByteArray text = place.file->read(place.offset, qsizetype(place.length));
  if (textCheck(std::string_view(text.constData(), size_t(text.size()))) != place.check) {
    place.file->failChanged();
  }
  return text;
}

std::optional<QByteArray> SealedBlob::bytes() const {
  if (const Place* place = std::get_if<Place>(&data_)) {
    const QByteArray text = readText(*place);
    std::optional<QByteArray> decoded = decodeCanonicalBase64(std::string_view(text.constData(), size_t(text.size())));
    if (!decoded) {
      place->file->failChanged();
    }
    return decoded;
  }
  if (!decoded_) return std::nullopt;
  return std::get<QByteArray>(data_);
}

bool SealedBlob::sameAs(const SealedBlob& other) const {
  if (decoded_ != other.decoded_ || data_.index() != other.data_.index()) return false;
  if (const Place* place = std::get_if<Place>(&data_)) {
    const Place& that = std::get<Place>(other.data_);
    return place->file == that.file && place->offset == that.offset && place->length == that.length;
  }
  const QByteArray& mine = std::get<QByteArray>(data_);
  const QByteArray& theirs = std::get<QByteArray>(other.data_);
  return mine.size() == theirs.size() && mine.constData() == theirs.constData();
}

std::string SealedBlob::text() const {
  if (const Place* place = std::get_if<Place>(&data_)) return readText(*place).toStdString();
  const QByteArray& data = std::get<QByteArray>(data_);
  if (!decoded_) return data.toStdString();
  std::string out;
  appendBase64(out, data);
  return out;
}

QString SealedBlob::toQString() const {
  if (const Place* place = std::get_if<Place>(&data_)) return QString::fromLatin1(readText(*place));
  const QByteArray& data = std::get<QByteArray>(data_);
  return decoded_ ? QString::fromLatin1(data.toBase64()) : QString::fromUtf8(data);
}

void SealedBlob::appendJsonString(std::string& out) const {
  if (const Place* place = std::get_if<Place>(&data_)) {
    const QByteArray text = readText(*place);
    out += '"';
    out.append(text.constData(), size_t(text.size()));
    out += '"';
    return;
  }
  const QByteArray& data = std::get<QByteArray>(data_);
  if (decoded_) {
    out += '"';
    appendBase64(out, data);
    out += '"';
    return;
  }
  const std::string_view text(data.constData(), size_t(data.size()));
  if (!plainJsonText(text)) {
    out += Json(std::string(text)).dump();
    return;
  }
  out += '"';
  out += text;
  out += '"';
}

bool operator==(const SealedBlob& a, const SealedBlob& b) {
  if (a.sameAs(b)) return true;
  if (a.isCanonical() != b.isCanonical()) return false;
  if (a.isCanonical()) return a.bytes() == b.bytes();
  return std::get<QByteArray>(a.data_) == std::get<QByteArray>(b.data_);
}

}  // namespace quorindal
