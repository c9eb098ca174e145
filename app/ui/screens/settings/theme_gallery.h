#pragma once

// The theme gallery: a card per app theme (and one that follows the system) with a miniature
// window in its colours, flowing in 3, 2 or 1 columns; the light/dark filter lives in the
// state container for as long as it does.

#include "core/notifier.h"
#include "ui/app/provider_container.h"
#include "ui/screens/settings/theme_gallery_model.h"
#include "ui/widgets/vo_interactive.h"

#include <QMap>
#include <QWidget>

namespace quorindal {

extern const Provider<Notifier<ThemeFilter>> themeFilterProvider;

class VoText;

// Draws a miniature application window in `colors`, filling `box`.
void paintThemeMini(QPainter& painter, const QRectF& box, const VoColors& colors);

class ThemeCard : public VoInteractive {
  Q_OBJECT

 public:
  explicit ThemeCard(const QString& themeId, QWidget* parent = nullptr);

  void showTheme(const QString& name, const QString& tag, bool selected);
  QString themeId() const { return themeId_; }
  QString tagText() const;
  static int heightFor(const Vo& vo);

 protected:
  void paintContent(QPainter& painter, const VoInteractionState& state) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QString themeId_;
  VoText* name_;
  VoText* tag_;
  QWidget* check_;
};

class ThemeGallery : public QWidget {
  Q_OBJECT

 public:
  explicit ThemeGallery(QWidget* parent = nullptr);

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override { return {640, heightForWidth(640)}; }
  // The cards shown now, in order.
  QList<ThemeCard*> shownCards() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void refresh();
  void place();

  QList<ThemeCard*> cards_;  // "system" first, then every app theme
  QList<ThemeCardModel> shown_;
};

}  // namespace quorindal
