// SPDX-License-Identifier: MIT
#include "application.h"
#include "tform1.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // The program takes no command line. Qt would read options of its own
    // from it (-reverse, -style, -platform, -qwindowtitle, ...), so it is
    // given the program's name alone; its environment variables still apply.
    static char fallbackName[] = "x3cos";
    int qtArgc = 1;
    char* qtArgv[] = {argc > 0 && argv[0] ? argv[0] : fallbackName, nullptr};
    QApplication application(qtArgc, qtArgv);
    x3cos::TForm1 form;
    x3cos::setUpApplication(application, form);
    form.show();
    return application.exec();
}
