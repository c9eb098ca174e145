#include "ui/screens/editor/editor_tree.h"

#include "core/ignoring_failure.h"
#include "l10n/app_localizations.h"
#include "l10n/follow_text.h"
#include "ssh/files/file_kinds.h"
#include "ssh/files/sftp_paths.h"
#include "ui/screens/editor/editor_metrics.h"
#include "ui/screens/editor/editor_texts.h"
#include "ui/theme/file_kind_icon.h"
#include "ui/theme/vo.h"
#include "ui/widgets/vo_icon_button.h"
#include "ui/widgets/vo_interactive.h"
#include "ui/widgets/vo_menu.h"
#include "ui/widgets/vo_paint.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_text_field.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorindal {

using namespace editor_texts;

// One entry of the tree: chevron for folders, its kind's icon, its name.
class TreeRowWidget : public VoInteractive {
 public:
  explicit TreeRowWidget(QWidget* parent) : VoInteractive(parent) {
    setFocusOnClick(false);
    setIsButton(true);
    icon_ = new FileKindIcon(FileKinds::classify(QString(), false, false), editor::kTreeIcon, false, false, this);
    icon_->setAttribute(Qt::WA_TransparentForMouseEvents);
    voWatch(this, [this] { update(); });
  }
  void show(const EditorTreeLine& line, bool selected, bool open) {
    line_ = line;
    selected_ = selected;
    open_ = open;
    setObjectName(QStringLiteral("tree-") + line.item.path);
    setSemanticLabel(line.item.name);
    setSelected(selected);
    icon_->setInfo(FileKinds::classify(line.item.name, line.item.isDir, line.item.isLink, line.item.modeText));
    icon_->setExpanded(line.expanded);
    setFixedHeight(editor::treeRowHeight(Vo::of(this)));
    icon_->move(left() + editor::kTreeIconLeft, (height() - editor::kTreeIcon) / 2);
    update();
  }
  const EditorTreeLine& line() const { return line_; }

 protected:
  void paintContent(QPainter& painter, const VoInteractionState& state) override {
    const Vo vo = Vo::of(this);
    if (selected_) {
      painter.fillRect(rect(), voWithAlpha(vo.colors.ink, 0.07));
      painter.fillRect(QRect(0, 0, editor::kTreeSelectionBar, height()), vo.colors.accent);
    } else if (state.hovered) {
      painter.fillRect(rect(), voWithAlpha(vo.colors.ink, 0.04));
    }
    for (int level = 0; level < line_.depth; ++level) {
      painter.fillRect(QRect(level * editor::kTreeIndent + editor::kTreeGuideLeft, 0, 1, height()),
                       selected_ || state.hovered ? vo.colors.lineStrong() : vo.colors.line);
    }
    painter.setRenderHint(QPainter::Antialiasing);
    if (line_.item.isDir) {
      const VoIcon chevron = line_.expanded ? VoIcon(VoGlyph::chevronDown) : VoIcon(VoGlyph::chevronRight);
      chevron.paint(painter,
                    QRectF(left(), (height() - editor::kTreeChevron) / 2.0, editor::kTreeChevron, editor::kTreeChevron),
                    vo.colors.inkMuted);
    }
    const VoTextStyle style = selected_ || open_ ? vo.type.smallStrong() : vo.type.small();
    QFont font(style.fontFamily);
    font.setPixelSize(style.size);
    font.setWeight(QFont::Weight(style.weight));
    painter.setFont(font);
    painter.setPen(selected_ ? vo.colors.ink : style.color);
    const int x = left() + editor::kTreeIconLeft + editor::kTreeIcon + editor::kTreeIconGap;
    const int dot = open_ && !selected_ ? editor::kTreeOpenDotRoom : 0;
    const QRect text(x, 0, width() - x - editor::kTreeTextRight - dot, height());
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetrics(font).elidedText(line_.item.name, Qt::ElideRight, text.width()));
    if (dot) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(vo.colors.accent);
      painter.drawEllipse(QRectF(width() - editor::kTreeOpenDotRight, (height() - editor::kTreeOpenDot) / 2.0,
                                 editor::kTreeOpenDot, editor::kTreeOpenDot));
    }
  }

 private:
  int left() const { return line_.depth * editor::kTreeIndent + editor::kTreeRowLeft; }

  EditorTreeLine line_;
  bool selected_ = false;
  bool open_ = false;
  FileKindIcon* icon_ = nullptr;
};

namespace {

QString menuLabel(const AppLocalizations& t, TreeMenuAction action, bool local) {
  switch (action) {
    case TreeMenuAction::open:
      return t.text(treeOpen);
    case TreeMenuAction::newFile:
      return t.text(treeNewFile);
    case TreeMenuAction::newFolder:
      return t.text(treeNewFolder);
    case TreeMenuAction::setRoot:
      return t.text(treeSetRoot);
    case TreeMenuAction::rename:
      return t.text(treeRename);
    case TreeMenuAction::trash:
      return t.text(treeTrash);
    case TreeMenuAction::copyPath:
      return t.text(treeCopyPath);
    case TreeMenuAction::reveal:
      return t.text(local ? treeShowInFileManager : treeReveal);
    case TreeMenuAction::openInBrowser:
      return t.text(treeOpenInBrowser);
  }
  return {};
}

}  // namespace

