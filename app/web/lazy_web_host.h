#pragma once

// The browser's WebHost without Chromium at start. Qt WebEngine and the libraries it pulls in
// (Quick, QML, NSS, …) take longer to load than the rest of the program together and weigh on
// its memory; the in-app engine lives in a library of its own (libquorindal-web.so, beside the
// App library), loaded the first time a view, or whether there is an engine at all, is asked.

#include "web/web_host.h"

#include <QString>

#include <functional>
#include <memory>

namespace quorindal {

class LazyWebHost final : public WebHost {
 public:
  // `load` answers the real host, or nullptr when there is none: the browser then offers the
  // system browser, as on a platform without an engine.
  using Loader = std::function<std::unique_ptr<WebHost>()>;
  explicit LazyWebHost(Loader load);
  ~LazyWebHost() override;

  QWidget* buildView(WebPage& page, QWidget* parent) override;
  bool supported() const override;

 private:
  WebHost* host() const;

  Loader load_;
  mutable bool loaded_ = false;
  mutable std::unique_ptr<WebHost> host_;
};

// The in-app engine's host from its library beside the App library, its profile's storage in
// `storageFolder` (empty: an off-the-record profile); nullptr, with a line in the log, when the
// library cannot be loaded.
std::unique_ptr<WebHost> loadInAppWebHost(const QString& storageFolder);

}  // namespace quorindal
