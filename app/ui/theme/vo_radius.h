#pragma once

namespace quorindal {

// The three corner radii in use. One shared constant instance.
struct VoRadius {
  static constexpr int thumb = 3;     // scrollbar thumb
  static constexpr int control = 6;   // controls, cards, tooltips, focus ring
  static constexpr int surface = 10;  // dialogs, menus, sheets

  VoRadius lerp(const VoRadius*, double) const { return *this; }
  bool operator==(const VoRadius&) const = default;
};

}  // namespace quorindal
