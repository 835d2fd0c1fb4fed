// SPDX-License-Identifier: MIT
#include "tform1.h"

#include "announcer.h"
#include "bisection.h"
#include "errordisplay.h"
#include "exception.h"
#include "graph.h"
#include "graphpreparation.h"
#include "numbertext.h"
#include "qtsurface.h"
#include "timage.h"
#include "windowfont.h"
#include "windowplacement.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStringEncoder>
#include <QVBoxLayout>
#include <QWindow>

#include <array>
#include <bit>
#include <cmath>
#include <exception>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace x3cos {

namespace {

// The layout for a 96 pixels-per-inch screen on which the text "0" in the
// window's font is 13 pixels high (textHeight below).
constexpr int layoutPpi = 96;
constexpr int layoutTextHeight = 13;
constexpr QRect laidOutFrame(192, 114, 783, 540);
// The graph's place, and the picture its description tells of.
constexpr QRect laidOutImage1(72, 32, 409, 313);
// The most characters an entry field takes; a longer paste is cut there.
constexpr int maxFieldLength = 32767;
// An entry field is as high as its text plus its border.
constexpr int editBorderHeight = 8;

struct Placement {
    const char* name;
    QRect rect;
    const char* accessibleDescription; // empty: none
};

constexpr std::array<Placement, 11> laidOutControls{{
    {"Button1", {280, 408, 201, 57}, "Draws the graph of x^3 - cos x"},
    {"Image1", laidOutImage1, "Nothing drawn yet; Button1 draws the graph"},
    {"Edit1", {648, 32, 81, 21}, "Left end of the interval"},
    {"Edit2", {648, 72, 81, 21}, "Right end of the interval"},
    {"Edit3", {648, 112, 81, 21}, "Tolerance"},
    {"Label1", {648, 152, 32, 13}, "The root found"},
    {"Label2", {576, 32, 32, 13}, ""},
    {"Label3", {576, 72, 32, 13}, ""},
    {"Label4", {576, 112, 32, 13}, ""},
    {"Label5", {576, 152, 32, 13}, ""},
    {"Button2", {568, 408, 153, 49}, "Finds the root between the two ends"},
}};

int scaled(int value, int numerator, int denominator)
{
    return static_cast<int>(std::lround(static_cast<double>(value) * numerator / denominator));
}

// A control's place scaled: its left and top and its right and bottom edges
// (left + width, top + height), each to the nearest integer; the width and
// height become the differences of the scaled edges.
QRect scaledRect(const QRect& r, int numerator, int denominator)
{
    const int left = scaled(r.left(), numerator, denominator);
    const int top = scaled(r.top(), numerator, denominator);
    const int right = scaled(r.left() + r.width(), numerator, denominator);
    const int bottom = scaled(r.top() + r.height(), numerator, denominator);
    return {left, top, right - left, bottom - top};
}

// The height of the text "0" in a font: a line of text is as high as the
// font (ascent plus descent), whatever its characters.
int textHeight(const QFont& font)
{
    return QFontMetrics(font).height();
}

QString fromUtf8(const char* text)
{
    return QString::fromUtf8(text);
}

// Numbers as a list in words: "1", "1 and 2", "1, 2 and 3".
QString listOf(const std::vector<Extended>& values, const NumberText& text)
{
    QString list;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            list += i + 1 == values.size() ? QStringLiteral(" and ") : QStringLiteral(", ");
        list += QString::fromStdString(text.write(values[i]));
    }
    return list;
}

// A field's text as UTF-8. A lone surrogate (pasted, or set by a program)
// becomes U+FFFD, as invalid UTF-8 does when it is pasted; QString::toUtf8
// would make it '?', which a '?' separator would then accept. Stateless: a
// high surrogate at the end is not kept back for a next piece of text.
// Written into the caller's buffer when it has room for the longest UTF-8
// the text could make (QStringEncoder asks for three bytes a UTF-16 unit and
// three more: a text of up to 84 units), else into `longer`:
// a click reads its fields without allocating. Valid until the next call
// with the same buffers.
using FieldBuffer = std::array<char, 256>;

std::string_view utf8Of(const QLineEdit* edit, FieldBuffer& buffer, std::string& longer)
{
    QStringEncoder toUtf8(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    const QString text = edit->text();
    const qsizetype room = toUtf8.requiredSpace(text.size());
    char* out = buffer.data();
    if (room > static_cast<qsizetype>(buffer.size())) {
        longer.resize(static_cast<std::size_t>(room));
        out = longer.data();
    }
    const char* end = toUtf8.appendToBuffer(out, text);
    return {out, static_cast<std::size_t>(end - out)};
}

} // namespace

