// SPDX-License-Identifier: MIT
#include "application.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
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

QString applicationTitle(const QString& executablePath)
{
    QString name = QFileInfo(executablePath).baseName();
    if (name.size() > 1)
        name = name.left(1) + name.mid(1).toLower();
    return name;
}

} // namespace x3cos