EditorTree::EditorTree(EditorTreeController& controller, Actions actions, QWidget* parent)
    : QWidget(parent), controller_(controller), actions_(std::move(actions)) {
  setObjectName(QStringLiteral("editor-tree"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* header = new QWidget(this);
  header->setFixedHeight(Vo::of(this).space.topBar());
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(editor::kTreeHeaderLeft, 0, editor::kTreeHeaderRight, 0);
  row->setSpacing(editor::kTreeHeaderGap);
  rootName_ = new VoText(
      QString(), [](const Vo& vo) { return vo.type.smallStrong(); }, header);
  rootName_->setObjectName(QStringLiteral("tree-root"));
  rootName_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  auto* menuButton = new VoIconButton(VoGlyph::more, QString(), {}, header);
  menuButton->setObjectName(QStringLiteral("tree-root-menu"));
  menuButton->setOnPressed([this, menuButton] {
    if (actions_.rootMenu) actions_.rootMenu(menuButton->mapToGlobal(QPoint(0, menuButton->height())));
  });
  auto* refresh = new VoIconButton(
      VoGlyph::unfold, QString(), [this] { ignoringFailure(controller_.refresh()); }, header);
  refresh->setObjectName(QStringLiteral("tree-refresh"));
  followText(refresh, treeRefresh, &VoIconButton::setTip);
  row->addWidget(rootName_, 1);
  row->addWidget(menuButton);
  row->addWidget(refresh);
  column->addWidget(header);

  VoTextField::Options options;
  options.dense = true;
  options.onChanged = [this](const QString& text) { controller_.setFilter(text); };
  filter_ = new VoTextField(options, this);
  filter_->setObjectName(QStringLiteral("tree-filter"));
  followText(filter_, treeFilter, &VoTextField::setHint);
  auto* filterBox = new QWidget(this);
  auto* filterRow = new QHBoxLayout(filterBox);
  filterRow->setContentsMargins(editor::kTreeFilterSide, editor::kTreeFilterTop, editor::kTreeFilterSide,
                                editor::kTreeFilterBottom);
  filterRow->addWidget(filter_);
  column->addWidget(filterBox);

  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("tree-list"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  rows_ = new QWidget;
  list_ = new QVBoxLayout(rows_);
  list_->setContentsMargins(0, 0, 0, 0);
  list_->setSpacing(0);
  list_->addStretch(1);
  scroll->setWidget(rows_);
  voClearScrollBackground(scroll);
  column->addWidget(scroll, 1);

  connect(&controller_.state(), &NotifierSignals::changed, this, [this] { apply(); });
  followLanguage(this, [this](const AppLocalizations&) { apply(); });
  apply();
}

void EditorTree::setOpenPaths(const QSet<QString>& open, const QString& active) {
  if (open == open_ && active == active_) return;
  open_ = open;
  active_ = active;
  apply();
}

void EditorTree::apply() {
  const AppLocalizations& t = AppLocalizations::of(this);
  const QString root = controller_.current().root;
  const QString name = SftpPaths::baseName(root);
  rootName_->setText(name.isEmpty() ? QStringLiteral("/") : name);
  rootName_->setToolTip(root);
  qDeleteAll(notes_);
  notes_.clear();
  QSet<QString> kept;
  int index = 0;
  for (const EditorTreeLine& line : controller_.lines()) {
    if (line.kind != EditorTreeLine::Kind::entry) {
      const Text& text = line.kind == EditorTreeLine::Kind::loading ? treeLoading
                         : line.kind == EditorTreeLine::Kind::error ? treeError
                                                                    : treeEmpty;
      const int indent = line.depth * editor::kTreeIndent + editor::kTreeNoteLeft +
                         (line.kind == EditorTreeLine::Kind::empty ? editor::kTreeIndent : 0);
      auto* note = new VoText(
          t.text(text), [](const Vo& vo) { return vo.type.ui(editor::kTreeNoteSize, vo.colors.inkMuted); }, rows_);
      note->setContentsMargins(indent, editor::kTreeNoteVertical, editor::kTreeNoteRight, editor::kTreeNoteVertical);
      list_->insertWidget(index++, note);
      notes_ << note;
      continue;
    }
    const QString path = line.item.path;
    kept.insert(path);
    TreeRowWidget*& row = rowOf_[path];
    if (!row) {
      row = new TreeRowWidget(rows_);
      row->setOnTap([this, row] {
        const FileItem item = row->line().item;
        if (item.isDir) {
          controller_.toggle(item.path);
        } else if (actions_.openFile) {
          actions_.openFile(item);
        }
      });
      row->setOnSecondaryTap(
          [this, row](QPoint) { menu(row->line().item, row->mapToGlobal(QPoint(row->width() / 2, row->height()))); });
    }
    list_->insertWidget(index++, row);
    row->show(line, path == active_, open_.contains(path));
    row->setVisible(true);
  }
  for (auto it = rowOf_.begin(); it != rowOf_.end();) {
    if (kept.contains(it.key())) {
      ++it;
      continue;
    }
    it.value()->deleteLater();
    it = rowOf_.erase(it);
  }
}

void EditorTree::menu(const FileItem& entry, QPoint at) {
  const AppLocalizations& t = AppLocalizations::of(this);
  VoMenuEntries<TreeMenuAction> items;
  for (const std::optional<TreeMenuAction>& action : controller_.menuFor(entry, actions_.local)) {
    if (!action) {
      items.push_back(std::nullopt);
      continue;
    }
    items.push_back(VoMenuItem<TreeMenuAction>{*action, menuLabel(t, *action, actions_.local)});
  }
  [](EditorTree* tree, LifetimeGuard guard, FileItem entry, VoMenuEntries<TreeMenuAction> items,
     QPoint at) -> QCoro::Task<void> {
    QCoro::Task<std::optional<TreeMenuAction>> choosing = showVoMenu(tree, std::move(items), at);
    const std::optional<TreeMenuAction> chosen = co_await std::move(choosing);
    if (!chosen || guard.gone()) co_return;
    if (tree->actions_.action) tree->actions_.action(entry, *chosen);
  }(this, life_.guard(), entry, std::move(items), at);
}

}  // namespace quorindal
