#include "ui/app/nav_controller.h"

namespace quorindal {

NavController::NavController(NavState initial, QObject* parent)
    : QObject(parent), state_(std::move(initial)), lastParcSection_(parcSectionOr(current().target)) {}

void NavController::publish(NavState next) {
  lastParcSection_ = parcSectionOr(next.target, lastParcSection_);
  state_.set(std::move(next));
}

void NavController::openSession(const QString& id) {
  change({.target = SessionTarget{id},
          .phoneTab = PhoneTab::sessions,
          .phoneSessionOpen = true,
          .lastSessionId = id,
          .clearSecondary = current().secondarySessionId == id});
}

void NavController::openEditor(const std::optional<QString>& id) {
  change({.target = EditorTarget{id}, .phoneTab = PhoneTab::sessions, .phoneSessionOpen = true});
}

void NavController::openData(const std::optional<QString>& connectionId) {
  change({.target = DataTarget{connectionId}, .phoneTab = PhoneTab::sessions, .phoneSessionOpen = true});
}

void NavController::openBrowser() {
  change({.target = BrowserTarget{}, .phoneTab = PhoneTab::sessions, .phoneSessionOpen = true});
}

void NavController::openParc(std::optional<ParcSection> section) {
  const ParcSection shown = section.value_or(parcSectionOr(current().target, lastParcSection_));
  change({.target = ParcTarget{shown}, .phoneTab = PhoneTab::parc});
}

void NavController::openVault() { change({.target = VaultTarget{}, .phoneTab = PhoneTab::vault}); }

void NavController::openSettings() { change({.target = SettingsTarget{}, .phoneTab = PhoneTab::settings}); }

void NavController::setSftp(bool open) {
  if (open) {
    change({.sftpOpen = true, .assistantOpen = false});
  } else {
    change({.sftpOpen = false, .filesFullscreen = false});
  }
}

void NavController::toggleSftp() { setSftp(!current().sftpOpen); }

void NavController::setFilesFullscreen(bool on) {
  if (on) {
    change({.sftpOpen = true, .filesFullscreen = true, .assistantOpen = false});
  } else {
    change({.filesFullscreen = false});
  }
}

void NavController::toggleFilesFullscreen() {
  const NavState& now = current();
  change({.sftpOpen = true, .filesFullscreen = !now.sftpOpen || !now.filesFullscreen, .assistantOpen = false});
}

void NavController::revealInFiles(const QString& path) {
  const int serial = current().filesReveal ? current().filesReveal->serial + 1 : 1;
  change({.sftpOpen = true, .assistantOpen = false, .filesReveal = FilesRevealRequest{path, serial}});
}

bool NavController::takeFilesReveal(int serial) {
  if (serial <= filesRevealTaken_) return false;
  filesRevealTaken_ = serial;
  return true;
}

void NavController::setAssistant(bool open) {
  if (open) {
    change({.sftpOpen = false, .filesFullscreen = false, .assistantOpen = true});
  } else {
    change({.assistantOpen = false});
  }
}

void NavController::toggleAssistant() { setAssistant(!current().assistantOpen); }

void NavController::splitWith(const std::optional<QString>& id) {
  change({.secondarySessionId = id, .clearSecondary = !id});
}

void NavController::toggleRail() { change({.railCollapsed = !current().railCollapsed}); }

void NavController::closePhoneSession() { change({.phoneSessionOpen = false}); }

void NavController::setPhoneTab(PhoneTab tab) {
  const NavState& now = current();
  WorkspaceTarget target = now.target;
  switch (tab) {
    case PhoneTab::sessions:
      if (now.lastSessionId) target = SessionTarget{*now.lastSessionId};
      break;
    case PhoneTab::parc:
      target = ParcTarget{parcSectionOr(now.target, lastParcSection_)};
      break;
    case PhoneTab::vault:
      target = VaultTarget{};
      break;
    case PhoneTab::settings:
      target = SettingsTarget{};
      break;
  }
  change({.target = target, .phoneTab = tab});
}

void NavController::sessionGone(const QString& id, const QStringList& openIds) {
  const NavState& now = current();
  NavState next = now.copyWith({.clearSecondary = now.secondarySessionId == id});

  const auto* session = std::get_if<SessionTarget>(&now.target);
  const std::optional<QString> shown = session ? std::optional<QString>(session->id) : now.lastSessionId;
  if (shown != id) {
    publish(std::move(next));
    return;
  }
  if (!openIds.isEmpty()) {
    publish(next.copyWith({.target = SessionTarget{openIds.last()}, .lastSessionId = openIds.last()}));
    return;
  }
  NavState home;
  home.target = ParcTarget{parcSectionOr(now.target)};
  home.railCollapsed = now.railCollapsed;
  home.phoneTab = now.phoneTab;
  publish(std::move(home));
}

void NavController::editorGone(const QString& id, const QStringList& openIds) {
  const NavState& now = current();
  const auto* editor = std::get_if<EditorTarget>(&now.target);
  if (!editor || editor->id != id) return;
  if (now.lastSessionId && openIds.contains(*now.lastSessionId)) {
    change({.target = SessionTarget{*now.lastSessionId}});
  } else if (!openIds.isEmpty()) {
    change({.target = SessionTarget{openIds.last()}, .lastSessionId = openIds.last()});
  } else {
    change({.target = ParcTarget{ParcSection::hosts}, .phoneSessionOpen = false});
  }
}

}  // namespace quorindal
