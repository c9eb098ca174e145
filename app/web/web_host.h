#pragma once

// What puts a WebPage on screen: the view of a tab, and whether this platform has a web engine
// at all (when not, the browser offers the system browser instead).

class QWidget;

namespace quorindal {

class WebPage;

class WebHost {
 public:
  virtual ~WebHost() = default;
  // The live view of `page`, named "web-" + its id; it attaches its engine to the page and
  // detaches it when it goes.
  virtual QWidget* buildView(WebPage& page, QWidget* parent) = 0;
  virtual bool supported() const = 0;
};

}  // namespace quorindal
