// The libqrencode functions the App library calls, bound on first use (late_bound_library.h).

#include "core/late_bound/late_bound_library.h"

#include <qrencode.h>

#define BOUND_QRENCODE(result, name, parameters, arguments) \
  QUORINDAL_LATE_BOUND(::quorindal::lateBoundQrencode, result, name, parameters, arguments)

// clang-format off
BOUND_QRENCODE(QRcode *, QRcode_encodeData, (int a0, const unsigned char *a1, int a2, QRecLevel a3), (a0, a1, a2, a3))
BOUND_QRENCODE(void, QRcode_free, (QRcode *a0), (a0))
// clang-format on
