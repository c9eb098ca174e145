#pragma once

// The Data screen: the saved database connections on the left; on the right the chosen
// connection's state, its databases and the tables of the chosen database ("≈ n" rows). A thin
// widget over DataController.

#include <QWidget>

#include <memory>
#include <optional>

namespace quorindal {

class DataController;
class DbManager;
class VaultRepository;
class VoButton;
class VoText;
struct DataState;
struct DataConnectionRow;
struct DbTable;
template <class T>
class VoDenseList;

class DataScreen : public QWidget {
  Q_OBJECT

 public:
  // `parent` must be inside a provider scope. No id: the connections pane alone.
  DataScreen(std::optional<QString> connectionId, QWidget* parent);
  ~DataScreen() override;

  DataController& controller() const { return *controller_; }

 private:
  void show(const DataState& state);

  std::shared_ptr<VaultRepository> vault_;
  std::shared_ptr<DbManager> manager_;
  DataController* controller_ = nullptr;
  VoDenseList<DataConnectionRow>* connections_ = nullptr;
  VoText* title_ = nullptr;
  VoText* status_ = nullptr;
  VoButton* connect_ = nullptr;
  VoButton* disconnect_ = nullptr;
  VoDenseList<QString>* databases_ = nullptr;
  VoDenseList<DbTable>* tables_ = nullptr;
  VoText* empty_ = nullptr;
};

}  // namespace quorindal
