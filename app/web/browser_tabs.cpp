#include "web/browser_tabs.h"

#include "web/address_input.h"

#include <chrono>

namespace quorindal {

using namespace std::chrono_literals;

std::shared_ptr<WebPage> BrowserTabsState::active() const {
  for (const std::shared_ptr<WebPage>& page : pages) {
    if (activeId && page->id() == *activeId) return page;
  }
  return nullptr;
}

BrowserTabs::BrowserTabs(Clock& clock) : clock_(clock) {}

BrowserTabs::~BrowserTabs() {
  life_.end();
  for (const ScheduledCallHandle& call : disposals_) call->cancel();
}

void BrowserTabs::publish(BrowserTabsState next) {
  state_.set(std::move(next));
  if (memory_) memory_->rememberTabs(state_.value());
}

std::shared_ptr<WebPage> BrowserTabs::newTab(bool select, const QString& url) {
  ++counter_;
  auto page = std::make_shared<WebPage>(QStringLiteral("web-%1").arg(counter_),
                                        url.isEmpty() ? QString() : normalizeUrlInput(url));
  WebPage* raw = page.get();
  const LifetimeGuard guard = life_.guard();
  page->onNewWindow = [this, guard](const QString& address) {
    if (!guard.gone()) newTab(true, address);
  };
  page->onLoaded = [this, guard](const QString& address, const QString& title) {
    if (guard.gone() || !memory_) return;
    memory_->recordVisit(address, title);
    memory_->rememberTabs(state_.value());
  };
  QObject::connect(&page->title, &NotifierSignals::changed, raw, [this, guard, raw] {
    if (!guard.gone() && memory_) memory_->retitle(raw->url.value(), raw->title.value());
  });
  BrowserTabsState next = state_.value();
  next.pages.append(page);
  if (select) next.activeId = page->id();
  publish(std::move(next));
  return page;
}

void BrowserTabs::select(const QString& id) {
  for (const std::shared_ptr<WebPage>& page : state_.value().pages) {
    if (page->id() != id) continue;
    BrowserTabsState next = state_.value();
    next.activeId = id;
    publish(std::move(next));
    return;
  }
}

void BrowserTabs::selectNext(int step) {
  const QList<std::shared_ptr<WebPage>>& pages = state_.value().pages;
  const int count = int(pages.size());
  if (count < 2) return;
  int index = -1;
  for (int i = 0; i < count; ++i) {
    if (state_.value().activeId == pages[i]->id()) index = i;
  }
  const int next = ((index + step) % count + count) % count;
  select(pages[next]->id());
}

void BrowserTabs::close(const QString& id) {
  BrowserTabsState next = state_.value();
  qsizetype index = -1;
  for (qsizetype i = 0; i < next.pages.size(); ++i) {
    if (next.pages[i]->id() == id) index = i;
  }
  if (index < 0) return;
  std::shared_ptr<WebPage> closed = next.pages.takeAt(index);
  if (next.activeId == id) {
    if (next.pages.isEmpty()) {
      next.activeId.reset();
    } else {
      next.activeId = next.pages[std::min(index, next.pages.size() - 1)]->id();
    }
  }
  publish(std::move(next));
  // Whatever still shows the page lets it go first; the page then goes.
  disposals_.removeIf([](const ScheduledCallHandle& call) { return !call->isActive(); });
  disposals_.append(clock_.schedule(500ms, [closed]() mutable { closed.reset(); }));
}

}  // namespace quorindal
