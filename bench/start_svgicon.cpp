// SPDX-License-Identifier: MIT
// The program's start-up with its window icon drawn from the SVG at start:
// exactly bench/start_x3cos, with the icon from resources/x3cos.svg in the
// source tree through Qt's SVG icon engine in place of the pixels built into
// the program. What the two differ by is what the built-in icon saves.
// Leaves the process as soon as the window's first frame is painted, or with
// --stay-open goes on until it is ended.

#include "application.h"
#include "tform1.h"
#include "window.h"

#include <QApplication>
#include <QIcon>
#include <QString>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    x3cos::TForm1 form;
    x3cos::setUpApplication(application, form, QIcon(QStringLiteral(X3COS_SOURCE_SVG)));
    return x3cos::bench::showAndRun(form, x3cos::bench::thenFromArguments(argc, argv));
}
