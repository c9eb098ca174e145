#pragma once

#include <QWidget>

#include <array>

#include <functional>
#include <optional>

namespace quorindal {

class VoButton;
class VoText;

// A pane with nothing to show yet: one mark, title, optional body and up to two actions.
class VoEmptyState : public QWidget {
  Q_OBJECT

 public:
  struct Options {
    QString title;
    std::optional<QString> body;
    std::optional<QString> primaryLabel;
    std::function<void()> onPrimary;
    std::optional<QString> secondaryLabel;
    std::function<void()> onSecondary;
    bool compact = false;
    // Shown instead of the signal mark (a service's own mark, say); the state takes it.
    QWidget* mark = nullptr;
  };
  explicit VoEmptyState(const Options& options, QWidget* parent = nullptr);

  // Another language: the title and the body (of a state made with one).
  void setTexts(const QString& title, const std::optional<QString>& body = std::nullopt);

  VoButton* primaryButton() const { return primary_; }
  VoButton* secondaryButton() const { return secondary_; }

 private:
  VoText* title_ = nullptr;
  VoText* body_ = nullptr;
  VoButton* primary_ = nullptr;
  VoButton* secondary_ = nullptr;
};

// Loading placeholder: `count` rows of grey bars at the dense list's row height.
class VoSkeletonRows : public QWidget {
  Q_OBJECT

 public:
  explicit VoSkeletonRows(int count, const std::optional<QString>& label = std::nullopt, QWidget* parent = nullptr);

  int rowHeight() const;
  // Widths of the three bars of row i.
  static std::array<int, 3> barWidths(int row);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int count_;
};

// Loading failed: mark in the danger colour, title, detail and a retry button.
class VoErrorState : public QWidget {
  Q_OBJECT

 public:
  VoErrorState(const QString& title, const QString& detail, const QString& retryLabel, std::function<void()> onRetry,
               QWidget* parent = nullptr);
  VoButton* retryButton() const { return retry_; }

 private:
  VoButton* retry_ = nullptr;
};

}  // namespace quorindal
