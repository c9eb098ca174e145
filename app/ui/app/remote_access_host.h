#pragma once

// Two views of the root chain that show their child unchanged: the remote access host keeps the
// relay listener switched on exactly while remote access is enabled; the remote mirror host
// opens here the terminals another device started on this computer (ui/app/remote_mirror.h).

#include "core/lifetime.h"

#include <QWidget>

#include <memory>

namespace quorindal {

class RemoteMirror;

class RemoteAccessHost : public QWidget {
  Q_OBJECT

 public:
  explicit RemoteAccessHost(QWidget* child, QWidget* parent = nullptr);

 private:
  void start();
  void apply(bool enabled);

  bool started_ = false;
};

class RemoteMirrorHost : public QWidget {
  Q_OBJECT

 public:
  explicit RemoteMirrorHost(QWidget* child, QWidget* parent = nullptr);
  ~RemoteMirrorHost() override;

  RemoteMirror* mirror() const { return mirror_.get(); }

 private:
  void start();
  void scan();

  bool started_ = false;
  std::unique_ptr<RemoteMirror> mirror_;
  Lifetime life_;
};

}  // namespace quorindal
