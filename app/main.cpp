// SPDX-License-Identifier: MIT
#include "application.h"
#include "tform1.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    x3cos::setUpApplication(application);
    x3cos::TForm1 form;
    form.show();
    return application.exec();
}
