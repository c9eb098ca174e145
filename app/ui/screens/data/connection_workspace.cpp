/*
 * Builds the pane for one saved connection: a header on top, a tab bar shown while the session is
 * ready, and a body holding either a data view or a picture of the connection state. Changes of
 * the session and of the controller both lead to refresh(), which reads the two afresh and
 * replaces only what differs. Two strings decide that: headerKey_ for the header, and the body
 * widget's own object name for the body. Clicks leave through the action callbacks and come back
 * as such a change.
 */
#include "ui/screens/data/connection_workspace.h"

#include "l10n/app_localizations.h"
#include "l10n/follow_text.h"
#include "ui/screens/data/connection_row.h"
#include "ui/screens/data/data_icons.h"
#include "ui/screens/data/data_metrics.h"
#include "ui/screens/data/data_texts.h"
#include "ui/screens/data/data_views.h"
#include "ui/theme/vo_text_style.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_cross_fade.h"
#include "ui/widgets/vo_empty_state.h"
#include "ui/widgets/vo_icon_button.h"
#include "ui/widgets/vo_tabs.h"
#include "ui/widgets/vo_text.h"
#include "vault/host_item.h"
#include "vault/vault_repository.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace quorindal {

namespace {

// The turning arc shown while connecting.
class Spinner : public QWidget {
 public:
  // One animation runs from 0 to 360 degrees and loops without end; its length is 1000 ms as
  // adjusted by the theme's motion.
  explicit Spinner(QWidget* parent) : QWidget(parent) {
    setFixedSize(24, 24);
    auto* turn = new QVariantAnimation(this);
    turn->setStartValue(0.0);
    turn->setEndValue(360.0);
    turn->setDuration(Vo::of(this).motion.duration(1000));
    turn->setLoopCount(-1);
    connect(turn, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
      angle_ = v.toDouble();
      update();
    });
    // When the theme's motion gives a duration of zero the arc stands still, as an endless loop of
    // no length must not start.
    if (turn->duration() > 0) turn->start();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Vo::of(this).colors.accent, 2.5, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock, so the minus
    // sign makes the arc turn clockwise. At angle_ 90 it starts at -1440, which is six o'clock,
    // and spans 4320, three quarters of the circle. The inset of 3 keeps the round pen inside the
    // 24 pixel square.
    painter.drawArc(QRectF(3, 3, 18, 18), int(-angle_ * 16), 270 * 16);
  }

 private:
  double angle_ = 0;
};

class HeaderBar : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // Painted on the bottom pixel row, so the separator needs no widget or layout space of its
    // own.
    painter.fillRect(QRect(0, height() - 1, width(), 1), Vo::of(this).colors.line);
  }
};

// For user app on host db1 and port 5432 the part after the engine reads app@db1:5432; the tunnel
// and TLS parts follow only when they apply.
QString detailLine(const DbConnectionItem& c, const VaultRepository& vault) {
  QString line =
      engineLabel(c.engine()) + QStringLiteral(" · ") + c.username() + '@' + c.host() + ':' + QString::number(c.port());
  if (c.viaHostId()) {
    // A tunnel host no longer in the vault drops out of the line.
    if (const auto host = vault.byId<HostItem>(*c.viaHostId())) line += QStringLiteral(" · via ") + host->label();
  }
  if (c.tls()) line += QStringLiteral(" · TLS");
  return line;
}

// Names the body for a session that is not ready. Idle and closed share one key, so going from one
// to the other keeps the body in place. Ready does not get here from refresh(), which takes its
// key from dataViewKey() instead.
QString stateKey(DbSessionState state) {
  switch (state) {
    case DbSessionState::connecting:
      return QStringLiteral("data-state-connecting");
    case DbSessionState::failed:
      return QStringLiteral("data-state-failed");
    case DbSessionState::idle:
    case DbSessionState::closed:
    case DbSessionState::ready:
      break;
  }
  return QStringLiteral("data-state-idle");
}

}  // namespace

