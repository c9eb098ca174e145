#include "web/lazy_web_host.h"

#include "core/diagnostics.h"
#include "web/web_engine_setup.h"

#include <QFile>
#include <QFileInfo>
#include <QWidget>

#include <dlfcn.h>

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
    Dl_info self{};
    if (::dladdr(reinterpret_cast<void*>(&loadInAppWebHost), &self) == 0 || !self.dli_fname) {
      diag(QStringLiteral("web engine: cannot find the App library's folder"));
      return nullptr;
    }
    const QString path =
        QFileInfo(QString::fromLocal8Bit(self.dli_fname)).absolutePath() + QStringLiteral("/libquorindal-web.so");
    shareOpenGlContextsForWebEngine();
    void* library = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
      diag(QStringLiteral("web engine: cannot load: ") + QString::fromLocal8Bit(::dlerror()));
      return nullptr;
    }
    auto* found = reinterpret_cast<NewInAppWebHost>(::dlsym(library, "quorindalNewInAppWebHost"));
    if (!found) diag(QStringLiteral("web engine: the library has no entry"));
    return found;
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