TForm1::TForm1(QWidget* parent, int ppi, DecimalPointSource decimalPoint)
    : QWidget(parent), m_decimalPoint(std::move(decimalPoint))
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Form1"));
    setFont(windowFont(fontPixelSize(layoutPpi)));

    QPalette background = palette();
    background.setColor(QPalette::Window, background.color(QPalette::Button));
    setPalette(background);
    setAutoFillBackground(true);

    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setFocusPolicy(Qt::NoFocus);
    m_scrollArea->setWidgetResizable(false);
    m_scrollArea->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_scrollArea->viewport()->setAutoFillBackground(false);
    auto* frameLayout = new QVBoxLayout(this);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->addWidget(m_scrollArea);

    m_client = new QWidget(this); // inherits the window font before the controls are measured
    m_client->setObjectName(QStringLiteral("ClientArea"));
    m_client->setAutoFillBackground(false);

    // A field lays out its (still empty) text in the application's font
    // while it is being constructed, before it takes its parent's; that
    // would set up a second font engine, one the window never draws with.
    // For that moment the application's font is the window's, then the
    // desktop's again, the one error boxes and tooltips show.
    const QFont desktopFont = QGuiApplication::font();
    QGuiApplication::setFont(font());
    createControls();
    QGuiApplication::setFont(desktopFont);
    m_announcer = new Announcer(this);
    m_graphPreparation = new GraphPreparation(
        *Image1, [this](Extended value) { return NumberText(m_separator).write(value); }, laidOutImage1.size(), this);
    connect(m_graphPreparation, &GraphPreparation::viewReady, this, &TForm1::describeGraph);
    if (ppi <= 0)
        ppi = qRound(screen()->logicalDotsPerInchY());
    scaleForScreen(ppi);
    m_scrollArea->setWidget(m_client);
    updateExtent();

    m_placement = std::make_unique<WindowPlacement>(*this, laidOutFrame);
    fetchDecimalSeparator();
    Button1->setFocus(Qt::OtherFocusReason);
}

TForm1::~TForm1() = default;

void TForm1::createControls()
{
    Button1 = new QPushButton(m_client);
    Image1 = new TImage(m_client);
    Edit1 = new QLineEdit(m_client);
    Edit2 = new QLineEdit(m_client);
    Edit3 = new QLineEdit(m_client);
    Label1 = new QLabel(m_client);
    Label2 = new QLabel(m_client);
    Label3 = new QLabel(m_client);
    Label4 = new QLabel(m_client);
    Label5 = new QLabel(m_client);
    Button2 = new QPushButton(m_client);

    const std::array<QWidget*, laidOutControls.size()> controls{
        Button1, Image1, Edit1, Edit2, Edit3, Label1, Label2, Label3, Label4, Label5, Button2};
    for (std::size_t i = 0; i < laidOutControls.size(); ++i) {
        QWidget* control = controls[i];
        const Placement& place = laidOutControls[i];
        control->setObjectName(fromUtf8(place.name));
        control->setGeometry(place.rect);
        const QString description = fromUtf8(place.accessibleDescription);
        if (!description.isEmpty())
            control->setAccessibleDescription(description);
        control->installEventFilter(this);
    }

    for (QLabel* label : {Label1, Label2, Label3, Label4, Label5}) {
        label->setTextFormat(Qt::PlainText);
        label->setText(label->objectName());
        label->setFocusPolicy(Qt::NoFocus);
    }
    for (QLineEdit* edit : {Edit1, Edit2, Edit3}) {
        edit->setText(edit->objectName());
        edit->setMaxLength(maxFieldLength);
        edit->setAccessibleName(edit->accessibleDescription());
        edit->setToolTip(edit->accessibleDescription());
    }
    for (QPushButton* button : {Button1, Button2}) {
        button->setText(button->objectName());
        button->setAutoDefault(false);
        button->setDefault(false);
        button->setToolTip(button->accessibleDescription());
    }
    Image1->setAccessibleName(QStringLiteral("Graph of x^3 - cos x"));
    Image1->setFocusPolicy(Qt::NoFocus);

    // Each caption is the label of what stands beside it; the fields keep
    // their own accessible names.
    Label2->setBuddy(Edit1);
    Label3->setBuddy(Edit2);
    Label4->setBuddy(Edit3);
    Label5->setBuddy(Label1);

    setTabOrder(Button1, Edit1);
    setTabOrder(Edit1, Edit2);
    setTabOrder(Edit2, Edit3);
    setTabOrder(Edit3, Button2);

    for (std::size_t field = 0; QLineEdit* edit : {Edit1, Edit2, Edit3}) {
        connect(edit, &QLineEdit::textChanged, this, [this, field] { m_fieldValues[field].kept = false; });
        ++field;
    }
    connect(Button1, &QPushButton::clicked, this, [this] { runHandler(&TForm1::Button1Click, Button1); });
    connect(Button2, &QPushButton::clicked, this, [this] { runHandler(&TForm1::Button2Click, Button2); });
}

