#include "ui/screens/files/entry_name_dialog.h"

#include "l10n/app_localizations.h"
#include "ssh/editor/language_detection.h"
#include "ui/screens/files/files_dialog_frame.h"
#include "ui/screens/files/files_texts.h"
#include "ui/theme/vo.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_dialog.h"
#include "ui/widgets/vo_icon_button.h"
#include "ui/widgets/vo_menu.h"
#include "ui/widgets/vo_modal_route.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_text_field.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>

namespace quorindal {

bool isValidEntryName(const QString& name) {
  return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
         !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

std::pair<QString, QString> splitFileName(const QString& name) {
  const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  if (slash + 1 >= dot) return {name, QString()};
  return {name.left(dot), name.mid(dot + 1)};
}

int entryNameSelectionEnd(const QString& initial) {
  const qsizetype dot = initial.lastIndexOf(QLatin1Char('.'));
  return dot > 0 ? int(dot) : int(initial.size());
}

QString fullFileName(const QString& name, const QString& extension) {
  const QString stem = name.trimmed();
  QString ext = extension.trimmed();
  while (ext.startsWith(QLatin1Char('.'))) ext.remove(0, 1);
  return ext.isEmpty() ? stem : stem + QLatin1Char('.') + ext;
}

const QStringList& offeredExtensions() {
  static const QStringList extensions{"txt",  "md",  "sh",   "py",  "js",   "ts",  "json", "yaml", "php",
                                      "html", "css", "dart", "sql", "conf", "env", "xml",  "ini",  "log"};
  return extensions;
}

namespace {

QLineEdit* lineOf(VoTextField* field) { return qobject_cast<QLineEdit*>(field->editor()); }

QWidget* entryNameForm(VoModalRoute& route, const QString& title, const QString& initial) {
  QPointer<VoModalRoute> open(&route);
  const AppLocalizations& t = AppLocalizations::inEffect(&route);
  auto field = std::make_shared<QPointer<VoTextField>>();
  auto submit = [open, field, &t] {
    if (!open || !*field) return;
    const QString name = (*field)->text().trimmed();
    if (isValidEntryName(name)) {
      open->pop(name);
    } else {
      (*field)->setError(t.text(files_texts::invalidName));
    }
  };
  FilesDialogFrame frame =
      filesDialogFrame(route, title, t.text(files_texts::done), QStringLiteral("entry-name-ok"), submit);
  VoTextFieldOptions options;
  options.mono = true;
  options.autofocus = true;
  options.onSubmitted = [submit](const QString&) { submit(); };
  options.onChanged = [field](const QString&) {
    if (*field) (*field)->setError(std::nullopt);
  };
  auto* text = new VoTextField(options, frame.root);
  text->setObjectName(QStringLiteral("entry-name"));
  text->setText(initial);
  lineOf(text)->setSelection(0, entryNameSelectionEnd(initial));
  *field = text;
  frame.content->addWidget(text);
  return frame.root;
}

QWidget* fileNameForm(VoModalRoute& route, const QString& title, const FileNameOptions& options) {
  QPointer<VoModalRoute> open(&route);
  const AppLocalizations& t = AppLocalizations::inEffect(&route);
  struct Fields {
    QPointer<VoTextField> name;
    QPointer<VoTextField> extension;
    QPointer<VoText> language;
  };
  auto fields = std::make_shared<Fields>();
  const bool allowPath = options.allowPath;
  auto submit = [open, fields, allowPath, &t] {
    if (!open || !fields->name || !fields->extension) return;
    const QString full = fullFileName(fields->name->text(), fields->extension->text());
    const QString tested = allowPath ? full.section(QLatin1Char('/'), -1) : full;
    if (isValidEntryName(tested) && !fields->extension->text().contains(QLatin1Char('/'))) {
      open->pop(full);
    } else {
      fields->name->setError(t.text(files_texts::invalidName));
    }
  };
  auto refresh = [fields, &t] {
    if (!fields->name || !fields->extension || !fields->language) return;
    fields->name->setError(std::nullopt);
    const QString full = fullFileName(fields->name->text(), fields->extension->text());
    const QString last = full.isEmpty() ? QStringLiteral("f") : full.section(QLatin1Char('/'), -1);
    fields->language->setText(t.text(files_texts::language, {{"language", LanguageDetection::detect(last).label}}));
  };
  FilesDialogFrame frame =
      filesDialogFrame(route, title, options.confirmLabel.isEmpty() ? t.text(files_texts::done) : options.confirmLabel,
                       QStringLiteral("file-name-ok"), submit);
  const auto [stem, extension] = splitFileName(options.initial);

  auto* row = new QHBoxLayout;
  row->setSpacing(8);
  VoTextFieldOptions nameOptions;
  nameOptions.label = t.text(files_texts::name);
  nameOptions.mono = true;
  nameOptions.autofocus = true;
  nameOptions.onSubmitted = [submit](const QString&) { submit(); };
  nameOptions.onChanged = [refresh](const QString&) { refresh(); };
  auto* name = new VoTextField(nameOptions, frame.root);
  name->setObjectName(QStringLiteral("file-name"));
  name->setText(stem);
  lineOf(name)->selectAll();
  fields->name = name;
  row->addWidget(name, 1);

  auto* pick = new VoIconButton(VoGlyph::chevronDown, t.text(files_texts::pickExtension));
  pick->setObjectName(QStringLiteral("file-extension-pick"));
  VoTextFieldOptions extensionOptions;
  extensionOptions.label = t.text(files_texts::extension);
  extensionOptions.hint = t.text(files_texts::noExtension);
  extensionOptions.mono = true;
  extensionOptions.onSubmitted = [submit](const QString&) { submit(); };
  extensionOptions.onChanged = [refresh](const QString&) { refresh(); };
  auto* dot = new VoText(QStringLiteral("."), [](const Vo& vo) { return vo.type.mono(); });
  extensionOptions.prefix = dot;
  extensionOptions.suffix = pick;
  auto* ext = new VoTextField(extensionOptions, frame.root);
  ext->setObjectName(QStringLiteral("file-extension"));
  ext->setText(extension);
  ext->setFixedWidth(140);
  fields->extension = ext;
  row->addWidget(ext);
  frame.content->addLayout(row);

  QPointer<VoIconButton> pickButton(pick);
  pick->setOnPressed([fields, pickButton, &t, refresh] {
    if (!pickButton) return;
    VoMenuEntries<QString> items;
    for (const QString& e : offeredExtensions()) {
      VoMenuItem<QString> item{e, QStringLiteral(".") + e};
      item.detail = LanguageDetection::detect(QStringLiteral("f.") + e).label;
      items.push_back(item);
    }
    items.push_back(VoMenuItem<QString>{QString(), t.text(files_texts::noExtension)});
    const QPoint corner = pickButton->mapToGlobal(QPoint(0, pickButton->height()));
    [](QWidget* over, VoMenuEntries<QString> items, QPoint at, std::shared_ptr<Fields> fields,
       std::function<void()> refresh) -> QCoro::Task<void> {
      QCoro::Task<std::optional<QString>> choosing = showVoMenu<QString>(over, std::move(items), at);
      const std::optional<QString> chosen = co_await std::move(choosing);
      if (!chosen || !fields->extension) co_return;
      fields->extension->setText(*chosen);
      refresh();
    }(pickButton, std::move(items), corner, fields, refresh);
  });

  auto* language = new VoText(
      QString(), [](const Vo& vo) { return vo.type.smallMuted(); }, frame.root);
  language->setObjectName(QStringLiteral("file-language"));
  fields->language = language;
  frame.content->addWidget(language);
  if (!options.helper.isEmpty()) {
    auto* helper = new VoText(
        options.helper, [](const Vo& vo) { return vo.type.ui(11, vo.colors.inkMuted); }, frame.root);
    voWrapping(helper);
    frame.content->addWidget(helper);
  }
  refresh();
  return frame.root;
}

}  // namespace

QCoro::Task<std::optional<QString>> askEntryName(QWidget* context, QString title, QString initial) {
  VoDialogOptions options;
  options.maxWidth = 380;
  QCoro::Task<std::optional<QString>> asking = showVoDialog<QString>(
      context, [title, initial](VoModalRoute& route) { return entryNameForm(route, title, initial); }, options);
  co_return co_await std::move(asking);
}

QCoro::Task<std::optional<QString>> askFileName(QWidget* context, QString title, FileNameOptions fileOptions) {
  VoDialogOptions options;
  options.maxWidth = 440;
  QCoro::Task<std::optional<QString>> asking = showVoDialog<QString>(
      context, [title, fileOptions](VoModalRoute& route) { return fileNameForm(route, title, fileOptions); }, options);
  co_return co_await std::move(asking);
}

}  // namespace quorindal
