// SPDX-License-Identifier: MIT
// The reference for the program's start-up: a minimal Qt Widgets program
// showing one empty window of the program's size at its place, leaving the
// process as soon as that window's first frame is painted (or, with --stay-open,
// going on until it is ended).

#include "window.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    window.setGeometry(192, 114, 783, 540);
    return x3cos::bench::showAndRun(window, x3cos::bench::thenFromArguments(argc, argv));
}
