/*
 * Asks whether dropped files should be sent and whether they may replace files of the same name,
 * and returns the answer as a DropChoice. showDropConfirmDialog opens the modal route and awaits
 * its result, while DropConfirmContent builds the widgets inside that route. The switch and the
 * send button meet in overwrite_: a toggle stores the new value and runs apply, which binds the
 * button anew, and pressing the button pops the route with the value bound last.
 */
#include "ui/screens/files/drop_confirm_dialog.h"

#include "l10n/app_localizations.h"
#include "l10n/follow_text.h"
#include "ssh/files/file_kinds.h"
#include "ui/screens/files/files_dialog_frame.h"
#include "ui/screens/files/files_texts.h"
#include "ui/theme/file_kind_icon.h"
#include "ui/theme/vo.h"
#include "ui/util/size_time_format.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_dialog.h"
#include "ui/widgets/vo_modal_route.h"
#include "ui/widgets/vo_switch.h"
#include "ui/widgets/vo_text.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorindal {

int dropClashCount(const QList<DropFileSummary>& files, const QSet<QString>& existingNames) {
  int clashes = 0;
  // Counts list entries rather than distinct names, so that the result can be compared with the
  // number of files.
  for (const DropFileSummary& file : files) clashes += existingNames.contains(file.name) ? 1 : 0;
  return clashes;
}

namespace {

class FramedList : public QScrollArea {
 public:
  using QScrollArea::QScrollArea;

 protected:
  void paintEvent(QPaintEvent* event) override {
    QScrollArea::paintEvent(event);
    // A scroll area's paint events are those of its viewport, so the painter has to open there and
    // not on the scroll area itself.
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Vo::of(this).colors.line);
    // The half pixel inwards centres the one-pixel line on the outermost pixels, which keeps it
    // sharp and inside the viewport.
    painter.drawRoundedRect(QRectF(viewport()->rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
  }
};

class DropConfirmContent : public QWidget {
 public:
  DropConfirmContent(VoModalRoute& route, const QString& destination, const QSet<QString>& existing,
                     const QList<DropFileSummary>& files)
      : clashes_(dropClashCount(files, existing)), count_(int(files.size())) {
    QPointer<VoModalRoute> open(&route);
    qint64 total = 0;
    for (const DropFileSummary& file : files) total += file.size;
    // The last argument leaves the send button without an action, because apply binds the real one
    // once the switch exists.
    FilesDialogFrame frame = filesDialogFrame(
        route,
        [count = files.size(), total](const AppLocalizations& t) {
          return t.text(files_texts::sendFiles, {{"count", QString::number(count)}, {"size", humanSize(t, total)}});
        },
        wordsOf(files_texts::send), QStringLiteral("drop-send"), {});
    // Gives the title a name of this dialog's own. The frame must already hold a widget called
    // files-dialog-title.
    frame.root->findChild<QWidget*>(QStringLiteral("files-dialog-title"))
        ->setObjectName(QStringLiteral("drop-confirm"));
    send_ = frame.confirm;
    open_ = open;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(frame.root);

    auto* where = new VoText(destination, [](const Vo& vo) { return vo.type.mono(13, vo.colors.inkMuted); });
    where->setObjectName(QStringLiteral("drop-destination"));
    voWrapping(where, 2);
    frame.content->addWidget(where);

    auto* scroll = new FramedList;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(8, 2, 8, 2);
    rows->setSpacing(0);
    for (const DropFileSummary& file : files) {
      auto* row = new QWidget(list);
      row->setObjectName("drop-file-" + file.name);
      row->setFixedHeight(28);
      auto* line = new QHBoxLayout(row);
      line->setContentsMargins(0, 0, 0, 0);
      line->setSpacing(8);
      line->addWidget(new FileKindIcon(FileKinds::classify(file.name, false, false), 14, false, false, row));
      line->addWidget(new VoText(
                          file.name, [](const Vo& vo) { return vo.type.mono(); }, row),
                      1);
      // The same test as in dropClashCount, so the rows marked here are the ones that clashes_
      // counts.
      if (existing.contains(file.name)) {
        auto* exists = followText(new VoText(
                                      QString(), [](const Vo& vo) { return vo.type.ui(11, vo.colors.inkMuted); }, row),
                                  files_texts::exists, &VoText::setText);
        exists->setObjectName(QStringLiteral("drop-exists"));
        line->addWidget(exists);
      }
      auto* size = new VoText(
          QString(), [](const Vo& vo) { return vo.type.mono(12, vo.colors.inkMuted); }, row);
      // The label starts out empty and takes its text from this callback, since the size is worded
      // in the language in effect.
      followLanguage(size,
                     [size, bytes = file.size](const AppLocalizations& t) { size->setText(humanSize(t, bytes)); });
      line->addWidget(size);
      rows->addWidget(row);
    }
    scroll->setWidget(list);
    scroll->setMaximumHeight(180);
    // Rows are 28 high. Six files ask for 174; seven would ask for 202, so from there on the list
    // stays at 180 and scrolls.
    scroll->setMinimumHeight(std::min(180, int(files.size()) * 28 + 6));
    frame.content->addWidget(scroll);

    // Starts off, in step with the initial value of overwrite_.
    auto* overwrite = new VoSwitch(
        false,
        [this](bool on) {
          overwrite_ = on;
          apply();
        },
        QString(), QString());
    followLanguage(overwrite, [overwrite, clashes = clashes_](const AppLocalizations& t) {
      overwrite->setTexts(t.text(files_texts::overwrite),
                          clashes > 0 ? t.text(files_texts::clashes, {{"count", QString::number(clashes)}})
                                      : t.text(files_texts::noClashes));
    });
    overwrite->setObjectName(QStringLiteral("drop-overwrite"));
    frame.content->addWidget(overwrite);
    // Binds the send button for the starting state; without this it would have no action until the
    // first toggle.
    apply();
  }

 private:
  // Binds the send button to the current answer, or to an empty function when there is nothing to
  // send. With three files that all clash and the switch off, the button gets no action; with two
  // clashes out of three it pops a choice with overwrite false.
  void apply() {
    // Nothing would be sent when every file clashes and none may be overwritten.
    const bool nothing = clashes_ > 0 && clashes_ == count_ && !overwrite_;
    // The button's function gets its own copies and does not use this widget. Once the route is
    // gone the pointer is null and a press does nothing.
    QPointer<VoModalRoute> open = open_;
    const bool overwrite = overwrite_;
    send_->setOnPressed(nothing ? std::function<void()>() : std::function<void()>([open, overwrite] {
      if (open) open->pop(DropChoice{overwrite});
    }));
  }

  // Both counts are fixed at construction; only overwrite_ changes while the dialog is open.
  int clashes_;
  int count_;
  bool overwrite_ = false;
  VoButton* send_ = nullptr;
  QPointer<VoModalRoute> open_;
};

}  // namespace

// The parameters are values because a coroutine can outlive the caller's arguments while it is
// suspended.
QCoro::Task<std::optional<DropChoice>> showDropConfirmDialog(QWidget* context, QString destination,
                                                             QSet<QString> existingNames,
                                                             QList<DropFileSummary> files) {
  VoDialogOptions options;
  options.maxWidth = 460;
  QCoro::Task<std::optional<DropChoice>> asking = showVoDialog<DropChoice>(
      context,
      [destination, existingNames, files](VoModalRoute& route) -> QWidget* {
        return new DropConfirmContent(route, destination, existingNames, files);
      },
      options);
  co_return co_await std::move(asking);
}

}  // namespace quorindal
