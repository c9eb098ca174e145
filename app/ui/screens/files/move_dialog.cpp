/*
 * Shows a dialog in which the user walks through the folders of a files service and confirms one
 * as the destination. Each step, whether typed, tapped in the list or taken through the parent
 * button, goes through go(), which normalizes the path, writes it back into the field and starts a
 * listing. load() first sets the buttons for the new path, then shows a loading state, awaits the
 * service and rebuilds the box from folders_ and failure_. Confirming pops the current path from
 * the modal route, and that becomes the result of showMoveDialog().
 */
#include "ui/screens/files/move_dialog.h"

#include "core/lifetime.h"
#include "l10n/app_localizations.h"
#include "l10n/follow_text.h"
#include "ssh/files/failure_text.h"
#include "ssh/files/sftp_paths.h"
#include "ui/screens/files/files_dialog_frame.h"
#include "ui/screens/files/files_icons.h"
#include "ui/screens/files/files_texts.h"
#include "ui/theme/vo.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_dialog.h"
#include "ui/widgets/vo_empty_state.h"
#include "ui/widgets/vo_icon_button.h"
#include "ui/widgets/vo_icon_view.h"
#include "ui/widgets/vo_interactive.h"
#include "ui/widgets/vo_modal_route.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_text_field.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorindal {

// Only the sources are normalized here, so the folder must come in normalized already, as current_
// does after go(). With /srv/a among the sources, both /srv/a and /srv/a/b give true. An empty set
// gives false.
bool movesIntoItself(const QString& folder, const QSet<QString>& sources) {
  for (const QString& source : sources) {
    if (SftpPaths::isWithin(folder, SftpPaths::normalize(source))) return true;
  }
  return false;
}

namespace {

// The framed box of folders.
class MoveBox : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    const Vo vo = Vo::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(vo.colors.line);
    // A one pixel line is centred on its path, so the half pixel inset puts it on whole pixels and
    // keeps the right and bottom edges inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
  }
};

class MoveDialogContent : public QWidget {
 public:
  MoveDialogContent(VoModalRoute& route, std::shared_ptr<FilesService> browser, int count, QSet<QString> sources,
                    QString start, const MoveDialogOptions& options)
      : browser_(std::move(browser)), sources_(std::move(sources)), route_(&route), current_(start) {
    // The count is captured by value because the title is worded again from this function when the
    // language changes, after the constructor has returned.
    Words title = options.title ? options.title : [count](const AppLocalizations& t) {
      return t.text(files_texts::moveItems, {{"count", QString::number(count)}});
    };
    // The confirm button starts without an action. apply() supplies one for each path, since
    // whether it may act depends on the folder shown.
    FilesDialogFrame frame = filesDialogFrame(
        route, std::move(title), options.confirmLabel ? options.confirmLabel : wordsOf(files_texts::moveHere),
        QStringLiteral("move-here"), {});
    confirm_ = frame.confirm;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(frame.root);

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    parent_ = followText(new VoIconButton(VoGlyph::arrowUp, QString(), {}, frame.root), files_texts::parentFolder,
                         &VoIconButton::setTip);
    parent_->setObjectName(QStringLiteral("move-up"));
    row->addWidget(parent_, 0, Qt::AlignBottom);
    VoTextFieldOptions fieldOptions;
    fieldOptions.label = QString();  // followed below
    fieldOptions.mono = true;
    fieldOptions.onSubmitted = [this](const QString& text) { go(text); };
    field_ =
        followText(new VoTextField(fieldOptions, frame.root), files_texts::destinationFolder, &VoTextField::setLabel);
    field_->setObjectName(QStringLiteral("move-path"));
    row->addWidget(field_, 1);
    frame.content->addLayout(row);

    box_ = new MoveBox(frame.root);
    box_->setFixedHeight(220);
    boxLayout_ = new QVBoxLayout(box_);
    // One pixel on each side keeps the rows from painting over the frame that MoveBox draws.
    boxLayout_->setContentsMargins(1, 1, 1, 1);
    frame.content->addWidget(box_);
    note_ = followText(new VoText(
                           QString(), [](const Vo& vo) { return vo.type.ui(11, vo.colors.inkMuted); }, frame.root),
                       files_texts::intoItself, &VoText::setText);
    note_->setObjectName(QStringLiteral("move-into-itself"));
    frame.content->addWidget(note_);
    // Has to come after the widgets above are built: go() runs load() up to its first wait right
    // away, and that part already uses the field, both buttons, the note and the box.
    go(current_);
    // A state that says something (loading, a failure, no folder) says it again; the folders stay.
    followLanguage(this, [this](const AppLocalizations&) {
      if (!folders_ || folders_->isEmpty()) showBody();
    });
  }

  void go(const QString& path) {
    current_ = SftpPaths::normalize(path);
    field_->setText(current_);
    load();
  }

