// Which stored key an agent gets, and how a key is shown.
#include "ai/ai_credentials.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace quorindal {
namespace {

VaultItemPtr credential(const char* id, qint64 at, const char* provider, const char* key) {
  return std::make_shared<const AiCredentialItem>(QString::fromLatin1(id), Timestamp::fromMicros(at),
                                                  AiCredentialItem::Fields{provider, key, QString()});
}

TEST(AiCredentials, TheNewestNonEmptyKeyOfTheProviderIsChosen) {
  const QList<VaultItemPtr> items{
      credential("old", 1, "anthropic", "sk-old"), credential("new", 3, "anthropic", "sk-new"),
      credential("empty", 9, "anthropic", ""),     credential("other", 8, "openai", "sk-openai"),
      credential("odd", 9, "Anthropic", "sk-odd"),
  };
  EXPECT_EQ(credentialFor(items, AiProvider::anthropic)->id(), "new");
  EXPECT_EQ(credentialFor(items, AiProvider::openai)->id(), "other");
  EXPECT_EQ(credentialFor(items, AiProvider::zai), nullptr);
}

TEST(AiCredentials, AKeyIsMaskedWholeUpToTenCharactersAndAtItsMiddleBeyond) {
  EXPECT_EQ(maskKey("0123456789"), QString(10, QChar(0x2022)));
  EXPECT_EQ(maskKey("sk-ant-0123"), QString("sk-ant") + QChar(0x2026) + "0123");
  EXPECT_EQ(maskKey(""), "");
}

}  // namespace
}  // namespace quorindal
