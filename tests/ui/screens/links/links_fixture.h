#pragma once

// The link screens over a shell state with a session linker of the tests' own: it plans from a
// table, records what it is asked, and answers each link with the final form the test sets.

#include "ssh/links/session_linker.h"
#include "ui/shell/shell_window.h"

#include <QMap>

namespace quorindal::test {

class FakeSessionLinker : public SessionLinker {
 public:
  struct Asked {
    QList<LinkTargetRequest> requests;
    std::chrono::milliseconds duration;
  };

  LinkTargetPlan planFor(const QString& hostId) const override {
    return plans.value(hostId, LinkTargetPlan{hostId, LinkMechanism::agent, std::nullopt});
  }
  LinkTargetPlan planForDevice() const override { return devicePlan; }
  bool deviceTargetSupported() const override { return true; }
  QCoro::Task<SessionLink> link(TerminalSession&, QList<LinkTargetRequest> requests,
                                std::chrono::milliseconds duration) override {
    asked.append({requests, duration});
    co_return answer;
  }
  QCoro::Task<void> revoke(TerminalSession&, QString linkId, std::optional<QString> alias) override {
    revoked.append(linkId + (alias ? "/" + *alias : QString()));
    co_return;
  }
  void setSignDecider(AgentSignDecider) override {}

  QMap<QString, LinkTargetPlan> plans;
  LinkTargetPlan devicePlan{"this-device", LinkMechanism::ephemeralKey, std::nullopt};
  SessionLink answer;
  QList<Asked> asked;
  QStringList revoked;
};

// A session whose links the test sets.
class LinkedSession : public SessionWithTerminal {
 public:
  using SessionWithTerminal::SessionWithTerminal;
  SessionLinks links() const override { return linkList; }
  void setLinks(const QList<SessionLink>& links) {
    linkList.clear();
    for (const SessionLink& link : links) linkList.append(std::make_shared<const SessionLink>(link));
    Q_EMIT linksChanged();
  }
  SessionLinks linkList;
};

inline SessionLinkTarget target(const QString& alias, SessionLinkState state, std::optional<QString> code = {},
                                LinkMechanism mechanism = LinkMechanism::agent) {
  SessionLinkTarget t;
  t.alias = alias;
  t.state = state;
  t.errorCode = std::move(code);
  t.mechanism = mechanism;
  return t;
}

inline SessionLink linkOf(const QString& id, QList<SessionLinkTarget> targets, SessionLinkState state) {
  SessionLink link;
  link.id = id;
  link.targets = std::move(targets);
  link.state = state;
  link.expiresAt = QDateTime(QDate(2026, 5, 1), QTime(18, 30)).toUTC();
  return link;
}

// A shell state that offers the fake linker (or none), with one connected session on the
// vault host "h-web", shown.
struct LinksState {
  explicit LinksState(bool withLinker = true)
      : shell(nullptr, withLinker ? QList<ProviderContainer::Override>{ProviderContainer::overrideWithValue(
                                        sessionLinkerProvider, std::shared_ptr<SessionLinker>(&linker, [](auto*) {}))}
                                  : QList<ProviderContainer::Override>{}) {
    session = std::make_shared<LinkedSession>("s1", "h-web", "web");
    session->status.state = LinkState::connected;
    shell.manager.add(session);
    shell.nav().openSession("s1");
  }

  FakeSessionLinker linker;
  ShellState shell;
  std::shared_ptr<LinkedSession> session;
};

}  // namespace quorindal::test
