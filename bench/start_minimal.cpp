// SPDX-License-Identifier: MIT
// The reference for the program's start-up: a minimal Qt Widgets program
// showing one empty window of the program's size at its place, leaving the
// process as soon as that window's first frame is painted.

#include "window.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    window.setGeometry(192, 114, 783, 540);
    const x3cos::bench::FirstFrame frame(window, x3cos::bench::FirstFrame::Then::Exit);
    window.show();
    return application.exec();
}
