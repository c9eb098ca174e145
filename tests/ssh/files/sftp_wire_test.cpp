// The SFTP wire format and the client's request/reply state, without a server.
#include "ssh/files/sftp/sftp_wire.h"
#include "ssh/files/sftp/sftp_session.h"
#include "ssh/files/sftp/sftp_transfer_job.h"
#include "support/qt_printers.h"

#include <QRandomGenerator>
#include <QtEndian>

#include <gtest/gtest.h>

#include <utility>

namespace quorindal {
namespace {

// A reply packet as the server sends it, without its length.
QByteArray body(const SftpWriter& writer) { return writer.packet().mid(4); }

TEST(SftpWire, AttributesAndRepliesRoundTrip) {
  SftpAttrs attrs;
  attrs.size = 1ull << 40;
  attrs.uid = 1000;
  attrs.gid = 4294967295u;
  attrs.permissions = 0100644;
  attrs.atime = 1;
  attrs.mtime = 1700000000;
  const QByteArray packet = body(SftpWriter(sftp::ATTRS).id(7).attrs(attrs));
  const SftpReply reply = parseReply(packet);
  EXPECT_EQ(reply.type, sftp::ATTRS);
  EXPECT_EQ(reply.id, 7u);
  EXPECT_EQ(reply.attrs, attrs);

  const SftpReply names = parseReply(body(SftpWriter(sftp::NAME)
                                              .id(2)
                                              .u32(2)
                                              .string(QByteArray("a"))
                                              .string(QByteArray("long a"))
                                              .attrs({})
                                              .string(QByteArray("été"))
                                              .string(QByteArray())
                                              .attrs(attrs)));
  ASSERT_EQ(names.names.size(), 2);
  EXPECT_EQ(names.names[1].filename, "été");
  EXPECT_EQ(names.names[1].attrs.size, attrs.size);

  // A version 3 server may end a status after its code.
  const SftpReply bare = parseReply(body(SftpWriter(sftp::STATUS).id(3).u32(sftp::FAILURE)));
  EXPECT_EQ(bare.status, quint32(sftp::FAILURE));
  EXPECT_TRUE(bare.message.isEmpty());

  // Extended attributes are skipped.
  const QByteArray extended = body(SftpWriter(sftp::ATTRS)
                                       .id(1)
                                       .u32(0x80000004u)
                                       .u32(0755)
                                       .u32(1)
                                       .string(QByteArray("acl"))
                                       .string(QByteArray("x")));
  EXPECT_EQ(parseReply(extended).attrs.permissions, 0755u);

  const SftpVersion version = parseVersion(
      body(SftpWriter(sftp::VERSION).u32(3).string(QByteArray("posix-rename@openssh.com")).string(QByteArray("1"))));
  EXPECT_EQ(version.version, 3u);
  EXPECT_TRUE(version.has("posix-rename@openssh.com"));
  EXPECT_FALSE(version.has("fsync@openssh.com"));
}

TEST(SftpWire, RefusesWhatNoHonestServerSends) {
  const QByteArray cases[] = {
      body(SftpWriter(sftp::NAME).id(1).u32(1000000)),                       // more names than bytes
      body(SftpWriter(sftp::DATA).id(1).u32(100).u8(1)),                     // a string past the end
      body(SftpWriter(sftp::HANDLE)),                                        // no id
      body(SftpWriter(99).id(1)),                                            // no such reply
      body(SftpWriter(sftp::ATTRS).id(1).u32(0x80000000u).u32(0x7fffffff)),  // extensions past the end
      body(SftpWriter(sftp::ATTRS).id(1).u32(0x1).u32(1)),                   // a size cut short
  };
  for (const QByteArray& packet : cases)
    EXPECT_THROW(parseReply(packet), SftpProtocolError) << packet.toHex().toStdString();
  EXPECT_THROW(parseVersion(body(SftpWriter(sftp::STATUS).id(1))), SftpProtocolError);

  SftpFramer framer;
  char huge[4];
  qToBigEndian<quint32>(sftp::kMaxPacket, huge);
  framer.append(huge, 4);
  EXPECT_THROW(framer.next(), SftpProtocolError);
  SftpFramer empty;
  empty.append("\0\0\0\0", 4);
  EXPECT_THROW(empty.next(), SftpProtocolError);
}

// A download's data is most of what comes back: a reply handed over whole keeps its packet's
// memory instead of a copy; one with bytes after the data still reads only the data.
TEST(SftpWire, DataTakesItsPacketsMemory) {
  const QByteArray payload(64 * 1024, 'd');
  QByteArray packet = body(SftpWriter(sftp::DATA).id(5).string(payload));
  const char* const payloadAt = packet.constData() + 9;  // type, id, length
  const SftpReply reply = parseReply(std::move(packet));
  EXPECT_EQ(reply.id, 5u);
  EXPECT_EQ(reply.bytes, payload);
  EXPECT_EQ(reply.bytes.constData(), payloadAt);

  const QByteArray kept = body(SftpWriter(sftp::DATA).id(6).string(payload));
  EXPECT_EQ(parseReply(kept).bytes, payload);  // the caller's copy stays whole
  EXPECT_EQ(kept.size(), 9 + payload.size());
  EXPECT_EQ(parseReply(body(SftpWriter(sftp::DATA).id(7).string(QByteArray("abc")).u32(9))).bytes, "abc");
  EXPECT_EQ(parseReply(body(SftpWriter(sftp::DATA).id(8).string(QByteArray()))).bytes, "");
}

TEST(SftpWire, FramesPacketsWhateverTheyArriveIn) {
  QByteArray stream;
  for (int i = 0; i < 50; ++i)
    stream += SftpWriter(sftp::DATA).id(quint32(i)).string(QByteArray(i * 997, char(i))).packet();
  SftpFramer framer;
  QRandomGenerator random(7);
  int seen = 0;
  for (qsizetype at = 0; at < stream.size();) {
    const qsizetype piece = std::min<qsizetype>(random.bounded(1, 5000), stream.size() - at);
    framer.append(stream.constData() + at, size_t(piece));
    at += piece;
    while (std::optional<QByteArray> packet = framer.next()) {
      const SftpReply reply = parseReply(*packet);
      EXPECT_EQ(reply.id, quint32(seen));
      EXPECT_EQ(reply.bytes, QByteArray(seen * 997, char(seen)));
      ++seen;
    }
  }
  EXPECT_EQ(seen, 50);
  EXPECT_EQ(framer.buffered(), 0);
}

// Bounded random input: whatever arrives, the parser answers or refuses, never more.
TEST(SftpWire, FuzzedRepliesOnlyEverRefuse) {
  QRandomGenerator random(20260915);
  const QByteArray seeds[] = {
      body(SftpWriter(sftp::NAME)
               .id(1)
               .u32(1)
               .string(QByteArray("a"))
               .string(QByteArray("b"))
               .attrs({1, 2, 3, 4, 5, 6})),
      body(SftpWriter(sftp::STATUS).id(1).u32(4).string(QByteArray("no")).string(QByteArray("en"))),
      body(SftpWriter(sftp::DATA).id(1).string(QByteArray(40, 'x'))),
      body(SftpWriter(sftp::EXTENDED_REPLY).id(1).u64(1).u64(2).u64(3).u64(4)),
  };
  for (int round = 0; round < 20000; ++round) {
    QByteArray packet;
    if (round % 2) {
      packet = seeds[random.bounded(4)];
      for (int flips = random.bounded(1, 6); flips > 0; --flips)
        packet[random.bounded(int(packet.size()))] = char(random.bounded(256));
      packet.truncate(random.bounded(int(packet.size()) + 1));
    } else {
      packet.resize(random.bounded(1, 200));
      for (char& c : packet) c = char(random.bounded(256));
    }
    if (packet.isEmpty()) continue;
    try {
      const SftpReply reply = parseReply(packet);
      EXPECT_LE(reply.names.size(), packet.size());
      EXPECT_LE(reply.bytes.size(), packet.size());
    } catch (const SftpProtocolError&) {
    }
  }
}

// The session's own bookkeeping, fed by hand.
class SessionByHand : public testing::Test {
 protected:
  QByteArray sent() {
    QByteArray out;
    session_.pump(out);
    return out;
  }
  void reply(const SftpWriter& writer) {
    const QByteArray packet = writer.packet();
    session_.take(packet.constData(), size_t(packet.size()));
  }
  // The request ids in what the session sent.
  static QList<quint32> idsIn(QByteArray stream) {
    QList<quint32> ids;
    SftpFramer framer;
    framer.append(stream.constData(), size_t(stream.size()));
    while (std::optional<QByteArray> packet = framer.next())
      ids.append(qFromBigEndian<quint32>(packet->constData() + 1));
    return ids;
  }

