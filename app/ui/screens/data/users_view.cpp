/*
 * Shows a connection's logins and a table's columns, and collects the details of a new login. Each
 * view owns a controller as a child object; a load changes the controller's state, and apply,
 * called through follow, redraws the widgets from it. Dropping and creating run as coroutines that
 * ask first, hand the work to the controller and end in a toast. They don't touch the list
 * themselves, because the controller reloads after a success and the new state arrives through
 * apply. The views start their first load at the end of their constructors, when the widgets apply
 * needs exist.
 */
#include "ui/screens/data/users_view.h"

#include "core/ignoring_failure.h"
#include "l10n/app_localizations.h"
#include "l10n/follow_text.h"
#include "l10n/localization_scope.h"
#include "ui/app/provider_binding.h"
#include "ui/screens/data/data_texts.h"
#include "ui/screens/data/data_views_metrics.h"
#include "ui/screens/data/db_result_view.h"
#include "ui/screens/data/users_view_controller.h"
#include "ui/shell/shell_icons.h"
#include "ui/shell/view_actions.h"
#include "ui/theme/vo.h"
#include "ui/util/discard_widget.h"
#include "ui/widgets/vo_badge.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_dialog.h"
#include "ui/widgets/vo_icon_button.h"
#include "ui/widgets/vo_icon_view.h"
#include "ui/widgets/vo_modal_route.h"
#include "ui/widgets/vo_select.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_text_field.h"

#include <QHBoxLayout>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorindal {

using namespace data_texts;

namespace {

// Looks the text up in the language in effect at the moment of the call. The returned string
// doesn't change later, so callers pair it with followText or write it again from apply.
QString say(const QWidget* widget, const Text& text, TextArgs args = {}) {
  return AppLocalizations::inEffect(widget).text(text, args);
}

// A head and shoulders on the 16-unit grid.
VoIcon personIcon() {
  QPainterPath path;
  path.addEllipse(QPointF(8, 5), 3, 3);
  path.moveTo(2.5, 14);
  path.cubicTo(2.5, 10, 5, 9, 8, 9);
  path.cubicTo(11, 9, 13.5, 10, 13.5, 14);
  return VoIcon::drawing(path);
}

// The second figure has only its right shoulder, from (11, 9.5) to (14.5, 13.5), so it seems to
// stand behind the first.
VoIcon peopleIcon() {
  QPainterPath path;
  path.addEllipse(QPointF(6, 5), 2.5, 2.5);
  path.addEllipse(QPointF(11, 6), 2, 2);
  path.moveTo(1.5, 13.5);
  path.cubicTo(1.5, 10, 3.5, 9, 6, 9);
  path.cubicTo(8.5, 9, 10.5, 10, 10.5, 13.5);
  path.moveTo(11, 9.5);
  path.cubicTo(13, 9.5, 14.5, 10.5, 14.5, 13.5);
  return VoIcon::drawing(path);
}

// The right edge runs down to the tip at (8, 14.5) and the left edge mirrors it about x = 8.
// Closing the path draws the last slope, from (2.5, 3.5) back to the top.
VoIcon shieldIcon() {
  QPainterPath path;
  path.moveTo(8, 1.5);
  path.lineTo(13.5, 3.5);
  path.cubicTo(13.5, 9, 11.5, 12.5, 8, 14.5);
  path.cubicTo(4.5, 12.5, 2.5, 9, 2.5, 3.5);
  path.closeSubpath();
  return VoIcon::drawing(path);
}

// Builds a row once for a given login and superuser flag; icon, badge and drop button are all
// settled here and not updated afterwards. A changed flag therefore needs a new row, which the key
// in UsersView::apply brings about. The row has no parent until it is inserted into the list's
// layout.
QWidget* userRow(const DbUser& user, UsersView* view) {
  auto* row = new QWidget;
  row->setObjectName(QStringLiteral("data-user-") + user.display());
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(data::kViewBarInset, 0, data::kViewBarInset / 2, 0);
  const bool super = user.superuser;
  line->addWidget(new VoIconView(super ? shieldIcon() : personIcon(), data::kConsoleIconSize,
                                 [super](const Vo& vo) { return super ? vo.colors.accent : vo.colors.inkMuted; }));
  auto* name = new VoText(user.display(), [](const Vo& vo) { return vo.type.mono(); });
  line->addWidget(name, 1);
  if (super) line->addWidget(new VoBadge(say(view, superBadge), true));
  // A superuser's button has no action: drawn disabled.
  std::function<void()> onDrop;
  // The lambda keeps its own copy of the user, because the row stays in use after the state it was
  // built from has been replaced.
  if (!super) onDrop = [view, user] { ignoringFailure(view->drop(user)); };
  auto* drop = new VoIconButton(shellIcon(ShellIcon::bin), say(view, deleteUser), onDrop);
  followText(drop, deleteUser, &VoIconButton::setTip);
  drop->setObjectName(QStringLiteral("data-user-drop-") + user.display());
  drop->setDanger(true);
  drop->setEnabled(!super);
  line->addWidget(drop);
  row->setFixedHeight(Vo::of(view).space.control() + data::kViewBarInset / 2);
  return row;
}

}  // namespace

