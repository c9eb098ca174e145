#include "ui/screens/parc/parc_sections.h"

#include "ui/screens/parc/forwards/forwards_section.h"
#include "ui/screens/parc/hosts/hosts_section.h"
#include "ui/screens/parc/keychain/keychain_section.h"
#include "ui/screens/parc/known_hosts/known_hosts_section.h"
#include "ui/screens/parc/logs/logs_section.h"
#include "ui/screens/parc/snippets/snippets_section.h"

namespace quorindal {

ParcSectionView* makeParcSection(ParcSection section, const InspectorHost& host) {
  switch (section) {
    case ParcSection::hosts:
      return new HostsSection(host);
    case ParcSection::keychain:
      return new KeychainSection(host);
    case ParcSection::forwards:
      return new ForwardsSection(host);
    case ParcSection::snippets:
      return new SnippetsSection(host);
    case ParcSection::knownHosts:
      return new KnownHostsSection(host);
    case ParcSection::logs:
      return new LogsSection(host);
  }
  return new ParcSectionView(host);  // not built yet: an empty view
}

}  // namespace quorindal
