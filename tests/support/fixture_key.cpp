#include "support/fixture_key.h"

#include <QFile>

namespace quorindal::test {

SshCredentials fixtureKeyCredentials(const TestSshServer& sshd) {
  QFile file(sshd.clientKeyPath());
  file.open(QIODevice::ReadOnly);
  SshKeyItem::Fields fields;
  fields.label = QStringLiteral("fixture");
  fields.privateKey = QString::fromUtf8(file.readAll());
  return {std::nullopt, {std::make_shared<const SshKeyItem>(QStringLiteral("fixture"), Timestamp::now(), fields)}};
}

}  // namespace quorindal::test
