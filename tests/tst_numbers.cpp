/*
 * Checks the integer helpers. They cover strict string-to-int parsing with decimal and hex forms,
 * int-to-string, rounding up to a step, 32-bit wrapping arithmetic, the text of an error report,
 * and a window title taken from a program path. Failures are checked as TaktomatError exceptions,
 * and their exact message wording is part of what is verified. The int32 and up cases pin down
 * results that wrap on overflow and truncate toward zero on division.
 */
#include "billing.h"
#include "errorreport.h"
#include "int32.h"
#include "numbertext.h"
#include "taktomaterror.h"

#include <QtTest>

#include <climits>

class TestNumbers : public QObject
{
    Q_OBJECT

private slots:
    void strToInt_data();
    void strToInt();
    void intToStr_data();
    void intToStr();
    void up_data();
    void up();
    void divisionByZero();
    void wrapping();
    void reportText_data();
    void reportText();
    void title_data();
    void title();
};

void TestNumbers::strToInt_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("value");

    QTest::newRow("plain") << QByteArray("42") << true << 42;
    // Only spaces may come before the number. The tab row below is refused, and so is any trailing
    // character, even a blank.
    QTest::newRow("leading blanks") << QByteArray("  1") << true << 1;
    QTest::newRow("blank then sign") << QByteArray(" -7") << true << -7;
    QTest::newRow("plus") << QByteArray("+15") << true << 15;
    QTest::newRow("leading zeros") << QByteArray("007") << true << 7;
    QTest::newRow("max") << QByteArray("2147483647") << true << INT_MAX;
    QTest::newRow("min") << QByteArray("-2147483648") << true << INT_MIN;
    QTest::newRow("max + 1") << QByteArray("2147483648") << false << 0;
    QTest::newRow("min - 1") << QByteArray("-2147483649") << false << 0;
    QTest::newRow("huge") << QByteArray("99999999999999999999999") << false << 0;
    // Hex is marked by $, x, X, 0x or 0X before its digits, and a prefix with no digits after it
    // is refused.
    QTest::newRow("$ hex") << QByteArray("$1F") << true << 31;
    QTest::newRow("x hex") << QByteArray("x10") << true << 16;
    QTest::newRow("X hex") << QByteArray("Xff") << true << 255;
    QTest::newRow("0x hex") << QByteArray("0x1F") << true << 31;
    QTest::newRow("0X hex") << QByteArray("0XA") << true << 10;
    // Hex reads up to 32 bits as two's complement, so $FFFFFFFF is -1 and $80000000 is INT_MIN.
    // Decimal 2147483648, by contrast, is refused as out of range.
    QTest::newRow("hex all bits") << QByteArray("$FFFFFFFF") << true << -1;
    QTest::newRow("hex sign bit") << QByteArray("$80000000") << true << INT_MIN;
    // A sign may come before a hex prefix, and it negates the value that was read.
    QTest::newRow("negative hex") << QByteArray("-$10") << true << -16;
    // Width counts only significant digits: nine digits with leading zeros pass, but $100000000
    // needs 33 bits and fails.
    QTest::newRow("hex zeros before") << QByteArray("$000000001") << true << 1;
    QTest::newRow("hex too wide") << QByteArray("$100000000") << false << 0;
    QTest::newRow("hex no digits") << QByteArray("$") << false << 0;
    QTest::newRow("0x no digits") << QByteArray("0x") << false << 0;
    QTest::newRow("hex bad digit") << QByteArray("$1G") << false << 0;
    QTest::newRow("empty") << QByteArray("") << false << 0;
    QTest::newRow("blanks only") << QByteArray("   ") << false << 0;
    QTest::newRow("sign only") << QByteArray("-") << false << 0;
    QTest::newRow("trailing blank") << QByteArray("5 ") << false << 0;
    QTest::newRow("trailing text") << QByteArray("12abc") << false << 0;
    QTest::newRow("letters") << QByteArray("abc") << false << 0;
    QTest::newRow("two signs") << QByteArray("--1") << false << 0;
    QTest::newRow("blank after sign") << QByteArray("- 1") << false << 0;
    QTest::newRow("tab") << QByteArray("\t1") << false << 0;
    QTest::newRow("decimal point") << QByteArray("1.5") << false << 0;
}

void TestNumbers::strToInt()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, valid);
    QFETCH(int, value);
    const std::string s = text.toStdString();
    // tryStrToInt and strToInt must agree: the optional form is empty exactly where the throwing
    // form raises.
    QCOMPARE(tryStrToInt(s).has_value(), valid);
    if (valid) {
        // The :: prefix reaches the free function; inside this class the unqualified name would
        // find the slot strToInt.
        QCOMPARE(::strToInt(s), value);
    } else {
        try {
            ::strToInt(s);
            QFAIL("no error raised");
        } catch (const TaktomatError &e) {
            // The rejected text is quoted in the message exactly as given, blanks included.
            QCOMPARE(e.message(), "'" + s + "' is not a valid integer value");
        }
    }
}

void TestNumbers::intToStr_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("zero") << 0 << QByteArray("0");
    QTest::newRow("positive") << 1000 << QByteArray("1000");
    QTest::newRow("negative") << -12 << QByteArray("-12");
    // INT_MIN is the one int whose negation does not fit in an int, so this row guards that
    // extreme.
    QTest::newRow("min") << INT_MIN << QByteArray("-2147483648");
}

