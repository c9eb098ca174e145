#pragma once

// The one way other screens open the browser: restores the saved tabs when none is open (an
// empty tab when nothing was restored and no address is given), opens the address in a new
// tab, and shows the browser. Without a web engine a given address goes to the system browser.

#include <QCoroTask>
#include <QString>

#include <optional>

namespace quorindal {

class ProviderContainer;

QCoro::Task<void> openBrowserPage(ProviderContainer& state, std::optional<QString> url = std::nullopt);

}  // namespace quorindal
