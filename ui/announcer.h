// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QWidget>

namespace x3cos {

// Says a short message to a screen reader without taking the focus: an
// object of the accessibility role "notification", of no size and drawing
// nothing, that is shown anew with each message as its accessible name (and
// any detail as its description). Screen readers speak a notification when it
// is shown, wherever the focus is.
//
// The name and the description are the announcer's own message and detail,
// which its accessible interface reports: without a screen reader a message
// is only kept, and with one it is also told as changed and shown.
class Announcer : public QWidget {
    Q_OBJECT

public:
    explicit Announcer(QWidget* parent = nullptr);

    void announce(const QString& message, const QString& detail = QString());

    // The last message and its detail (empty before the first).
    const QString& message() const noexcept { return m_message; }
    const QString& detail() const noexcept { return m_detail; }

private:
    QString m_message;
    QString m_detail;
};

} // namespace x3cos
