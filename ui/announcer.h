// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QWidget>

namespace x3cos {

// Says a short message to a screen reader without taking the focus: an
// object of the accessibility role "notification", of no size and drawing
// nothing, that is shown anew with each message as its name (and any detail
// as its description). Screen readers speak a notification when it is shown,
// wherever the focus is.
class Announcer : public QWidget {
    Q_OBJECT

public:
    explicit Announcer(QWidget* parent = nullptr);

    void announce(const QString& message, const QString& detail = QString());
};

} // namespace x3cos
