// The sentence of each failed clone, in both languages, with the place and the site named.
#include "ui/screens/editor/git_clone_texts.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace quorindal {
namespace {

// Walks one table through both languages. The failures that carry a detail show which sentences
// use it: oldGit prints the version, while auth with "x" and other with "boom" leave it out.
TEST(GitCloneFailureText, EachFailureHasItsSentenceInBothLanguages) {
  // The languages are asked for by locale, so the result doesn't depend on the language of the
  // machine that runs the test.
  const AppLocalizations& en = AppLocalizations::ofLocale(QLocale(QLocale::English));
  const AppLocalizations& fr = AppLocalizations::ofLocale(QLocale(QLocale::French));
  struct Case {
    GitCloneResult result;
    const char* english;
    const char* french;
  };
  // An oldGit failure without a version prints "?" in its place, and a success gives an empty
  // text.
  const Case cases[] = {
      {GitCloneResult::failed(GitCloneFailure::noGit), "git is not installed on web-1.",
       "git n'est pas installé sur web-1."},
      {GitCloneResult::failed(GitCloneFailure::oldGit, "2.30.1"),
       "git 2.30.1 is too old on web-1: version 2.31 or later is required.",
       "git 2.30.1 est trop ancien sur web-1 : la version 2.31 ou plus récente est requise."},
      {GitCloneResult::failed(GitCloneFailure::oldGit), "git ? is too old on web-1: version 2.31 or later is required.",
       "git ? est trop ancien sur web-1 : la version 2.31 ou plus récente est requise."},
      {GitCloneResult::failed(GitCloneFailure::exists), "This folder already exists on web-1: choose another one.",
       "Ce dossier existe déjà sur web-1 : choisissez-en un autre."},
      {GitCloneResult::failed(GitCloneFailure::auth, "x"), "GitHub denies access to this repository with this token.",
       "GitHub refuse l'accès à ce dépôt avec ce jeton."},
      {GitCloneResult::failed(GitCloneFailure::notFound), "Repository not found with this token.",
       "Dépôt introuvable avec ce jeton."},
      {GitCloneResult::failed(GitCloneFailure::network), "web-1 cannot reach github.com.",
       "web-1 ne parvient pas à joindre github.com."},
      {GitCloneResult::failed(GitCloneFailure::notConnected), "The session of web-1 is not connected.",
       "La session de web-1 n'est pas connectée."},
      {GitCloneResult::failed(GitCloneFailure::other, "boom"), "The clone failed.", "Le clonage a échoué."},
      {GitCloneResult::success("/x"), "", ""},
  };
  for (const Case& c : cases) {
    // Names the failing row by its English sentence; the success row has an empty one.
    SCOPED_TRACE(c.english);
    EXPECT_EQ(gitCloneFailureText(en, c.result, "web-1"), QString::fromUtf8(c.english));
    // The French literals hold accented letters, so they are decoded as UTF-8 before comparing.
    EXPECT_EQ(gitCloneFailureText(fr, c.result, "web-1"), QString::fromUtf8(c.french));
  }
  // The fourth argument replaces the site; without it, the network row above names github.com.
  EXPECT_EQ(gitCloneFailureText(en, GitCloneResult::failed(GitCloneFailure::network), "here", "ghe.example.com"),
            "here cannot reach ghe.example.com.");
}

}  // namespace
}  // namespace quorindal
