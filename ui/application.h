// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

class QApplication;

namespace x3cos {

// Gives the application its title (from the executable's file name) and its
// icon (the MAINICON resource, or the system's default when it is missing).
void setUpApplication(QApplication& application);

// The application's title, shown on its taskbar button and as the error
// box's caption: the executable's file name without its folder, cut at its
// first full stop, every character after the first in lower case.
//   "/usr/bin/x3cos" -> "x3cos"   "/opt/X3COS.EXE" -> "X3cos"   "My.Tool.bin" -> "My"
QString applicationTitle(const QString& executablePath);

} // namespace x3cos
