/*
 * Drives the script that runs inside the page: a request is written as JSON, evaluated through the
 * page's engine, and its reply becomes records, counts or notifier values. Requests pass through
 * callText, which first makes sure the script is installed; call adds the parsing and send drops
 * the reply. Edits wait for the page, then raise treeRevision, read the selected element again, or
 * both. installed_ is shared by these paths and goes back to false when the document changes or a
 * reply can't be read. Coroutines that use the object again after a wait hold a LifetimeGuard and
 * stop once it is gone.
 */
#include "web/inspector/web_inspector.h"

#include "core/ignoring_failure.h"
#include "web/inspector/dom_node_reader.h"
#include "web/inspector/inspector_script.h"
#include "web/web_page.h"

#include <chrono>
#include <limits>

namespace quorindal {
namespace {

using namespace std::chrono_literals;

// Counted from the latest document change, since each change cancels the pending timer: changes at
// 0 and 200 ms lead to one resend at 500 ms.
constexpr auto kOverlayResendDelay = 300ms;
// Listing IndexedDB is asynchronous in the page: the second request reads what the first started.
constexpr auto kIndexedDbPause = 120ms;

// Goes through UTF-8, the encoding the JSON library expects of its strings.
Json jsonString(const QString& value) { return value.toStdString(); }
// A missing id still goes out, as an explicit null, so the request keeps its "id" member.
Json idOrNull(const std::optional<QString>& id) { return id ? jsonString(*id) : Json(nullptr); }

QString placeName(DropPlace place) {
  switch (place) {
    case DropPlace::before:
      return QStringLiteral("before");
    case DropPlace::after:
      return QStringLiteral("after");
    case DropPlace::inside:
      // Leaves the switch for the shared return below, which also gives a value outside the enum a
      // name.
      break;
  }
  return QStringLiteral("inside");
}

// Reads a reply that should be a list. No reply or another JSON type gives an empty list, and an
// item for which read returns none is skipped without ending the loop.
template <class Record, class Read>
QList<Record> listOf(const std::optional<Json>& reply, Read read) {
  QList<Record> out;
  if (!reply || !reply->is_array()) return out;
  for (const Json& item : *reply) {
    // The limit counts kept records, so skipped items don't use it up.
    if (out.size() >= kMaxInspectorItems) break;
    if (std::optional<Record> record = read(item)) out.append(std::move(*record));
  }
  return out;
}

// Reads an object of numbers as whole counts, leaving out members that aren't numbers. With
// 1536.7, -5 and 1e19 the results are 1536, 0 and the largest qint64.
QMap<QString, qint64> countsOf(const std::optional<Json>& reply) {
  QMap<QString, qint64> out;
  if (!reply || !reply->is_object()) return out;
  for (auto it = reply->begin(); it != reply->end() && out.size() < kMaxInspectorItems; ++it) {
    if (!it.value().is_number()) continue;
    const double value = it.value().get<double>();
    // The range is settled before the cast, because converting a double that doesn't fit into
    // qint64 is undefined behaviour. The bound 9.0e18 lies a little under the type's maximum of
    // about 9.22e18.
    out.insert(QString::fromStdString(it.key()), value >= 9.0e18 ? std::numeric_limits<qint64>::max()
                                                 : value <= 0    ? 0
                                                                 : qint64(value));
  }
  return out;
}

}  // namespace

WebInspector::WebInspector(WebPage& page, Clock& clock) : page_(page), clock_(clock) {}

// Ending life_ comes first, so coroutines still waiting on the page find their guard gone when
// they resume and leave the members alone. The timer's callback captures this and is cancelled
// too.
WebInspector::~WebInspector() {
  life_.end();
  if (resend_) resend_->cancel();
}

// Evaluates the script at most once per document as long as installed_ holds. The flag is a cached
// belief: after it is cleared, the presence test decides whether the script must be evaluated
// again.
QCoro::Task<void> WebInspector::ensureInstalled() {
  WebPageEngine* engine = page_.engine();
  if (!engine || installed_) co_return;
  const LifetimeGuard guard = life_.guard();
  QCoro::Task<std::optional<QString>> testing = engine->evaluate(QString::fromLatin1(kInspectorPresenceTest));
  const std::optional<QString> present = co_await std::move(testing);
  if (guard.gone()) co_return;
  // The engine may have been dropped or replaced during the wait, so the pointer taken before it
  // is not used again.
  engine = page_.engine();
  if (!engine) co_return;
  // An empty optional compares unequal to "yes", so a test that gave no answer also leads to an
  // installation.
  if (present != QStringLiteral("yes")) {
    QCoro::Task<std::optional<QString>> installing = engine->evaluate(inspectorScript());
    co_await std::move(installing);
    if (guard.gone()) co_return;
  }
  installed_ = true;
}

// Sends a request and parses its reply. None stands for a missing engine, an empty or "null"
// reply, text that can't be parsed, or an inspector destroyed meanwhile; callers can't tell these
// apart.
QCoro::Task<std::optional<Json>> WebInspector::call(QString method, Json args) {
  const LifetimeGuard guard = life_.guard();
  QCoro::Task<std::optional<QString>> asking = callText(std::move(method), std::move(args));
  const std::optional<QString> reply = co_await std::move(asking);
  if (guard.gone() || !reply) co_return std::nullopt;
  std::optional<Json> value = parseInspectorReply(*reply);
  // The page may have replaced the script: test it again next time.
  if (!value) installed_ = false;
  co_return value;
}

// Returns the reply as raw text, for callers with their own reader. Empty text and the text "null"
// both count as no reply and leave installed_ as it is.
QCoro::Task<std::optional<QString>> WebInspector::callText(QString method, Json args) {
  if (!page_.engine()) co_return std::nullopt;
  const LifetimeGuard guard = life_.guard();
  QCoro::Task<void> installing = ensureInstalled();
  co_await std::move(installing);
  if (guard.gone()) co_return std::nullopt;
  // Fetched after the installation, which may have waited for the page while the engine changed.
  WebPageEngine* engine = page_.engine();
  if (!engine) co_return std::nullopt;
  Json request = Json::object();
  // The method name travels in the same flat object as the arguments. An argument called "m" would
  // overwrite it in the loop below, so no method may use that name.
  request["m"] = method.toStdString();
  // Methods without arguments pass no object, and their request then holds nothing but "m".
  if (args.is_object()) {
    for (auto it = args.begin(); it != args.end(); ++it) request[it.key()] = it.value();
  }
  // The JSON text doubles as a JavaScript object literal. dump quotes and escapes the strings, so
  // a quote or backslash typed by the user stays inside its value, and the replace handler
  // substitutes malformed UTF-8 where the default would throw.
  const QString source = QStringLiteral("window.__qInspector.call(") +
                         QString::fromStdString(request.dump(-1, ' ', false, Json::error_handler_t::replace)) +
                         QLatin1Char(')');
  QCoro::Task<std::optional<QString>> evaluating = engine->evaluate(source);
  const std::optional<QString> reply = co_await std::move(evaluating);
  if (guard.gone()) co_return std::nullopt;
  if (!reply || reply->isEmpty() || *reply == QLatin1String("null")) co_return std::nullopt;
  co_return reply;
}

// For requests whose reply doesn't matter; going through call still clears installed_ when the
// reply is unreadable.
QCoro::Task<void> WebInspector::send(QString method, Json args) {
  QCoro::Task<std::optional<Json>> sending = call(std::move(method), std::move(args));
  co_await std::move(sending);
}

// Common path of the edits that change the tree. The revision goes up after the page has answered,
// so a reader that reacts to it asks for the level after the edit; it goes up even when no reply
// came.
QCoro::Task<void> WebInspector::sendRevising(QString method, Json args, bool thenRefresh) {
  const LifetimeGuard guard = life_.guard();
  QCoro::Task<void> sending = send(std::move(method), std::move(args));
  co_await std::move(sending);
  if (guard.gone()) co_return;
  treeRevision.set(treeRevision.value() + 1);
  if (!thenRefresh) co_return;
  QCoro::Task<void> refreshing = refresh();
  co_await std::move(refreshing);
}

// Makes an element the selection, or clears the selection when there is no id. selectedId is set
// before selected in both cases, so an observer of selectedId may still see the previous details.
QCoro::Task<ElementDetailsPtr> WebInspector::select(std::optional<QString> id) {
  if (!id) {
    // Clearing takes effect here at once and doesn't depend on the page answering the highlight
    // request.
    selectedId.set(std::nullopt);
    selected.set(nullptr);
    QCoro::Task<std::optional<Json>> clearing = highlight(std::nullopt);
    co_await std::move(clearing);
    co_return ElementDetailsPtr();
  }
  const LifetimeGuard guard = life_.guard();
  QCoro::Task<std::optional<Json>> asking = call(QStringLiteral("select"), Json{{"id", jsonString(*id)}});
  const std::optional<Json> reply = co_await std::move(asking);
  if (guard.gone()) co_return ElementDetailsPtr();
  ElementDetailsPtr details;
  if (reply) {
    if (std::optional<ElementDetails> read = ElementDetails::fromJson(*reply))
      details = std::make_shared<const ElementDetails>(std::move(*read));
  }
  // The id in the reply wins over the one asked for. Without readable details the asked id stays
  // selected while selected becomes null, so a non-empty selectedId doesn't promise details.
  selectedId.set(details ? details->id : *id);
  selected.set(details);
  co_return details;
}

// Selects the current id again, which replaces the details with what the page reports now. Does
// nothing without a selection.
QCoro::Task<void> WebInspector::refresh() {
  if (!selectedId.value()) co_return;
  QCoro::Task<ElementDetailsPtr> selecting = select(selectedId.value());
  co_await std::move(selecting);
}

// With no id the request carries null; select uses this form when it clears the selection.
QCoro::Task<std::optional<Json>> WebInspector::highlight(std::optional<QString> id) {
  QCoro::Task<std::optional<Json>> sending = call(QStringLiteral("highlight"), Json{{"id", idOrNull(id)}});
  co_return co_await std::move(sending);
}

QCoro::Task<std::optional<Json>> WebInspector::scrollTo(QString id) {
  QCoro::Task<std::optional<Json>> sending = call(QStringLiteral("scrollTo"), Json{{"id", jsonString(id)}});
  co_return co_await std::move(sending);
}

// Asks for a whole level of the tree. It takes the text from callText and parses it with its own
// reader, so it must clear installed_ itself, as call does for other replies.
QCoro::Task<QList<DomNode>> WebInspector::children(std::optional<QString> id) {
  const LifetimeGuard guard = life_.guard();
  QCoro::Task<std::optional<QString>> asking = callText(QStringLiteral("children"), Json{{"id", idOrNull(id)}});
  const std::optional<QString> reply = co_await std::move(asking);
  if (guard.gone() || !reply) co_return QList<DomNode>();
  std::optional<QList<DomNode>> nodes = readDomNodeList(*reply);
  if (!nodes) installed_ = false;
  co_return nodes.value_or(QList<DomNode>());
}

// Asks for a part of a level: offset 200 and limit 100 request the children from index 200 on. A
// failed request gives an empty slice with a total of 0, the same as a level without children.
QCoro::Task<DomSlice> WebInspector::children(std::optional<QString> id, int offset, int limit) {
  const LifetimeGuard guard = life_.guard();
  QCoro::Task<std::optional<QString>> asking =
      callText(QStringLiteral("children"), Json{{"id", idOrNull(id)}, {"offset", offset}, {"limit", limit}});
  const std::optional<QString> reply = co_await std::move(asking);
  if (guard.gone() || !reply) co_return DomSlice();
  std::optional<DomSlice> slice = readDomSlice(*reply);
  if (!slice) installed_ = false;
  co_return slice.value_or(DomSlice());
}

// Ids are taken in their text form, so a number 7 in the reply becomes "7" and matches ids kept as
// text. No guard is needed, as nothing of the object is used after the wait.
QCoro::Task<QStringList> WebInspector::pathTo(QString id) {
  QCoro::Task<std::optional<Json>> asking = call(QStringLiteral("path"), Json{{"id", jsonString(id)}});
  const std::optional<Json> reply = co_await std::move(asking);
  const QList<QString> ids =
      listOf<QString>(reply, [](const Json& item) { return std::optional<QString>(inspectorText(item)); });
  co_return QStringList(ids);
}

QCoro::Task<QList<SearchHit>> WebInspector::search(QString query) {
  QCoro::Task<std::optional<Json>> asking = call(QStringLiteral("search"), Json{{"q", jsonString(query)}});
  const std::optional<Json> reply = co_await std::move(asking);
  co_return listOf<SearchHit>(reply, [](const Json& item) -> std::optional<SearchHit> {
    if (!item.is_object()) return std::nullopt;
    const auto id = item.find("id");
    // A hit without an id gets the text "null", which is also the text form of an id that is null,
    // so both read alike.
    return SearchHit{id == item.end() ? QStringLiteral("null") : inspectorText(*id)};
  });
}

// Returns whether the page reported success. The revision goes up either way, and the details are
// read again when the moved element is the selected one, since its place in the tree has changed.
QCoro::Task<bool> WebInspector::move(QString id, QString target, DropPlace place) {
  const LifetimeGuard guard = life_.guard();
  QCoro::Task<std::optional<Json>> asking =
      call(QStringLiteral("move"),
           Json{{"id", jsonString(id)}, {"target", jsonString(target)}, {"where", jsonString(placeName(place))}});
  const std::optional<Json> reply = co_await std::move(asking);
  if (guard.gone()) co_return false;
  // Just the JSON value true counts: a missing "ok" reads as null, and a 1 or "true" is of another
  // type, so each of them gives false.
  const bool ok = reply && reply->is_object() && reply->value("ok", Json()) == Json(true);
  treeRevision.set(treeRevision.value() + 1);
  if (selectedId.value() == id) {
    QCoro::Task<void> refreshing = refresh();
    co_await std::move(refreshing);
  }
  co_return ok;
}

// Clears the selection if it was the removed element, whose id would otherwise stay selected. The
// comparison comes after the wait, so it sees a selection made meanwhile.
QCoro::Task<void> WebInspector::remove(QString id) {
  const LifetimeGuard guard = life_.guard();
  QCoro::Task<void> sending = send(QStringLiteral("remove"), Json{{"id", jsonString(id)}});
  co_await std::move(sending);
  if (guard.gone()) co_return;
  treeRevision.set(treeRevision.value() + 1);
  if (selectedId.value() != id) co_return;
  QCoro::Task<ElementDetailsPtr> clearing = select(std::nullopt);
  co_await std::move(clearing);
}

QCoro::Task<void> WebInspector::setHidden(QString id, bool on) {
  QCoro::Task<void> sending = sendRevising(QStringLiteral("hide"), Json{{"id", jsonString(id)}, {"on", on}}, true);
  co_await std::move(sending);
}

// Returns the id of the copy without selecting it. The revision is raised before the reply is
// examined, so the tree is read again even when no id came back.
QCoro::Task<std::optional<QString>> WebInspector::duplicate(QString id) {
  const LifetimeGuard guard = life_.guard();
  QCoro::Task<std::optional<Json>> asking = call(QStringLiteral("duplicate"), Json{{"id", jsonString(id)}});
  const std::optional<Json> reply = co_await std::move(asking);
  if (guard.gone()) co_return std::nullopt;
  treeRevision.set(treeRevision.value() + 1);
  if (!reply || !reply->is_object()) co_return std::nullopt;
  const auto copy = reply->find("id");
  if (copy == reply->end() || copy->is_null()) co_return std::nullopt;
  co_return inspectorText(*copy);
}

QCoro::Task<void> WebInspector::setAttribute(QString id, QString name, QString value) {
  QCoro::Task<void> sending =
      sendRevising(QStringLiteral("setAttr"),
                   Json{{"id", jsonString(id)}, {"name", jsonString(name)}, {"value", jsonString(value)}}, true);
  co_await std::move(sending);
}

QCoro::Task<void> WebInspector::removeAttribute(QString id, QString name) {
  QCoro::Task<void> sending =
      sendRevising(QStringLiteral("removeAttr"), Json{{"id", jsonString(id)}, {"name", jsonString(name)}}, true);
  co_await std::move(sending);
}

QCoro::Task<void> WebInspector::setText(QString id, QString value) {
  QCoro::Task<void> sending =
      sendRevising(QStringLiteral("setText"), Json{{"id", jsonString(id)}, {"text", jsonString(value)}}, true);
  co_await std::move(sending);
}

// Replacing the markup replaces the element, so the old id can't be refreshed. The id named in the
// reply is selected instead, and a reply without one clears the selection.
QCoro::Task<void> WebInspector::setOuterHtml(QString id, QString html) {
  const LifetimeGuard guard = life_.guard();
  QCoro::Task<std::optional<Json>> asking =
      call(QStringLiteral("setOuterHtml"), Json{{"id", jsonString(id)}, {"html", jsonString(html)}});
  const std::optional<Json> reply = co_await std::move(asking);
  if (guard.gone()) co_return;
  treeRevision.set(treeRevision.value() + 1);
  std::optional<QString> first;
  if (reply && reply->is_object()) {
    const auto found = reply->find("id");
    if (found != reply->end() && !found->is_null()) first = inspectorText(*found);
  }
  QCoro::Task<ElementDetailsPtr> selecting = select(first);
  co_await std::move(selecting);
}

// Raises no treeRevision; what gets read again is the selected element's details, whichever
// element the state was set on.
QCoro::Task<void> WebInspector::setPseudo(QString id, QString state, bool on) {
  const LifetimeGuard guard = life_.guard();
  QCoro::Task<void> sending =
      send(QStringLiteral("pseudo"), Json{{"id", jsonString(id)}, {"state", jsonString(state)}, {"on", on}});
  co_await std::move(sending);
  if (guard.gone()) co_return;
  QCoro::Task<void> refreshing = refresh();
  co_await std::move(refreshing);
}

QCoro::Task<void> WebInspector::setInlineStyle(QString id, QString name, QString value) {
  const LifetimeGuard guard = life_.guard();
  QCoro::Task<void> sending =
      send(QStringLiteral("setInline"),
           Json{{"id", jsonString(id)}, {"name", jsonString(name)}, {"value", jsonString(value)}});
  co_await std::move(sending);
  if (guard.gone()) co_return;
  QCoro::Task<void> refreshing = refresh();
  co_await std::move(refreshing);
}

// Changes one property in the place the rule came from. A rule of a sheet is addressed by its
// sheet number and its path of indexes, the inline rule by the element selected at the time of the
// call.
QCoro::Task<void> WebInspector::setRuleProperty(CssRule rule, QString name, QString value, bool important) {
  const LifetimeGuard guard = life_.guard();
  if (rule.inline_) {
    // The element's own style takes the value with normal priority.
    if (!selectedId.value()) co_return;
    QCoro::Task<void> sending =
        send(QStringLiteral("setInline"),
             Json{{"id", jsonString(*selectedId.value())}, {"name", jsonString(name)}, {"value", jsonString(value)}});
    co_await std::move(sending);
  } else {
    // Built as an array first, so an empty path is sent as [] and not as null.
    Json path = Json::array();
    for (int index : rule.path) path.push_back(index);
    QCoro::Task<void> sending =
        send(QStringLiteral("setRuleProp"), Json{{"sheet", rule.sheet ? Json(*rule.sheet) : Json()},
                                                 {"path", path},
                                                 {"name", jsonString(name)},
                                                 {"value", jsonString(value)},
                                                 {"important", important}});
    co_await std::move(sending);
  }
  if (guard.gone()) co_return;
  // Read again because one new value can change which declarations are marked overridden in other
  // rules too.
  QCoro::Task<void> refreshing = refresh();
  co_await std::move(refreshing);
}

// Addresses the rule as setRuleProperty does. Within it the declaration is known by its name
// alone; its value and priority are not sent.
QCoro::Task<void> WebInspector::toggleRuleProperty(CssRule rule, CssDeclaration declaration, bool on) {
  const LifetimeGuard guard = life_.guard();
  if (rule.inline_) {
    if (!selectedId.value()) co_return;
    QCoro::Task<void> sending =
        send(QStringLiteral("toggleInline"),
             Json{{"id", jsonString(*selectedId.value())}, {"name", jsonString(declaration.name)}, {"on", on}});
    co_await std::move(sending);
  } else {
    Json path = Json::array();
    for (int index : rule.path) path.push_back(index);
    QCoro::Task<void> sending =
        send(QStringLiteral("toggleRuleProp"), Json{{"sheet", rule.sheet ? Json(*rule.sheet) : Json()},
                                                    {"path", path},
                                                    {"name", jsonString(declaration.name)},
                                                    {"on", on}});
    co_await std::move(sending);
  }
  if (guard.gone()) co_return;
  QCoro::Task<void> refreshing = refresh();
  co_await std::move(refreshing);
}

// The selected element is read again whatever id was given, since a variable set elsewhere can
// reach it through inheritance.
QCoro::Task<void> WebInspector::setVariable(QString name, QString value, std::optional<QString> id) {
  const LifetimeGuard guard = life_.guard();
  QCoro::Task<void> sending = send(
      QStringLiteral("setVar"), Json{{"name", jsonString(name)}, {"value", jsonString(value)}, {"id", idOrNull(id)}});
  co_await std::move(sending);
  if (guard.gone()) co_return;
  QCoro::Task<void> refreshing = refresh();
  co_await std::move(refreshing);
}

QCoro::Task<QList<CssVariable>> WebInspector::allVariables() {
  QCoro::Task<std::optional<Json>> asking = call(QStringLiteral("allVars"));
  const std::optional<Json> reply = co_await std::move(asking);
  co_return listOf<CssVariable>(reply, [](const Json& item) -> std::optional<CssVariable> {
    // CssVariable::fromJson always yields a record, so without this test a stray number in the
    // list would become a variable with defaults.
    if (!item.is_object()) return std::nullopt;
    return CssVariable::fromJson(item);
  });
}

QCoro::Task<QList<FontInfo>> WebInspector::fonts() {
  QCoro::Task<std::optional<Json>> asking = call(QStringLiteral("fonts"));
  const std::optional<Json> reply = co_await std::move(asking);
  co_return listOf<FontInfo>(reply, [](const Json& item) -> std::optional<FontInfo> {
    if (!item.is_object()) return std::nullopt;
    return FontInfo::fromJson(item);
  });
}

QCoro::Task<QList<PageAnimation>> WebInspector::animations() {
  QCoro::Task<std::optional<Json>> asking = call(QStringLiteral("animations"));
  const std::optional<Json> reply = co_await std::move(asking);
  // Needs no test of the item's type here: this reader returns none for what it rejects, and
  // listOf skips it.
  co_return listOf<PageAnimation>(reply, [](const Json& item) { return PageAnimation::fromJson(item); });
}

// An index or value that isn't given is sent as null, which keeps it distinct from a real 0.
QCoro::Task<std::optional<Json>> WebInspector::animationControl(QString action, std::optional<int> i,
                                                                std::optional<double> value) {
  QCoro::Task<std::optional<Json>> sending = call(
      QStringLiteral("anim"),
      Json{{"action", jsonString(action)}, {"i", i ? Json(*i) : Json()}, {"value", value ? Json(*value) : Json()}});
  co_return co_await std::move(sending);
}

QCoro::Task<std::optional<PerfReport>> WebInspector::performance() {
  QCoro::Task<std::optional<Json>> asking = call(QStringLiteral("perf"));
  const std::optional<Json> reply = co_await std::move(asking);
  if (!reply) co_return std::nullopt;
  co_return PerfReport::fromJson(*reply);
}

QCoro::Task<QMap<QString, qint64>> WebInspector::resourceSizes() {
  QCoro::Task<std::optional<Json>> asking = call(QStringLiteral("resourceSizes"));
  const std::optional<Json> reply = co_await std::move(asking);
  co_return countsOf(reply);
}

// Asks twice with a pause between, and discards the first reply, because that call serves to start
// the listing. The guard is checked after both waits, as clock_ and call belong to the object.
QCoro::Task<QMap<QString, qint64>> WebInspector::indexedDatabases() {
  const LifetimeGuard guard = life_.guard();
  QCoro::Task<std::optional<Json>> starting = call(QStringLiteral("indexedDb"));
  co_await std::move(starting);
  if (guard.gone()) co_return {};
  SleepAwaiter pause = sleepFor(clock_, kIndexedDbPause);
  co_await pause;
  if (guard.gone()) co_return {};
  QCoro::Task<std::optional<Json>> reading = call(QStringLiteral("indexedDb"));
  const std::optional<Json> reply = co_await std::move(reading);
  co_return countsOf(reply);
}

QCoro::Task<std::optional<Json>> WebInspector::deleteIndexedDatabase(QString name) {
  QCoro::Task<std::optional<Json>> sending = call(QStringLiteral("deleteIndexedDb"), Json{{"name", jsonString(name)}});
  co_return co_await std::move(sending);
}

// The flag is set before the request and isn't taken back on failure. It records what the user
// wants, and documentChanged relies on it to bring the overlay back in a new document.
QCoro::Task<void> WebInspector::setOutlines(bool on) {
  outlines.set(on);
  QCoro::Task<void> sending = send(QStringLiteral("outlines"), Json{{"on", on}});
  co_await std::move(sending);
}

QCoro::Task<void> WebInspector::setPaintBlocks(bool on) {
  paintBlocks.set(on);
  QCoro::Task<void> sending = send(QStringLiteral("paintBlocks"), Json{{"on", on}});
  co_await std::move(sending);
}

QCoro::Task<void> WebInspector::setRulers(bool on) {
  rulers.set(on);
  QCoro::Task<void> sending = send(QStringLiteral("rulers"), Json{{"on", on}});
  co_await std::move(sending);
}

QCoro::Task<void> WebInspector::setMeasuring(bool on) {
  measuring.set(on);
  QCoro::Task<void> sending = send(QStringLiteral("measure"), Json{{"on", on}});
  co_await std::move(sending);
}

// Sends the selected id along, or null without a selection. A later change of selection doesn't
// send this request again.
QCoro::Task<void> WebInspector::setLayoutOverlay(bool on) {
  layoutOverlay.set(on);
  QCoro::Task<void> sending = send(QStringLiteral("layout"), Json{{"id", idOrNull(selectedId.value())}, {"on", on}});
  co_await std::move(sending);
}

// Drops what belonged to the old document: the script, the selected id and its details. The
// overlay flags survive, and if one of the four tested below is on, a delayed resend is scheduled.
void WebInspector::documentChanged() {
  installed_ = false;
  selectedId.set(std::nullopt);
  selected.set(nullptr);
  treeRevision.set(treeRevision.value() + 1);
  // Comes before the early return, so a timer from an earlier document is gone even when no
  // overlay is on.
  if (resend_) resend_->cancel();
  resend_.reset();
  // Measuring is not carried over: the new document starts outside it.
  if (!outlines.value() && !paintBlocks.value() && !rulers.value() && !layoutOverlay.value()) return;
  const LifetimeGuard guard = life_.guard();
  // The guard is copied into the callback, which runs after this function has returned.
  resend_ = clock_.schedule(kOverlayResendDelay, [this, guard] {
    if (guard.gone()) return;
    QCoro::Task<void> resending = resendOverlays();
    ignoringFailure(std::move(resending));
  });
}

// Unlike documentChanged, keeps the selection and a pending resend. The next request tests for the
// script again, and the raised revision makes readers of the tree ask anew.
void WebInspector::documentLoaded() {
  installed_ = false;
  treeRevision.set(treeRevision.value() + 1);
}

// Sends the overlays one after another, each waiting for the previous reply. Flags that are off
// are passed over without a request.
QCoro::Task<void> WebInspector::resendOverlays() {
  const LifetimeGuard guard = life_.guard();
  // Each flag is read when its turn comes: the user may switch one off meanwhile.
  const std::pair<Notifier<bool>*, const char*> overlays[] = {
      {&outlines, "outlines"}, {&paintBlocks, "paintBlocks"}, {&rulers, "rulers"}};
  for (const auto& [flag, method] : overlays) {
    if (!flag->value()) continue;
    QCoro::Task<void> sending = send(QString::fromLatin1(method), Json{{"on", true}});
    co_await std::move(sending);
    // Must precede the next round, which reads a flag through a pointer to one of the object's
    // members.
    if (guard.gone()) co_return;
  }
  // Kept out of the table because its request also needs an id. documentChanged cleared the
  // selection, so this is null unless an element was selected since.
  if (!layoutOverlay.value()) co_return;
  QCoro::Task<void> sending = send(QStringLiteral("layout"), Json{{"id", idOrNull(selectedId.value())}, {"on", true}});
  co_await std::move(sending);
}

// Takes over details that are already at hand, so the page isn't asked again. The shared copy is
// independent of the caller's record.
void WebInspector::picked(const ElementDetails& details) {
  selectedId.set(details.id);
  selected.set(std::make_shared<const ElementDetails>(details));
}

}  // namespace quorindal
