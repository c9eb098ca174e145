/*
 * Paints a short list of file transfers and lets the user cancel the running ones. Each change of
 * the service's transfer list, and each change of language, runs showTransfers, which picks the
 * newest entries, makes or drops rows until there is one for each, and writes the data into them.
 * transferFraction turns byte counts into the share that a row's TransferBar animates towards. A
 * cancel press goes back to the service by transfer id, and its effect comes back through the same
 * list.
 */
#include "ui/screens/files/transfers_footer.h"

#include "l10n/follow_text.h"
#include "ssh/files/transfer_cancelled.h"
#include "ui/app/provider_binding.h"
#include "ui/screens/files/files_texts.h"
#include "ui/theme/vo.h"
#include "ui/util/size_time_format.h"
#include "ui/widgets/vo_icon_button.h"
#include "ui/widgets/vo_icon_view.h"
#include "ui/widgets/vo_text.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace quorindal {

// Without a positive total there is nothing to divide by, so the bar stays empty. Otherwise 50 of
// 200 bytes gives 0.25, and 250 of 200 is held at 1, so the bar can't be painted wider than its
// widget.
double transferFraction(const SftpTransfer& transfer) {
  if (transfer.total <= 0) return 0;
  return std::clamp(double(transfer.done) / double(transfer.total), 0.0, 1.0);
}

namespace {

// The 2-pixel bar: the track in the line colour, the done part in ink, or danger once failed.
class TransferBar : public QWidget {
 public:
  explicit TransferBar(QWidget* parent) : QWidget(parent), animation_(new QVariantAnimation(this)) {
    setFixedHeight(2);
    animation_->setEasingCurve(QEasingCurve::OutCubic);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
      shown_ = value.toDouble();
      update();
    });
  }
  // Moves the bar to a new share. The animation starts from what is painted now, not from the last
  // target: a bar at 0.3 on its way to 0.5 that is told 0.6 runs from 0.3 to 0.6 without a jump.
  void set(double fraction, bool failed) {
    failed_ = failed;
    const int duration = Vo::of(this).motion.duration(160);
    animation_->stop();
    // With a zero duration, or while the bar isn't visible yet, the new share is taken at once, so
    // a bar made for a half-done transfer doesn't grow from zero.
    if (duration == 0 || !isVisible()) {
      shown_ = fraction;
      update();
      return;
    }
    animation_->setDuration(duration);
    animation_->setStartValue(shown_);
    animation_->setEndValue(fraction);
    animation_->start();
  }
  double shown() const { return shown_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    const Vo vo = Vo::of(this);
    QPainter painter(this);
    // A failed transfer's bar is danger-coloured whole: its error ended it wherever it stood.
    if (failed_) {
      painter.fillRect(rect(), vo.colors.danger);
      return;
    }
    painter.fillRect(rect(), vo.colors.line);
    // A QRectF keeps the fraction of a pixel, so that small steps move the edge too.
    painter.fillRect(QRectF(0, 0, width() * shown_, height()), vo.colors.ink);
  }

 private:
  QVariantAnimation* animation_;
  double shown_ = 0;
  bool failed_ = false;
};

}  // namespace

