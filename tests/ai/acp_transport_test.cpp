// The agent's output as lines: a burst is given out a slice at a time, in order, and its ends
// come after the lines before them.

#include "acp_test_doubles.h"
#include "support/run_task.h"

#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

TEST(AcpTransport, ABurstOfSlowLinesLeavesTheEventLoopBetweenSlicesAndEndsAfterItsLastLine) {
  HandTransport transport;
  QStringList heard;
  QObject::connect(&transport, &AcpTransport::line, [&](const QString& text) {
    heard << text;
    QThread::msleep(1);  // a listener that parses and shows each line
  });
  QObject::connect(&transport, &AcpTransport::ended, [&](const std::optional<QString>& error) {
    heard << (error ? QStringLiteral("ended: ") + *error : QStringLiteral("ended"));
  });
  QObject::connect(&transport, &AcpTransport::finished,
                   [&](std::optional<int> status) { heard << QStringLiteral("finished %1").arg(status.value_or(-1)); });

  QByteArray burst;
  QStringList lines;
  for (int i = 0; i < 100; ++i) {
    lines << QStringLiteral("line %1").arg(i);
    burst += lines.back().toUtf8() + '\n';
  }
  transport.print(burst + "last without its end");
  transport.endOfOutput();
  transport.exit(0);

  EXPECT_GT(heard.size(), 0) << "the first slice is given out at once";
  EXPECT_LT(heard.size(), 100) << "the whole burst held the event loop";
  EXPECT_FALSE(transport.linesEnded()) << "the end is announced before lines that came first";
  EXPECT_FALSE(transport.isDone());

  ASSERT_TRUE(waitUntil([&] { return transport.isDone(); }, 5s));
  EXPECT_EQ(heard, lines + QStringList({"last without its end", "ended", "finished 0"}));
  EXPECT_TRUE(transport.linesEnded());
}

TEST(AcpTransport, APipesWorthReadAtOnceComesOutWholeInOrderAndBeforeItsEnds) {
  HandTransport transport;
  QStringList heard;
  QObject::connect(&transport, &AcpTransport::line, [&](const QString& text) { heard << text; });
  QObject::connect(&transport, &AcpTransport::ended,
                   [&](const std::optional<QString>& error) { heard << (error ? "error" : "ended"); });
  QObject::connect(&transport, &AcpTransport::finished, [&](std::optional<int>) { heard << "finished"; });

  // Lines of many lengths, one far longer than the others, and characters of two to four bytes
  // everywhere: wherever the read is cut to be split, a line or a character runs across the cut.
  QStringList lines;
  QByteArray read;
  for (int i = 0; read.size() < 64 * 1024; ++i) {
    lines << QStringLiteral("%1 é€😀 ").arg(i) + QString(i % 37, QLatin1Char('x'));
    if (i == 50) lines.back() += QString(9000, QChar(0x00e9));
    read += lines.back().toUtf8() + (i % 3 ? "\n" : "\r\n");
  }
  transport.print(read + "last without its end");
  transport.endOfOutput();
  transport.exit(0);

  ASSERT_TRUE(waitUntil([&] { return transport.isDone(); }, 5s));
  EXPECT_EQ(heard, lines + QStringList({"last without its end", "ended", "finished"}));
}

TEST(AcpTransport, SmallOutputIsGivenOutAtOnceAndABadLineEndsItAfterTheGoodOnes) {
  HandTransport transport;
  QStringList heard;
  QObject::connect(&transport, &AcpTransport::line, [&](const QString& text) { heard << text; });
  QObject::connect(&transport, &AcpTransport::ended,
                   [&](const std::optional<QString>& error) { heard << (error ? "error" : "ended"); });
  transport.print("one\ntwo\n");
  EXPECT_EQ(heard, (QStringList{"one", "two"}));
  transport.print(QByteArray("\xff\xfe\n", 3));
  transport.print("after the error\n");
  EXPECT_EQ(heard, (QStringList{"one", "two", "error"}));
  EXPECT_TRUE(transport.linesEnded());
}

TEST(AcpTransport, TheGoodLinesReadWithABadOneComeOutBeforeItsError) {
  const struct {
    const char* name;
    QByteArray bad;
  } cases[] = {
      {"not UTF-8", QByteArray("\xff\xfe\n", 3)},
      {"too long", QByteArray(int(acp_wire::kMaxLineBytes) + 1, 'x') + '\n'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HandTransport transport;
    QStringList heard;
    QObject::connect(&transport, &AcpTransport::line, [&](const QString& text) { heard << text; });
    QObject::connect(&transport, &AcpTransport::ended,
                     [&](const std::optional<QString>& error) { heard << (error ? "error" : "ended"); });
    transport.print("one\ntwo\n" + c.bad + "after the error\n");
    ASSERT_TRUE(waitUntil([&] { return transport.linesEnded(); }, 5s));
    EXPECT_EQ(heard, (QStringList{"one", "two", "error"}));
  }
}

}  // namespace
}  // namespace quorindal::test
