#include "core/pam_password_check.h"

#include "core/worker.h"

#include <QByteArray>
#include <QCoroFuture>
#include <QFile>
#include <QFuture>

#include <pwd.h>
#include <sodium.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#ifdef QUORINDAL_HAS_PAM
#include <security/pam_appl.h>
#endif

namespace quorindal {
namespace {

void wipe(QByteArray& bytes) {
  if (!bytes.isEmpty()) sodium_memzero(bytes.data(), static_cast<size_t>(bytes.size()));
  bytes.clear();
}

#ifdef QUORINDAL_HAS_PAM

// What the conversation hands PAM, and what PAM told the user on the way.
struct Conversation {
  const QByteArray* password = nullptr;
  bool answered = false;
  QString lastMessage;
};

// Answers the first hidden prompt with the password. A second one (a one-time code of a
// second factor) cannot be answered from a single password field: the conversation fails.
int converse(int count, const struct pam_message** messages, struct pam_response** responses, void* data) {
  if (count <= 0 || count > PAM_MAX_NUM_MSG) return PAM_CONV_ERR;
  auto* conversation = static_cast<Conversation*>(data);
  auto* replies = static_cast<pam_response*>(std::calloc(static_cast<size_t>(count), sizeof(pam_response)));
  if (!replies) return PAM_BUF_ERR;
  auto fail = [&] {
    for (int i = 0; i < count; ++i) {
      if (replies[i].resp) {
        sodium_memzero(replies[i].resp, std::strlen(replies[i].resp));
        std::free(replies[i].resp);
      }
    }
    std::free(replies);
    return PAM_CONV_ERR;
  };
  for (int i = 0; i < count; ++i) {
    const pam_message* message = messages[i];
    switch (message->msg_style) {
      case PAM_PROMPT_ECHO_OFF: {
        if (conversation->answered) return fail();
        const QByteArray& password = *conversation->password;
        char* copy = static_cast<char*>(std::calloc(static_cast<size_t>(password.size()) + 1, 1));
        if (!copy) return fail();
        std::memcpy(copy, password.constData(), static_cast<size_t>(password.size()));
        replies[i].resp = copy;
        conversation->answered = true;
        break;
      }
      case PAM_ERROR_MSG:
      case PAM_TEXT_INFO:
        if (message->msg) conversation->lastMessage = QString::fromUtf8(message->msg).trimmed().left(500);
        break;
      default:  // a visible question (a user name) was not expected: the user is given
        return fail();
    }
  }
  *responses = replies;
  return PAM_SUCCESS;
}

PasswordCheckAnswer::Status statusOf(int code) {
  switch (code) {
    case PAM_SUCCESS:
      return PasswordCheckAnswer::Status::accepted;
    case PAM_AUTH_ERR:
    case PAM_USER_UNKNOWN:
    case PAM_CRED_INSUFFICIENT:
      return PasswordCheckAnswer::Status::refused;
    case PAM_MAXTRIES:
      return PasswordCheckAnswer::Status::lockedOut;
    default:  // the account may not log in now, or the stack itself failed
      return PasswordCheckAnswer::Status::failed;
  }
}

PasswordCheckAnswer runCheck(const QByteArray& service, const std::optional<QByteArray>& configDir,
                             const QByteArray& user, QByteArray password) {
  Conversation conversation;
  conversation.password = &password;
  const pam_conv conv{&converse, &conversation};
  pam_handle_t* handle = nullptr;
  int code = pam_start_confdir(service.constData(), user.constData(), &conv,
                               configDir ? configDir->constData() : nullptr, &handle);
  PasswordCheckAnswer answer;
  if (code != PAM_SUCCESS) {
    wipe(password);
    answer.message = handle ? QString::fromUtf8(pam_strerror(handle, code)) : QStringLiteral("pam_start failed");
    if (handle) pam_end(handle, code);
    return answer;
  }
  code = pam_authenticate(handle, 0);
  // An account that may not log in now (expired, locked by an administrator) does not unlock.
  if (code == PAM_SUCCESS) code = pam_acct_mgmt(handle, 0);
  if (code == PAM_NEW_AUTHTOK_REQD) code = PAM_SUCCESS;  // the password is right, only due for a change
  wipe(password);
  answer.status = statusOf(code);
  answer.message =
      !conversation.lastMessage.isEmpty() ? conversation.lastMessage : QString::fromUtf8(pam_strerror(handle, code));
  pam_end(handle, code);
  return answer;
}

#endif

}  // namespace

PamPasswordCheck::PamPasswordCheck(QString service, std::optional<QString> configDir)
    : service_(std::move(service)), configDir_(std::move(configDir)) {}

bool PamPasswordCheck::supported() {
#ifdef QUORINDAL_HAS_PAM
  return true;
#else
  return false;
#endif
}

QString PamPasswordCheck::currentUser() {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_name) {
    return {};
  }
  return QString::fromLocal8Bit(found->pw_name);
}

QCoro::Task<PasswordCheckAnswer> PamPasswordCheck::check(QString user, QString password) const {
  QByteArray secret = password.toUtf8();
  password.clear();
#ifdef QUORINDAL_HAS_PAM
  if (user.isEmpty()) {
    wipe(secret);
    co_return PasswordCheckAnswer{PasswordCheckAnswer::Status::failed, QStringLiteral("unknown user")};
  }
  const QByteArray service = service_.toUtf8();
  const std::optional<QByteArray> configDir =
      configDir_ ? std::optional<QByteArray>(QFile::encodeName(*configDir_)) : std::nullopt;
  const QByteArray name = user.toLocal8Bit();
  // The worker takes the only copy of the secret and wipes it.
  auto held = std::make_shared<QByteArray>(std::move(secret));
  QFuture<PasswordCheckAnswer> checking = runOnWorker<PasswordCheckAnswer>([service, configDir, name, held] {
    QByteArray taken = std::move(*held);
    return runCheck(service, configDir, name, std::move(taken));
  });
  co_return co_await checking;
#else
  wipe(secret);
  co_return PasswordCheckAnswer{PasswordCheckAnswer::Status::failed, QStringLiteral("built without PAM")};
#endif
}

}  // namespace quorindal