TransfersFooter::TransfersFooter(std::shared_ptr<FilesService> browser, QWidget* parent)
    : QWidget(parent), browser_(std::move(browser)) {
  setObjectName(QStringLiteral("files-transfers"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 8, 12, 8);
  column->setSpacing(6);
  title_ = new VoText(
      QString(), [](const Vo& vo) { return vo.type.smallStrong(); }, this);
  column->addWidget(title_);
  rows_ = new QVBoxLayout;
  rows_->setSpacing(6);
  column->addLayout(rows_);
  // Sizes and the cancelled wording are plain strings made in the language of the moment, so the
  // rows are refilled along with the title.
  followLanguage(this, [this](const AppLocalizations& t) {
    title_->setText(t.text(files_texts::transfers));
    showTransfers(browser_->transfers().value());
  });
  follow(this, browser_->transfers(), [this](const QList<SftpTransfer>& transfers) { showTransfers(transfers); });
}

void TransfersFooter::showTransfers(const QList<SftpTransfer>& transfers) {
  // Before the first transfer the footer takes no room at all.
  setMaximumHeight(transfers.isEmpty() ? 0 : QWIDGETSIZE_MAX);
  title_->setVisible(!transfers.isEmpty());
  const AppLocalizations& t = AppLocalizations::inEffect(this);
  QList<SftpTransfer> shown;
  // Walks back from the end of the list, where the newest transfers are: of six, indices 5, 4, 3
  // and 2 are shown, in that order from the top.
  for (qsizetype i = transfers.size() - 1; i >= 0 && shown.size() < kRows; --i) shown.append(transfers[i]);
  // Rows are kept by position and refilled, so a running bar animates from where it stood.
  while (rows_->count() > shown.size()) {
    // takeAt gives up the layout item but doesn't delete the row widget, so both are deleted here.
    // Rows go from the end, which leaves the others at their positions.
    QLayoutItem* item = rows_->takeAt(rows_->count() - 1);
    delete item->widget();
    delete item;
  }
  for (qsizetype i = 0; i < shown.size(); ++i) {
    const SftpTransfer& transfer = shown[i];
    QWidget* row = i < rows_->count() ? rows_->itemAt(int(i))->widget() : nullptr;
    if (!row) {
      row = new QWidget(this);
      auto* line = new QHBoxLayout(row);
      line->setContentsMargins(0, 0, 0, 0);
      line->setSpacing(8);
      auto* arrow = new VoIconView(
          VoGlyph::arrowDown, 12, [](const Vo& vo) { return vo.colors.inkMuted; }, row);
      arrow->setObjectName(QStringLiteral("transfer-arrow"));
      line->addWidget(arrow);
      auto* middle = new QVBoxLayout;
      middle->setSpacing(3);
      auto* name = new VoText(
          QString(), [](const Vo& vo) { return vo.type.monoSmall(); }, row);
      name->setObjectName(QStringLiteral("transfer-name"));
      middle->addWidget(name);
      auto* bar = new TransferBar(row);
      bar->setObjectName(QStringLiteral("transfer-bar"));
      middle->addWidget(bar);
      line->addLayout(middle, 1);
      auto* sizes = new VoText(
          QString(), [](const Vo& vo) { return vo.type.ui(11, vo.colors.inkMuted); }, row);
      sizes->setObjectName(QStringLiteral("transfer-sizes"));
      sizes->setAlignment(Qt::AlignRight);
      sizes->setFixedWidth(84);
      line->addWidget(sizes);
      auto* cancel = new VoIconButton(VoGlyph::close, QString(), {}, row);
      cancel->setObjectName(QStringLiteral("transfer-cancel"));
      cancel->setSide(20);
      cancel->setIconSize(12);
      // The tip follows the language by itself and so isn't part of the refill below.
      followText(cancel, files_texts::cancel, &VoIconButton::setTip);
      line->addWidget(cancel);
      rows_->addWidget(row);
    }
    row->setProperty("transferId", transfer.id);
    row->findChild<VoIconView*>(QStringLiteral("transfer-arrow"))
        ->setIcon(transfer.direction == SftpTransferDirection::download ? VoGlyph::arrowDown : VoGlyph::arrowUp);
    row->findChild<VoText*>(QStringLiteral("transfer-name"))->setText(transfer.name);
    // TransferBar has no Q_OBJECT, so findChild can't look for it by its type; it is found as a
    // QWidget by name and cast. The name must stay unique to the bar.
    static_cast<TransferBar*>(row->findChild<QWidget*>(QStringLiteral("transfer-bar")))
        ->set(transferFraction(transfer), transfer.error.has_value());
    auto* sizes = row->findChild<VoText*>(QStringLiteral("transfer-sizes"));
    // A cancelled transfer carries a fixed marker as its error, which is replaced by translated
    // words; other errors are shown as they came.
    sizes->setText(!transfer.error ? humanSize(t, transfer.done) + " / " + humanSize(t, transfer.total)
                   : *transfer.error == kTransferCancelled ? t.text(files_texts::transferCancelled)
                                                           : *transfer.error);
    // Both styles are set each time, since the row may have shown a failed transfer before and a
    // running one now.
    if (transfer.error) {
      sizes->setStyleOf([](const Vo& vo) { return vo.type.ui(11, vo.colors.danger); });
    } else {
      sizes->setStyleOf([](const Vo& vo) { return vo.type.ui(11, vo.colors.inkMuted); });
    }
    auto* cancel = row->findChild<VoIconButton*>(QStringLiteral("transfer-cancel"));
    const bool running = transfer.done < transfer.total && !transfer.error;
    cancel->setVisible(running);
    // The handler is replaced at every refill, because the row at this position may now stand for
    // another transfer. It holds the id by value, not a reference into the local list, and the
    // guard stops it once the footer has ended.
    const LifetimeGuard guard = life_.guard();
    cancel->setOnPressed([this, guard, id = transfer.id] {
      if (!guard.gone()) browser_->cancelTransfer(id);
    });
  }
}

void TransfersFooter::paintEvent(QPaintEvent*) {
  if (height() == 0) return;
  QPainter painter(this);
  painter.fillRect(QRectF(0, 0, width(), 1), Vo::of(this).colors.line);
}

}  // namespace quorindal