ConnectionWorkspace::ConnectionWorkspace(DataController& controller, const VaultRepository& vault,
                                         DbConnectionItemPtr connection, DbSession& session, bool narrow,
                                         ConnectionWorkspaceActions actions, QWidget* parent)
    : QWidget(parent),
      controller_(controller),
      vault_(vault),
      connection_(std::move(connection)),
      session_(&session),
      narrow_(narrow),
      actions_(std::move(actions)) {
  setObjectName(QStringLiteral("data-conn-") + connection_->id());
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  header_ = new HeaderBar(this);
  new QHBoxLayout(header_);
  column->addWidget(header_);
  // An empty bar holds the place in the layout. The language callback below reads its index and
  // replaces it, so it must exist first.
  tabs_ = new VoTabs(
      {}, 0, [this](int index) { actions_.changeView(index); }, true, this);
  tabs_->setObjectName(QStringLiteral("data-tabs"));
  column->addWidget(tabs_);
  // The body's changes cross-fade over this stable holder.
  bodyHolder_ = new QWidget(this);
  auto* holder = new QVBoxLayout(bodyHolder_);
  holder->setContentsMargins(0, 0, 0, 0);
  holder->setSpacing(0);
  // A blank first body gives refresh() something to compare with and replace; having no object
  // name, it matches none of the state keys.
  body_ = new QWidget(bodyHolder_);
  holder->addWidget(body_);
  column->addWidget(bodyHolder_, 1);
  followLanguage(this, [this](const AppLocalizations& t) {
    // The order must match DataView, because a tab's index is used as the view: tabQuery is at
    // index 2, which is DataView::query. The icons below run in the same order.
    const QStringList labels{t.text(data_texts::tabData), t.text(data_texts::tabStructure),
                             t.text(data_texts::tabQuery), t.text(data_texts::tabUsers)};
    const DataIcon icons[] = {DataIcon::table, DataIcon::columns, DataIcon::terminal, DataIcon::people};
    QList<VoTab> specs;
    for (int i = 0; i < labels.size(); ++i) {
      VoTab tab{labels[i], {}};
      if (narrow_) {
        // The icon is captured by value, since the builder is kept in the tab and used after this
        // array is gone.
        tab.iconBuilder = [icon = dataIcon(icons[i])](QPainter& p, const QRectF& r, const QColor& c) {
          icon.paint(p, r, c);
        };
      }
      specs << tab;
    }
    // The labels are fixed when the bar is built, so a new language means a new bar; the current
    // index is carried over.
    auto* tabs = new VoTabs(
        specs, tabs_->index(), [this](int index) { actions_.changeView(index); }, true, this);
    tabs->setObjectName(QStringLiteral("data-tabs"));
    layout()->replaceWidget(tabs_, tabs);
    // replaceWidget() only swaps the layout's entry. The old bar is still a child of this widget
    // and would stay visible until its deletion.
    tabs_->hide();
    tabs_->deleteLater();
    tabs_ = tabs;
    // The state and table have not changed, so without clearing the key refresh() would keep the
    // header in the old language.
    headerKey_.clear();
    refresh();
  });
  // The session reports its state, the controller the chosen table and view; refresh() needs both.
  // Passing this as context ends the connections with the workspace.
  connect(&session, &DbSession::changed, this, [this] { refresh(); });
  connect(&controller_.state(), &NotifierSignals::changed, this, [this] { refresh(); });
}

