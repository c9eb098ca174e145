/*
 * Turns a section value into its view: the switch constructs the matching class with the inspector
 * host and the parent, which as a Qt parent owns the result.
 */
#include "ui/screens/parc/parc_sections.h"

#include "ui/screens/parc/forwards/forwards_section.h"
#include "ui/screens/parc/hosts/hosts_section.h"
#include "ui/screens/parc/keychain/keychain_section.h"
#include "ui/screens/parc/known_hosts/known_hosts_section.h"
#include "ui/screens/parc/logs/logs_section.h"
#include "ui/screens/parc/snippets/snippets_section.h"

namespace quorindal {

ParcSectionView* makeParcSection(ParcSection section, const InspectorHost& host, QWidget* parent) {
  // There is no default case, so a compiler that checks enum switches can warn when a new section
  // has no case here.
  switch (section) {
    case ParcSection::hosts:
      return new HostsSection(host, parent);
    case ParcSection::keychain:
      return new KeychainSection(host, parent);
    case ParcSection::forwards:
      return new ForwardsSection(host, parent);
    case ParcSection::snippets:
      return new SnippetsSection(host, parent);
    case ParcSection::knownHosts:
      return new KnownHostsSection(host, parent);
    case ParcSection::logs:
      return new LogsSection(host, parent);
  }
  return new ParcSectionView(host, parent);  // not built yet: an empty view
}

}  // namespace quorindal
