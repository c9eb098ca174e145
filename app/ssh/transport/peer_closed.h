#pragma once

#include <QString>

namespace quorindal {

// Whether the SSH library's error text says the other end closed or reset the connection (an
// end of stream, a TCP reset, a broken pipe, a disconnect message from the server), as opposed
// to a failure on this side or on the way. The library words socket errors with strerror, in
// the locale in effect, so they are compared with this process's own words for them.
bool saysThePeerClosed(const QString& libraryError);

}  // namespace quorindal
