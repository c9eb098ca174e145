/*
 * Provides two dialogs for a file or folder, one for its permission bits and one for its numeric
 * owner and group. In the first, mode_ is the single source of truth: check boxes and the octal
 * field both change it through setMode(), which then refreshes the other views. In the second, the
 * fields themselves hold the state, and their text is parsed and checked against the id limit when
 * Apply is pressed. Both hand their choice back by popping it from the modal route, which the show
 * functions await.
 */
#include "ui/screens/files/permissions_dialog.h"

#include "l10n/app_localizations.h"
#include "l10n/follow_text.h"
#include "ssh/files/file_kinds.h"
#include "ui/screens/files/files_dialog_frame.h"
#include "ui/screens/files/files_texts.h"
#include "ui/theme/vo.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_checkbox.h"
#include "ui/widgets/vo_dialog.h"
#include "ui/widgets/vo_input_filter.h"
#include "ui/widgets/vo_modal_route.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_text_field.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include <array>
#include <memory>

namespace quorindal {

// Bit 0 is execute for others and bit 8 is read for the user. Turning bit 6 on takes 0644 to 0744,
// and turning bit 2 off takes it to 0640. The mask keeps the twelve permission bits and drops
// higher ones, such as a file type.
int withModeBit(int mode, int bit, bool on) { return (on ? mode | (1 << bit) : mode & ~(1 << bit)) & 07777; }

// Distinguishes three cases: blank text gives no id, a number gives its value, and text that
// cannot be parsed gives a value just above the limit. Callers can therefore refuse every bad
// entry with one comparison.
std::optional<qint64> ownerIdOf(const QString& text) {
  const QString digits = text.trimmed();
  if (digits.isEmpty()) return std::nullopt;
  bool ok = false;
  const qint64 value = digits.toLongLong(&ok);
  if (!ok) return kMaxOwnerId + 1;  // beyond 64 bits: too large all the same
  return value;
}

namespace {

// At most four octal digits.
TextEditValue keepOctal(const TextEditValue&, const TextEditValue& next) {
  // The caret moves back by one for each dropped character before it. In "684" with the caret
  // after the 8, the 8 is dropped, "64" is kept and the caret goes from 2 to 1. A fifth digit is
  // dropped in the same way.
  QString kept;
  int caretShift = 0;
  for (qsizetype i = 0; i < next.text.size(); ++i) {
    const QChar c = next.text[i];
    if (c >= u'0' && c <= u'7' && kept.size() < 4) {
      kept.append(c);
    } else if (i < next.selectionEnd) {
      ++caretShift;
    }
  }
  // The clamp keeps the caret within the kept text, even if the incoming position is negative or
  // past the end. Any selection collapses to this one position.
  const int caret = std::max(0, std::min(int(kept.size()), next.selectionEnd - caretShift));
  return {kept, caret, caret};
}

class PermissionsContent : public QWidget {
 public:
  // An item without a known mode starts from 0644, so the boxes show a usual file mode and not the
  // item's real one.
  PermissionsContent(VoModalRoute& route, const FileItem& item) : item_(item), mode_(item.mode.value_or(0644)) {
    QPointer<VoModalRoute> open(&route);
    FilesDialogFrame frame = filesDialogFrame(
        route,
        [name = item.name](const AppLocalizations& t) {
          return t.text(files_texts::permissionsOf, {{"name", name}});
        },
        wordsOf(files_texts::apply), QStringLiteral("perm-apply"),
        [this, open] {
          // Reads the members when the button is pressed, so the choice holds the latest mode. The
          // guarded pointer covers a route that is already gone.
          if (open) open->pop(PermissionsChoice{mode_, recursive_});
        },
        2);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(frame.root);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(6);
    const std::array<const Text*, 3> heads{&files_texts::read, &files_texts::write, &files_texts::execute};
    for (int c = 0; c < 3; ++c) {
      auto* head = followText(new VoText(QString(), [](const Vo& vo) { return vo.type.smallMuted(); }),
                              *heads[std::size_t(c)], &VoText::setText);
      head->setAlignment(Qt::AlignHCenter);
      grid->addWidget(head, 0, c + 1, Qt::AlignHCenter);
    }
    // lowBit is the execute bit of the row's group of three, the lowest of them.
    const struct {
      const Text* label;
      const char* prefix;
      int lowBit;
    } rows[] = {{&files_texts::user, "u", 6}, {&files_texts::group, "g", 3}, {&files_texts::others, "o", 0}};
    const char* letters[] = {"r", "w", "x"};
    for (int r = 0; r < 3; ++r) {
      grid->addWidget(followText(new VoText(QString(), [](const Vo& vo) { return vo.type.body(); }), *rows[r].label,
                                 &VoText::setText),
                      r + 1, 0);
      for (int c = 0; c < 3; ++c) {
        // Columns run from read to execute while bit numbers fall: read for the user is 6 + 2 - 0
        // = 8, write for the group is 3 + 2 - 1 = 4, execute for others is 0 + 2 - 2 = 0.
        const int bit = rows[r].lowBit + 2 - c;
        // Changes one bit of the current mode and leaves the rest, so bits without a box survive:
        // with 4755 typed, unticking read for others gives 4751.
        auto* box = new VoCheckbox(false, [this, bit](bool on) { setMode(withModeBit(mode_, bit, on)); });
        box->setObjectName(QStringLiteral("perm-%1-%2").arg(rows[r].prefix, letters[c]));
        boxes_[std::size_t(bit)] = box;
        grid->addWidget(box, r + 1, c + 1, Qt::AlignHCenter);
      }
    }
    frame.content->addLayout(grid);

    auto* octalRow = new QHBoxLayout;
    octalRow->setSpacing(10);
    octalRow->addWidget(followText(new VoText(QString(), [](const Vo& vo) { return vo.type.body(); }),
                                   files_texts::octal, &VoText::setText));
    VoTextFieldOptions options;
    options.mono = true;
    options.inputFormatters = {keepOctal};
    options.onChanged = [this](const QString& text) {
      // Text that does not parse, such as a half-typed value, leaves the last valid mode in place.
      // The flag is up only during the update, so that setMode() does not replace the user's
      // digits with its own spelling of the same mode.
      if (const std::optional<int> parsed = parseOctalMode(text)) {
        typing_ = true;
        setMode(*parsed);
        typing_ = false;
      }
    };
    octal_ = new VoTextField(options);
    octal_->setObjectName(QStringLiteral("perm-octal"));
    octal_->setFixedWidth(88);
    octalRow->addWidget(octal_);
    symbolic_ = new VoText(QString(), [](const Vo& vo) { return vo.type.mono(14, vo.colors.inkMuted); });
    symbolic_->setObjectName(QStringLiteral("perm-symbolic"));
    octalRow->addWidget(symbolic_, 1);
    frame.content->addLayout(octalRow);

    // For anything but a folder the box is absent and recursive_ stays false.
    if (item.isDir) {
      auto* recursive = followText(new VoCheckbox(
                                       false, [this](bool on) { recursive_ = on; }, QString()),
                                   files_texts::alsoContents, &VoCheckbox::setLabel);
      recursive->setObjectName(QStringLiteral("perm-recursive"));
      frame.content->addWidget(recursive);
    }
    // Comes last because show() uses the nine boxes and the symbolic text without checking that
    // they exist.
    octal_->setText(octalText(mode_));
    show(mode_);
  }