// The controller is a child of the view and is deleted with it. The hooks at the end call apply,
// which uses title_, message_, list_ and scroll_ without testing them, so any widget apply touches
// has to be made before them.
UsersView::UsersView(DbSession& session, QWidget* parent)
    : QWidget(parent), controller_(new UsersViewController(session, this)) {
  setObjectName(QStringLiteral("data-users-view"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* header = new QHBoxLayout;
  header->setContentsMargins(data::kViewBarInset, data::kViewBarInset / 2, data::kViewBarInset,
                             data::kViewBarInset / 2);
  header->addWidget(
      new VoIconView(peopleIcon(), data::kConsoleIconSize, [](const Vo& vo) { return vo.colors.inkMuted; }));
  title_ = new VoText(say(this, usersTitle), [](const Vo& vo) { return vo.type.bodyStrong(); });
  title_->setObjectName(QStringLiteral("data-users-title"));
  header->addWidget(title_, 1);
  // The glyph given here is only a starting value: setIcon replaces it with the history icon
  // straight away.
  auto* refresh =
      new VoIconButton(VoGlyph::unfold, say(this, usersRefresh), [this] { ignoringFailure(controller_->load()); });
  refresh->setIcon(shellIcon(ShellIcon::history));
  followText(refresh, usersRefresh, &VoIconButton::setTip);
  refresh->setObjectName(QStringLiteral("data-users-refresh"));
  header->addWidget(refresh);
  auto* add = new VoButton(
      say(this, newUser), [this] { ignoringFailure(create()); }, VoButtonVariant::secondary);
  followText(add, newUser, &VoButton::setLabel);
  add->setObjectName(QStringLiteral("data-user-new"));
  add->setIcon(personIcon());
  add->setSmall(true);
  header->addWidget(add);
  column->addLayout(header);

  message_ = new VoText(QString(), [](const Vo& vo) { return vo.type.body().withColor(vo.colors.danger); });
  message_->setObjectName(QStringLiteral("data-users-error"));
  message_->setAlignment(Qt::AlignCenter);
  message_->setMaxLines(4);
  column->addWidget(message_);
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  list_ = new QWidget;
  list_->setObjectName(QStringLiteral("data-users"));
  auto* rows = new QVBoxLayout(list_);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);
  // The stretch stays behind the rows, since apply inserts from index 0 upwards. It takes up the
  // spare height, so a short list sits at the top.
  rows->addStretch(1);
  scroll->setWidget(list_);
  scroll_ = scroll;
  column->addWidget(scroll, 1);

  // The title may contain a count, which followText has no argument for, so a change of language
  // runs apply again on the current state.
  followLanguage(this, [this](const AppLocalizations&) { apply(controller_->current()); });
  follow(this, controller_->state(), [this](const UsersViewState& s) { apply(s); });
  ignoringFailure(controller_->load());
}

UsersView::~UsersView() = default;

// Can run at any time and repeatedly, for a new state or a new language. A failed load leaves the
// earlier users in the state, so the title can still show their count and the rows are kept up to
// date while the error takes the place of the list.
void UsersView::apply(const UsersViewState& s) {
  title_->setText(s.users ? say(this, usersCount, {{"count", QString::number(s.users->size())}})
                          : say(this, usersTitle));
  message_->setText(s.error.value_or(QString()));
  message_->setVisible(s.error.has_value());
  scroll_->setVisible(!s.error);
  auto* rows = static_cast<QVBoxLayout*>(list_->layout());
  // Rows are matched with those of the last run, so unchanged logins keep their widgets. With rows
  // for a, b and c and a new state of a, c and d, the rows of a and c are taken out of rows_ and
  // reused, d is built, and b is left behind in rows_.
  QMap<QString, QWidget*> kept;
  int at = 0;
  for (const DbUser& user : s.users.value_or(std::vector<DbUser>{})) {
    // The flag is part of the key, so a login that becomes a superuser finds no old row and gets a
    // new one with the shield and without a drop action.
    const QString key = user.display() + (user.superuser ? QStringLiteral("|super") : QString());
    QWidget* row = rows_.take(key);
    if (!row) row = userRow(user, this);
    // Inserting a widget that is already in the layout moves it. The rows before index at are
    // already in their final places, so the list ends up in the order of the state.
    rows->insertWidget(at++, row);
    kept.insert(key, row);
  }
  // What is still in rows_ has no login in the new state. This has to happen before kept replaces
  // the map, or the pointers to these widgets would be lost.
  for (QWidget* gone : std::as_const(rows_)) discardWidget(gone);
  rows_ = kept;
}

// The user is taken by value, so it lives in the coroutine while the dialog and the server are
// awaited. The view can be destroyed during either wait, so the guard is tested after each one,
// before this is used again.
QCoro::Task<void> UsersView::drop(DbUser user) {
  const LifetimeGuard guard = viewGuard(this);
  const QString display = user.display();
  QCoro::Task<bool> asking = confirmVo(
      this, {wordsOf(editorCancel), wordsOf(usersDelete), wordsOf(deleteUser), [display](const AppLocalizations& t) {
               return t.text(losesAccess, {{"user", display}});
             }});
  const bool confirmed = co_await std::move(asking);
  if (!confirmed || guard.gone()) co_return;
  const auto toast = viewToast(this);
  QCoro::Task<std::optional<QString>> dropping = controller_->drop(user);
  const std::optional<QString> failure = co_await std::move(dropping);
  if (guard.gone()) co_return;
  // An empty result means success, and by then the controller has also finished reloading the
  // list. Otherwise the result is the text to show, including the controller's refusal to drop a
  // superuser.
  toast(failure ? *failure : say(this, userDeleted));
}

// Engine and databases are read before the dialog opens and copied into its builder, so the form
// doesn't depend on the session while it is open. If the session is already gone, the list of
// databases is empty and the form offers no grant but the "none" entry.
QCoro::Task<void> UsersView::create() {
  const LifetimeGuard guard = viewGuard(this);
  const DbEngine engine = controller_->engine();
  const QStringList databases = controller_->databases();
  // The type named here has to be the one NewUserDialog::save puts into its std::any. No value
  // means that the dialog closed without a finished form, and nothing is sent.
  QCoro::Task<std::optional<NewUserSpec>> asking = showVoDialog<NewUserSpec>(
      this,
      [engine, databases](VoModalRoute& route) -> QWidget* { return new NewUserDialog(engine, databases, route); });
  const std::optional<NewUserSpec> spec = co_await std::move(asking);
  if (!spec || guard.gone()) co_return;
  const auto toast = viewToast(this);
  QCoro::Task<std::optional<QString>> creating = controller_->create(*spec);
  const std::optional<QString> failure = co_await std::move(creating);
  if (guard.gone()) co_return;
  toast(failure ? *failure : say(this, userCreated));
}

// --- NewUserDialog

NewUserDialog::NewUserDialog(DbEngine engine, QStringList databases, VoModalRoute& route, QWidget* parent)
    : QWidget(parent), engine_(engine), route_(route) {
  // The route is kept by reference and used by the cancel and save buttons, so it must outlive the
  // dialog's use of them.
  setObjectName(QStringLiteral("data-user-dialog"));
  auto* column = new QVBoxLayout(this);
  const int gap = data::kEditorFieldGap;
  column->setContentsMargins(gap * 2, gap * 2, gap * 2, gap);
  column->setSpacing(gap);
  column->addWidget(followText(new VoText(say(this, newUser), [](const Vo& vo) { return vo.type.title(); }), newUser,
                               &VoText::setText));
  auto* names = new QHBoxLayout;
  VoTextFieldOptions nameOptions;
  nameOptions.label = say(this, fieldName);
  nameOptions.mono = true;
  nameOptions.autofocus = true;
  // name_ is still null when this lambda is made; it is read only when the text changes, after the
  // assignment below. Typing clears the mark that save set, and the next save checks again.
  nameOptions.onChanged = [this](const QString&) { name_->setError(std::nullopt); };
  name_ = new VoTextField(nameOptions);
  followText(name_, fieldName, &VoTextField::setLabel);
  name_->setObjectName(QStringLiteral("data-user-name"));
  names->addWidget(name_, 2);
  // For Postgres there is no host field and host_ stays null, so save has to test it. For other
  // engines the field starts with "%", which is also what checkNewUser puts in when the field is
  // left blank.
  if (engine != DbEngine::postgres) {
    VoTextFieldOptions hostOptions;
    hostOptions.label = say(this, fieldHost);
    hostOptions.mono = true;
    host_ = new VoTextField(hostOptions);
    followText(host_, fieldHost, &VoTextField::setLabel);
    host_->setObjectName(QStringLiteral("data-user-host"));
    host_->setText(QStringLiteral("%"));
    names->addWidget(host_, 1);
  }
  column->addLayout(names);
  VoTextFieldOptions passwordOptions;
  passwordOptions.label = say(this, fieldPassword);
  passwordOptions.mono = true;
  passwordOptions.obscure = true;
  // The field hides its text, and generate can fill it with a password the user has not seen;
  // copying is how it can be taken along.
  passwordOptions.copyable = true;
  passwordOptions.pasteable = true;
  passwordOptions.onChanged = [this](const QString&) { password_->setError(std::nullopt); };
  password_ = new VoTextField(passwordOptions);
  followText(password_, fieldPassword, &VoTextField::setLabel);
  password_->setObjectName(QStringLiteral("data-user-password"));
  column->addWidget(password_);
  auto* generateButton = new VoButton(
      say(this, usersGenerate), [this] { generate(); }, VoButtonVariant::secondary);
  followText(generateButton, usersGenerate, &VoButton::setLabel);
  generateButton->setObjectName(QStringLiteral("data-user-generate"));
  generateButton->setSmall(true);
  column->addWidget(generateButton, 0, Qt::AlignLeft);
  auto* grant = new VoSelect<QString>;
  grant->setObjectName(QStringLiteral("data-user-grant"));
  followText(grant, grantOn, &VoSelectBase::setPlaceholder);
  // The labels contain translated words, so the whole menu is built again for each language. The
  // first entry has an empty value, which stands for no grant; the others carry the database's
  // name.
  followLanguage(grant, [grant, databases](const AppLocalizations& t) {
    std::vector<VoMenuItem<QString>> items{{.value = QString(), .label = t.text(noGrant)}};
    for (const QString& d : databases) {
      items.push_back(
          {.value = d, .label = t.text(grantOnDatabase, {{"database", d}}), .icon = shellIcon(ShellIcon::grid)});
    }
    grant->setItems(items);
  });
  // Turns the menu's empty value into nullopt, so that "no grant" has a single form in grant_ and
  // in the finished spec.
  grant->setOnChanged([this](const QString& d) { setGrant(d.isEmpty() ? std::nullopt : std::optional<QString>(d)); });
  grantSelect_ = grant;
  column->addWidget(grant);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* cancel = new VoButton(
      say(this, editorCancel), [this] { route_.dismiss(); }, VoButtonVariant::secondary);
  followText(cancel, editorCancel, &VoButton::setLabel);
  cancel->setObjectName(QStringLiteral("data-user-cancel"));
  buttons->addWidget(cancel);
  auto* saveButton = new VoButton(say(this, editorSave), [this] { save(); });
  followText(saveButton, editorSave, &VoButton::setLabel);
  saveButton->setObjectName(QStringLiteral("data-user-save"));
  buttons->addWidget(saveButton);
  column->addLayout(buttons);
}

// Sets the stored choice and the visible one together, so a call from outside the form keeps them
// in step as well. The cast holds because the constructor only ever assigns a VoSelect<QString> to
// grantSelect_; another item type there would break it.
void NewUserDialog::setGrant(std::optional<QString> database) {
  grant_ = std::move(database);
  static_cast<VoSelect<QString>*>(grantSelect_)->setValue(grant_ ? *grant_ : QString());
}

// Replaces whatever was typed. The password is kept nowhere but in the field, and save reads it
// from there, so later changes by hand count.
void NewUserDialog::generate() { password_->setText(generateDbPassword()); }

// Both errors are written on each attempt, so a mark that no longer applies is cleared. With a
// blank name and a filled password, only the name is marked, no spec comes back and the dialog
// stays open.
void NewUserDialog::save() {
  const NewUserCheck check = checkNewUser(engine_, name_->text(), host_ ? host_->text() : QString(), password_->text(),
                                          grant_, say(this, fieldRequired));
  name_->setError(check.nameError);
  password_->setError(check.passwordError);
  if (check.spec) route_.pop(std::any(*check.spec));
}

// --- StructureView

StructureView::StructureView(DbSession& session, QString database, QString table, QWidget* parent)
    : QWidget(parent), controller_(new StructureViewController(session, std::move(database), std::move(table), this)) {
  // Follows the same order as UsersView: first the widgets, then the hooks that call apply, then
  // the load.
  setObjectName(QStringLiteral("data-structure-view"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* header = new QHBoxLayout;
  header->setContentsMargins(data::kViewBarInset, data::kViewBarInset / 2, data::kViewBarInset,
                             data::kViewBarInset / 2);
  header->addWidget(new ShellIconView(ShellIcon::grid, data::kConsoleIconSize));
  // Database and table are read back from the controller because the parameters were moved into it
  // and no longer hold the names.
  header->addWidget(new VoText(controller_->database() + '.' + controller_->table(),
                               [](const Vo& vo) { return vo.type.monoStrong(); }));
  count_ = new VoText(QString(), [](const Vo& vo) { return vo.type.smallMuted(); });
  count_->setObjectName(QStringLiteral("data-structure-count"));
  header->addWidget(count_);
  header->addStretch(1);
  column->addLayout(header);
  message_ = new VoText(QString(), [](const Vo& vo) { return vo.type.body().withColor(vo.colors.danger); });
  message_->setAlignment(Qt::AlignCenter);
  message_->setObjectName(QStringLiteral("data-structure-error"));
  column->addWidget(message_);
  grid_ = new DbResultView;
  grid_->setObjectName(QStringLiteral("data-structure-grid"));
  column->addWidget(grid_, 1);
  // The grid's column titles are made in apply, so a new language has to build the result again.
  followLanguage(this, [this](const AppLocalizations&) { apply(controller_->current()); });
  follow(this, controller_->state(), [this](const StructureViewState& s) { apply(s); });
  ignoringFailure(controller_->load());
}

StructureView::~StructureView() = default;

// The count is blank until the first columns arrive. After a failed reload the old columns are
// still in the state, so the count remains while the grid is hidden behind the error.
void StructureView::apply(const StructureViewState& s) {
  const AppLocalizations& t = AppLocalizations::inEffect(this);
  count_->setText(s.columns ? QString::number(s.columns->size()) : QString());
  message_->setText(s.error.value_or(QString()));
  message_->setVisible(s.error.has_value());
  grid_->setVisible(!s.error);
  if (s.columns) {
    // The titles must be in the order in which asResult fills its cells: name, type, null, key,
    // default, extra. Nothing checks this, and a swapped pair would put a wrong heading over a
    // column.
    grid_->setResult(
        StructureViewController::asResult(*s.columns, {t.text(columnName), t.text(columnType), t.text(columnNull),
                                                       t.text(columnKey), t.text(columnDefault), t.text(columnExtra)}));
  }
}

}  // namespace quorindal
