#include "core/crypto/recovery_key.h"

#include "core/crypto/bytes.h"

#include <sodium.h>

#include <stdexcept>

namespace quorindal {
namespace {

constexpr char kAlphabet[] = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
constexpr int kSymbolCount = 52;  // 256 bits in 5-bit symbols, the last one padded with zeros
constexpr int kGroupLength = 4;

int symbolValue(char16_t symbol) {
  for (int value = 0; value < 32; ++value) {
    if (char16_t(static_cast<unsigned char>(kAlphabet[value])) == symbol) return value;
  }
  return -1;
}

}  // namespace

RecoveryKeyFormatException::RecoveryKeyFormatException(QString message) : message_(std::move(message)) {
  what_ = ("RecoveryKeyFormatException(" + message_ + ")").toStdString();
}

QByteArray newRecoveryKey() { return randomBytes(kRecoveryKeyLength); }

QString formatRecoveryKey(const QByteArray& key) {
  if (key.size() != kRecoveryKeyLength) throw std::invalid_argument("recovery key must be 32 bytes");
  QString symbols;
  symbols.reserve(kSymbolCount);
  quint32 buffer = 0;
  int count = 0;
  for (char byte : key) {
    buffer = (buffer << 8) | static_cast<quint8>(byte);
    count += 8;
    while (count >= 5) {
      symbols.append(QLatin1Char(kAlphabet[(buffer >> (count - 5)) & 0x1F]));
      count -= 5;
    }
  }
  if (count > 0) symbols.append(QLatin1Char(kAlphabet[(buffer << (5 - count)) & 0x1F]));
  sodium_memzero(&buffer, sizeof buffer);  // a plain store would be optimised away

  QString text;
  text.reserve(kSymbolCount + kSymbolCount / kGroupLength - 1);
  for (int i = 0; i < symbols.size(); i += kGroupLength) {
    if (i > 0) text.append(QLatin1Char('-'));
    text.append(QStringView(symbols).mid(i, kGroupLength));
  }
  sodium_memzero(symbols.data(), static_cast<size_t>(symbols.size()) * sizeof(QChar));
  return text;
}

QByteArray parseRecoveryKey(const QString& text) {
  QString symbols;
  symbols.reserve(text.size());
  for (QChar c : text) {
    c = c.toUpper();  // per character, so no upper-cased copy of the key is left behind
    if (c.isSpace() || c == QLatin1Char('-') || c == QLatin1Char('_')) continue;
    if (c == QLatin1Char('O')) c = QLatin1Char('0');
    if (c == QLatin1Char('I') || c == QLatin1Char('L')) c = QLatin1Char('1');
    symbols.append(c);
  }
  // The typed symbols are the key itself: wipe them on every path.
  struct Wipe {
    QString& text;
    ~Wipe() {
      if (!text.isEmpty()) sodium_memzero(text.data(), static_cast<size_t>(text.size()) * sizeof(QChar));
    }
  } wipeSymbols{symbols};

  if (symbols.size() != kSymbolCount) {
    throw RecoveryKeyFormatException(
        QStringLiteral("expected %1 symbols, got %2").arg(kSymbolCount).arg(symbols.size()));
  }
  QByteArray key;
  key.reserve(kRecoveryKeyLength);
  quint32 buffer = 0;
  int count = 0;
  for (QChar c : symbols) {
    const int value = symbolValue(c.unicode());
    if (value < 0) {
      zeroBytes(key);
      throw RecoveryKeyFormatException(QStringLiteral("invalid symbol"));
    }
    buffer = (buffer << 5) | static_cast<quint32>(value);
    count += 5;
    if (count >= 8 && key.size() < kRecoveryKeyLength) {
      key.append(static_cast<char>((buffer >> (count - 8)) & 0xFF));
      count -= 8;
    }
  }
  const quint32 trailing = buffer & ((1u << count) - 1);
  sodium_memzero(&buffer, sizeof buffer);  // a plain store would be optimised away
  if (key.size() < kRecoveryKeyLength) {
    zeroBytes(key);
    throw RecoveryKeyFormatException(QStringLiteral("truncated"));
  }
  if (trailing != 0) {
    zeroBytes(key);
    throw RecoveryKeyFormatException(QStringLiteral("bad trailing bits"));
  }
  return key;
}

}  // namespace quorindal
