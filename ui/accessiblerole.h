// SPDX-License-Identifier: MIT
#pragma once

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLatin1String>
#include <QObject>
#include <QString>
#include <QWidget>

namespace x3cos {

// Makes every widget of class W appear to assistive technologies in the given
// role; call it from W's constructor (the factory is installed once).
template <class W, QAccessible::Role role>
void installAccessibleRole()
{
    static const bool installed = [] {
        QAccessible::installFactory([](const QString& className, QObject* object) -> QAccessibleInterface* {
            if (className == QLatin1String(W::staticMetaObject.className()) && object->isWidgetType())
                return new QAccessibleWidget(static_cast<QWidget*>(object), role);
            return nullptr;
        });
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace x3cos
