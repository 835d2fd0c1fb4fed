// SPDX-License-Identifier: MIT
#include "errordisplay.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

namespace x3cos {

QString ErrorDisplay::boxText(const QString& message)
{
    if (message.isEmpty() || message.back().unicode() <= u'.')
        return message;
    return message + u'.';
}

void ErrorDisplay::show(QWidget* parent, const QString& message)
{
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    // exec() runs an event loop in which this widget may be deleted; the QPointer then turns null
    // and the refocusing is skipped.
    const QPointer<QWidget> focus = QApplication::focusWidget();

    QString title = QCoreApplication::applicationName();
    // Index 254 is the last unit kept; a high surrogate there would lose its partner, so it goes
    // too.
    if (title.size() > 255)
        title.truncate(title.at(254).isHighSurrogate() ? 254 : 255);
    QMessageBox box(QMessageBox::Critical, title, boxText(message), QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.setObjectName(QStringLiteral("ErrorBox"));
    box.exec();

    if (focus) {
        focus->activateWindow();
        focus->setFocus(Qt::OtherFocusReason);
    }
}

} // namespace x3cos
