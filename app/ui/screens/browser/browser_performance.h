#pragma once

// The Performance tool: the page's Performance API measures, read on demand, as one report:
// the server connection's phases, the rendering milestones as bars on one time scale, the
// resources by type and the document's size. Thin over browser_performance_model.h.

#include "core/lifetime.h"
#include "web/inspector/inspector_records.h"

#include <QCoroTask>
#include <QWidget>

#include <memory>
#include <optional>

class QScrollArea;

namespace quorindal {

class VoText;
class WebPage;

class BrowserPerformanceView : public QWidget {
  Q_OBJECT

 public:
  BrowserPerformanceView(std::shared_ptr<WebPage> page, QWidget* parent);
  ~BrowserPerformanceView() override;

  QCoro::Task<void> load();
  const std::optional<PerfReport>& report() const { return report_; }
  bool loaded() const { return loaded_; }
  // The labels of the rows the report shows, in order (for a reader and for tests).
  QStringList shownRows() const;

 private:
  void refresh();

  std::shared_ptr<WebPage> page_;
  std::optional<PerfReport> report_;
  bool loaded_ = false;
  QScrollArea* scroll_ = nullptr;
  QWidget* sheet_ = nullptr;
  VoText* none_ = nullptr;
  Lifetime life_;
};

}  // namespace quorindal
