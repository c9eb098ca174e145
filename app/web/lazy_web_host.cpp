#include "web/lazy_web_host.h"

#include "core/beside_app_library.h"
#include "core/diagnostics.h"
#include "web/web_engine_setup.h"

#include <QWidget>

namespace quorindal {
namespace {

// What the browser shows without an engine: no view, the system browser offered instead.
class NoWebHost final : public WebHost {
 public:
  QWidget* buildView(WebPage&, QWidget* parent) override { return new QWidget(parent); }
  bool supported() const override { return false; }
};

// The engine library's one entry (inapp_web_entry.cpp).
using NewInAppWebHost = WebHost* (*)(const QString* storageFolder);

// The entry, its library loaded once and kept for the process's life: Chromium cannot be unloaded.
NewInAppWebHost engineEntry() {
  static const NewInAppWebHost entry = []() -> NewInAppWebHost {
    const QString path = besideAppLibrary(QStringLiteral("libquorindal-web.so"));
    if (path.isEmpty()) {
      diag(QStringLiteral("web engine: cannot find the App library's folder"));
      return nullptr;
    }
    shareOpenGlContextsForWebEngine();
    const LibraryEntry loaded = openLibraryEntry(path, "quorindalNewInAppWebHost", WithoutEntry::keepOpen);
    if (!loaded.opened) {
      diag(QStringLiteral("web engine: cannot load: ") + loaded.failure);
      return nullptr;
    }
    if (!loaded.symbol) diag(QStringLiteral("web engine: the library has no entry"));
    return reinterpret_cast<NewInAppWebHost>(loaded.symbol);
  }();
  return entry;
}

}  // namespace

LazyWebHost::LazyWebHost(Loader load) : load_(std::move(load)) {}

LazyWebHost::~LazyWebHost() = default;

WebHost* LazyWebHost::host() const {
  if (!loaded_) {
    loaded_ = true;
    host_ = load_();
    if (!host_) host_ = std::make_unique<NoWebHost>();
  }
  return host_.get();
}

QWidget* LazyWebHost::buildView(WebPage& page, QWidget* parent) { return host()->buildView(page, parent); }

bool LazyWebHost::supported() const { return host()->supported(); }

std::unique_ptr<WebHost> loadInAppWebHost(const QString& storageFolder) {
  const NewInAppWebHost entry = engineEntry();
  return std::unique_ptr<WebHost>(entry ? entry(&storageFolder) : nullptr);
}

}  // namespace quorindal
