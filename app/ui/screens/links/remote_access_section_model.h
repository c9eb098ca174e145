#pragma once

// What the remote access block of the settings shows, from the state it follows: the pure part
// of the section, tested without a window.

#include "core/remote_access_actions.h"
#include "ssh/links/local_share_info.h"

#include <QString>

#include <optional>

namespace quorindal {

class AppLocalizations;

struct RemoteAccessSectionInputs {
  bool available = false;  // a remote-access capability exists
  bool signedIn = false;
  bool remoteAccess = true;  // this device's settings
  bool mirrorRemote = true;
  std::optional<LocalShareInfo> share;  // none without a local-share capability
  RemoteAccessState state = RemoteAccessState::off;
  int activeSessions = 0;
  std::optional<int> lastCloseCode;
};

// The note about sharing this computer, first matching condition.
enum class ShareNote { none, noMultiplexer, sshServerOff, cannotWrite, authorizing };

struct RemoteAccessSectionView {
  bool shown = false;          // the whole section; nothing at all without the capability
  bool switchEnabled = false;  // the remote access switch can be changed (signed in)
  bool mirrorShown = false;
  bool signInNote = false;
  ShareNote share = ShareNote::none;
  bool stateShown = false;  // the state note, or the two-factor note for `totpRequired`
  bool totpNote = false;
};

RemoteAccessSectionView describeRemoteAccess(const RemoteAccessSectionInputs& in);

// The state note's text; empty for `totpRequired`, which shows the two-factor note instead.
QString remoteAccessStateText(const AppLocalizations& t, RemoteAccessState state, int activeSessions,
                              std::optional<int> lastCloseCode);

}  // namespace quorindal
