/*
 * Builds two modal forms that ask for a name and give it back only if isValidEntryName accepts it.
 * Each form has a submit function, shared by the confirm button and the fields' onSubmitted, which
 * either pops the route with the name or raises the NameError under the name field. The callbacks
 * outlive the function that builds the form, so what they share sits in shared_ptr holders, with
 * QPointers that turn null when a widget goes. In the file name form, typing and picking an
 * extension both lead to refresh, which clears the error and works out the language line again.
 */
#include "ui/screens/files/entry_name_dialog.h"

#include "l10n/app_localizations.h"
#include "l10n/follow_text.h"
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
  // Without a slash the left side is 0, so ".env" with its dot at 0 stays whole. In "a.d/file" the
  // dot belongs to a folder (4 >= 1), and a name with no dot has -1 and stays whole too.
  // "archive.tar.gz" splits into "archive.tar" and "gz".
  if (slash + 1 >= dot) return {name, QString()};
  return {name.left(dot), name.mid(dot + 1)};
}

int entryNameSelectionEnd(const QString& initial) {
  const qsizetype dot = initial.lastIndexOf(QLatin1Char('.'));
  // "notes.txt" gives 5, so typing replaces "notes" and keeps ".txt"; ".env" gives 4, the whole
  // name.
  return dot > 0 ? int(dot) : int(initial.size());
}

QString fullFileName(const QString& name, const QString& extension) {
  const QString stem = name.trimmed();
  QString ext = extension.trimmed();
  while (ext.startsWith(QLatin1Char('.'))) ext.remove(0, 1);
  // "archive" with ".tar.gz" gives "archive.tar.gz". An extension that is blank or only dots adds
  // nothing, not even a dot.
  return ext.isEmpty() ? stem : stem + QLatin1Char('.') + ext;
}

const QStringList& offeredExtensions() {
  static const QStringList extensions{"txt",  "md",  "sh",   "py",  "js",   "ts",  "json", "yaml", "php",
                                      "html", "css", "dart", "sql", "conf", "env", "xml",  "ini",  "log"};
  return extensions;
}

