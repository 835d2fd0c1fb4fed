// SPDX-License-Identifier: MIT
#include "announcer.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLatin1String>

namespace x3cos {

namespace {

// A notification whose name and description are the announcer's message and
// detail, as they were its QWidget accessible name and description: the
// other texts as for any widget.
class AnnouncerAccessible : public QAccessibleWidget {
public:
    explicit AnnouncerAccessible(Announcer* announcer) : QAccessibleWidget(announcer, QAccessible::Notification) {}

    QString text(QAccessible::Text t) const override
    {
        const auto* announcer = static_cast<const Announcer*>(widget());
        switch (t) {
        case QAccessible::Name:
            return announcer->message();
        case QAccessible::Description:
            return announcer->detail();
        default:
            return QAccessibleWidget::text(t);
        }
    }
};

void installAnnouncerAccessible()
{
    static const bool installed = [] {
        QAccessible::installFactory([](const QString& className, QObject* object) -> QAccessibleInterface* {
            if (className == QLatin1String(Announcer::staticMetaObject.className()) && object->isWidgetType())
                return new AnnouncerAccessible(static_cast<Announcer*>(object));
            return nullptr;
        });
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace

Announcer::Announcer(QWidget* parent) : QWidget(parent)
{
    installAnnouncerAccessible();
    setObjectName(QStringLiteral("Announcer"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(0, 0, 0, 0);
    hide();
}

void Announcer::announce(const QString& message, const QString& detail)
{
    m_message = message;
    m_detail = detail;
    // Only a screen reader hears it: without one, telling the new texts and
    // showing cost a click time for nothing (the texts are there for one that
    // starts later). A screen reader is told of both texts, as setting them
    // as the widget's would tell it, and is shown every message, the same
    // ones again too.
    if (QAccessible::isActive()) {
        QAccessibleEvent name(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&name);
        QAccessibleEvent description(this, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&description);
        hide();
        show();
    }
}

} // namespace x3cos