void TForm1::scaleForScreen(int ppi)
{
    QFont font = this->font();
    if (ppi != layoutPpi) {
        font.setPixelSize(scaled(font.pixelSize(), ppi, layoutPpi));
        setFont(font);
    }
    const int height = textHeight(font);
    for (QWidget* control : m_client->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        QRect r = control->geometry();
        if (height != layoutTextHeight)
            r = scaledRect(r, height, layoutTextHeight);
        if (qobject_cast<QLineEdit*>(control))
            r.setHeight(height + editBorderHeight);
        control->setGeometry(r);
        if (auto* label = qobject_cast<QLabel*>(control))
            label->adjustSize(); // labels fit their text, keeping their left edge
    }
}

QSize TForm1::controlsExtent() const
{
    QSize extent(0, 0);
    for (const QWidget* control : m_client->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        extent = extent.expandedTo(QSize(control->x() + control->width(), control->y() + control->height()));
    return extent;
}

void TForm1::updateExtent()
{
    const QSize extent = controlsExtent();
    if (m_client->size() != extent)
        m_client->resize(extent);
}

QString systemDecimalPoint()
{
    return QLocale::system().decimalPoint();
}

void TForm1::fetchDecimalSeparator()
{
    const QList<uint> point = m_decimalPoint().toUcs4();
    m_separator = point.size() == 1 ? static_cast<char32_t>(point.front()) : U'.';
}

bool TForm1::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::LocaleChange:
        fetchDecimalSeparator();
        break;
    case QEvent::Show:
    case QEvent::WindowActivate:
    case QEvent::WindowStateChange:
        if (m_placement)
            m_placement->windowEvent(event->type());
        break;
    case QEvent::Paint:
        m_graphPreparation->start(); // after this first frame, once the window is idle
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
        if (watched->parent() == m_client)
            updateExtent();
        break;
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::ContentsRectChange:
        if (watched == Label1)
            m_label1Fitted = false;
        break;
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (qobject_cast<QLineEdit*>(watched)) {
            // The arrow keys stay with a field: Up and Down, which a field
            // has no use for, would otherwise scroll the window.
            return key->key() == Qt::Key_Up || key->key() == Qt::Key_Down;
        }
        auto* button = qobject_cast<QPushButton*>(watched);
        if (!button)
            break;
        const Qt::KeyboardModifiers held =
            key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (held != Qt::NoModifier)
                break;
            button->click();
            return true;
        case Qt::Key_Right:
        case Qt::Key_Down:
            focusNextPrevChild(true);
            return true;
        case Qt::Key_Left:
        case Qt::Key_Up:
            focusNextPrevChild(false);
            return true;
        default:
            break;
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::runHandler(void (TForm1::*handler)(QObject*), QObject* sender)
{
    // Qt lets no exception cross its event loop: every one is caught here and
    // shown, and the window goes on.
    QString message;
    try {
        (this->*handler)(sender);
        return;
    } catch (const Exception& error) {
        message = QString::fromStdString(error.message());
    } catch (const std::exception& error) {
        message = QString::fromUtf8(error.what());
    } catch (...) {
        message = QStringLiteral("Unknown error");
    }
    ErrorDisplay::show(this, message);
}

void TForm1::Button1Click(QObject*)
{
    const bool shown = Image1->hasPicture();
    const NumberText text(m_separator);
    QRegion changed;
    {
        // A graph drawn again over itself changes only its texts' boxes: only
        // those are shown again. The first picture is shown whole.
        QImage& bitmap = Image1->bitmap();
        QtSurface surface(bitmap, Image1->surfaceFont(bitmap),
                          shown ? QtSurface::Changes::Kept : QtSurface::Changes::NotKept);
        drawGraph(surface, [&text](Extended value) { return text.write(value); });
        if (shown)
            changed = surface.changedRegion();
    }
    if (shown)
        Image1->update(changed);
    else
        Image1->update();
    Image1->setAccessibleDescription(m_graphDescription && m_graphDescription->separator == m_separator
                                         ? m_graphDescription->text
                                         : describeGraph());
    m_announcer->announce(QStringLiteral("Graph drawn"));
}

const QString& TForm1::describeGraph()
{
    if (!m_graphView) {
        const std::optional<GraphView>& prepared = m_graphPreparation->view();
        m_graphView = prepared ? *prepared : graphView(laidOutImage1.width(), laidOutImage1.height());
    }
    const GraphView& view = *m_graphView;
    const NumberText text(m_separator);
    m_graphDescription = GraphDescription{
        m_separator,
        QStringLiteral("The curve of x^3 - cos x for x from %1 to %2, crossing zero near x = %3, on axes through "
                       "the origin with ticks across at %4 and up at %5")
            .arg(QString::fromStdString(text.write(view.curveFromX)), QString::fromStdString(text.write(view.curveToX)),
                 QString::fromStdString(text.write(view.zeroNearX)), listOf(view.ticksAcross, text),
                 listOf(view.ticksUp, text))};
    return m_graphDescription->text;
}

void TForm1::Button2Click(QObject*)
{
    const NumberText text(m_separator);
    FieldBuffer buffer{};
    std::string longer;
    // Each field read in turn (an error in one stops before the next), or
    // its value kept from the click before when its text and the separator
    // are those it was read with.
    const auto read = [&](std::size_t field, const QLineEdit* edit) {
        FieldValue& kept = m_fieldValues[field];
        if (kept.kept && kept.separator == m_separator)
            return kept.value;
        const double value = text.readDouble(utf8Of(edit, buffer, longer));
        kept = {true, m_separator, value};
        return value;
    };
    const double a = read(0, Edit1);
    const double b = read(1, Edit2);
    const double tolerance = read(2, Edit3);

    Bisection result;
    try {
        result = bisect(a, b, tolerance);
    } catch (const NoSignChange& error) {
        throw Exception("f(x) = x^3 - cos x does not change sign between " + text.write(error.left()) + " and " +
                        text.write(error.right()));
    }

    // The same result as shown, written in the same separator, gives the
    // same texts: the label, its tooltip and its description are not made
    // and given again (which after a graph click, with the caches swept,
    // was most of a root click's time in its slowest hundredth), nor are
    // their change events sent again. The result is still spoken.
    const ShownRoot shown{result.root.signExponent(), result.root.significand(), result.halvings,
                          std::bit_cast<std::uint64_t>(result.left), std::bit_cast<std::uint64_t>(result.right),
                          m_separator, {}, {}, {}};
    const auto sameResult = [&shown](const ShownRoot& before) {
        return before.rootSignExponent == shown.rootSignExponent && before.rootSignificand == shown.rootSignificand &&
               before.halvings == shown.halvings && before.left == shown.left && before.right == shown.right &&
               before.separator == shown.separator;
    };
    if (!m_shownRoot || !sameResult(*m_shownRoot) || Label1->text() != m_shownRoot->text ||
        Label1->toolTip() != m_shownRoot->detail || Label1->accessibleDescription() != m_shownRoot->description) {
        m_shownRoot.reset();
        Label1->setText(QString::fromStdString(text.write(result.root)));
        const QString detail = QStringLiteral("%1 %2; the root lies between %3 and %4")
                                   .arg(result.halvings)
                                   .arg(result.halvings == 1 ? QStringLiteral("halving") : QStringLiteral("halvings"))
                                   .arg(QString::fromStdString(text.write(result.left)),
                                        QString::fromStdString(text.write(result.right)));
        Label1->setToolTip(detail);
        Label1->setAccessibleDescription(QStringLiteral("The root found; ") + detail);
        m_shownRoot = shown;
        m_shownRoot->text = Label1->text();
        m_shownRoot->detail = detail;
        m_shownRoot->description = Label1->accessibleDescription();
        m_label1Fitted = false;
    }
    if (!m_label1Fitted || Label1->size() != m_label1FittedSize) {
        Label1->adjustSize();
        m_label1Fitted = true;
        m_label1FittedSize = Label1->size();
    }
    // What a sighted user reads in Label1, spoken where the focus is.
    m_announcer->announce(m_shownRoot->text, m_shownRoot->detail);
}

} // namespace x3cos