void ConnectionWorkspace::refresh() {
  // The session is not owned here, and the pointer turns null once it is destroyed; the last look
  // then stays.
  if (!session_) return;
  const DbSessionState state = session_->state();
  const bool ready = state == DbSessionState::ready;
  const std::optional<DbTableRef> table = controller_.tableOf(connection_->id());
  // The stored view is a plain int that is cast to DataView below, so it is held within 0 to 3: a
  // 7 becomes 3, a -1 becomes 0.
  const int view = std::clamp(controller_.viewOf(connection_->id()), 0, 3);
  // Holds what the header depends on and can change by itself: the state picks the button, the
  // table name labels the picker. With table orders the key ends in |orders, with none it ends at
  // the bar.
  const QString headerKey = toString(state) + '|' + (table ? table->table : QString());
  if (headerKey != headerKey_) {
    headerKey_ = headerKey;
    rebuildHeader();
  }
  tabs_->setVisible(ready);
  tabs_->setIndex(view);
  const DataViewContext context{.session = *session_,
                                .connection = connection_,
                                .table = table,
                                .narrow = narrow_,
                                .pickTable = actions_.pickTable};
  const QString key = ready ? dataViewKey(DataView(view), context) : stateKey(state);
  // Session changes that leave the key alone stop here; otherwise they would throw away the body
  // the user is working in.
  if (body_->objectName() == key) return;
  // Another view or connection state: the new one is there at once, the old look fades out
  // above it.
  voCrossFade(
      bodyHolder_, data::kFadeMs,
      [&] {
        // This callback uses refresh()'s locals by reference, so it must run before voCrossFade()
        // returns.
        QWidget* next = ready ? makeDataView(DataView(view), context, this) : makeState();
        // The key becomes the name that the next refresh() compares against.
        next->setObjectName(key);
        bodyHolder_->layout()->replaceWidget(body_, next);
        body_->hide();
        body_->deleteLater();  // a button of the old body may be running its tap
        body_ = next;
      },
      QEasingCurve::OutCubic);
}

void ConnectionWorkspace::setConnection(DbConnectionItemPtr connection) {
  // Compares pointers, not values: an edited record arrives as a new object and passes even if its
  // fields are equal.
  if (!connection || connection == connection_) return;
  connection_ = std::move(connection);
  // The key contains neither label nor endpoint, so an edit alone would not make refresh() rebuild
  // the header.
  headerKey_.clear();
  refresh();
}