 private:
  // Runs before the listing is awaited, so a path can be confirmed while its folders are still
  // loading or after the listing failed. The chosen path is copied into the handler, which touches
  // only the route, and only if that still exists.
  void apply() {
    const bool intoItself = movesIntoItself(current_, sources_);
    note_->setVisible(intoItself);
    QPointer<VoModalRoute> route(route_);
    const QString chosen = current_;
    confirm_->setOnPressed(intoItself ? std::function<void()>() : std::function<void()>([route, chosen] {
      if (route) route->pop(chosen);
    }));
    // The root has no parent, so the button loses its action there. From /srv/www it leads to
    // /srv.
    parent_->setOnPressed(current_ == QLatin1String("/") ? std::function<void()>() : std::function<void()>([this] {
      go(SftpPaths::parent(current_));
    }));
  }

  void setBody(QWidget* body) {
    // A layout item does not own its widget, so the old body is deleted separately. Leaving it
    // would stack the new body below the old one.
    while (QLayoutItem* item = boxLayout_->takeAt(0)) {
      delete item->widget();
      delete item;
    }
    boxLayout_->addWidget(body);
  }

  QCoro::Task<void> load() {
    // Renewing makes the guard of an earlier load stale. If the user moves from /a to /b and the
    // answer for /a comes last, it is dropped at the check below instead of filling the box with
    // the wrong folders.
    const LifetimeGuard guard = life_.renew();
    apply();
    folders_.reset();
    failure_.reset();
    showBody();
    // Results stay in local variables until the guard has been checked, so that an outdated load
    // changes no member. An unset value means failure, while an empty list is a valid answer.
    std::optional<QList<FileItem>> listed;
    QString failure;
    try {
      QCoro::Task<QList<FileItem>> listing = browser_->list(current_);
      listed = co_await std::move(listing);
    } catch (...) {
      failure = failureText(std::current_exception());
    }
    if (guard.stale()) co_return;
    if (!listed) {
      failure_ = failure;
      showBody();
      co_return;
    }
    folders_.emplace();
    for (const FileItem& entry : *listed) {
      // Folders whose name starts with a dot are not offered, but can still be reached by typing
      // their path.
      if (entry.isDir && !entry.name.startsWith(QLatin1Char('.'))) folders_->append(entry.name);
    }
    showBody();
  }

  // The box's content for what the last listing gave.
  void showBody() {
    const AppLocalizations& t = AppLocalizations::inEffect(this);
    // Tested first because folders_ is unset after a failure too, and the box would otherwise go
    // on showing the loading rows.
    if (failure_) {
      auto* error =
          new VoErrorState(t.text(files_texts::error), *failure_, t.text(files_texts::retry), [this] { load(); });
      error->setObjectName(QStringLiteral("move-error"));
      setBody(error);
      return;
    }
    if (!folders_) {
      setBody(new VoSkeletonRows(5, t.text(files_texts::loading)));
      return;
    }
    const QStringList& folders = *folders_;
    if (folders.isEmpty()) {
      auto* empty = new VoEmptyState({.title = t.text(files_texts::emptyFolder), .compact = true});
      empty->setObjectName(QStringLiteral("move-empty"));
      setBody(empty);
      return;
    }
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    for (const QString& name : folders) {
      auto* row = new VoInteractive(list);
      row->setObjectName("move-dir-" + name);
      row->setFixedHeight(32);
      row->setOnTap([this, name] { go(SftpPaths::join(current_, name)); });
      auto* line = new QHBoxLayout(row);
      line->setContentsMargins(10, 0, 10, 0);
      line->setSpacing(8);
      line->addWidget(new VoIconView(
          files_icons::folder(), 14, [](const Vo& vo) { return vo.colors.inkMuted; }, row));
      line->addWidget(new VoText(
                          name, [](const Vo& vo) { return vo.type.mono(); }, row),
                      1);
      line->addWidget(new VoIconView(
          VoGlyph::chevronRight, 12, [](const Vo& vo) { return vo.colors.inkMuted; }, row));
      rows->addWidget(row);
    }
    // The list is stretched to the height of the scroll area, and this spacer takes the surplus so
    // that a few rows stay together at the top.
    rows->addStretch(1);
    scroll->setWidget(list);
    setBody(scroll);
  }

  std::shared_ptr<FilesService> browser_;
  QSet<QString> sources_;
  QPointer<VoModalRoute> route_;
  QString current_;
  std::optional<QStringList> folders_;  // none while listing or after a failure
  std::optional<QString> failure_;
  VoButton* confirm_ = nullptr;
  VoIconButton* parent_ = nullptr;
  VoTextField* field_ = nullptr;
  QWidget* box_ = nullptr;
  QVBoxLayout* boxLayout_ = nullptr;
  VoText* note_ = nullptr;
  Lifetime life_;
};

}  // namespace

// The arguments are taken by value because a coroutine outlives the call that started it, and
// references could dangle while the dialog is open. The builder holds its own copies for the same
// reason.
QCoro::Task<std::optional<QString>> showMoveDialog(QWidget* context, std::shared_ptr<FilesService> browser, int count,
                                                   QSet<QString> sources, QString startPath,
                                                   MoveDialogOptions options) {
  VoDialogOptions dialog;
  dialog.maxWidth = 460;
  QCoro::Task<std::optional<QString>> asking = showVoDialog<QString>(
      context,
      [browser, count, sources, startPath, options](VoModalRoute& route) -> QWidget* {
        return new MoveDialogContent(route, browser, count, sources, startPath, options);
      },
      dialog);
  co_return co_await std::move(asking);
}

}  // namespace quorindal
