/*
 * Sets a section beside a side panel in a window, without the screen that normally surrounds them.
 * The section's inspector host calls back into the bench, which swaps the given view into the
 * panel. That callback holds the bench's address, so the bench must stay in place for as long as
 * the section can open or close its inspector.
 */
#pragma once

#include "parc_window.h"
#include "ui/screens/parc/inspector_host.h"

#include <QHBoxLayout>
#include <QPointer>

namespace quorindal::test {

// A section of the screen with its side panel: the wide class's inline
// inspector lands beside it.
template <class Section>
struct SectionBench {
  explicit SectionBench(ParcWindow& window, WidthClass widthClass = WidthClass::wide) : window(window) {
    auto* frame = new QWidget;
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    section = new Section(InspectorHost(widthClass, [this](QWidget* view) { showInline(view); }));
    row->addWidget(section, 1);
    panel = new QWidget;
    panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    row->addWidget(panel);
    window.put(frame);
  }
  void showInline(QWidget* view) {
    // The QPointer is null once a view has been destroyed elsewhere, so nothing is deleted twice.
    // A null `view` just empties the panel.
    delete inspector;
    inspector = view;
    if (view) panelLayout->addWidget(view);
    QCoreApplication::processEvents();
  }

  ParcWindow& window;
  Section* section = nullptr;
  QWidget* panel = nullptr;
  QVBoxLayout* panelLayout = nullptr;
  QPointer<QWidget> inspector;
};

}  // namespace quorindal::test
