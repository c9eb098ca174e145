#pragma once

// The view of each section of the hosts-and-keys screen, one line per section in
// parc_sections.cpp. A section whose view does not exist yet shows an empty one.

#include "core/parc_section.h"
#include "ui/screens/parc/parc_section_view.h"

namespace quorindal {

// Built under `parent`, so that it finds the window's state and language as it is made.
ParcSectionView* makeParcSection(ParcSection section, const InspectorHost& host, QWidget* parent = nullptr);

}  // namespace quorindal
