#pragma once

// The keychain's and known hosts' views in a shown window over the
// application's state (a real vault, a session list the test fills, the
// engine's key installer), driven as a person would.

#include "engine/engine_key_installer.h"
#include "ui/integration/file_dialogs.h"
#include "ui/shell/shell_window.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_themes.h"
#include "ui/theme/vo_theme_scope.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_interactive.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_text_field.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace quorindal::test {

// Answers the open dialog with the path the test put in, or none.
class AnsweringFileDialogs : public FileDialogs {
 public:
  QCoro::Task<std::optional<QString>> chooseFileToOpen(QWidget*, QStringList) override {
    std::optional<QString> given = openAnswer;  // co_return moves from an lvalue
    co_return given;
  }
  QCoro::Task<std::optional<QString>> chooseFileToSave(QWidget*, QString, QString) override { co_return std::nullopt; }
  QCoro::Task<std::optional<QString>> chooseFolder(QWidget*, std::optional<QString>) override {
    co_return std::nullopt;
  }
  std::optional<QString> openAnswer;
};

struct ParcState : ShellState {
  explicit ParcState(std::shared_ptr<AnsweringFileDialogs> answering = std::make_shared<AnsweringFileDialogs>())
      : ShellState(nullptr, {ProviderContainer::overrideWithValue(fileDialogsProvider,
                                                                  std::static_pointer_cast<FileDialogs>(answering))}),
        dialogs(std::move(answering)) {
    container->read(engineProvider)->keyInstaller = &installer;
  }
  std::shared_ptr<AnsweringFileDialogs> dialogs;
  EngineKeyInstaller installer;
};

class ParcWindow : public ShellWindow {
 public:
  ParcWindow(ProviderContainer& container, QSize size = {1280, 800}) : ShellWindow(container, size) {}

  template <class T = QWidget>
  T* find(const QString& name) const {
    // The newest open route first: a sheet's controls before the page's.
    const QList<VoModalRoute*> routes = VoModalRoute::openRoutes(this);
    for (auto it = routes.rbegin(); it != routes.rend(); ++it) {
      if ((*it)->isClosing()) continue;
      if (T* found = (*it)->findChild<T*>(name)) return found;
    }
    for (T* found : findChildren<T*>(name)) {
      if (found->isVisible()) return found;
    }
    return nullptr;
  }
  void click(const QString& name) const {
    auto* target = find<VoInteractive>(name);
    ASSERT_NE(target, nullptr) << name.toStdString();
    QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
    QCoreApplication::processEvents();
  }
  void type(const QString& field, const QString& text) const {
    auto* input = find<VoTextField>(field);
    ASSERT_NE(input, nullptr) << field.toStdString();
    input->editor()->setFocus();
    if (auto* line = qobject_cast<QLineEdit*>(input->editor())) line->clear();
    if (auto* lines = qobject_cast<QPlainTextEdit*>(input->editor())) lines->clear();
    QTest::keyClicks(input->editor(), text);
  }
  // Pastes `text` into a field the way the clipboard does: all at once.
  void paste(const QString& field, const QString& text) const {
    auto* input = find<VoTextField>(field);
    ASSERT_NE(input, nullptr) << field.toStdString();
    input->editor()->setFocus();
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(input->editor(), Qt::Key_V, Qt::ControlModifier);
  }
  QString errorOf(const QString& field) const {
    auto* input = find<VoTextField>(field);
    if (!input) return QStringLiteral("<no field>");
    for (VoText* text : input->findChildren<VoText*>()) {
      if (text->isVisible() && text->style().color == Vo::of(input).colors.danger) return text->text();
    }
    return QString();
  }
  // Pictures of the window in a light and a dark theme, into
  // /tmp/quorindal-parc-shots.
  void shoot(const QString& name) {
    for (const bool dark : {false, true}) {
      VoColors colors = appThemes().first();
      for (const VoColors& candidate : appThemes()) {
        if (candidate.isDark() == dark) {
          colors = candidate;
          break;
        }
      }
      Vo vo = buildAppTheme(colors, VoDensity::desktop, true, true, VoType().fontFamily).vo;
      vo.motion.reduced = true;
      VoThemeScope::install(this, vo);
      // The window stands for the application's root, which paints the theme's
      // background.
      QPalette palette = this->palette();
      palette.setColor(QPalette::Window, vo.colors.background);
      setPalette(palette);
      setAutoFillBackground(true);
      QCoreApplication::processEvents();
      QImage image(size(), QImage::Format_ARGB32);
      render(&image);
      QDir().mkpath("/tmp/quorindal-parc-shots");
      image.save("/tmp/quorindal-parc-shots/" + name + (dark ? "-dark" : "-light") + ".png");
    }
  }
};

}  // namespace quorindal::test
