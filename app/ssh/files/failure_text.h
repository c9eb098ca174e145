#pragma once

#include <QString>

#include <exception>

namespace quorindal {

// The text form of a failure, as screens show it: what() of a standard exception.
QString failureText(const std::exception_ptr& failure);

}  // namespace quorindal
