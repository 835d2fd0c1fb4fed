// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

class QApplication;
class QIcon;
class QWidget;

namespace x3cos {

// Gives the application its title (from the executable's file name) and its
// icon (windowIcon()).
void setUpApplication(QApplication& application);

// The same for a program whose window is made first, with that icon (the
// program's own by default). Qt sends a window's icon to the window system
// as it makes the native window and again as it finishes making it: here
// the native window is made while the application has no icon yet, and the
// icon then given reaches it once, before it is shown.
void setUpApplication(QApplication& application, QWidget& window, const QIcon& icon);
void setUpApplication(QApplication& application, QWidget& window);

// The program's icon, the picture of resources/x3cos.svg, at the sizes an
// X11 window manager is given with the window: 16, 32, 64 and 128 pixels
// square.
QIcon windowIcon();

// The application's title, shown on its taskbar button and as the error
// box's caption: the executable's file name without its folder, cut at its
// first full stop, every character after the first in lower case.
//   "/usr/bin/x3cos" -> "x3cos"   "/opt/X3COS.EXE" -> "X3cos"   "My.Tool.bin" -> "My"
QString applicationTitle(const QString& executablePath);

} // namespace x3cos
