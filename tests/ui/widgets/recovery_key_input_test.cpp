#include "ui/widgets/recovery_key_input.h"

#include <gtest/gtest.h>

using namespace quorindal;

namespace {

const QString kKey = "ABCD-EFGH-JKMN-PQRS-TVWX-YZ01-2345-6789-ABCD-EFGH-JKMN-PQRS-TVWX";

TEST(RecoveryKeySymbols, NormalisesCaseConfusablesAndDropsOthers) {
  EXPECT_EQ(recoveryKeySymbolsOf("ab-cd ef"), "ABCDEF");
  EXPECT_EQ(recoveryKeySymbolsOf("oOiIlL"), "001111");
  EXPECT_EQ(recoveryKeySymbolsOf("uU9_é!"), "9");
  EXPECT_EQ(recoveryKeySymbolsOf(kKey + "ZZZZ").size(), 52);
}

TEST(RecoveryKeySymbols, FormatsGroupsAndCounts) {
  struct Case {
    QString text;
    QString formatted;
    int groups;
    bool complete;
  };
  const QString fiftyOne = QString(kKey).remove('-').left(51);
  const Case cases[] = {
      {"", "", 0, false},
      {"abcdefghj", "ABCD-EFGH-J", 2, false},
      {"abcdefg", "ABCD-EFG", 1, false},
      {fiftyOne, formatRecoveryKeyInput(fiftyOne), 12, false},
      {kKey, kKey, 13, true},
      {QString(kKey).toLower().replace('-', "  "), kKey, 13, true},
      {kKey + "-ZZZZ", kKey, 13, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(formatRecoveryKeyInput(c.text), c.formatted) << c.text.toStdString();
    EXPECT_EQ(recoveryKeyGroupsEntered(c.text), c.groups) << c.text.toStdString();
    EXPECT_EQ(isCompleteRecoveryKey(c.text), c.complete) << c.text.toStdString();
  }
  EXPECT_EQ(formatRecoveryKeyInput(kKey).count('-'), 12);
}

TEST(RecoveryKeyInputFormatter, KeepsTheCaretNextToTheSameSymbol) {
  struct Case {
    const char* what;
    TextEditValue edited;
    TextEditValue expected;
  };
  const QString pasted = QString(kKey).toLower().replace('-', ' ');
  const Case cases[] = {
      {"fifth symbol after a full group", {"ABCDE", 5, 5}, {"ABCD-E", 6, 6}},
      {"canonical text keeps its own selection", {"ABCD-EF", 1, 3}, {"ABCD-EF", 1, 3}},
      {"whole key pasted in lower case with spaces",
       {pasted, int(pasted.size()), int(pasted.size())},
       {kKey, int(kKey.size()), int(kKey.size())}},
      {"insert in the middle shifts the groups", {"ABXCD-EFGH", 3, 3}, {"ABXC-DEFG-H", 3, 3}},
      {"delete a hyphen keeps the caret after D", {"ABCDEFGH", 4, 4}, {"ABCD-EFGH", 4, 4}},
      {"caret before anything", {"abcd", 0, 0}, {"ABCD", 0, 0}},
      {"caret beyond the text is clamped", {"abcdef", 40, 40}, {"ABCD-EF", 7, 7}},
      {"only ignored characters", {"--", 2, 2}, {"", 0, 0}},
  };
  RecoveryKeyInputFormatter formatter;
  for (const Case& c : cases) {
    EXPECT_EQ(formatter.formatEditUpdate({}, c.edited), c.expected) << c.what;
  }
}

}  // namespace
