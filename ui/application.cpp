// SPDX-License-Identifier: MIT
#include "application.h"

#include "windowiconpixels.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QWidget>

namespace x3cos {

QIcon windowIcon()
{
    // The pixels are drawn from resources/x3cos.svg when building: showing
    // them needs no SVG engine, and QImage uses them where they are.
    QIcon icon;
    for (const windowicon::Picture& picture : windowicon::pictures) {
        const QImage image(reinterpret_cast<const uchar*>(picture.pixels), picture.side, picture.side,
                           qsizetype{4} * picture.side, QImage::Format_ARGB32_Premultiplied);
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

namespace {

// The application's title (its taskbar button, the error box's caption),
// from the executable's file name.
void nameApplication()
{
    QApplication::setApplicationName(applicationTitle(QApplication::applicationFilePath()));
}

} // namespace

void setUpApplication(QApplication& application)
{
    nameApplication();
    application.setWindowIcon(windowIcon());
}

void setUpApplication(QApplication& application, QWidget& window, const QIcon& icon)
{
    nameApplication();
    if (QApplication::windowIcon().isNull())
        window.winId(); // made without an icon: nothing of it is sent yet
    application.setWindowIcon(icon);
}

void setUpApplication(QApplication& application, QWidget& window)
{
    setUpApplication(application, window, windowIcon());
}

QString applicationTitle(const QString& executablePath)
{
    QString name = QFileInfo(executablePath).baseName();
    if (name.size() > 1)
        name = name.left(1) + name.mid(1).toLower();
    return name;
}

} // namespace x3cos
