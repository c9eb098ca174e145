#pragma once

// The texts of dropping files onto a terminal and sending files into one.

#include "l10n/text.h"

namespace quorindal::terminal_upload_texts {

extern const Text dropLocal;
extern const Text dropRemote;
extern const Text connectFirst;
extern const Text couldNotSend;
extern const CountedText sent;
extern const Text sheetTitle;
extern const Text sheetSubtitle;
extern const Text fromPhotos;
extern const Text fromFiles;

}  // namespace quorindal::terminal_upload_texts
