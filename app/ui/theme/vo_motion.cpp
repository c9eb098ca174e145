#include "ui/theme/vo_motion.h"

#include "ui/theme/vo_colors.h"

namespace quorindal {

VoMotion VoMotion::lerp(const VoMotion* other, double t) const { return other && voTakesOther(t) ? *other : *this; }

}  // namespace quorindal
