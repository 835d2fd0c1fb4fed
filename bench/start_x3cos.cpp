// SPDX-License-Identifier: MIT
// Start-up of the program: exactly what app/main.cpp constructs, leaving the
// process as soon as the window's first frame is painted.

#include "application.h"
#include "tform1.h"
#include "window.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    x3cos::TForm1 form;
    x3cos::setUpApplication(application, form);
    return x3cos::bench::showAndRun(form, x3cos::bench::FirstFrame::Then::Exit);
}
