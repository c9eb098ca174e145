#pragma once

// The WebHost over Qt WebEngine: one QWebEngineView per tab, all on one profile. The program's
// profile keeps its storage and cache in the support folder; tests use an off-the-record one.
// It lives in the web engine's own library (libquorindal-web.so), which the program loads when the
// browser first needs it (lazy_web_host.h); only that library and the web tests link it.

#include "web/web_host.h"

#include <QString>

#include <memory>

class QWebEngineProfile;

namespace quorindal {

class InAppWebHost final : public WebHost {
 public:
  // `storageFolder` empty: an off-the-record profile that keeps nothing.
  explicit InAppWebHost(const QString& storageFolder = {});
  ~InAppWebHost() override;
  InAppWebHost(const InAppWebHost&) = delete;
  InAppWebHost& operator=(const InAppWebHost&) = delete;

  QWidget* buildView(WebPage& page, QWidget* parent) override;
  bool supported() const override { return true; }

  QWebEngineProfile* profile() const;

  // The profile and its cookie mirror, shared with every view (which may outlive the host).
  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
};

}  // namespace quorindal
