#include "ui/theme/vo_space.h"

#include "ui/theme/vo_colors.h"

namespace quorindal {

VoSpace VoSpace::lerp(const VoSpace* other, double t) const { return other && voTakesOther(t) ? *other : *this; }

}  // namespace quorindal
