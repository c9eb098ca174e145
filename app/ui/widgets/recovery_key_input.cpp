#include "ui/widgets/recovery_key_input.h"

#include <algorithm>

namespace quorindal {

namespace {

bool isCrockfordSymbol(QChar c) {
  const char16_t u = c.unicode();
  if (u >= '0' && u <= '9') return true;
  if (u < 'A' || u > 'Z') return false;
  return u != 'I' && u != 'L' && u != 'O' && u != 'U';
}

}  // namespace

QString recoveryKeySymbolsOf(const QString& text) {
  QString symbols;
  symbols.reserve(kRecoveryKeySymbols);
  const QString upper = text.toUpper();
  for (QChar c : upper) {
    if (symbols.size() == kRecoveryKeySymbols) break;
    if (c == u'O')
      c = u'0';
    else if (c == u'I' || c == u'L')
      c = u'1';
    if (isCrockfordSymbol(c)) symbols.append(c);
  }
  return symbols;
}

QString formatRecoveryKeyInput(const QString& text) {
  const QString symbols = recoveryKeySymbolsOf(text);
  QString formatted;
  for (qsizetype i = 0; i < symbols.size(); ++i) {
    if (i > 0 && i % 4 == 0) formatted.append(u'-');
    formatted.append(symbols[i]);
  }
  return formatted;
}

int recoveryKeyGroupsEntered(const QString& text) { return int(recoveryKeySymbolsOf(text).size() / 4); }

bool isCompleteRecoveryKey(const QString& text) { return recoveryKeySymbolsOf(text).size() == kRecoveryKeySymbols; }

TextEditValue RecoveryKeyInputFormatter::formatEditUpdate(const TextEditValue& /*oldValue*/,
                                                          const TextEditValue& newValue) const {
  const QString formatted = formatRecoveryKeyInput(newValue.text);
  if (formatted == newValue.text) return newValue;
  const int end = std::max(0, std::min(newValue.selectionEnd, int(newValue.text.size())));
  const int n = int(recoveryKeySymbolsOf(newValue.text.left(end)).size());
  int caret = n >= 1 ? n + (n - 1) / 4 : 0;
  caret = std::min(caret, int(formatted.size()));
  return {formatted, caret, caret};
}

}  // namespace quorindal
