#pragma once

// The account server's answers read into values, each bounded: a page, a batch or a list
// larger than the server ever sends, an id or a blob far longer than ours, or a required member
// of the wrong kind is AccountException "protocol". Nothing here touches the network.

#include "api/account_exception.h"
#include "api/account_types.h"
#include "core/json.h"
#include "core/sealed_blob.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <string>

namespace quorindal {

inline constexpr int kMaxVaultPageItems = 1000;  // we ask for 500
inline constexpr int kMaxPushResults = 200;      // we send 100
inline constexpr int kMaxListedDevices = 1000;
inline constexpr int kMaxEventsPerPage = 1000;  // we ask for 100 at most
inline constexpr qsizetype kMaxRowIdLength = 200;
inline constexpr qsizetype kMaxBlobLength = 8 * 1024 * 1024;
inline constexpr qsizetype kMaxShortText = 4096;

struct RemoteRow {
  QString id;
  qint64 revision = 0;
  bool deleted = false;
  std::optional<SealedBlob> blob;
};

struct VaultPage {
  QList<RemoteRow> items;
  bool hasMore = false;
  std::optional<qint64> vaultRevision;
};

struct PushResult {
  QString id;
  QString status;  // "ok", "conflict" or anything else
  std::optional<qint64> revision;
  std::optional<RemoteRow> server;  // with "conflict"; its id is the result's
};

struct PushAnswer {
  QList<PushResult> results;
  std::optional<qint64> vaultRevision;
};

VaultPage parseVaultPage(const Json& answer);
PushAnswer parsePushAnswer(const Json& answer);
// `thisDeviceId` marks the entry of this device current even when the server did not.
QList<AccountDevice> parseDevices(const Json& answer, const QString& thisDeviceId);
// `now` stands in for an event without a readable time.
AccountEventsPage parseEventsPage(const Json& answer, const QDateTime& now);
// Bytes as the standard, padded Base64 text the server takes.
inline std::string base64Text(const QByteArray& bytes) { return bytes.toBase64().toStdString(); }
// An integer from a JSON number (a whole float counts); none otherwise.
std::optional<qint64> jsonInteger(const Json& value);
// The text of an object's member; none when absent, not text or longer than `limit`.
std::optional<QString> jsonText(const Json& map, const char* key, qsizetype limit = kMaxShortText);

}  // namespace quorindal
