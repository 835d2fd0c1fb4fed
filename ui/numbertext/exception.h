#pragma once

#include <stdexcept>
#include <string>

namespace x3cos {

// Base of the errors the window shows in its error box. The message is UTF-8
// and is shown as plain text, exactly as it stands.
class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A field's text is not a number: "'abc' is not a valid floating point value".
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// A number read from a field lies beyond the range of a double.
class EOverflow : public Exception {
public:
    EOverflow() : Exception("Floating point overflow") {}
};

} // namespace x3cos
