#pragma once

// The two sheets that bring keys into the vault: generation on this device, and
// import of a pasted or picked private key. Each closes with the stored key, or
// nothing.

#include "core/lifetime.h"
#include "ui/screens/parc/keychain/generate_key_controller.h"
#include "ui/screens/parc/keychain/import_key_controller.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class QLabel;

namespace quorindal {

class AppLocalizations;
class VoButton;
class VoField;
class VoModalRoute;
class VoSheetHeader;
class VoText;
class VoTextField;
template <typename T>
class VoSelect;
enum class WidthClass;

class GenerateKeySheet : public QWidget {
  Q_OBJECT

 public:
  GenerateKeySheet(VaultRepository& vault, VoModalRoute& route, const AppLocalizations& t, QWidget* parent = nullptr);

  GenerateKeyController& controller() const { return *controller_; }
  VoTextField* nameField() const { return name_; }
  VoSelect<SshKeyAlgorithm>* algorithmChoice() const { return algorithm_; }
  VoButton* generateButton() const { return generate_; }
  VoButton* cancelButton() const { return cancel_; }

  QCoro::Task<void> run();

 private:
  void retranslate();
  void refresh();

  const AppLocalizations* t_;
  QPointer<VoModalRoute> route_;
  GenerateKeyController* controller_;
  VoSheetHeader* header_ = nullptr;
  QLabel* note_ = nullptr;
  VoTextField* name_ = nullptr;
  VoSelect<SshKeyAlgorithm>* algorithm_ = nullptr;
  VoField* algorithmField_ = nullptr;
  VoButton* cancel_ = nullptr;
  VoButton* generate_ = nullptr;
};

class ImportKeySheet : public QWidget {
  Q_OBJECT

 public:
  ImportKeySheet(VaultRepository& vault, FilePicker pick, VoModalRoute& route, const AppLocalizations& t,
                 QWidget* parent = nullptr);

  ImportKeyController& controller() const { return *controller_; }
  VoTextField* nameField() const { return name_; }
  VoTextField* keyField() const { return key_; }
  VoTextField* passphraseField() const { return passphrase_; }
  VoButton* fileButton() const { return file_; }
  VoButton* importButton() const { return import_; }
  VoText* fileLabel() const { return fileName_; }

  QCoro::Task<void> run();
  QCoro::Task<void> pickFile();

 private:
  void retranslate();
  void refresh();

  const AppLocalizations* t_;
  QPointer<VoModalRoute> route_;
  ImportKeyController* controller_;
  VoSheetHeader* header_ = nullptr;
  QLabel* note_ = nullptr;
  VoTextField* name_ = nullptr;
  VoTextField* key_ = nullptr;
  VoTextField* passphrase_ = nullptr;
  VoButton* file_ = nullptr;
  VoText* fileName_ = nullptr;
  VoButton* cancel_ = nullptr;
  VoButton* import_ = nullptr;
  Lifetime life_;  // the last member, so that it ends before the others go
};

// Open the sheets over the window of `context` (from the bottom in the narrow
// class, else from the right); the stored key, or null when the sheet was
// closed without one.
QCoro::Task<SshKeyItemPtr> showGenerateKeySheet(QWidget* context, WidthClass widthClass);
QCoro::Task<SshKeyItemPtr> showImportKeySheet(QWidget* context, WidthClass widthClass);

}  // namespace quorindal
