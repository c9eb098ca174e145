#pragma once

// libvterm's own screen, fed the same bytes as the model: the oracle of the differential
// tests. Both sides are drawn in one text form (characters, then each cell's look) so that a
// difference in a character, a colour or an attribute shows in the failure message.

#include "ssh/terminal/terminal_model.h"

#include <QByteArray>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <vector>

#include <vterm.h>

namespace quorindal::test {

class ReferenceScreen {
 public:
  ReferenceScreen(int columns, int rows);
  ~ReferenceScreen();
  ReferenceScreen(const ReferenceScreen&) = delete;
  ReferenceScreen& operator=(const ReferenceScreen&) = delete;

  void write(const QByteArray& bytes);
  void resize(int columns, int rows);

  QStringList rows() const;
  // The lines that scrolled off, oldest first.
  QStringList scrolled() const;
  QPoint cursor() const;

 private:
  static int pushLine(int columns, const VTermScreenCell* cells, void* user);
  static int popLine(int columns, VTermScreenCell* cells, void* user);

  VTerm* vterm_;
  VTermScreen* screen_ = nullptr;
  std::vector<std::vector<VTermScreenCell>> scrollback_;
};

// The model's screen rows, scrolled lines and cursor in the reference's form.
QStringList modelRows(const TerminalModel& model);
QStringList modelScrolled(const TerminalModel& model);

}  // namespace quorindal::test