namespace {

// The cast gives null for any other kind of editor, and the callers use the result directly, so
// pass only fields whose editor is a QLineEdit.
QLineEdit* lineOf(VoTextField* field) { return qobject_cast<QLineEdit*>(field->editor()); }

// A refused name says so under the field until the next keystroke, in each new language too.
struct NameError {
  void set(bool on) {
    shown = on;
    show();
  }
  // Looks the message up at each call instead of storing it, so running it again after a language
  // change replaces the text. Before a field is set, or after it is destroyed, it does nothing.
  void show() {
    if (!field) return;
    field->setError(shown ? std::optional(AppLocalizations::inEffect(field).text(files_texts::invalidName))
                          : std::nullopt);
  }
  QPointer<VoTextField> field;
  bool shown = false;
};

void showNameErrorOn(VoTextField* field, const std::shared_ptr<NameError>& error) {
  error->field = field;
  // The weak pointer leaves ownership with the form's callbacks, so following the language does
  // not keep the error state alive.
  followLanguage(field, [weak = std::weak_ptr<NameError>(error)](const AppLocalizations&) {
    if (const std::shared_ptr<NameError> shown = weak.lock()) shown->show();
  });
}

QWidget* entryNameForm(VoModalRoute& route, const Text& title, const QString& initial) {
  QPointer<VoModalRoute> open(&route);
  // The frame needs submit, and the text field needs the frame as its parent, so submit is made
  // before the field exists. It reads the field through this shared holder, which is filled in
  // later.
  auto field = std::make_shared<QPointer<VoTextField>>();
  auto error = std::make_shared<NameError>();
  auto submit = [open, field, error] {
    if (!open || !*field) return;
    const QString name = (*field)->text().trimmed();
    if (isValidEntryName(name)) {
      open->pop(name);
    } else {
      error->set(true);
    }
  };
  FilesDialogFrame frame =
      filesDialogFrame(route, wordsOf(title), wordsOf(files_texts::done), QStringLiteral("entry-name-ok"), submit);
  VoTextFieldOptions options;
  options.mono = true;
  options.autofocus = true;
  options.onSubmitted = [submit](const QString&) { submit(); };
  options.onChanged = [error](const QString&) { error->set(false); };
  auto* text = new VoTextField(options, frame.root);
  text->setObjectName(QStringLiteral("entry-name"));
  text->setText(initial);
  // Has to come after setText, which drops any selection in a QLineEdit.
  lineOf(text)->setSelection(0, entryNameSelectionEnd(initial));
  *field = text;
  showNameErrorOn(text, error);
  frame.content->addWidget(text);
  return frame.root;
}

QWidget* fileNameForm(VoModalRoute& route, const Text& title, const FileNameOptions& options) {
  QPointer<VoModalRoute> open(&route);
  struct Fields {
    QPointer<VoTextField> name;
    QPointer<VoTextField> extension;
    QPointer<VoText> language;
    std::shared_ptr<NameError> error = std::make_shared<NameError>();
  };
  auto fields = std::make_shared<Fields>();
  // Copied because submit runs after this function has returned, when the options reference may no
  // longer hold.
  const bool allowPath = options.allowPath;
  auto submit = [open, fields, allowPath] {
    if (!open || !fields->name || !fields->extension) return;
    const QString full = fullFileName(fields->name->text(), fields->extension->text());
    // With a path only the last segment is tested: "src/main.cpp" is judged as "main.cpp", while
    // "src/" leaves an empty segment and is refused.
    const QString tested = allowPath ? full.section(QLatin1Char('/'), -1) : full;
    // The slash in the extension needs its own test. Where paths are allowed, "a" with "b/c" would
    // make "a.b/c", whose last segment "c" passes.
    if (isValidEntryName(tested) && !fields->extension->text().contains(QLatin1Char('/'))) {
      open->pop(full);
    } else {
      fields->error->set(true);
    }
  };
  // The language line says what the name makes of the file, in the language in effect.
  auto showLanguage = [fields] {
    // The holder fills up as the widgets are made, so a call that comes before all three exist
    // does nothing.
    if (!fields->name || !fields->extension || !fields->language) return;
    const QString full = fullFileName(fields->name->text(), fields->extension->text());
    // While both fields are empty, "f" stands for a plain name without an extension.
    const QString last = full.isEmpty() ? QStringLiteral("f") : full.section(QLatin1Char('/'), -1);
    fields->language->setText(AppLocalizations::inEffect(fields->language)
                                  .text(files_texts::language, {{"language", LanguageDetection::detect(last).label}}));
  };
  auto refresh = [fields, showLanguage] {
    fields->error->set(false);
    showLanguage();
  };
  FilesDialogFrame frame =
      filesDialogFrame(route, wordsOf(title), options.confirmLabel ? options.confirmLabel : wordsOf(files_texts::done),
                       QStringLiteral("file-name-ok"), submit);
  const auto [stem, extension] = splitFileName(options.initial);

  auto* row = new QHBoxLayout;
  row->setSpacing(8);
  VoTextFieldOptions nameOptions;
  nameOptions.label = QString();  // followed below
  nameOptions.mono = true;
  nameOptions.autofocus = true;
  nameOptions.onSubmitted = [submit](const QString&) { submit(); };
  nameOptions.onChanged = [refresh](const QString&) { refresh(); };
  auto* name = followText(new VoTextField(nameOptions, frame.root), files_texts::name, &VoTextField::setLabel);
  name->setObjectName(QStringLiteral("file-name"));
  name->setText(stem);
  lineOf(name)->selectAll();
  fields->name = name;
  showNameErrorOn(name, fields->error);
  row->addWidget(name, 1);

  auto* pick =
      followText(new VoIconButton(VoGlyph::chevronDown, QString()), files_texts::pickExtension, &VoIconButton::setTip);
  pick->setObjectName(QStringLiteral("file-extension-pick"));
  VoTextFieldOptions extensionOptions;
  extensionOptions.label = QString();
  extensionOptions.hint = QString();
  extensionOptions.mono = true;
  extensionOptions.onSubmitted = [submit](const QString&) { submit(); };
  extensionOptions.onChanged = [refresh](const QString&) { refresh(); };
  auto* dot = new VoText(QStringLiteral("."), [](const Vo& vo) { return vo.type.mono(); });
  extensionOptions.prefix = dot;
  extensionOptions.suffix = pick;
  auto* ext = new VoTextField(extensionOptions, frame.root);
  followText(ext, files_texts::extension, &VoTextField::setLabel);
  followText(ext, files_texts::noExtension, &VoTextField::setHint);
  ext->setObjectName(QStringLiteral("file-extension"));
  ext->setText(extension);
  ext->setFixedWidth(140);
  fields->extension = ext;
  row->addWidget(ext);
  frame.content->addLayout(row);

  QPointer<VoIconButton> pickButton(pick);
  pick->setOnPressed([fields, pickButton, refresh] {
    if (!pickButton) return;
    VoMenuEntries<QString> items;
    for (const QString& e : offeredExtensions()) {
      VoMenuItem<QString> item{e, QStringLiteral(".") + e};
      // Detection works on a file name, so the extension is put behind a made-up stem, as in
      // "f.py".
      item.detail = LanguageDetection::detect(QStringLiteral("f.") + e).label;
      items.push_back(item);
    }
    // The empty string is a real choice here, no extension, and differs from the empty optional
    // handled after the menu closes.
    items.push_back(
        VoMenuItem<QString>{QString(), AppLocalizations::inEffect(pickButton).text(files_texts::noExtension)});
    const QPoint corner = pickButton->mapToGlobal(QPoint(0, pickButton->height()));
    // The lambda captures nothing and takes all it needs as parameters. Those are copied into the
    // coroutine's frame, whereas captures would vanish with this temporary lambda while the menu
    // is still open.
    [](QWidget* over, VoMenuEntries<QString> items, QPoint at, std::shared_ptr<Fields> fields,
       std::function<void()> refresh) -> QCoro::Task<void> {
      QCoro::Task<std::optional<QString>> choosing = showVoMenu<QString>(over, std::move(items), at);
      const std::optional<QString> chosen = co_await std::move(choosing);
      // Leaves when nothing was chosen, or when the dialog went away while the menu was open.
      if (!chosen || !fields->extension) co_return;
      fields->extension->setText(*chosen);
      // Called directly, so the error and the language line are up to date whether or not setText
      // reports the change itself.
      refresh();
    }(pickButton, std::move(items), corner, fields, refresh);
  });

  auto* language = new VoText(
      QString(), [](const Vo& vo) { return vo.type.smallMuted(); }, frame.root);
  language->setObjectName(QStringLiteral("file-language"));
  fields->language = language;
  frame.content->addWidget(language);
  followLanguage(language, [showLanguage](const AppLocalizations&) { showLanguage(); });
  if (options.helper) {
    auto* helper =
        followWords(new VoText(
                        QString(), [](const Vo& vo) { return vo.type.ui(11, vo.colors.inkMuted); }, frame.root),
                    options.helper, &VoText::setText);
    voWrapping(helper);
    frame.content->addWidget(helper);
  }
  // Brings the language line in step with the initial name before the form is handed over.
  refresh();
  return frame.root;
}

}  // namespace

QCoro::Task<std::optional<QString>> askEntryName(QWidget* context, const Text& title, QString initial) {
  VoDialogOptions options;
  options.maxWidth = 380;
  QCoro::Task<std::optional<QString>> asking = showVoDialog<QString>(
      context, [&title, initial](VoModalRoute& route) { return entryNameForm(route, title, initial); }, options);
  co_return co_await std::move(asking);
}

QCoro::Task<std::optional<QString>> askFileName(QWidget* context, const Text& title, FileNameOptions fileOptions) {
  VoDialogOptions options;
  options.maxWidth = 440;
  QCoro::Task<std::optional<QString>> asking = showVoDialog<QString>(
      context, [&title, fileOptions](VoModalRoute& route) { return fileNameForm(route, title, fileOptions); }, options);
  co_return co_await std::move(asking);
}

}  // namespace quorindal
