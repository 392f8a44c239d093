#include "controlnames.h"
#include "textlabel.h"
#include "tform1.h"

#include <QtTest>

#include <QGroupBox>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>

#include <optional>

using View = MainWindowView;

// No text of the window is cut off at the scale it runs at. CTest runs this
// at 96 dpi and, through Qt's scale factor, at 144 and 192 dpi, where the
// glyphs are drawn at 1.5 and 2 times the pixels and their edges may fall
// outside a box laid out at 96 dpi. (tst_tform1 runs at those scales too: the
// layout in device-independent pixels stays that of 96 dpi.)
//
// Each text is drawn where and as its control draws it, at the window's pixel
// ratio, on a canvas without clipping; no ink may fall outside the part of
// the control that its panels leave visible.
class TestHighDpi : public QObject
{
    Q_OBJECT

private slots:
    void scale();
    void textsFit_data();
    void textsFit();
};

namespace
{

// The pixel ratio that the environment asks for.
qreal expectedRatio()
{
    qreal ratio = 1;
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR"))
        ratio *= qgetenv("QT_SCALE_FACTOR").toDouble();
    if (qEnvironmentVariableIsSet("QT_FONT_DPI"))
        ratio *= qgetenv("QT_FONT_DPI").toDouble() / 96;
    return ratio;
}

// Where a control draws its text: the rectangle, the alignment flags, the
// font, in the control's coordinates.
struct Placement {
    QRect rect;
    int flags = 0;
    QFont font;
    QString text;
};

Placement placementOf(QWidget *w)
{
    if (auto *label = qobject_cast<TextLabel *>(w))
        return {label->contentsRect(), int(label->alignment()) | Qt::TextShowMnemonic,
                label->font(), label->text()};
    if (auto *label = qobject_cast<QLabel *>(w))
        return {label->contentsRect(), int(label->alignment()), label->font(), label->text()};
    if (auto *button = qobject_cast<QPushButton *>(w)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const QRect contents =
            button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        return {contents, Qt::AlignCenter | Qt::TextShowMnemonic, button->font(), button->text()};
    }
    if (auto *box = qobject_cast<QGroupBox *>(w)) {
        QStyleOptionGroupBox option;
        option.initFrom(box);
        option.text = box->title();
        option.textAlignment = box->alignment();
        option.lineWidth = 1;
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        const QRect title = box->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                         QStyle::SC_GroupBoxLabel, box);
        return {title, Qt::AlignHCenter | int(box->alignment()) | Qt::TextShowMnemonic, box->font(),
                box->title()};
    }
    return {};
}

// The part of w that is seen: its own rectangle within each of its parents'.
QRect visiblePart(QWidget *w)
{
    QRect seen = w->rect();
    for (QWidget *p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        seen &= QRect(w->mapFrom(p, QPoint(0, 0)), p->size());
    return seen;
}

} // namespace

// The environment's scale reaches the window, and the window is the 96-dpi
// window in device-independent pixels, drawn at that many times the pixels.
void TestHighDpi::scale()
{
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.devicePixelRatioF(), expectedRatio());
    QCOMPARE(form.centralWidget()->size(), QSize(191, 151));
    const QImage picture = form.grab().toImage();
    QCOMPARE(picture.size(), form.size() * expectedRatio());
}

void TestHighDpi::textsFit_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QByteArray>("value"); // set through the view first, if any

    const auto row = [](const char *tag, const char *control, const char *value = nullptr) {
        QTest::newRow(tag) << QString::fromLatin1(control) << QByteArray(value);
    };
    for (const char *name :
         {"GNeuGroup", "GAuswGroup", "GMonitor",  "Label3", "Label4", "Label5",   "Label6",
          "Label10",   "Label11",    "Label12",   "BNeuOK", "BChRun", "BChange",  "BValues",
          "BWeiter",   "BDelete",    "LPName",    "bisher", "Takte",  "LSumRund", "Uhrzeit",
          "ActTime",   "SumTime",    "Label1",    "Label2", "Label7", "Label8",   "Label9",
          "Label13",   "BBreak",     "StatusBar1"})
        row(name, name);
    // Values of timing runs, wider than the placeholders.
    row("LPName with a name", "LPName", "Muster Projekt");
    row("bisher at 99999", "bisher", "99999");
    row("ActTime at 23:59", "ActTime", "23:59");
    row("SumTime at 1440:00", "SumTime", "1440:00");
    row("Uhrzeit at 23:59:59", "Uhrzeit", "23:59:59");
}

void TestHighDpi::textsFit()
{
    QFETCH(QString, control);
    QFETCH(QByteArray, value);

    TForm1 form;
    if (!value.isEmpty()) {
        const std::optional<View::Label> label = ControlNames::named<View::Label>(control);
        QVERIFY(label);
        form.setLabelText(*label, value.toStdString());
    }
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QWidget *w = control == "StatusBar1" ? form.statusBar()->findChild<QLabel *>()
                                         : form.findChild<QWidget *>(control);
    QVERIFY(w);
    const Placement text = placementOf(w);
    QVERIFY(!text.text.isEmpty());

    // The line of text, from ascent to descent, lies in the part that is
    // seen: any text in this font would fit, descenders and accents included.
    const QRect line = QFontMetrics(text.font).boundingRect(text.rect, text.flags, text.text);
    const QRect seenPart = visiblePart(w);
    QVERIFY2(line.top() >= seenPart.top() && line.bottom() <= seenPart.bottom(),
             qPrintable(QString("the line of \"%1\" takes %2 to %3, the part seen %4 to %5")
                            .arg(text.text)
                            .arg(line.top())
                            .arg(line.bottom())
                            .arg(seenPart.top())
                            .arg(seenPart.bottom())));

    const qreal ratio = form.devicePixelRatioF();
    const int margin = 20;
    const QRect canvasArea = text.rect.united(w->rect()).adjusted(-margin, -margin, margin, margin);
    QImage canvas((QSizeF(canvasArea.size()) * ratio).toSize(), QImage::Format_ARGB32);
    canvas.setDevicePixelRatio(ratio);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.translate(-canvasArea.topLeft());
    painter.setFont(text.font);
    painter.setPen(Qt::black);
    painter.drawText(text.rect, text.flags, text.text);
    painter.end();

    // A pixel counts as ink when at least a quarter of it is covered; the
    // faint fringe of smoothing is no part of what can be read.
    const QRectF seen = QRectF(QPointF(visiblePart(w).topLeft() - canvasArea.topLeft()) * ratio,
                               QSizeF(visiblePart(w).size()) * ratio);
    int inside = 0;
    QList<QPointF> outside; // in the control's coordinates
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            if (qAlpha(canvas.pixel(x, y)) < 64)
                continue;
            if (seen.contains(QPointF(x + 0.5, y + 0.5)))
                ++inside;
            else
                outside << QPointF(x, y) / ratio + canvasArea.topLeft();
        }
    }
    QVERIFY(inside > 0); // the text was drawn at all
    QVERIFY2(outside.isEmpty(),
             qPrintable(QString("%1 pixels of \"%2\" cut off, the first at (%3, %4); seen: "
                                "%5, %6, %7 x %8")
                            .arg(outside.size())
                            .arg(text.text)
                            .arg(outside.value(0).x())
                            .arg(outside.value(0).y())
                            .arg(visiblePart(w).x())
                            .arg(visiblePart(w).y())
                            .arg(visiblePart(w).width())
                            .arg(visiblePart(w).height())));
}

QTEST_MAIN(TestHighDpi)
#include "tst_highdpi.moc"
