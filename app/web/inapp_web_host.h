#pragma once

// The WebHost over Qt WebEngine: one QWebEngineView per tab, all on one profile. The program's
// profile keeps its storage and cache in the support folder; tests use an off-the-record one.

#include "web/web_host.h"

#include <QString>

#include <memory>

class QWebEngineProfile;

namespace quorindal {

// Before the application object exists: Chromium's flags for this process (no GPU without a
// display, no sandbox only for root, which Chromium refuses otherwise; never a debugging port).
void prepareWebEngine();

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

  // The text the mobile preview sends as its user agent.
  static QString mobileUserAgent();

  // The profile and its cookie mirror, shared with every view (which may outlive the host).
  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
};

}  // namespace quorindal
