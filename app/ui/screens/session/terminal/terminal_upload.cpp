/*
 * Sends local files to a session's host and types their remote paths into the terminal.
 * importFileToTerminal drives it as a coroutine: a bottom sheet asks for the source, the picker
 * returns local files, and each is uploaded to the initial directory under a free name. The widget
 * may vanish during a wait, so it is held weakly, while the session is held by shared pointer. One
 * failed transfer does not stop the batch, and the paths of files that did arrive are still typed
 * at the end.
 */
#include "ui/screens/session/terminal/terminal_upload.h"

#include "engine/engine_services.h"
#include "engine/stock_file_dialog.h"
#include "l10n/follow_text.h"
#include "ssh/files/failure_text.h"
#include "ssh/files/files_service.h"
#include "ssh/files/sftp_failure.h"
#include "ssh/files/sftp_ops.h"
#include "ssh/files/sftp_paths.h"
#include "ssh/session/terminal_session.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/screens/session/terminal/terminal_drop_target.h"
#include "ui/screens/session/terminal/terminal_upload_texts.h"
#include "ui/theme/vo.h"
#include "ui/widgets/vo_icon_view.h"
#include "ui/widgets/vo_interactive.h"
#include "ui/widgets/vo_modal_route.h"
#include "ui/widgets/vo_sheet.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_toasts.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

namespace quorindal {

const Provider<TerminalFilePicker> terminalFilePickerProvider("terminalFilePickerProvider", [](ProviderRef&) {
  return std::static_pointer_cast<TerminalFilePicker>(std::make_shared<SystemTerminalFilePicker>());
});

// Without a widget the dialog has no parent window. Several files may be chosen; the photo source
// only adds a name filter, and an empty result makes importFileToTerminal stop without a toast.
QCoro::Task<QList<LocalPickedFile>> SystemTerminalFilePicker::pick(QWidget* context, TerminalUploadSource source) {
  auto* dialog = new QFileDialog(context ? context->window() : nullptr);
  dialog->setFileMode(QFileDialog::ExistingFiles);
  if (source == TerminalUploadSource::photos) {
    dialog->setNameFilter(
        QStringLiteral("*.jpg *.jpeg *.png *.gif *.heic *.heif *.webp *.tif *.tiff *.bmp *.mp4 "
                       "*.mov *.m4v *.avi *.mkv *.webm"));
  }
  QCoro::Task<QStringList> asking = askStockFileDialog(dialog);
  const QStringList paths = co_await std::move(asking);
  QList<LocalPickedFile> picked;
  for (const QString& path : paths) picked.append({QFileInfo(path).fileName(), path});
  co_return picked;
}

// Tries candidates from attempt up to and including the limit. If candidates 0 and 1 are taken,
// attempt 0 yields candidate 2; should the host refuse that one, it is in taken by then and
// attempt 1 yields candidate 3. When none is left, the exception ends the batch, since the
// caller's retry does not cover this call.
QString terminalUploadName(const QString& name, const QSet<QString>& taken, int attempt) {
  for (int n = attempt; n <= SftpOps::kMaxNameCandidates; ++n) {
    const QString candidate = SftpOps::candidateName(name, QStringLiteral("copie"), n);
    if (!taken.contains(candidate)) return candidate;
  }
  throw SftpFailure(SftpFailureKind::exists, QStringLiteral("No free name for ") + name, name);
}

namespace {

using namespace terminal_upload_texts;

VoIcon photoIcon() {
  QPainterPath p;
  p.addRoundedRect(QRectF(1.5, 3, 13, 10.5), 1.5, 1.5);
  p.addEllipse(QPointF(5.5, 6.8), 1.3, 1.3);
  p.moveTo(1.5, 12), p.lineTo(6, 8.5), p.lineTo(9, 11), p.lineTo(11, 9.5), p.lineTo(14.5, 12.5);
  return VoIcon::drawing(p);
}

VoIcon folderIcon() {
  QPainterPath p;
  p.moveTo(1.5, 3.5), p.lineTo(6, 3.5), p.lineTo(7.5, 5), p.lineTo(14.5, 5), p.lineTo(14.5, 13);
  p.lineTo(1.5, 13), p.closeSubpath();
  return VoIcon::drawing(p);
}

// One choice of the source sheet, 52 high.
class SourceRow : public VoInteractive {
 public:
  // The row keeps the address of label to translate it again when the language changes, so the
  // Text must outlive the row.
  SourceRow(const VoIcon& icon, const Text& label, QWidget* parent) : VoInteractive(parent) {
    setFixedHeight(52);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(12);
    row->addWidget(new VoIconView(
        icon, 20, [](const Vo& vo) { return vo.colors.inkMuted; }, this));
    auto* text = new VoText(
        QString(), [](const Vo& vo) { return vo.type.ui(vo.type.sizeBase()); }, this);
    row->addWidget(text, 1);
    followLanguage(this, [this, text, label = &label](const AppLocalizations& t) {
      setSemanticLabel(t.text(*label));
      text->setText(t.text(*label));
    });
  }

