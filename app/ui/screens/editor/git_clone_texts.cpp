#include "ui/screens/editor/git_clone_texts.h"

namespace quorindal {
namespace git_clone_texts {

const Text noGit{"editor.clone.noGit", "git is not installed on {place}.", "git n'est pas installé sur {place}."};
const Text oldGit{"editor.clone.oldGit", "git {version} is too old on {place}: version 2.31 or later is required.",
                  "git {version} est trop ancien sur {place} : la version 2.31 ou plus récente est requise."};
const Text exists{"editor.clone.exists", "This folder already exists on {place}: choose another one.",
                  "Ce dossier existe déjà sur {place} : choisissez-en un autre."};
const Text auth{"editor.clone.auth", "GitHub denies access to this repository with this token.",
                "GitHub refuse l'accès à ce dépôt avec ce jeton."};
const Text notFound{"editor.clone.notFound", "Repository not found with this token.",
                    "Dépôt introuvable avec ce jeton."};
const Text network{"editor.clone.network", "{place} cannot reach {site}.", "{place} ne parvient pas à joindre {site}."};
const Text notConnected{"editor.clone.notConnected", "The session of {place} is not connected.",
                        "La session de {place} n'est pas connectée."};
const Text other{"editor.clone.other", "The clone failed.", "Le clonage a échoué."};

}  // namespace git_clone_texts

QString gitCloneFailureText(const AppLocalizations& t, const GitCloneResult& result, const QString& place,
                            const QString& siteHost) {
  if (!result.failure) return {};
  using namespace git_clone_texts;
  switch (*result.failure) {
    case GitCloneFailure::noGit:
      return t.text(noGit, {{"place", place}});
    case GitCloneFailure::oldGit:
      return t.text(oldGit, {{"version", result.detail.value_or(QStringLiteral("?"))}, {"place", place}});
    case GitCloneFailure::exists:
      return t.text(exists, {{"place", place}});
    case GitCloneFailure::auth:
      return t.text(auth);
    case GitCloneFailure::notFound:
      return t.text(notFound);
    case GitCloneFailure::network:
      return t.text(network, {{"place", place}, {"site", siteHost}});
    case GitCloneFailure::notConnected:
      return t.text(notConnected, {{"place", place}});
    case GitCloneFailure::other:
      return t.text(other);
  }
  return t.text(other);
}

}  // namespace quorindal