  int wakes_ = 0;
  SftpSession session_{[this] { ++wakes_; }};
};

TEST_F(SessionByHand, HandshakesAsksLimitsAndProbesRenamesBeforeItIsReady) {
  EXPECT_EQ(sent(), SftpWriter(sftp::INIT).u32(3).packet());
  bool ready = false;
  SftpServerInfo learned;
  session_.whenReady(
      [&](const SftpServerInfo& info) {
        ready = true;
        learned = info;
      },
      [](std::exception_ptr) {});
  reply(SftpWriter(sftp::VERSION)
            .u32(3)
            .string(QByteArray("limits@openssh.com"))
            .string(QByteArray("1"))
            .string(QByteArray("posix-rename@openssh.com"))
            .string(QByteArray("1"))
            .string(QByteArray("fsync@openssh.com"))
            .string(QByteArray("1")));
  const QList<quint32> asked = idsIn(sent());
  ASSERT_EQ(asked.size(), 2);
  EXPECT_FALSE(ready);
  reply(SftpWriter(sftp::EXTENDED_REPLY).id(asked[0]).u64(262144).u64(1u << 30).u64(130000).u64(64));
  reply(SftpWriter(sftp::STATUS).id(asked[1]).u32(sftp::PERMISSION_DENIED));
  ASSERT_TRUE(ready);
  EXPECT_EQ(learned.maxRead, 256u * 1024);  // never more than we take
  EXPECT_EQ(learned.maxWrite, 130000u);
  EXPECT_FALSE(learned.posixRename);  // announced, then refused
  EXPECT_TRUE(learned.fsync);
}

TEST_F(SessionByHand, MatchesRepliesByIdAndFailsWhatIsLeftWhenTheChannelGoes) {
  sent();
  reply(SftpWriter(sftp::VERSION).u32(3));
  QList<quint32> answered;
  int failed = 0;
  for (int i = 0; i < 3; ++i) {
    session_.request(
        sftp::STAT, SftpWriter().string(QString("/%1").arg(i)).fields(),
        [&answered](const SftpReply& r) { answered.append(r.id); }, [&failed](std::exception_ptr) { ++failed; });
  }
  const QList<quint32> ids = idsIn(sent());
  ASSERT_EQ(ids.size(), 3);
  reply(SftpWriter(sftp::STATUS).id(ids[2]).u32(0));
  reply(SftpWriter(sftp::STATUS).id(ids[0]).u32(0));
  EXPECT_EQ(answered, QList<quint32>({ids[2], ids[0]}));
  EXPECT_THROW(reply(SftpWriter(sftp::STATUS).id(999).u32(0)), SftpProtocolError);

  session_.end(std::make_exception_ptr(std::runtime_error("gone")));
  EXPECT_EQ(failed, 1);
  session_.request(
      sftp::STAT, {}, [](const SftpReply&) {}, [&failed](std::exception_ptr) { ++failed; });
  EXPECT_EQ(failed, 2);
}

// An upload keeps its writes in flight but builds no more of them in one turn than the channel
// can send then: the requests a turn adds stop once the channel's unsent bytes reach the
// bound, so the connection's other channels (a terminal) are served between two turns.
TEST_F(SessionByHand, AnUploadFillsTheChannelOnlyAsItSendsAndStillPipelinesTheWholeFile) {
  sent();
  reply(SftpWriter(sftp::VERSION).u32(3));
  constexpr quint64 kChunk = 32 * 1024;
  constexpr int kInFlight = 64;
  QByteArray data(4 << 20, Qt::Uninitialized);
  QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(data.data()), data.size() / 4);
  std::optional<std::exception_ptr> done;
  SftpTransferJob::Callbacks callbacks;
  callbacks.done = [&done](std::exception_ptr failure) { done = failure; };
  session_.addJob(std::make_shared<SftpUploadJob>("/up.bin", data, kChunk, kInFlight, std::nullopt, false, callbacks));
  const QList<quint32> open = idsIn(sent());
  ASSERT_EQ(open.size(), 1);
  reply(SftpWriter(sftp::HANDLE).id(open[0]).string(QByteArray("h")));

