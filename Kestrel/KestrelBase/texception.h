#pragma once

// The base of the framework's exceptions: a message that names the class and the operation.

#include <stdexcept>
#include <string>

namespace tavelon::kestrel {

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message)
        : std::runtime_error(message) {}

    std::string Message() const { return what(); }
};

// A text that does not convert to the type asked for.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

} // namespace tavelon::kestrel
