// SPDX-License-Identifier: MIT
// Not a reference with a target: the empty window of start_minimal with a
// label, a button and an entry field in it, the Qt widgets that show text.
// It tells how much of the program's start-up is Qt's text and fonts
// starting. Leaves the process as soon as the window's first frame is
// painted, or with --stay-open goes on until it is ended.

#include "window.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    window.setGeometry(192, 114, 783, 540);
    auto* label = new QLabel(QStringLiteral("Label1"), &window);
    label->move(576, 32);
    auto* edit = new QLineEdit(QStringLiteral("Edit1"), &window);
    edit->setGeometry(648, 32, 81, 21);
    auto* button = new QPushButton(QStringLiteral("Button1"), &window);
    button->setGeometry(280, 408, 201, 57);
    return x3cos::bench::showAndRun(window, x3cos::bench::thenFromArguments(argc, argv));
}
