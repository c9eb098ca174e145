#pragma once

// One tab's end of the page inspector: every inspector action of the screens becomes one
// request of the inspector script, evaluated in the tab's live view; the script is installed
// first when the document lacks it. A request that fails (no view, a script error, a reply that
// is not JSON) ends in an empty result, never in an error. Holds what the inspector views show:
// the selected element, the overlay switches and a revision of the document tree.

#include "core/clock.h"
#include "core/lifetime.h"
#include "core/notifier.h"
#include "web/inspector/inspector_records.h"

#include <QCoroTask>
#include <QMap>
#include <QString>

#include <memory>
#include <optional>

namespace quorindal {

class WebPage;

enum class DropPlace { before, after, inside };

// Details compare by identity: a refresh publishes a new record even when nothing changed.
using ElementDetailsPtr = std::shared_ptr<const ElementDetails>;

class WebInspector {
 public:
  explicit WebInspector(WebPage& page, Clock& clock = Clock::system());
  ~WebInspector();
  WebInspector(const WebInspector&) = delete;
  WebInspector& operator=(const WebInspector&) = delete;

  Notifier<ElementDetailsPtr> selected;
  Notifier<std::optional<QString>> selectedId;
  Notifier<bool> outlines{false};
  Notifier<bool> paintBlocks{false};
  Notifier<bool> rulers{false};
  Notifier<bool> measuring{false};
  Notifier<bool> layoutOverlay{false};
  Notifier<int> treeRevision{0};

  // `args` is an object whose members follow "m" in the request, in their order.
  QCoro::Task<std::optional<Json>> call(QString method, Json args = Json::object());

  QCoro::Task<ElementDetailsPtr> select(std::optional<QString> id);
  QCoro::Task<void> refresh();
  QCoro::Task<std::optional<Json>> highlight(std::optional<QString> id);
  QCoro::Task<std::optional<Json>> scrollTo(QString id);
  QCoro::Task<QList<DomNode>> children(std::optional<QString> id);
  // Part of a long level: at most `limit` children from `offset`, with the count of the whole.
  QCoro::Task<DomSlice> children(std::optional<QString> id, int offset, int limit);
  QCoro::Task<QStringList> pathTo(QString id);
  QCoro::Task<QList<SearchHit>> search(QString query);
  QCoro::Task<bool> move(QString id, QString target, DropPlace place);
  QCoro::Task<void> remove(QString id);
  QCoro::Task<void> setHidden(QString id, bool on);
  QCoro::Task<std::optional<QString>> duplicate(QString id);
  QCoro::Task<void> setAttribute(QString id, QString name, QString value);
  QCoro::Task<void> removeAttribute(QString id, QString name);
  QCoro::Task<void> setText(QString id, QString text);
  QCoro::Task<void> setOuterHtml(QString id, QString html);
  QCoro::Task<void> setPseudo(QString id, QString state, bool on);
  QCoro::Task<void> setInlineStyle(QString id, QString name, QString value);
  QCoro::Task<void> setRuleProperty(CssRule rule, QString name, QString value, bool important = false);
  QCoro::Task<void> toggleRuleProperty(CssRule rule, CssDeclaration declaration, bool on);
  QCoro::Task<void> setVariable(QString name, QString value, std::optional<QString> id);
  QCoro::Task<QList<CssVariable>> allVariables();
  QCoro::Task<QList<FontInfo>> fonts();
  QCoro::Task<QList<PageAnimation>> animations();
  QCoro::Task<std::optional<Json>> animationControl(QString action, std::optional<int> i, std::optional<double> value);
  QCoro::Task<std::optional<PerfReport>> performance();
  QCoro::Task<QMap<QString, qint64>> resourceSizes();
  QCoro::Task<QMap<QString, qint64>> indexedDatabases();
  QCoro::Task<std::optional<Json>> deleteIndexedDatabase(QString name);
  QCoro::Task<void> setOutlines(bool on);
  QCoro::Task<void> setPaintBlocks(bool on);
  QCoro::Task<void> setRulers(bool on);
  QCoro::Task<void> setMeasuring(bool on);
  QCoro::Task<void> setLayoutOverlay(bool on);

  // A navigation started: the new document holds no script and none of our ids.
  void documentChanged();
  // The new document has loaded. Requests sent since the navigation started may have reached
  // the old one, which still had the script: test the new one again, and have the tree read it.
  void documentLoaded();
  // An element the user picked in the page; a payload that is not an element's details changes nothing.
  void picked(const ElementDetails& details);

 private:
  QCoro::Task<void> ensureInstalled();
  // The reply's text; none for no reply, an empty one or "null".
  QCoro::Task<std::optional<QString>> callText(QString method, Json args);
  QCoro::Task<void> send(QString method, Json args);
  QCoro::Task<void> sendRevising(QString method, Json args, bool thenRefresh);
  QCoro::Task<void> resendOverlays();

  WebPage& page_;
  Clock& clock_;
  bool installed_ = false;
  ScheduledCallHandle resend_;
  Lifetime life_;
};

}  // namespace quorindal