 private:
  void setMode(int mode) {
    mode_ = mode & 07777;
    // The field is never rewritten while the user types in it.
    if (!typing_ && octal_->text() != octalText(mode_)) octal_->setText(octalText(mode_));
    show(mode_);
  }
  void show(int mode) {
    // boxes_ is indexed by bit number, which lets this loop match boxes to bits directly. Bits 9
    // to 11 have no box and remain visible through the octal field.
    for (int bit = 0; bit < 9; ++bit) boxes_[std::size_t(bit)]->setValue((mode >> bit) & 1);
    symbolic_->setText(modeText(mode, item_.isDir, item_.isLink));
  }

  FileItem item_;
  int mode_;
  bool recursive_ = false;
  bool typing_ = false;
  std::array<VoCheckbox*, 9> boxes_{};
  VoTextField* octal_ = nullptr;
  VoText* symbolic_ = nullptr;
};

class OwnerContent : public QWidget {
 public:
  OwnerContent(VoModalRoute& route, const FileItem& item) {
    QPointer<VoModalRoute> open(&route);
    FilesDialogFrame frame = filesDialogFrame(
        route,
        [name = item.name](const AppLocalizations& t) {
          return t.text(files_texts::ownerOf, {{"name", name}});
        },
        wordsOf(files_texts::apply), QStringLiteral("owner-apply"), [this, open] { apply(open); }, 2);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(frame.root);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    // Builds both id fields alike. An id the item does not carry leaves its field blank, and a
    // blank field is returned as no id, not as 0.
    auto field = [this](const QString& label, const char* name, std::optional<qint64> value) {
      VoTextFieldOptions options;
      options.label = label;
      options.mono = true;
      options.inputFormatters = digitsOnly();
      // An edit in either field clears the errors of both, and the next Apply checks them again.
      options.onChanged = [this](const QString&) { clearErrors(); };
      auto* made = new VoTextField(options);
      made->setObjectName(QString::fromLatin1(name));
      if (value) made->setText(QString::number(*value));
      return made;
    };
    uid_ = field(QStringLiteral("UID"), "owner-uid", item.uid);
    gid_ = field(QStringLiteral("GID"), "owner-gid", item.gid);
    row->addWidget(uid_, 1, Qt::AlignTop);
    row->addWidget(gid_, 1, Qt::AlignTop);
    frame.content->addLayout(row);
    auto* note = followText(new VoText(QString(), [](const Vo& vo) { return vo.type.ui(11, vo.colors.inkMuted); }),
                            files_texts::ownerNote, &VoText::setText);
    voWrapping(note);
    frame.content->addWidget(note);
    if (item.isDir) {
      auto* recursive = followText(new VoCheckbox(
                                       false, [this](bool on) { recursive_ = on; }, QString()),
                                   files_texts::alsoContents, &VoCheckbox::setLabel);
      recursive->setObjectName(QStringLiteral("owner-recursive"));
      frame.content->addWidget(recursive);
    }
    // An error is set as finished text and does not follow the language by itself, so a visible
    // one is worded again.
    followLanguage(this, [this](const AppLocalizations&) {
      if (refusalsShown_) showRefusals();
    });
  }