void TestNumbers::intToStr()
{
    QFETCH(int, value);
    QFETCH(QByteArray, text);
    QCOMPARE(QByteArray::fromStdString(::intToStr(value)), text);
}

void TestNumbers::up_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("d");
    QTest::addColumn<int>("result");
    // The rows follow (x + d − 1) / d × d in wrapping 32-bit arithmetic, with division truncating
    // toward zero. For -10 by 5: (-10 + 4) / 5 = -1, times 5 is -5; for -1: 3 / 5 = 0.
    QTest::newRow("exact") << 10 << 5 << 10;
    QTest::newRow("one over") << 11 << 5 << 15;
    QTest::newRow("7 by 5") << 7 << 5 << 10;
    QTest::newRow("zero") << 0 << 5 << 0;
    QTest::newRow("minus one") << -1 << 5 << 0;
    QTest::newRow("minus ten truncates toward zero") << -10 << 5 << -5;
    QTest::newRow("step 1") << 13 << 1 << 13;
    // With step -5: (7 − 6) / −5 truncates to 0, so the result is 0.
    QTest::newRow("negative step") << 7 << -5 << 0;
    // INT_MAX + 1 wraps to INT_MIN, and INT_MIN / 2 × 2 is INT_MIN again.
    QTest::newRow("wraps past max") << INT_MAX << 2 << INT_MIN;
}

void TestNumbers::up()
{
    QFETCH(int, x);
    QFETCH(int, d);
    QFETCH(int, result);
    QCOMPARE(::up(x, d), result);
}

void TestNumbers::divisionByZero()
{
    // A zero step raises TaktomatError rather than dividing by zero.
    QVERIFY_THROWS_EXCEPTION(TaktomatError, ::up(5, 0));
    try {
        // billingTime reports a zero divisor with the same exception type, carrying the message
        // compared below.
        billingTime(5, 5, 0);
        QFAIL("no error raised");
    } catch (const TaktomatError &e) {
        QCOMPARE(e.message(), std::string("Division by zero"));
    }
}

void TestNumbers::wrapping()
{
    // int32 operations wrap modulo 2^32 instead of leaving overflow undefined: 65536 × 65536 =
    // 2^32, which leaves 0.
    QCOMPARE(int32::add(INT_MAX, 1), INT_MIN);
    QCOMPARE(int32::sub(INT_MIN, 1), INT_MAX);
    QCOMPARE(int32::mul(65536, 65536), 0);
    // INT_MIN / -1 would be 2^31, which wraps back to INT_MIN. Separately, -7 / 2 truncates toward
    // zero to -3.
    QCOMPARE(int32::div(INT_MIN, -1), INT_MIN);
    QCOMPARE(int32::div(-7, 2), -3);
}

void TestNumbers::reportText_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("text");
    // errorReportText appends a full stop unless the message is empty or already ends in a full
    // stop, a quote or a blank. A final slash or non-ASCII byte still gets one.
    QTest::newRow("letter") << QByteArray("File not found") << QByteArray("File not found.");
    QTest::newRow("digit") << QByteArray("I/O error 5") << QByteArray("I/O error 5.");
    // Quotes inside the message do not matter; only the last character decides.
    QTest::newRow("quote is below the full stop") << QByteArray("'' is not a valid integer value")
                                                  << QByteArray("'' is not a valid integer value.");
    QTest::newRow("ends in full stop") << QByteArray("Done.") << QByteArray("Done.");
    QTest::newRow("ends in quote") << QByteArray("say 'x'") << QByteArray("say 'x'");
    QTest::newRow("ends in blank") << QByteArray("x ") << QByteArray("x ");
    QTest::newRow("ends in slash") << QByteArray("a/") << QByteArray("a/.");
    QTest::newRow("ends in umlaut") << QByteArray("gel\xF6st") << QByteArray("gel\xF6st.");
    QTest::newRow("empty") << QByteArray("") << QByteArray("");
}

void TestNumbers::reportText()
{
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, text);
    QCOMPARE(QByteArray::fromStdString(errorReportText(message.toStdString())), text);
}

void TestNumbers::title_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("title");
    // The title is the file name after the last slash, cut at its first dot, with the first letter
    // upper case and the rest lower case.
    QTest::newRow("plain") << QByteArray("/usr/bin/taktomat") << QByteArray("taktomat");
    QTest::newRow("windows name") << QByteArray("/opt/Taktomat.exe") << QByteArray("Taktomat");
    QTest::newRow("upper case") << QByteArray("/x/TAKTOMAT.BIN") << QByteArray("Taktomat");
    // Dots in folder names are ignored, and only the file name is cut at its first dot, so
    // 'Takt.o.mat' gives 'Takt'.
    QTest::newRow("first dot cuts") << QByteArray("/a.b/Takt.o.mat") << QByteArray("Takt");
    // A path with no slash is taken whole as the file name.
    QTest::newRow("no folder") << QByteArray("ProjZeit") << QByteArray("Projzeit");
}

void TestNumbers::title()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, title);
    QCOMPARE(QByteArray::fromStdString(applicationTitle(path.toStdString())), title);
}

// Runs the slots without creating an application object; none of them needs one.
QTEST_APPLESS_MAIN(TestNumbers)
#include "tst_numbers.moc"
