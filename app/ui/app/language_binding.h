#pragma once

// A widget's texts follow the catalogue: `apply` runs again whenever the nearest
// LocalizationScope switches language. A widget created before it is placed under the scope
// starts following when it is shown or moved under it.

#include <functional>

class QWidget;

namespace quorindal {

void followLanguage(QWidget* widget, std::function<void()> apply);

}  // namespace quorindal
