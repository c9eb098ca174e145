#pragma once

// Bounded random input for the parsers of outside input (host output, picked files, synced
// records, messages from a host): each case is one of the seeds, mutated a few times the way a
// fuzzer would (bytes changed, inserted, deleted, repeated, cut, spliced with another seed),
// from a fixed start so that a failure repeats. Run under QUORINDAL_SANITIZE=1, a read past an
// end or an overflow shows at once.
//
//   forEachRandomInput({"Host a\n  HostName b\n"}, 3000, [](const QByteArray& text) {
//     SshConfigCodec::import(QString::fromUtf8(text));  // must neither crash nor hang
//   });

#include <QByteArray>
#include <QList>
#include <QRandomGenerator>

#include <functional>

namespace quorindal::test {

class RandomInput {
 public:
  RandomInput(QList<QByteArray> seeds, quint32 start);

  // The next case.
  QByteArray next();

 private:
  void mutate(QByteArray& bytes);

  QList<QByteArray> seeds_;
  QRandomGenerator random_;
};

// Calls `check` with `count` cases (the seeds themselves first). The check fails the test with
// EXPECT_* itself; a case that throws something the check did not catch fails with its bytes
// (in hex) in the message.
void forEachRandomInput(const QList<QByteArray>& seeds, int count, const std::function<void(const QByteArray&)>& check,
                        quint32 start = 1);

}  // namespace quorindal::test
