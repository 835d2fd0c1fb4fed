// SPDX-License-Identifier: MIT
#pragma once

class QApplication;

namespace x3cos {

// Gives the application its title (from the executable's file name) and its
// icon (the MAINICON resource, or the system's default when it is missing).
void setUpApplication(QApplication& application);

} // namespace x3cos
