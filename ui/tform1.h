// SPDX-License-Identifier: MIT
#pragma once

// The program's one window.
//
// TForm1 holds its controls at fixed places on a scrolling client area, the
// way they were laid out for a 96 pixels-per-inch screen (scaled when the
// screen's font is larger). The two click handlers are thin:
//  - Button2Click reads Edit1, Edit2 and Edit3 with NumberText, stores each
//    value as a double (readDouble) before reading the next (a field whose
//    text has not changed since the click before keeps the value read then),
//    runs bisect() and writes the root into Label1;
//  - Button1Click draws the graph with drawGraph() on a QtSurface over
//    Image1's bitmap. What its first click alone pays for (most of the
//    bitmap, the graph's font and glyphs) is made ahead once the window has
//    shown its first frame and is idle (GraphPreparation), without showing
//    anything.
// Both tell a screen reader what they did (an Announcer), without moving the
// focus: the root as Label1 shows it, or that the graph is drawn.
// An exception that escapes a handler is shown by ErrorDisplay, and the
// window goes on. The decimal separator comes from the user's regional
// settings and is fetched again when the system announces a change.
// The laid-out place and size are the outer frame's (WindowPlacement).

#include <QSize>
#include "graph.h"

#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

namespace x3cos {

class Announcer;
class GraphPreparation;
class TImage;
class WindowPlacement;

// Where the decimal separator comes from, asked at start and whenever the
// system announces changed settings.
using DecimalPointSource = std::function<QString()>;

// The user's regional settings: QLocale::system().decimalPoint().
QString systemDecimalPoint();

class TForm1 : public QWidget {
    Q_OBJECT

public:
    // ppi: the screen's logical pixels per inch; 0 asks the screen.
    explicit TForm1(QWidget* parent = nullptr, int ppi = 0, DecimalPointSource decimalPoint = systemDecimalPoint);
    ~TForm1() override;

    // Controls, in the order the window declares them.
    QPushButton* Button1 = nullptr;
    TImage* Image1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QPushButton* Button2 = nullptr;

    // Draws the graph into Image1.
    void Button1Click(QObject* sender);
    // Finds the root between Edit1 and Edit2 to the tolerance in Edit3.
    void Button2Click(QObject* sender);

    // The decimal separator the next click will use.
    char32_t decimalSeparator() const noexcept { return m_separator; }
    // The width and height the controls reach on the client area.
    QSize controlsExtent() const;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void scaleForScreen(int ppi);
    void fetchDecimalSeparator();
    void updateExtent();
    void runHandler(void (TForm1::*handler)(QObject*), QObject* sender);
    // Makes m_graphDescription in the current separator (and m_graphView,
    // when there is none yet), and gives its text.
    const QString& describeGraph();

    DecimalPointSource m_decimalPoint;
    QScrollArea* m_scrollArea = nullptr;
    QWidget* m_client = nullptr;
    Announcer* m_announcer = nullptr;
    // Started by the first paint: the first graph click's set-up, done idle.
    GraphPreparation* m_graphPreparation = nullptr;
    char32_t m_separator = U'.';
    // What the graph shows at its laid-out size, for its description; worked
    // out while the window is idle after its first frame (GraphPreparation),
    // or at the first graph click when that has not (the window shows its
    // first frame without running the C library's cos).
    std::optional<GraphView> m_graphView;
    // The graph's description in words, written in a separator: made ahead
    // with the view, and again by a click in another separator.
    struct GraphDescription {
        char32_t separator = U'.';
        QString text;
    };
    std::optional<GraphDescription> m_graphDescription;
    // The root search's result as Label1 shows it, with the texts given to
    // it: a click whose result, in the same separator, is the one shown,
    // and whose label still has those texts, leaves the label as it is.
    struct ShownRoot {
        std::uint16_t rootSignExponent = 0;
        std::uint64_t rootSignificand = 0;
        int halvings = 0;
        std::uint64_t left = 0; // the bits of the final interval's ends
        std::uint64_t right = 0;
        char32_t separator = U'.';
        QString text;
        QString detail;
        QString description;
    };
    std::optional<ShownRoot> m_shownRoot;
    // Each field's value as the last click read it, in the separator it was
    // read in; forgotten when the field's text changes (textChanged, sent for
    // every change, typed, pasted or set). A click reads again only a field
    // whose text changed since, or whose reading failed.
    struct FieldValue {
        bool kept = false;
        char32_t separator = U'.';
        double value = 0;
    };
    std::array<FieldValue, 3> m_fieldValues{};
    // Label1 was sized to its text, to m_label1FittedSize, and nothing that
    // sizes it (its font, its style, its margins) has changed since: a click
    // that leaves its text and that size as they are leaves the label too.
    bool m_label1Fitted = false;
    QSize m_label1FittedSize;
    // The outer frame's place and size, on X11 told by the window manager.
    std::unique_ptr<WindowPlacement> m_placement;
};

} // namespace x3cos
