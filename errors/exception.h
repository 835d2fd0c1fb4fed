// SPDX-License-Identifier: MIT
#pragma once

#include <stdexcept>
#include <string>

namespace x3cos {

// Base of the errors the window shows in its error box. The message is UTF-8
// and is shown as plain text, exactly as it stands; message() keeps all of it,
// even a NUL typed into a field, where what() stops at the first NUL.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message), m_message(message) {}
    explicit Exception(const char* message) : Exception(std::string(message)) {}

    const std::string& message() const noexcept { return m_message; }

private:
    std::string m_message;
};

// A field's text is not a number: "'abc' is not a valid floating point value"
// (NumberText::read).
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// A number read from a field lies beyond the range of a double
// (narrowToDouble).
class EOverflow : public Exception {
public:
    EOverflow() : Exception("Floating point overflow") {}
};

// The bitmap to draw on could not be had (TImage::bitmap, QtSurface).
class EOutOfResources : public Exception {
public:
    EOutOfResources() : Exception("Out of system resources") {}
};

// The bitmap exists but cannot be drawn on (QtSurface).
class EInvalidOperation : public Exception {
public:
    EInvalidOperation() : Exception("Canvas does not allow drawing") {}
};

} // namespace x3cos
