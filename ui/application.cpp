// SPDX-License-Identifier: MIT
#include "application.h"
#include "errordisplay.h"

#include <QApplication>
#include <QFile>
#include <QIcon>

// The icon lives in a resource of this static library; make sure it is linked
// in and registered.
static void registerResources()
{
    Q_INIT_RESOURCE(resources);
}

namespace x3cos {

void setUpApplication(QApplication& application)
{
    registerResources();
    QApplication::setApplicationName(applicationTitle(QApplication::applicationFilePath()));
    const QString iconPath = QStringLiteral(":/icons/MAINICON.svg");
    if (QFile::exists(iconPath))
        application.setWindowIcon(QIcon(iconPath));
}

} // namespace x3cos
