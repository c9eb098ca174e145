/*
 * Stacks a muted note, a section title and a sharing status widget in one column and keeps them
 * current in two ways. followText ties the two texts to their setters, and follow hands each new
 * LocalShareInfo to the status widget. The section keeps no copy of that info, only a pointer to
 * the widget it feeds.
 */
#include "ui/screens/parc/hosts/local_host_section.h"

#include "l10n/follow_text.h"
#include "ssh/links/local_share_actions.h"
#include "ui/app/provider_binding.h"
#include "ui/screens/links/local_share_status.h"
#include "ui/screens/parc/hosts/hosts_texts.h"
#include "ui/widgets/vo_inspector.h"
#include "ui/widgets/vo_text.h"

#include <QVBoxLayout>

namespace quorindal {

LocalHostSection::LocalHostSection(std::shared_ptr<LocalShareActions> share, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("local-host-section"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(followText(voWrapping(new VoText({}, [](const Vo& vo) { return vo.type.bodyMuted(); })),
                               hosts_texts::localHostManaged, &VoText::setText));
  column->addSpacing(8);
  column->addWidget(followText(new VoSectionTitle({}), hosts_texts::localTerminalSharing, &VoSectionTitle::setTitle));
  // Has to exist before follow() is set up below, because that callback dereferences status_.
  status_ = new LocalShareStatus(share, false);
  column->addWidget(status_);
  column->addSpacing(12);
  // Shareable when this computer has a multiplexer at all: the editor stands for no terminal.
  follow(this, share->info(), [this](const LocalShareInfo& info) {
    status_->setInfo(info,
                     info.multiplexer == ActivePersistence::tmux || info.multiplexer == ActivePersistence::screen);
  });
}

}  // namespace quorindal
