/*
 * Opens the release notes as a bottom sheet or a dialog and finishes when that is closed. Both
 * forms get the same builder, so WhatsNewContent serves either: a header, scrolling notes and a
 * Continue button. The header and the button share one callback that pops the route. Texts follow
 * the language while open; the notes' font and colour are taken once, when the content is built.
 */
#include "ui/screens/update/whats_new.h"

#include "l10n/app_localizations.h"
#include "l10n/follow_text.h"
#include "ui/screens/update/update_metrics.h"
#include "ui/theme/vo.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_dialog.h"
#include "ui/widgets/vo_modal_route.h"
#include "ui/widgets/vo_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorindal {
namespace {

const Text kContinue{"whatsNew.continue", "Continue", "Continuer"};

}  // namespace
namespace {
const Text kWhatsNewTitle{"whatsNew.title", "What's new in version {version}", "Nouveautés de la version {version}"};
}  // namespace

WhatsNewContent::WhatsNewContent(const ReleaseInfo& release, VoModalRoute& route, const QWidget* context) {
  setObjectName(QStringLiteral("whats-new"));
  const Vo vo = Vo::of(context);
  // The callback is held by widgets and may outlast the route; the guarded pointer turns a late
  // close into nothing.
  QPointer<VoModalRoute> closing(&route);
  const auto close = [closing] {
    if (closing) closing->pop(true);
  };

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* header = new VoSheetHeader(QString(), std::nullopt, close);
  column->addWidget(header);

  auto* notes = new QLabel;
  notes->setObjectName(QStringLiteral("whats-new-notes"));
  // Characters such as < or & in the notes appear as written instead of being read as rich text.
  notes->setTextFormat(Qt::PlainText);
  notes->setWordWrap(true);
  notes->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  notes->setFont(vo.type.body().font());
  QPalette palette = notes->palette();
  palette.setColor(QPalette::WindowText, vo.colors.ink);
  notes->setPalette(palette);
  notes->setContentsMargins(update::kWhatsNewPadding, update::kWhatsNewPadding, update::kWhatsNewPadding,
                            update::kWhatsNewPadding);
  notes->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setWidget(notes);
  scroll->viewport()->setAutoFillBackground(false);
  // Must follow setWidget(), which turns the background fill of its widget on.
  notes->setAutoFillBackground(false);
  column->addWidget(scroll, 1);

  auto* actions = new QHBoxLayout;
  actions->setContentsMargins(update::kWhatsNewPadding, update::kWhatsNewActionsAbove, update::kWhatsNewPadding,
                              update::kWhatsNewPadding);
  actions->addStretch(1);
  auto* next = followText(new VoButton(QString(), close), kContinue, &VoButton::setLabel);
  next->setObjectName(QStringLiteral("whats-new-continue"));
  actions->addWidget(next);
  column->addLayout(actions);

  // The release is captured by value, since the reference passed in need not live as long as the
  // widget.
  followLanguage(this, [header, notes, release](const AppLocalizations& t) {
    header->setTitle(t.text(kWhatsNewTitle, {{"version", release.version}}));
    // A locale such as fr_CA asks for the French notes; any other, such as de, asks for the
    // English ones.
    const bool french = t.localeName().startsWith(QLatin1String("fr"));
    notes->setText(release.notesFor(french ? QStringLiteral("fr") : QStringLiteral("en")));
  });
}

QCoro::Task<void> showWhatsNew(QWidget* context, ReleaseInfo release) {
  const VoRouteBuilder builder = [context, release](VoModalRoute& route) -> QWidget* {
    return new WhatsNewContent(release, route, context);
  };
  // The density is read once: a change while the notes are open does not swap sheet and dialog.
  if (Vo::of(context).touch()) {
    QCoro::Task<std::optional<bool>> showing = showVoSheet<bool>(context, builder, {.side = VoSheetSide::bottom});
    co_await std::move(showing);
  } else {
    QCoro::Task<std::optional<bool>> showing =
        showVoDialog<bool>(context, builder, {.maxWidth = update::kWhatsNewWidth});
    co_await std::move(showing);
  }
}

}  // namespace quorindal
