#pragma once

// CSS colour texts as the style views read and write them: a name of the short list, #rgb,
// #rgba, #rrggbb, #rrggbbaa, rgb()/rgba() and hsl()/hsla(); written back as #rrggbb or rgba().

#include <QColor>
#include <QString>

#include <optional>

namespace quorindal {

std::optional<QColor> parseCssColor(const QString& text);
QString cssOf(const QColor& color);

}  // namespace quorindal
