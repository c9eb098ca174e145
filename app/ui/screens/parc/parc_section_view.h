#pragma once

// What every section of the hosts-and-keys screen is: a view that opens its editors and
// inspectors through the screen's InspectorHost. The screen hands it a new host whenever the
// window changes width class; a section keeps no view of its own for the host.

#include "ui/screens/parc/inspector_host.h"

#include <QWidget>

namespace quorindal {

class ParcSectionView : public QWidget {
  Q_OBJECT

 public:
  explicit ParcSectionView(InspectorHost host, QWidget* parent = nullptr) : QWidget(parent), host_(std::move(host)) {}

  const InspectorHost& inspectorHost() const { return host_; }
  WidthClass widthClass() const { return host_.widthClass(); }
  void setInspectorHost(InspectorHost host) {
    const WidthClass before = host_.widthClass();
    host_ = std::move(host);
    if (before != host_.widthClass()) widthClassChanged();
  }

 protected:
  // Lays the section out again for widthClass().
  virtual void widthClassChanged() {}

 private:
  InspectorHost host_;
};

}  // namespace quorindal
