/*
 * Shows a saved host's context menu and carries out the entry that was picked. showHostContextMenu
 * builds the entries from the menu model, waits for the choice, then runs it in one switch;
 * connectVia and moveToGroup open a second menu at the same position. Changes to a host are made
 * on a copy from hostWith, which store writes to the vault. The view can be destroyed during any
 * wait, so a LifetimeGuard taken before the first wait is asked again before the view is used for
 * the next step.
 */
#include "ui/shell/host_context_menu.h"

#include "l10n/app_localizations.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/screens/links/link_sheet.h"
#include "ui/screens/links/links_icons.h"
#include "ui/screens/parc/hosts/group_editor.h"
#include "ui/screens/parc/hosts/groups_texts.h"
#include "ui/screens/session/path_menu.h"
#include "ui/shell/session_actions.h"
#include "ui/shell/shell_icons.h"
#include "ui/shell/shell_texts.h"
#include "ui/shell/ssh_command.h"
#include "ui/shell/view_actions.h"
#include "ui/theme/group_colors.h"
#include "ui/theme/vo.h"
#include "ui/widgets/vo_clipboard.h"
#include "ui/widgets/vo_dialog.h"
#include "ui/widgets/vo_menu.h"
#include "ui/widgets/vo_toasts.h"
#include "vault/group_ops.h"
#include "vault/vault_repository.h"

