#pragma once

// The object a page's resource watcher (a script in its own world) reports to through the
// web channel: each resource the page fetched, and each element that failed to load.

#include <QObject>
#include <QString>

#include <functional>

namespace quorindal {

class ResourceBridge : public QObject {
  Q_OBJECT

 public:
  std::function<void(const QString& url, const QString& type, double duration)> onResource;
  std::function<void(const QString& url, const QString& error)> onFailed;

  Q_INVOKABLE void resource(const QString& url, const QString& type, double duration) {
    if (onResource) onResource(url.left(8192), type.left(64), duration);
  }
  Q_INVOKABLE void failed(const QString& url, const QString& error) {
    if (onFailed) onFailed(url.left(8192), error.left(512));
  }
};

// The object a page's pick listener (in the same world of its own) hands a picked element's
// details to. The page's world never sees the channel: its inspector script leaves the details
// on the document for this listener, so a page that forges one only selects its own element.
class PickBridge : public QObject {
  Q_OBJECT

 public:
  std::function<void(const QString& details)> onPicked;

  Q_INVOKABLE void picked(const QString& details) {
    if (onPicked) onPicked(details);
  }
};

}  // namespace quorindal
