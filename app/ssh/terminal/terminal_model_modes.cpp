// Modes (SM/RM, DECSET/DECRST and their reports), graphic rendition, and the strings a host
// sends: OSC (title, working directory) and DCS (settings requests).
#include "ssh/terminal/terminal_model.h"

#include <QStringList>
#include <QUrl>

#include <algorithm>

namespace quorindal {
namespace {

// An extended colour (38, 48, 58) starting at parameter `at`: the colour (none for a malformed
// one), and how many parameters it took. Sub-parameters (38:2::r:g:b, 38:5:n) and the
// semicolon form (38;2;r;g;b, 38;5;n) are both understood; a malformed one takes what it found.
struct ExtendedColor {
  // Stays default-constructed when `valid` is false, and applyRendition then leaves the pen's
  // colour as it was.
  TerminalColor color;
  bool valid = false;
  // Counts the 38, 48 or 58 itself, so a caller can add it to its index as it stands.
  int used = 1;
};

// A colour component or index: omitted is 0, more than 255 is 255. One test for the usual
// value in range.
int colorByte(int value) {
  // The cast turns a negative value into a huge one (-1 becomes 4294967295), so one comparison
  // rejects both ends, and the sign is looked at only after it fails.
  if (unsigned(value) <= 255) return value;
  return value < 0 ? 0 : 255;
}

// `at` is the index of the 38, 48 or 58 itself and `subs` the number of sub-parameters joined to
// it by colons. Any at all select the colon form, where the count alone says where the colour
// ends; the semicolon form has a fixed length for each kind.
ExtendedColor extendedColor(const TerminalSequence& s, int at, int subs) {
  const int kind = s.parameter(at + 1, -1);
  if (subs > 0) {
    const auto value = [&](int index) { return colorByte(s.parameter(index, 0)); };
    if (kind == 5 && subs >= 2) return {TerminalColor::indexedColor(value(at + 2)), true, 1 + subs};
    // 38:2:r:g:b, or 38:2:colourspace:r:g:b.
    if (kind == 2 && subs >= 4) {
      // Red is found from the end, which skips the optional colour space: 2:r:g:b has subs 4 and
      // red at `at` + 2, 2:colourspace:r:g:b has subs 5 and red at `at` + 3.
      const int red = at + subs - 2;
      return {TerminalColor::rgbColor(value(red), value(red + 1), value(red + 2)), true, 1 + subs};
    }
    // The whole colon group is skipped, so no piece of it is read as a rendition of its own.
    return {{}, false, 1 + subs};
  }
  // Every parameter read below is present (the size was checked): read straight.
  const int* const v = s.values.data() + at;
  if (kind == 2) {
    // Cut short, it takes all that is left: of 38;2;1;4 all four go, and the 1 and 4 do not turn
    // into bold and underline.
    if (at + 4 >= s.size) return {{}, false, s.size - at};
    return {TerminalColor::rgbColor(colorByte(v[2]), colorByte(v[3]), colorByte(v[4])), true, 5};
  }
  if (kind == 5) {
    if (at + 2 >= s.size) return {{}, false, s.size - at};
    return {TerminalColor::indexedColor(colorByte(v[2])), true, 3};
  }
  // An unknown kind has no known length, so only it and the introducer are taken: in 38;9;1 the 1
  // is applied next and sets bold.
  return {{}, false, at + 1 < s.size ? 2 : 1};
}

// One SGR parameter, with its sub-parameters, onto `pen`. Returns how many parameters it took.
int applyRendition(TerminalStyle& pen, const TerminalSequence& s, int i) {
  // Most sequences have no sub-parameters, and the count for the whole sequence spares them the
  // lookup.
  const int subs = s.subParameters == 0 ? 0 : s.subParametersAfter(i);
  const int value = std::max(s.values[size_t(i)], 0);  // omitted: 0
  switch (value) {
    case 0:
      pen = {};
      break;
    case 1:
      pen.bold = true;
      break;
    case 2:
      pen.faint = true;
      break;
    case 3:
      pen.italic = true;
      break;
    case 4:
      // 4:0 none, 4:1 single, 4:2 double, 4:3 curly; dotted and dashed show as single.
      pen.underline = quint8(subs == 0 ? 1 : std::clamp(s.parameter(i + 1, 1), 0, 5));
      // Styles 4 and 5 become 1 here, as does anything above 5, which the clamp has brought down
      // to 5.
      if (pen.underline > 3) pen.underline = 1;
      break;
    case 5:
    case 6:
      pen.blink = true;
      break;
    case 7:
      pen.reverse = true;
      break;
    case 8:
      pen.conceal = true;
      break;
    case 9:
      pen.strike = true;
      break;
    case 21:
      pen.underline = 2;
      break;
    case 22:
      // One code ends both weights, as there is none that ends bold or faint alone.
      pen.bold = false;
      pen.faint = false;
      break;
    case 23:
      pen.italic = false;
      break;
    case 24:
      pen.underline = 0;
      break;
    case 25:
      pen.blink = false;
      break;
    case 27:
      pen.reverse = false;
      break;
    case 28:
      pen.conceal = false;
      break;
    case 29:
      pen.strike = false;
      break;
    case 38:
    case 48:
    case 58: {
      const ExtendedColor extended = extendedColor(s, i, subs);
      // A malformed colour changes nothing, yet the parameters it used are still returned below
      // and passed over.
      if (extended.valid && value == 38) pen.foreground = extended.color;
      if (extended.valid && value == 48) pen.background = extended.color;
      return std::max(extended.used, 1);  // the underline colour (58) is read past, not shown
    }
    case 39:
      pen.foreground = {};
      break;
    case 49:
      pen.background = {};
      break;
    case 53:
      pen.overline = true;
      break;
    case 55:
      pen.overline = false;
      break;
    default:
      // The eight basic colours are palette entries 0-7 (31 gives 1) and the bright ones 8-15 (92
      // gives 10, 105 gives 13). A value in none of the four ranges leaves the pen alone.
      if (value >= 30 && value <= 37) pen.foreground = TerminalColor::indexedColor(value - 30);
      if (value >= 40 && value <= 47) pen.background = TerminalColor::indexedColor(value - 40);
      if (value >= 90 && value <= 97) pen.foreground = TerminalColor::indexedColor(value - 90 + 8);
      if (value >= 100 && value <= 107) pen.background = TerminalColor::indexedColor(value - 100 + 8);
      break;
  }
  // Sub-parameters go with their code even where it ignores them: 4:3 takes two, so the 3 is not
  // read as italic.
  return 1 + subs;
}

// The reverse of applyRendition: the SGR parameters that would set `color`, with `base` 30 for the
// foreground and 40 for the background. The caller leaves out a default colour, which has no form
// here.
QString describeColor(const TerminalColor& color, int base) {
  if (color.kind == TerminalColor::Kind::rgb) {
    return QStringLiteral("%1;2;%2;%3;%4").arg(base + 8).arg(color.red).arg(color.green).arg(color.blue);
  }
  const int index = color.index();
  if (index < 8) return QString::number(base + index);
  // Bright colours start 60 above the basic ones: index 9 gives 91 for base 30 and 101 for base
  // 40.
  if (index < 16) return QString::number(base + 60 + index - 8);
  return QStringLiteral("%1;5;%2").arg(base + 8).arg(index);
}

}  // namespace

void TerminalModel::setModes(const TerminalSequence& s, bool set) {
  for (int i = 0; i < s.size; ++i) {
    // A sub-parameter belongs to the value before it and must not be taken for a mode number.
    if (s.isSubParameter(i)) continue;
    switch (s.values[size_t(i)]) {
      case 4:
        insertMode_ = set;
        break;
      case 20:
        inputModes_.newlineMode = set;
        break;
      default:
        break;
    }
  }
}

void TerminalModel::setPrivateMode(int mode, bool set) {
  // The tracking modes share one field, so setting one replaces another, and a reset counts only
  // for the mode in force: after 1000 set, 1003 set, 1000 reset, movement is still reported.
  const auto mouse = [&](TerminalMouseMode which) {
    if (set) {
      inputModes_.mouseMode = which;
    } else if (inputModes_.mouseMode == which) {
      inputModes_.mouseMode = TerminalMouseMode::none;
    }
  };
  const auto encoding = [&](TerminalMouseEncoding which) {
    if (set) {
      inputModes_.mouseEncoding = which;
    } else if (inputModes_.mouseEncoding == which) {
      inputModes_.mouseEncoding = TerminalMouseEncoding::x10;
    }
  };
  switch (mode) {
    case 1:
      inputModes_.applicationCursorKeys = set;
      break;
    case 5:
      reverseVideo_ = set;
      // No cell is written, but every row now looks different.
      screen().touchAll();
      touch();
      break;
    case 6:
      // Set before the cursor is homed, because setCursorPosition reads it: home is the corner of
      // the margins when on, of the screen when off.
      originMode_ = set;
      setCursorPosition(0, 0);
      break;
    case 7:
      autowrap_ = set;
      break;
    case 12:
      cursorBlink_ = set;
      touch();
      break;
    case 25:
      cursorVisible_ = set;
      touch();
      break;
    case 47:
      switchScreen(set);
      break;
    case 69:
      sideMargins_ = set;
      if (!set) {
        // The full width again; `left_` is inclusive and `right_` exclusive, so together they span
        // every column.
        left_ = 0;
        right_ = columns_;
      }
      break;
    case 1000:
      mouse(TerminalMouseMode::click);
      break;
    case 1002:
      mouse(TerminalMouseMode::drag);
      break;
    case 1003:
      mouse(TerminalMouseMode::move);
      break;
    case 1004:
      inputModes_.focusReports = set;
      break;
    case 1005:
      encoding(TerminalMouseEncoding::utf8);
      break;
    case 1006:
      encoding(TerminalMouseEncoding::sgr);
      break;
    case 1015:
      encoding(TerminalMouseEncoding::urxvt);
      break;
    case 1047:
      // Cleared on the way out, while it is still the screen in use; the test keeps a stray reset
      // from touching it.
      if (!set && altScreen_) alternate_->erase(0, rows_, 0, columns_, false, blank());
      switchScreen(set);
      break;
    case 1048:
      if (set) {
        saveCursor();
      } else {
        restoreCursor();
      }
      break;
    case 1049:
      // Saved and cleared even when the alternate screen is already in use.
      if (set) {
        // Coming from the primary screen, the cursor is saved before the switch and, on the way
        // back, restored after it, so both happen with the primary screen in use.
        saveCursor();
        switchScreen(true);
        alternate_->erase(0, rows_, 0, columns_, false, blank());
      } else {
        switchScreen(false);
        restoreCursor();
      }
      break;
    case 2004:
      inputModes_.bracketedPaste = set;
      break;
    default:
      break;
  }
}

// DECRQM: 1 set, 2 reset, 0 not recognised.
void TerminalModel::requestMode(const TerminalSequence& s) {
  const int mode = s.parameter(0, 0);
  // Left empty for a mode not listed, which the reply turns into 0.
  std::optional<bool> state;
  if (s.leader == '?') {
    const TerminalInputModes& m = inputModes_;
    switch (mode) {
      case 1:
        state = m.applicationCursorKeys;
        break;
      case 5:
        state = reverseVideo_;
        break;
      case 6:
        state = originMode_;
        break;
      case 7:
        state = autowrap_;
        break;
      case 12:
        state = cursorBlink_;
        break;
      case 25:
        state = cursorVisible_;
        break;
      case 47:
      case 1047:
      case 1049:
        // One flag answers for all three, whichever of them switched the screen.
        state = altScreen_;
        break;
      case 69:
        state = sideMargins_;
        break;
      case 1000:
        state = m.mouseMode == TerminalMouseMode::click;
        break;
      case 1002:
        state = m.mouseMode == TerminalMouseMode::drag;
        break;
      case 1003:
        state = m.mouseMode == TerminalMouseMode::move;
        break;
      case 1004:
        state = m.focusReports;
        break;
      case 1005:
        state = m.mouseEncoding == TerminalMouseEncoding::utf8;
        break;
      case 1006:
        state = m.mouseEncoding == TerminalMouseEncoding::sgr;
        break;
      case 1015:
        state = m.mouseEncoding == TerminalMouseEncoding::urxvt;
        break;
      case 2004:
        state = m.bracketedPaste;
        break;
      default:
        break;
    }
    // The question mark is echoed to tell private modes from the others: with bracketed paste on,
    // the answer is ESC[?2004;1$y.
    reply(QStringLiteral("\x1b[?%1;%2$y").arg(mode).arg(state ? (*state ? 1 : 2) : 0));
    return;
  }
  if (mode == 4) state = insertMode_;
  if (mode == 20) state = inputModes_.newlineMode;
  reply(QStringLiteral("\x1b[%1;%2$y").arg(mode).arg(state ? (*state ? 1 : 2) : 0));
}

void TerminalModel::selectGraphicRendition(const TerminalSequence& s) {
  if (s.size == 0) {
    pen_ = {};
  } else {
    for (int i = 0; i < s.size;) {
      // A true colour in the semicolon form, what colourful output sets most, at once.
      const int* const v = s.values.data() + i;
      // The size test comes before v[1] to v[4] are read. With any sub-parameter in the sequence
      // the values could be of the colon form, which applyRendition sorts out.
      if ((v[0] == 38 || v[0] == 48) && i + 4 < s.size && v[1] == 2 && s.subParameters == 0) {
        (v[0] == 38 ? pen_.foreground : pen_.background) =
            TerminalColor::rgbColor(colorByte(v[2]), colorByte(v[3]), colorByte(v[4]));
        i += 5;
        continue;
      }
      // At least 1 each time, so the loop ends.
      i += applyRendition(pen_, s, i);
    }
  }
  // Once, after the last parameter: printing works from `penBits_` and `plainPen_`, which have to
  // follow `pen_`.
  penChanged();
}

void TerminalModel::operatingSystemCommand(std::u16string_view text) {
  const size_t separator = text.find(u';');
  // Without a separator this is the whole text. Only the first one splits, so a title keeps its
  // own semicolons: "2;a;b" gives "a;b".
  const std::u16string_view command = text.substr(0, separator);
  const QString value = separator == std::u16string_view::npos
                            ? QString()
                            : QString::fromUtf16(text.data() + separator + 1, qsizetype(text.size() - separator - 1));
  if (command == u"0" || command == u"2") {
    pendingTitle_ = value;
  } else if (command == u"7") {
    // file://host/path, the path percent-encoded.
    const QUrl url(value, QUrl::StrictMode);
    if (url.isValid() && url.scheme() == QLatin1String("file") && !url.path().isEmpty()) {
      pendingDirectory_ = url.path();
    }
  } else if (command == u"52") {
    clipboardCommand(value);
  }
}

// "Pc;Pd": the targets (c clipboard, p primary, s and 0-7 what xterm calls the selection,
// none: the clipboard) and the text in base64, or "?" to read the clipboard, which is never
// answered. The parser bounds the length.
void TerminalModel::clipboardCommand(const QString& value) {
  const qsizetype separator = value.indexOf(QLatin1Char(';'));
  if (separator < 0) return;
  const QStringView targets = QStringView(value).left(separator);
  const QStringView data = QStringView(value).mid(separator + 1);
  if (data.isEmpty() || data == u"?") return;
  ClipboardWrite write;
  // Targets add up, so "pc" writes both, and unknown ones are passed over. A list of nothing but
  // unknown ones writes nothing, unlike an empty list.
  for (const QChar target : targets) {
    if (target == u'p') {
      write.primary = true;
    } else if (target == u'c' || target == u's' || (target >= u'0' && target <= u'7')) {
      write.clipboard = true;
    }
  }
  if (targets.isEmpty()) write.clipboard = true;
  if (!write.clipboard && !write.primary) return;
  // One bad character rejects the whole text instead of leaving a part of it. Characters outside
  // Latin-1 become '?', which is not base64 either.
  const auto decoded = QByteArray::fromBase64Encoding(
      data.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded || decoded.decoded.isEmpty()) return;
  write.text = QString::fromUtf8(decoded.decoded);
  // Stored only once all checks have passed, so a rejected request leaves an earlier pending one
  // in place.
  pendingClipboard_ = std::move(write);
}

void TerminalModel::deviceControlString(const TerminalSequence& s, std::u16string_view data) {
  // DECRQSS: the host asks how a setting stands.
  if (s.intermediate() != '$' || s.final != U'q' || s.leader != 0) return;
  QString answer;
  if (data == u"m") {
    // The leading 0 makes the answer complete in itself: sent back as SGR it resets first, then
    // builds the pen. Bold red text gives "0;1;31m".
    QStringList parts{QStringLiteral("0")};
    if (pen_.bold) parts << QStringLiteral("1");
    if (pen_.faint) parts << QStringLiteral("2");
    if (pen_.italic) parts << QStringLiteral("3");
    if (pen_.underline == 1) parts << QStringLiteral("4");
    if (pen_.underline > 1) parts << QStringLiteral("4:%1").arg(pen_.underline);
    if (pen_.blink) parts << QStringLiteral("5");
    if (pen_.reverse) parts << QStringLiteral("7");
    if (pen_.conceal) parts << QStringLiteral("8");
    if (pen_.strike) parts << QStringLiteral("9");
    if (!pen_.foreground.isDefault()) parts << describeColor(pen_.foreground, 30);
    if (!pen_.background.isDefault()) parts << describeColor(pen_.background, 40);
    answer = parts.join(u';') + u'm';
  } else if (data == u"r") {
    // Rows count from 1 in the answer. `bottom_` is exclusive from 0, which is already the last
    // row counted from 1: all of 24 rows gives "1;24r".
    answer = QStringLiteral("%1;%2r").arg(top_ + 1).arg(bottom_);
  } else if (data == u"s") {
    answer = QStringLiteral("%1;%2s").arg(left_ + 1).arg(right_);
  } else if (data == u" q") {
    const int shape = cursorShape_ == TerminalCursorShape::block       ? 1
                      : cursorShape_ == TerminalCursorShape::underline ? 3
                                                                       : 5;
    // Odd numbers blink and the even one after each is steady: a steady underline is 3 + 1 = 4.
    answer = QStringLiteral("%1 q").arg(shape + (cursorBlink_ ? 0 : 1));
  } else if (data == u"\"q") {
    answer = QStringLiteral("%1\"q").arg(protectedPen_ ? 1 : 0);
  }
  // An unknown setting left `answer` empty and gets the refusal (0), so the host is not kept
  // waiting.
  reply(answer.isEmpty() ? QStringLiteral("\x1bP0$r\x1b\\")
                         : QStringLiteral("\x1bP1$r") + answer + QStringLiteral("\x1b\\"));
}

}  // namespace quorindal
