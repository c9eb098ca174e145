#include "ui/screens/parc/parc_sections.h"

namespace quorindal {

ParcSectionView* makeParcSection(ParcSection section, const InspectorHost& host) {
  switch (section) {
    case ParcSection::hosts:
      break;
    case ParcSection::keychain:
      break;
    case ParcSection::forwards:
      break;
    case ParcSection::snippets:
      break;
    case ParcSection::knownHosts:
      break;
    case ParcSection::logs:
      break;
  }
  return new ParcSectionView(host);  // not built yet: an empty view
}

}  // namespace quorindal
