// SPDX-License-Identifier: MIT
#include "announcer.h"

#include "accessiblerole.h"

#include <QAccessible>

namespace x3cos {

Announcer::Announcer(QWidget* parent) : QWidget(parent)
{
    installAccessibleRole<Announcer, QAccessible::Notification>();
    setObjectName(QStringLiteral("Announcer"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(0, 0, 0, 0);
    hide();
}

void Announcer::announce(const QString& message, const QString& detail)
{
    setAccessibleName(message);
    setAccessibleDescription(detail);
    // Only a screen reader hears it: without one, showing costs a click
    // time for nothing.
    if (QAccessible::isActive()) {
        hide();
        show();
    }
}

} // namespace x3cos
