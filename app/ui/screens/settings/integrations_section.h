#pragma once

// The settings' integrations: the GitHub accounts with their connect and disconnect buttons, the
// Claude connector, and one row per AI provider with its stored key (masked) and the buttons
// that add, replace or remove it. Rebuilt at every change of the vault.

#include <QStringList>
#include <QWidget>

#include <vector>

class QHBoxLayout;

namespace quorindal {

class VoButton;
class VoText;

class IntegrationsSection : public QWidget {
  Q_OBJECT
 public:
  explicit IntegrationsSection(QWidget* parent = nullptr);

 private:
  struct Row {
    VoText* subtitle;
    VoButton* set;
    VoButton* remove;
  };
  void apply();
  void applyGithub();

  VoText* intro_;
  VoText* githubSubtitle_;
  VoButton* githubConnect_;
  QHBoxLayout* githubButtons_;
  QStringList githubShown_;  // the logins the disconnect buttons were made for
  std::vector<Row> rows_;
};

}  // namespace quorindal
