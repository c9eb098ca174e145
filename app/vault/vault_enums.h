#pragma once

// The enumerations that vault records use, with the value names under which they are stored.

#include "core/group_color.h"

#include <QString>

#include <array>
#include <optional>

namespace quorindal {

// How a host's remote shell survives between connections. `auto_` is stored as "auto".
enum class SessionPersistence { auto_, tmux, screen, none };
enum class SshKeyAlgorithm { ed25519, rsa, ecdsa };
enum class PortForwardKind { local, remote, dynamic };
enum class DbEngine { mysql, mariadb, postgres };
enum class QuickUnlockMode { off, authenticator, automatic };

QString valueName(SessionPersistence value);
QString valueName(SshKeyAlgorithm value);
QString valueName(PortForwardKind value);
QString valueName(GroupColor value);
QString valueName(DbEngine value);
QString valueName(QuickUnlockMode value);

// Every value of an enumeration, in declaration order.
template <class E>
struct EnumValues;
template <>
struct EnumValues<SessionPersistence> {
  static constexpr std::array values{SessionPersistence::auto_, SessionPersistence::tmux, SessionPersistence::screen,
                                     SessionPersistence::none};
};
template <>
struct EnumValues<SshKeyAlgorithm> {
  static constexpr std::array values{SshKeyAlgorithm::ed25519, SshKeyAlgorithm::rsa, SshKeyAlgorithm::ecdsa};
};
template <>
struct EnumValues<PortForwardKind> {
  static constexpr std::array values{PortForwardKind::local, PortForwardKind::remote, PortForwardKind::dynamic};
};
template <>
struct EnumValues<GroupColor> {
  static constexpr std::array values{GroupColor::slate, GroupColor::blue,   GroupColor::teal,  GroupColor::violet,
                                     GroupColor::rose,  GroupColor::orange, GroupColor::brown, GroupColor::graphite};
};
template <>
struct EnumValues<DbEngine> {
  static constexpr std::array values{DbEngine::mysql, DbEngine::mariadb, DbEngine::postgres};
};
template <>
struct EnumValues<QuickUnlockMode> {
  static constexpr std::array values{QuickUnlockMode::off, QuickUnlockMode::authenticator, QuickUnlockMode::automatic};
};

// The value whose name is `name` exactly, or none.
template <class E>
std::optional<E> enumFromName(const QString& name) {
  for (E value : EnumValues<E>::values) {
    if (valueName(value) == name) return value;
  }
  return std::nullopt;
}

// The usual server port of a database engine.
inline int defaultPort(DbEngine engine) { return engine == DbEngine::postgres ? 5432 : 3306; }

}  // namespace quorindal