  // What one turn may leave unsent: the bound, passed by at most one request.
  const qsizetype mostPerTurn = SftpSession::kSendAhead + qsizetype(kChunk) + 64;
  QByteArray received(data.size(), '\0');
  QList<quint32> unanswered;
  qsizetype mostInFlight = 0;
  QByteArray channel;  // what the channel has not sent yet
  for (int turn = 0; !done; ++turn) {
    ASSERT_LT(turn, 10000);
    session_.pump(channel);
    ASSERT_LE(channel.size(), mostPerTurn);
    // A turn whose channel could send nothing adds nothing.
    const qsizetype unsent = channel.size();
    session_.pump(channel);
    ASSERT_EQ(channel.size(), unsent);
    if (channel.isEmpty()) {
      // Nothing more goes before answers come: the server answers everything in flight.
      for (quint32 id : std::exchange(unanswered, {})) reply(SftpWriter(sftp::STATUS).id(id).u32(sftp::OK));
      continue;
    }
    // The channel sends it all.
    SftpFramer framer;
    framer.append(channel.constData(), size_t(channel.size()));
    channel.clear();
    while (std::optional<QByteArray> packet = framer.next()) {
      SftpReader reader(*packet);
      const quint8 type = reader.u8();
      unanswered.append(reader.u32());
      if (type != sftp::WRITE) continue;
      reader.string();
      const quint64 offset = reader.u64();
      const QByteArray piece = reader.string();
      ASSERT_LE(offset + quint64(piece.size()), quint64(received.size()));
      received.replace(qsizetype(offset), piece.size(), piece);
    }
    mostInFlight = std::max(mostInFlight, unanswered.size());
  }
  EXPECT_FALSE(*done);
  EXPECT_EQ(mostInFlight, kInFlight);
  EXPECT_TRUE(received == data);
}

}  // namespace
}  // namespace quorindal
