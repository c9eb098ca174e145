#include "support/random_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <exception>
#include <utility>

namespace quorindal::test {
namespace {

// Bytes that parsers give a meaning to: delimiters, quotes, escapes, line ends, the ends of
// number ranges.
constexpr char kInteresting[] = {'\0', '\n', '\r', '\t', ' ',        '"',        '\'',       '\\',      '[', ']',
                                 '{',  '}',  ':',  ',',  '=',        '-',        '+',        '.',       '0', '9',
                                 '/',  '%',  '@',  '*',  char(0x7F), char(0x80), char(0xC3), char(0xFF)};

}  // namespace

RandomInput::RandomInput(QList<QByteArray> seeds, quint32 start) : seeds_(std::move(seeds)), random_(start) {
  if (seeds_.isEmpty()) seeds_.append(QByteArray());
}

QByteArray RandomInput::next() {
  QByteArray bytes = seeds_.at(int(random_.bounded(quint32(seeds_.size()))));
  const int rounds = 1 + int(random_.bounded(8u));
  for (int i = 0; i < rounds; ++i) mutate(bytes);
  return bytes;
}

void RandomInput::mutate(QByteArray& bytes) {
  const auto at = [&](qsizetype extra) { return qsizetype(random_.bounded(quint32(bytes.size() + extra))); };
  const auto anyByte = [&] {
    return random_.bounded(2u) ? kInteresting[random_.bounded(quint32(sizeof kInteresting))]
                               : char(random_.bounded(256u));
  };
  switch (random_.bounded(7u)) {
    case 0:  // change a byte
      if (!bytes.isEmpty()) bytes[at(0)] = anyByte();
      break;
    case 1:  // insert a byte
      bytes.insert(at(1), anyByte());
      break;
    case 2:  // delete a run
      if (!bytes.isEmpty()) {
        const qsizetype from = at(0);
        bytes.remove(from, 1 + qsizetype(random_.bounded(quint32(std::min<qsizetype>(16, bytes.size() - from)))));
      }
      break;
    case 3:  // repeat a run, as nesting or long fields would
      if (!bytes.isEmpty()) {
        const qsizetype from = at(0);
        const QByteArray run = bytes.mid(from, 1 + qsizetype(random_.bounded(8u)));
        bytes.insert(from, run.repeated(1 + int(random_.bounded(64u))));
      }
      break;
    case 4:  // cut the end off
      bytes.truncate(at(1));
      break;
    case 5: {  // splice in a piece of another seed
      const QByteArray& other = seeds_.at(int(random_.bounded(quint32(seeds_.size()))));
      if (!other.isEmpty()) {
        const qsizetype from = qsizetype(random_.bounded(quint32(other.size())));
        bytes.insert(at(1), other.mid(from, 1 + qsizetype(random_.bounded(32u))));
      }
      break;
    }
    default:  // flip a bit
      if (!bytes.isEmpty()) {
        const qsizetype where = at(0);
        bytes[where] = char(bytes[where] ^ char(1 << random_.bounded(8u)));
      }
      break;
  }
}

void forEachRandomInput(const QList<QByteArray>& seeds, int count, const std::function<void(const QByteArray&)>& check,
                        quint32 start) {
  RandomInput input(seeds, start);
  for (int i = 0; i < count; ++i) {
    const QByteArray bytes = i < seeds.size() ? seeds.at(i) : input.next();
    try {
      check(bytes);
    } catch (const std::exception& error) {
      ADD_FAILURE() << "case " << i << " threw " << error.what() << " for " << bytes.toHex().constData();
    } catch (...) {
      ADD_FAILURE() << "case " << i << " threw something else for " << bytes.toHex().constData();
    }
    if (::testing::Test::HasFailure()) return;  // the first failing case is the one to read
  }
}

}  // namespace quorindal::test
