#pragma once

// The settings' integrations: one row per AI provider with its stored key (masked) and the
// buttons that add, replace or remove it. Rebuilt at every change of the vault.

#include <QWidget>

#include <vector>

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

  VoText* intro_;
  std::vector<Row> rows_;
};

}  // namespace quorindal
