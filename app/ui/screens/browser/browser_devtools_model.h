#pragma once

// The developer tools' frame without a window: which tool it shows, and the byte counts its
// views print.

#include <QString>

#include <array>
#include <optional>

namespace quorindal {

enum class DevTool { inspector, console, network, storage, performance, source };
inline constexpr std::array<DevTool, 6> kDevTools{DevTool::inspector, DevTool::console,     DevTool::network,
                                                  DevTool::storage,   DevTool::performance, DevTool::source};

// The tool shown. The host asks for a tool on every build; only a request that differs from the
// previous one switches, so a tab the user chose meanwhile stays.
class DevToolChoice {
 public:
  explicit DevToolChoice(std::optional<DevTool> requested = std::nullopt)
      : shown_(requested.value_or(DevTool::inspector)), requested_(requested) {}

  DevTool shown() const { return shown_; }
  // Returns whether the shown tool changed.
  bool choose(DevTool tool);
  bool request(std::optional<DevTool> tool);

 private:
  DevTool shown_;
  std::optional<DevTool> requested_;
};

// "512 o", "1.5 Ko", "10 Ko", "1.0 Mo": the same units in both languages.
QString formatBytes(qint64 bytes);

}  // namespace quorindal
