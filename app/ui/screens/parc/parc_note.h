#pragma once

// A paragraph of the keychain's and known hosts' forms: plain text wrapped to
// the width it is given, in a token style.

#include "ui/theme/vo.h"

#include <QString>

#include <functional>

class QLabel;

namespace quorindal {

QLabel* wrappedNote(const QString& text, std::function<VoTextStyle(const Vo&)> style);

}  // namespace quorindal