 private:
  void clearErrors() {
    refusalsShown_ = false;
    uid_->setError(std::nullopt);
    gid_->setError(std::nullopt);
  }
  // Says under each field whose id is too large why it is refused; true when one is.
  bool showRefusals() {
    // A larger id would reach the server cut to 32 bits: 4294967296 would become 0, root.
    bool refused = false;
    // Goes through both fields without stopping at the first refusal, so two bad ids are reported
    // together. Blank fields pass.
    for (VoTextField* field : {uid_, gid_}) {
      const std::optional<qint64> id = ownerIdOf(field->text());
      if (id && *id > kMaxOwnerId) {
        field->setError(AppLocalizations::inEffect(this).text(files_texts::idTooLarge));
        refused = true;
      }
    }
    refusalsShown_ = refused;
    return refused;
  }
  void apply(const QPointer<VoModalRoute>& open) {
    // The check runs first and has the side effect of showing the errors. The dialog stays open
    // until both ids are acceptable.
    if (showRefusals() || !open) return;
    open->pop(OwnerChoice{ownerIdOf(uid_->text()), ownerIdOf(gid_->text()), recursive_});
  }

  bool refusalsShown_ = false;
  VoTextField* uid_ = nullptr;
  VoTextField* gid_ = nullptr;
  bool recursive_ = false;
};

}  // namespace

// The item is copied into the coroutine and again into the builder, so the caller's own may change
// or go away while the dialog is open.
QCoro::Task<std::optional<PermissionsChoice>> showPermissionsDialog(QWidget* context, FileItem item) {
  VoDialogOptions options;
  options.maxWidth = 440;
  QCoro::Task<std::optional<PermissionsChoice>> asking = showVoDialog<PermissionsChoice>(
      context, [item](VoModalRoute& route) -> QWidget* { return new PermissionsContent(route, item); }, options);
  co_return co_await std::move(asking);
}

QCoro::Task<std::optional<OwnerChoice>> showOwnerDialog(QWidget* context, FileItem item) {
  VoDialogOptions options;
  options.maxWidth = 400;
  QCoro::Task<std::optional<OwnerChoice>> asking = showVoDialog<OwnerChoice>(
      context, [item](VoModalRoute& route) -> QWidget* { return new OwnerContent(route, item); }, options);
  co_return co_await std::move(asking);
}

}  // namespace quorindal