 protected:
  void paintContent(QPainter& painter, const VoInteractionState& state) override {
    if (state.pressed) painter.fillRect(rect(), voWithAlpha(Vo::of(this).colors.ink, 0.12));
  }
};

// A row pops the route with its source, the value importFileToTerminal waits for, while the
// header's callback dismisses it. Both go through a QPointer, so a late tap on a route already
// gone does nothing.
QWidget* sourceSheet(VoModalRoute& route) {
  const AppLocalizations& t = AppLocalizations::inEffect(&route);
  QPointer<VoModalRoute> open(&route);
  auto* sheet = new QWidget;
  sheet->setObjectName(QStringLiteral("terminal-upload-source"));
  auto* column = new QVBoxLayout(sheet);
  column->setContentsMargins(0, 0, 0, 12);
  column->setSpacing(0);
  auto* header = new VoSheetHeader(t.text(sheetTitle), t.text(sheetSubtitle), [open] {
    if (open) open->dismiss();
  });
  followLanguage(header, [header](const AppLocalizations& now) {
    header->setTitle(now.text(sheetTitle));
    header->setSubtitle(now.text(sheetSubtitle));
  });
  column->addWidget(header);
  const struct {
    const char* name;
    VoIcon icon;
    const Text& label;
    TerminalUploadSource source;
  } rows[] = {{"upload-photos", photoIcon(), fromPhotos, TerminalUploadSource::photos},
              {"upload-files", folderIcon(), fromFiles, TerminalUploadSource::files}};
  for (const auto& r : rows) {
    // r.label refers to the shared text, not to a copy in rows, so the address the new row keeps
    // stays valid after this function returns.
    auto* row = new SourceRow(r.icon, r.label, sheet);
    row->setObjectName(QString::fromLatin1(r.name));
    row->setOnTap([open, source = r.source] {
      if (open) open->pop(source);
    });
    column->addWidget(row);
  }
  return sheet;
}

}  // namespace

QCoro::Task<void> importFileToTerminal(QWidget* context, std::shared_ptr<TerminalSession> session) {
  QPointer<QWidget> view(context);
  if (!view || !session) co_return;
  // Each toast speaks the language in effect when it shows: an upload may outlast a switch.
  const auto say = [&view](const Text& text, TextArgs args = {}) {
    return AppLocalizations::inEffect(view).text(text, args);
  };
  if (session->link().state != LinkState::connected) {
    VoToasts::show(context, say(connectFirst));
    co_return;
  }
  // The picker and factory are looked up before the first wait, while context still exists; after
  // it the widget is reached only through view.
  ProviderContainer& container = ProviderScope::of(context);
  const std::shared_ptr<TerminalFilePicker> picker = container.read(terminalFilePickerProvider);
  const std::shared_ptr<SftpFactory> factory = container.read(sftpFactoryProvider);

  VoSheetOptions options;
  options.side = VoSheetSide::bottom;
  QCoro::Task<std::optional<TerminalUploadSource>> choosing =
      showVoSheet<TerminalUploadSource>(context, sourceSheet, options);
  const std::optional<TerminalUploadSource> source = co_await std::move(choosing);
  if (!source || !view) co_return;

  QList<LocalPickedFile> files;
  try {
    QCoro::Task<QList<LocalPickedFile>> picking = picker->pick(view, *source);
    files = co_await std::move(picking);
  } catch (...) {
    if (view) VoToasts::show(view, say(couldNotSend, {{"error", failureText(std::current_exception())}}));
    co_return;
  }
  // This is the last point where a missing widget stops the work; from here on it only silences
  // the toasts.
  if (files.isEmpty() || !view) co_return;

  // Both are declared outside the try, so that a failure halfway still disposes the service and
  // types the paths already sent.
  QStringList sentPaths;
  std::shared_ptr<FilesService> service;
  try {
    service = (*factory)(*session);
    QCoro::Task<QString> resolving = service->resolveInitialPath();
    const QString home = co_await std::move(resolving);
    QCoro::Task<QList<FileItem>> listing = service->list(home);
    const QList<FileItem> present = co_await std::move(listing);
    QSet<QString> taken;
    // Names in the listing are skipped without asking the host; one that appears there later is
    // caught by createFile below.
    for (const FileItem& entry : present) taken.insert(entry.name);
    for (const LocalPickedFile& file : files) {
      // Each file gets a name of its own, claimed on the host before anything is written, so
      // nothing there, nor an earlier file of this batch, is overwritten.
      QString name;
      for (int attempt = 0;; ++attempt) {
        name = terminalUploadName(file.name, taken, attempt);
        // Added before the claim, so a name the host refuses is not offered again.
        taken.insert(name);
        try {
          QCoro::Task<void> claiming = service->createFile(SftpPaths::join(home, name));
          co_await std::move(claiming);
          break;
        } catch (const SftpFailure& failure) {
          // Only a name already in use leads to another attempt; a different failure ends the
          // whole batch.
          if (failure.kind() != SftpFailureKind::exists) throw;
        }
      }
      // This upload's own row: the service adds one per transfer, in order.
      const qsizetype row = service->transfers().value().size();
      QCoro::Task<void> sending = service->uploadFile(home, LocalPickedFile{name, file.path});
      co_await std::move(sending);
      const QList<SftpTransfer> rows = service->transfers().value();
      // No error means success. With 2 rows before, this upload's row has index 2; if it is
      // missing, an empty error is made up, so the file is not counted as sent.
      const std::optional<QString> error = row < rows.size() ? rows[row].error : std::optional<QString>(QString());
      if (error) {
        // The claim left a file on the host, so a failed upload tries to remove it before the next
        // file gets its turn.
        QCoro::Task<void> clearing = service->remove(SftpPaths::join(home, name), false);
        try {
          co_await std::move(clearing);
        } catch (...) {
          // The upload's own failure is what the row reports.
        }
        if (view) VoToasts::show(view, say(couldNotSend, {{"error", *error}}));
        continue;
      }
      sentPaths.append(SftpPaths::join(home, name));
    }
  } catch (...) {
    if (view) VoToasts::show(view, say(couldNotSend, {{"error", failureText(std::current_exception())}}));
  }
  if (service) service->dispose();
  if (sentPaths.isEmpty()) co_return;
  // The paths are typed even if the widget is gone, and cover only the files that arrived.
  session->sendText(TerminalDropTarget::lineFor(sentPaths));
  if (view) VoToasts::show(view, AppLocalizations::inEffect(view).count(sent, sentPaths.size()));
}

}  // namespace quorindal
