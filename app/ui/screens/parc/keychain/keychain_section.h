#pragma once

// The keychain section: the vault's keys and identities in two lists under the
// screen's toolbar, opening the key inspector and the identity editor through
// the screen's inspector host.

#include "core/lifetime.h"
#include "ui/screens/parc/keychain/keychain_controller.h"
#include "ui/screens/parc/parc_section_view.h"

#include <QCoroTask>

class QStackedWidget;

namespace quorindal {

class ParcToolbar;
class VoEmptyState;
template <typename T>
class VoDenseList;
template <typename T>
class VoSegmented;

class KeychainSection : public ParcSectionView {
  Q_OBJECT

 public:
  explicit KeychainSection(InspectorHost host, QWidget* parent = nullptr);

  KeychainController* controller() const { return controller_; }
  ParcToolbar* toolbar() const { return toolbar_; }
  VoDenseList<SshKeyItemPtr>* keyList() const { return keys_; }
  VoDenseList<IdentityItemPtr>* identityList() const { return identities_; }
  VoSegmented<KeychainSub>* subChoice() const { return sub_; }
  // The view shown under the toolbar: a list or an empty state.
  QWidget* shownView() const;

  void showSub(KeychainSub sub);
  void openKey(const SshKeyItemPtr& key);
  void openIdentity(const IdentityItemPtr& identity);
  QCoro::Task<void> generate();
  QCoro::Task<void> importKey();

 protected:
  void widthClassChanged() override;

 private:
  void build();
  void refresh();
  void selectionChanged(const QSet<QString>& ids);
  void opened(const VaultItemPtr& record);

  KeychainController* controller_ = nullptr;
  ParcToolbar* toolbar_ = nullptr;
  QWidget* subBox_ = nullptr;
  VoSegmented<KeychainSub>* sub_ = nullptr;
  QStackedWidget* stack_ = nullptr;
  VoDenseList<SshKeyItemPtr>* keys_ = nullptr;
  VoDenseList<IdentityItemPtr>* identities_ = nullptr;
  VoEmptyState* noKeys_ = nullptr;
  VoEmptyState* noIdentities_ = nullptr;
  Lifetime life_;
};

}  // namespace quorindal
