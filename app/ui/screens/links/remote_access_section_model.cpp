/*
 * Decides what the remote access block shows and how it words the connection state, working only
 * from the values passed in. One function fills a view of flags and a share note, leaving at their
 * hidden defaults those it does not reach; the other picks the text. For totpRequired the first
 * raises the two-factor flag and the second returns an empty string, so the two have to stay in
 * step.
 */
#include "ui/screens/links/remote_access_section_model.h"

#include "l10n/app_localizations.h"
#include "ui/screens/links/links_texts.h"

namespace quorindal {

namespace {

ShareNote shareNoteOf(const LocalShareInfo& info) {
  // Without tmux nothing resumes or mirrors: that comes before the SSH server.
  if (info.multiplexer == ActivePersistence::none && info.state != LocalShareState::unsupported) {
    return ShareNote::noMultiplexer;
  }
  switch (info.state) {
    case LocalShareState::sshdOff:
      return ShareNote::sshServerOff;
    case LocalShareState::notShared:
      // The error text matters only in this state; no error, or one other than local_write_denied,
      // reads as authorizing.
      return info.error == QLatin1String("local_write_denied") ? ShareNote::cannotWrite : ShareNote::authorizing;
    case LocalShareState::shared:
    case LocalShareState::unsupported:
      break;
  }
  return ShareNote::none;
}

}  // namespace

RemoteAccessSectionView describeRemoteAccess(const RemoteAccessSectionInputs& in) {
  RemoteAccessSectionView view;
  if (!in.available) return view;
  view.shown = true;
  view.switchEnabled = in.signedIn;
  view.signInNote = !in.signedIn;
  // The device setting counts only while signed in: signed out with remoteAccess true still gives
  // a disabled switch, the sign-in note and nothing below.
  const bool running = in.signedIn && in.remoteAccess;
  view.mirrorShown = running;
  if (!running) return view;
  if (in.share) view.share = shareNoteOf(*in.share);
  view.stateShown = true;
  view.totpNote = in.state == RemoteAccessState::totpRequired;
  return view;
}

QString remoteAccessStateText(const AppLocalizations& t, RemoteAccessState state, int activeSessions,
                              std::optional<int> lastCloseCode) {
  using namespace links_texts;
  switch (state) {
    case RemoteAccessState::listening:
      if (activeSessions <= 0) return t.text(reachable);
      return t.count(reachableSessions, activeSessions);
    case RemoteAccessState::off:
    case RemoteAccessState::connecting:
      // Off only shows while the host is about to switch the listener on.
      return t.text(connectingToRelay);
    case RemoteAccessState::retrying:
      if (!lastCloseCode) return t.text(relayUnreachable);
      return t.text(relayClosed, {{"code", QString::number(*lastCloseCode)}});
    case RemoteAccessState::unavailable:
      return t.text(relayUnavailable);
    case RemoteAccessState::totpRequired:
      break;
  }
  return {};
}

}  // namespace quorindal