namespace quorindal {
namespace {

// Not a group id: ids are UUIDs.
const QString kNewGroupChoice = QStringLiteral("new-group");
const Text kUngrouped{"hostMenu.ungrouped", "Ungrouped", "Sans groupe"};
const Text kCommandCopied{"hostMenu.commandCopied", "SSH command copied", "Commande SSH copiée"};
const Text kCommandRefused{
    "hostMenu.commandRefused",
    "Not copied: a user name or address beginning with \"-\" would be read by ssh as an option.",
    "Non copiée : ssh lirait comme une option un nom d'utilisateur ou une adresse commençant par « - »."};

VoIcon hostMenuIconOf(HostMenuAction action) {
  switch (action) {
    case HostMenuAction::keepConflict:
      return VoGlyph::check;
    case HostMenuAction::deleteConflict:
    case HostMenuAction::delete_:
      return shellIcon(ShellIcon::bin);
    case HostMenuAction::connect:
      return shellIcon(ShellIcon::bolt);
    case HostMenuAction::connectVia:
      return shellIcon(ShellIcon::route);
    case HostMenuAction::newSession:
      return shellIcon(ShellIcon::plusBox);
    case HostMenuAction::linkToSession:
      return links_icons::addLink();
    case HostMenuAction::edit:
      return shellIcon(ShellIcon::pencil);
    case HostMenuAction::duplicate:
      return VoGlyph::copy;
    case HostMenuAction::moveToGroup:
      return shellIcon(ShellIcon::folderMove);
    case HostMenuAction::copyCommand:
      return shellIcon(ShellIcon::terminal);
  }
  // Reached only by a value outside the enumerators. The switch has no default, so without this
  // line such a value would run off the end of the function.
  return {};
}

Timestamp nowOf(QWidget* view) { return Timestamp::fromDateTime(ProviderScope::of(view).read(clockProvider)->now()); }

// Takes the vault as a shared_ptr by value: the coroutine's own reference keeps the repository
// alive until the write has finished, even if the caller lets go of it meanwhile.
QCoro::Task<void> store(std::shared_ptr<VaultRepository> vault, VaultItemPtr item) {
  QCoro::Task<void> writing = vault->upsert(std::move(item));
  co_await std::move(writing);
}

// The host's access paths; the one the open session uses or is forced to carries the check.
QCoro::Task<void> connectVia(QWidget* context, HostItemPtr host, QPoint position) {
  const LifetimeGuard guard = viewGuard(context);
  const SessionActionContext actions = sessionActionContext(context);
  const TerminalSessionPtr open = openSessionForHost(actions.sessions->sessions().value(), host->id());
  std::optional<HostPath> current;
  std::optional<HostPath> forced;
  if (open) {
    current = open->link().forcedPath;
    forced = open->forcedPath();
  }
  QCoro::Task<std::optional<PathChoice>> choosing =
      showPathMenu(context, current, forced, host->accessPaths(), position);
  const std::optional<PathChoice> choice = co_await std::move(choosing);
  // A choice that carries no path connects nothing, just like a dismissed menu.
  if (guard.gone() || !choice || !choice->path) co_return;
  QCoro::Task<TerminalSessionPtr> connecting = focusOrOpenHostSession(actions, host->id(), false, choice->path);
  co_await std::move(connecting);
}

// Offers "Ungrouped", the existing groups and a new group, then stores the host with the group
// chosen. Two ids in the menu are not group ids: the empty string stands for no group, and
// kNewGroupChoice opens the editor first. Both are turned into a real value before anything is
// written.
QCoro::Task<void> moveToGroup(QWidget* context, HostItemPtr host, QPoint position) {
  const LifetimeGuard guard = viewGuard(context);
  ProviderContainer& state = ProviderScope::of(context);
  const std::shared_ptr<VaultRepository> vault = state.read(vaultProvider);
  const AppLocalizations& l10n = AppLocalizations::of(context);
  const VoColors colors = Vo::of(context).colors;
  VoMenuEntries<QString> items;
  items.push_back(
      VoMenuItem<QString>{QString(), l10n.text(kUngrouped), host->groupId() ? VoIcon() : VoIcon(VoGlyph::check)});
  const QList<GroupItemPtr> groups = GroupOps(*vault, *state.read(clockProvider)).sortedGroups();
  // This divider needs groups below it, otherwise it would stand right next to the one before "New
  // group". Without groups the menu is Ungrouped, divider, New group; with two groups it is
  // Ungrouped, divider, both groups, divider, New group.
  if (!groups.isEmpty()) items.push_back(std::nullopt);
  for (const GroupItemPtr& group : groups) {
    VoMenuItem<QString> item{group->id(), group->label()};
    // The check mark takes the only icon slot, so the host's present group shows no colour dot
    // even when it has a colour.
    if (host->groupId() == group->id()) {
      item.icon = VoGlyph::check;
    } else if (group->color()) {
      item.icon = VoGlyph::dot;
      item.dotColor = groupColorOf(*group->color(), colors);
    }
    items.push_back(item);
  }
  items.push_back(std::nullopt);
  items.push_back(VoMenuItem<QString>{kNewGroupChoice, l10n.text(groups_texts::newGroupEllipsis)});
  QCoro::Task<std::optional<QString>> choosing = showVoMenu(context, std::move(items), position);
  std::optional<QString> choice = co_await std::move(choosing);
  if (guard.gone() || !choice) co_return;
  if (*choice == kNewGroupChoice) {
    // The host goes into the group the editor creates.
    QCoro::Task<GroupItemPtr> creating = showGroupEditor(context);
    const GroupItemPtr created = co_await std::move(creating);
    // Leaving the editor without creating a group leaves the host where it was.
    if (guard.gone() || !created) co_return;
    choice = created->id();
  }
  // From here on `choice` is either empty or the id of a real group, as the new-group marker was
  // replaced above.
  const std::optional<QString> groupId = choice->isEmpty() ? std::nullopt : std::optional<QString>(*choice);
  // Picking the current group writes nothing, so the host gets no new timestamp. This covers
  // "Ungrouped" on a host without a group as well, since two empty optionals compare equal.
  if (groupId == host->groupId()) co_return;
  QCoro::Task<void> writing = store(vault, hostWith(*host, nowOf(context), std::nullopt, std::nullopt, groupId));
  co_await std::move(writing);
}

}  // namespace

QString sshCommandRefusedText(const AppLocalizations& l10n) { return l10n.text(kCommandRefused); }

void copySshCommand(QWidget* context, const HostItem& host) {
  const AppLocalizations& l10n = AppLocalizations::inEffect(context);
  const std::shared_ptr<VaultRepository> vault = ProviderScope::of(context).read(vaultProvider);
  // Stays null when the host names no identity or there is no vault; the command is then built
  // from the host alone.
  const IdentityItemPtr identity =
      host.identityId() && vault ? vault->byId<IdentityItem>(*host.identityId()) : IdentityItemPtr();
  const std::optional<QString> command = sshCommandFor(host, identity.get());
  // No command means it was refused. The clipboard keeps what it held, and the toast gives the
  // reason.
  if (!command) {
    VoToasts::show(context, sshCommandRefusedText(l10n));
    return;
  }
  voCopyText(*command);
  VoToasts::show(context, l10n.text(kCommandCopied));
}

// The host is held by shared pointer for the whole run, so the actions work on the host as it was
// when the menu opened, even if the vault's copy changes during a wait.
QCoro::Task<std::optional<HostMenuAction>> showHostContextMenu(QWidget* context, HostItemPtr host, QPoint position,
                                                               std::function<void(HostItemPtr)> onDuplicate,
                                                               std::function<void(HostItemPtr)> onEdit) {
  const LifetimeGuard guard = viewGuard(context);
  const AppLocalizations& l10n = AppLocalizations::of(context);
  const std::shared_ptr<VaultRepository> vault = ProviderScope::of(context).read(vaultProvider);

  VoMenuEntries<HostMenuAction> items;
  const bool canLink = currentLinkableSession(context) != nullptr;
  // The Edit entry depends on whether the caller passed `onEdit`, so the menu does not offer an
  // action that nobody would carry out.
  for (const std::optional<HostMenuAction>& action : hostMenuActions(*host, canLink, bool(onEdit))) {
    if (!action) {
      items.push_back(std::nullopt);
      continue;
    }
    VoMenuItem<HostMenuAction> item{*action, hostMenuLabel(l10n, *action), hostMenuIconOf(*action)};
    item.danger = *action == HostMenuAction::delete_ || *action == HostMenuAction::deleteConflict;
    if (*action == HostMenuAction::connect) item.shortcut = QStringLiteral("↵");
    items.push_back(item);
  }
  QCoro::Task<std::optional<HostMenuAction>> choosing = showVoMenu(context, std::move(items), position);
  const std::optional<HostMenuAction> choice = co_await std::move(choosing);
  // Checked before the switch because nearly every case uses `context` again, for the clock, a
  // dialog or a further menu.
  if (guard.gone() || !choice) co_return std::nullopt;

  switch (*choice) {
    // The cases that declare locals need their own braces: C++ does not allow a jump to a later
    // case label past an initialised variable in the same scope.
    case HostMenuAction::keepConflict: {
      QCoro::Task<void> writing =
          store(vault, hostWith(*host, nowOf(context), std::nullopt, keptConflictLabel(host->label())));
      co_await std::move(writing);
      break;
    }
    // Both deletions share one confirmation, whose button reads "Delete" even when the entry
    // picked was "Delete this copy". The title names the host, so the user can tell which of two
    // versions is about to go.
    case HostMenuAction::deleteConflict:
    case HostMenuAction::delete_: {
      QCoro::Task<bool> asking = confirmVo(
          context, {wordsOf(shell_texts::cancel),
                    [](const AppLocalizations& t) { return hostMenuLabel(t, HostMenuAction::delete_); },
                    [label = host->label()](const AppLocalizations& t) { return deleteHostTitle(t, label); }});
      const bool confirmed = co_await std::move(asking);
      // A view that went away while the question was open counts as a no: the host is kept.
      if (!confirmed || guard.gone()) break;
      QCoro::Task<void> removing = vault->remove(host->id());
      co_await std::move(removing);
      break;
    }
    case HostMenuAction::connect: {
      QCoro::Task<TerminalSessionPtr> connecting = focusOrOpenHostSession(sessionActionContext(context), host->id());
      co_await std::move(connecting);
      break;
    }
    case HostMenuAction::connectVia: {
      QCoro::Task<void> choosingPath = connectVia(context, host, position);
      co_await std::move(choosingPath);
      break;
    }
    case HostMenuAction::newSession: {
      QCoro::Task<TerminalSessionPtr> opening = focusOrOpenHostSession(sessionActionContext(context), host->id(), true);
      co_await std::move(opening);
      break;
    }
    case HostMenuAction::linkToSession: {
      QCoro::Task<std::optional<SessionLink>> linking = linkHostToCurrentSession(context, host->id());
      co_await std::move(linking);
      break;
    }
    case HostMenuAction::edit:
      if (onEdit) onEdit(host);
      break;
    case HostMenuAction::duplicate: {
      // The copy gets a fresh id from the vault; under the old id, upsert would replace the
      // original instead of adding to it. A host labelled "web" becomes "web (copy)" in English.
      const HostItemPtr copy = hostWith(*host, nowOf(context), vault->newId(), duplicateHostLabel(l10n, host->label()));
      QCoro::Task<void> writing = store(vault, copy);
      co_await std::move(writing);
      // Called after the write has finished, so the receiver can already find the copy in the
      // vault.
      if (onDuplicate) onDuplicate(copy);
      break;
    }
    case HostMenuAction::moveToGroup: {
      QCoro::Task<void> moving = moveToGroup(context, host, position);
      co_await std::move(moving);
      break;
    }
    case HostMenuAction::copyCommand:
      copySshCommand(context, *host);
      break;
  }
  // Names the entry picked, not its success: a declined deletion still returns its action.
  co_return choice;
}

}  // namespace quorindal