void ConnectionWorkspace::rebuildHeader() {
  QLayout* row = header_->layout();
  // takeAt() hands over the layout item, which is deleted here, but the widget still belongs to
  // the header. It is hidden at once and deleted later, because this can run from inside the tap
  // of one of these very buttons, such as disconnect.
  while (QLayoutItem* item = row->takeAt(0)) {
    if (item->widget()) {
      item->widget()->hide();
      item->widget()->deleteLater();
    }
    delete item;
  }
  const Vo vo = Vo::of(this);
  const AppLocalizations& t = AppLocalizations::inEffect(this);
  header_->setFixedHeight(vo.space.topBar());
  row->setContentsMargins(data::kGap, 0, data::kGap, 0);
  // Relies on the constructor having given header_ a QHBoxLayout.
  auto* line = static_cast<QHBoxLayout*>(row);
  line->setSpacing(data::kGap);
  if (narrow_ && actions_.back) {
    auto* back = new VoIconButton(dataIcon(DataIcon::back), t.text(data_texts::back), actions_.back);
    back->setObjectName(QStringLiteral("data-back"));
    line->addWidget(back);
  }
  // Widgets made here without a parent get header_ as theirs when the layout takes them in.
  line->addWidget(new EngineGlyph(connection_->engine(), data::kEngineGlyphHeader));
  auto* texts = new QWidget;
  auto* lines = new QVBoxLayout(texts);
  lines->setContentsMargins(0, 0, 0, 0);
  lines->setSpacing(0);
  auto* label = new VoText(connection_->label(), [](const Vo& v) { return v.type.bodyStrong(); });
  label->setObjectName(QStringLiteral("data-conn-label"));
  auto* detail =
      new VoText(detailLine(*connection_, vault_), [](const Vo& v) { return v.type.mono(11, v.colors.inkMuted); });
  detail->setObjectName(QStringLiteral("data-conn-detail"));
  lines->addWidget(label);
  lines->addWidget(detail);
  // The stretch gives the texts the spare width and pushes the buttons to the far end.
  line->addWidget(texts, 1);
  const DbSessionState state = session_->state();
  if (narrow_ && state == DbSessionState::ready && actions_.pickTable) {
    const auto table = controller_.tableOf(connection_->id());
    auto* pick = new VoButton(table ? table->table : t.text(data_texts::pickTable), actions_.pickTable,
                              VoButtonVariant::secondary);
    pick->setSmall(true);
    pick->setIcon(dataIcon(DataIcon::table));
    pick->setObjectName(QStringLiteral("data-pick-table"));
    line->addWidget(pick);
  }
  VoButton* button = nullptr;
  if (state == DbSessionState::ready) {
    button = new VoButton(t.text(data_texts::disconnect), actions_.disconnect, VoButtonVariant::secondary);
    button->setIcon(dataIcon(DataIcon::linkOff));
    button->setObjectName(QStringLiteral("data-disconnect"));
  } else {
    // Idle, failed and closed show the plain connect button; connecting keeps the same button with
    // another label and the busy mark.
    button = new VoButton(t.text(state == DbSessionState::connecting ? data_texts::connecting : data_texts::connect),
                          actions_.connect);
    button->setIcon(dataIcon(DataIcon::bolt));
    button->setBusy(state == DbSessionState::connecting);
    button->setObjectName(QStringLiteral("data-connect"));
  }
  button->setSmall(true);
  line->addWidget(button);
  auto* edit = new VoIconButton(dataIcon(DataIcon::pencil), t.text(data_texts::edit), actions_.edit);
  edit->setObjectName(QStringLiteral("data-edit"));
  line->addWidget(edit);
  auto* more = new VoIconButton(VoGlyph::more, t.text(data_texts::edit));
  more->setObjectName(QStringLiteral("data-more"));
  // Set after construction because the handler needs the button itself: the menu is opened at its
  // top left corner in screen coordinates.
  more->setOnPressed([this, more] { actions_.menu(more->mapToGlobal(QPoint(0, 0))); });
  line->addWidget(more);
}

// Builds the body for a session that is not ready: connecting and failed have their own branch,
// idle and closed fall through to the last one. The caller sets the object name and places the
// widget.
QWidget* ConnectionWorkspace::makeState() {
  const AppLocalizations& t = AppLocalizations::inEffect(this);
  const DbSessionState state = session_->state();
  if (state == DbSessionState::connecting) {
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    // Together with the stretch at the end this centres the content vertically.
    column->addStretch(1);
    auto* spinner = new Spinner(box);
    column->addWidget(spinner, 0, Qt::AlignHCenter);
    auto* text = new VoText(t.text(data_texts::connecting), [](const Vo& v) { return v.type.body(); });
    text->setAlignment(Qt::AlignHCenter);
    column->addWidget(text, 0, Qt::AlignHCenter);
    if (connection_->viaHostId()) {
      auto* tunnel =
          new VoText(t.text(data_texts::sshTunnel), [](const Vo& v) { return v.type.ui(11, v.colors.inkMuted); });
      column->addWidget(tunnel, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
    return box;
  }
  if (state == DbSessionState::failed) {
    // A missing error text gives an empty body line. Retry runs the same action as the header's
    // connect button.
    return new VoEmptyState({.title = t.text(data_texts::connectionFailed),
                             .body = session_->error().value_or(QString()),
                             .primaryLabel = t.text(data_texts::retry),
                             .onPrimary = actions_.connect},
                            this);
  }
  return new VoEmptyState({.title = connection_->label(),
                           .body = engineLabel(connection_->engine()) + QStringLiteral(" · ") + connection_->host() +
                                   ':' + QString::number(connection_->port()),
                           .primaryLabel = t.text(data_texts::connect),
                           .onPrimary = actions_.connect},
                          this);
}

}  // namespace quorindal
