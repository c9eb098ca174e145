#pragma once

// The Network tool: the resources the page loaded, narrowed by type and text, with the sizes
// the page measured, and a menu per resource (copy its address, as curl or as fetch(), open it
// in a tab). Thin over the functions of browser_network_model.h.

#include "core/lifetime.h"
#include "ui/screens/browser/browser_network_model.h"

#include <QCoroTask>
#include <QWidget>

#include <memory>

namespace quorindal {

class BrowserRowList;
class VoSegmentedBase;
class VoText;
class WebPage;

class BrowserNetworkView : public QWidget {
  Q_OBJECT

 public:
  BrowserNetworkView(std::shared_ptr<WebPage> page, QWidget* parent);
  ~BrowserNetworkView() override;

  void setPage(std::shared_ptr<WebPage> page);
  QCoro::Task<void> loadSizes();
  QList<ResourceEntry> shownEntries() const { return shown_; }
  const QMap<QString, qint64>& sizes() const { return sizes_; }
  void setType(NetType type);
  // The colour a row's status is drawn in.
  QColor statusColor(const ResourceEntry& entry) const;
  QCoro::Task<void> menu(ResourceEntry entry, QPoint global);

 private:
  void watchPage();
  void refresh();
  void paintRow(QPainter& painter, const QRect& rect, int row, bool hovered) const;

  std::shared_ptr<WebPage> page_;
  NetType type_ = NetType::all;
  QString text_;
  QMap<QString, qint64> sizes_;
  QList<ResourceEntry> shown_;
  QObject* pageLinks_ = nullptr;
  VoSegmentedBase* types_ = nullptr;
  VoText* caption_ = nullptr;
  BrowserRowList* list_ = nullptr;
  Lifetime life_;
};

}  // namespace quorindal
