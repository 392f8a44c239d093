#include "programicon.h"

#include <QtTest>

#include <QImage>

// The window's icon and the icons the install puts into the desktop's theme
// are one design: makeicon.py draws them all (and the test icon_files checks
// that the committed files are what it draws).
class TestProgramIcon : public QObject
{
    Q_OBJECT

private slots:
    void windowIconIsTheThemeIcon();
    void largeIcon();
};

namespace
{

QImage themeIcon(const char *file)
{
    return QImage(QStringLiteral(TAKTOMAT_ICONS "/") + QString::fromLatin1(file))
        .convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// Pixel for pixel, transparency included.
void TestProgramIcon::windowIconIsTheThemeIcon()
{
    const QImage window =
        programIcon().pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage theme = themeIcon("taktomat-32.png");
    QCOMPARE(theme.size(), QSize(32, 32));
    QCOMPARE(window.size(), theme.size());
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            QVERIFY2(window.pixel(x, y) == theme.pixel(x, y),
                     qPrintable(QString("pixel (%1, %2)").arg(x).arg(y)));
}

// The 64-pixel icon is the 32-pixel one drawn finer: where a 2 x 2 block of it
// lies inside one colour of the small icon, it has that colour; only the
// edges between colours are mixed.
void TestProgramIcon::largeIcon()
{
    const QImage large = themeIcon("taktomat-64.png");
    const QImage small = themeIcon("taktomat-32.png");
    QCOMPARE(large.size(), QSize(64, 64));
    QVERIFY(large.hasAlphaChannel());
    int compared = 0;
    for (int y = 1; y < 31; ++y) {
        for (int x = 1; x < 31; ++x) {
            const QRgb c = small.pixel(x, y);
            bool inner = true; // the pixel and its eight neighbours share one colour
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    inner = inner && small.pixel(x + dx, y + dy) == c;
            if (!inner)
                continue;
            ++compared;
            for (int k = 0; k < 4; ++k)
                QVERIFY2(large.pixel(2 * x + k % 2, 2 * y + k / 2) == c,
                         qPrintable(QString("block at (%1, %2)").arg(x).arg(y)));
        }
    }
    QVERIFY(compared > 300); // the inside of the dial, the rim and the crown
}

QTEST_MAIN(TestProgramIcon)
#include "tst_programicon.moc"
