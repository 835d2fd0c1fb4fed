// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

class QWidget;

namespace x3cos {

// Shows an error that escaped a click handler in a modal box: the
// application's title as caption, the message as plain text with a full stop
// added (unless it is empty or already ends in a character no greater than
// '.'), one OK button and the error icon. Mouse capture is released first and
// the focus goes back where it was once the box is closed.
class ErrorDisplay {
public:
    static QString boxText(const QString& message);
    static void show(QWidget* parent, const QString& message);
};

} // namespace x3cos
