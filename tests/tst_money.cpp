/*
 * Checks the money helpers with data-driven Qt tests. They cover four things: parsing typed
 * amounts into whole cents, formatting cents as euro text, pricing minutes at an hourly rate in
 * cents, and splitting a net sum into tax and gross. Each _data slot fills a table whose rows the
 * matching slot fetches by column name, so the column names and types must agree in both. Every
 * amount is an integer number of cents, so every expected value is exact.
 */
#include "money.h"

#include <QtTest>

#include <climits>

// The amount rules: every figure of money on the sheet goes through them.
class TestMoney : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void euros_data();
    void euros();
    void amount_data();
    void amount();
    void totals_data();
    void totals();
};

void TestMoney::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("cents"); // -1: refused

    QTest::newRow("two decimals") << "85,00" << qint64(8500);
    QTest::newRow("one decimal") << "85,5" << qint64(8550);
    QTest::newRow("whole euros") << "60" << qint64(6000);
    QTest::newRow("decimal point") << "72.25" << qint64(7225);
    QTest::newRow("zero") << "0" << qint64(0);
    QTest::newRow("blanks around") << " 9,99\t" << qint64(999);
    // Nine whole-euro digits are the most that is accepted; the ten-digit row further down is
    // refused.
    QTest::newRow("nine digits") << "999999999,99" << qint64(99999999999);
    QTest::newRow("negative") << "-5" << qint64(-1);
    QTest::newRow("three decimals") << "85,555" << qint64(-1);
    QTest::newRow("thousands point") << "1.234,50" << qint64(-1);
    QTest::newRow("comma without decimals") << "85," << qint64(-1);
    QTest::newRow("no whole part") << ",50" << qint64(-1);
    QTest::newRow("euro sign") << "85 \u20AC" << qint64(-1);
    QTest::newRow("letters") << "abc" << qint64(-1);
    QTest::newRow("empty") << "" << qint64(-1);
    QTest::newRow("blank") << "  " << qint64(-1);
    QTest::newRow("ten digits") << "1000000000" << qint64(-1);
    QTest::newRow("blank inside") << "8 5" << qint64(-1);
}

void TestMoney::parse()
{
    QFETCH(QString, text);
    QFETCH(qint64, cents);
    const auto parsed = parseCents(text.toStdString());
    // A refused text is mapped to -1 so that accepted and refused rows share one column; no
    // accepted row can be negative because a minus sign is refused.
    QCOMPARE(parsed ? qint64(*parsed) : qint64(-1), cents);
    // Round trip: whatever centsText writes for a parsed value must parse back to the same number
    // of cents.
    if (parsed)
        QCOMPARE(parseCents(centsText(*parsed)), parsed);
}

void TestMoney::euros_data()
{
    QTest::addColumn<qint64>("cents");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << "0,00 \u20AC";
    QTest::newRow("cents only") << qint64(5) << "0,05 \u20AC";
    QTest::newRow("below a thousand") << qint64(99999) << "999,99 \u20AC";
    // Output groups thousands with a point and puts the decimals after a comma, yet parseCents
    // refuses '1.234,50', so formatted text is not valid input.
    QTest::newRow("a thousand") << qint64(100000) << "1.000,00 \u20AC";
    QTest::newRow("thousands") << qint64(123450) << "1.234,50 \u20AC";
    QTest::newRow("millions") << qint64(123456789) << "1.234.567,89 \u20AC";
    // The minus sign goes before the first digit, ahead of the thousands grouping.
    QTest::newRow("negative") << qint64(-123450) << "-1.234,50 \u20AC";
}

void TestMoney::euros()
{
    QFETCH(qint64, cents);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(euroText(cents)), text);
}

void TestMoney::amount_data()
{
    QTest::addColumn<qint64>("minutes");
    QTest::addColumn<qint64>("rate");
    QTest::addColumn<qint64>("cents");

    QTest::newRow("an hour") << qint64(60) << qint64(8500) << qint64(8500);
    // 7 × 8500 / 60 = 991.67
    QTest::newRow("rounded up") << qint64(7) << qint64(8500) << qint64(992);
    // 1 × 8500 / 60 = 141.67
    QTest::newRow("a minute") << qint64(1) << qint64(8500) << qint64(142);
    // 3 × 10 / 60 = 0.5 exactly, and a half cent rounds up to 1.
    QTest::newRow("half a cent goes up") << qint64(3) << qint64(10) << qint64(1);
    // 1 × 10 / 60 = 0.17
    QTest::newRow("below half a cent") << qint64(1) << qint64(10) << qint64(0);
    // 29 × 1 / 60 = 0.483, 31 / 60 = 0.517
    QTest::newRow("just below half") << qint64(29) << qint64(1) << qint64(0);
    QTest::newRow("just above half") << qint64(31) << qint64(1) << qint64(1);
    QTest::newRow("rate of 0") << qint64(635) << qint64(0) << qint64(0);
    QTest::newRow("no minutes") << qint64(0) << qint64(8500) << qint64(0);
    // 42 h 15 min at 85,50 € = 3612,375 €: rounded once, on the whole
    QTest::newRow("once on the whole") << qint64(2535) << qint64(8550) << qint64(361238);
    // 2147483647 × 99999999999 = 214748364697852516353, far beyond qint64. The expected value is
    // that product / 60 = 3579139411630875272.55 rounded up, so the product must be held wider
    // than 64 bits before the division.
    QTest::newRow("no overflow") << qint64(INT32_MAX) << qint64(99999999999)
                                 << qint64(3579139411630875273);
}

void TestMoney::amount()
{
    QFETCH(qint64, minutes);
    QFETCH(qint64, rate);
    QFETCH(qint64, cents);
    QCOMPARE(qint64(amountCents(minutes, rate)), cents);
}

void TestMoney::totals_data()
{
    QTest::addColumn<qint64>("net");
    QTest::addColumn<qint64>("percent");
    QTest::addColumn<bool>("smallBusiness");
    QTest::addColumn<qint64>("tax");
    QTest::addColumn<QString>("percentShown");

    // 19 % of 1234,50 € = 234,555 €
    QTest::newRow("half a cent up")
        << qint64(123450) << qint64(1900) << false << qint64(23456) << "19 %";
    // 19 % of 0,02 € = 0,0038 €
    QTest::newRow("below half a cent") << qint64(2) << qint64(1900) << false << qint64(0) << "19 %";
    // percent is in hundredths of a percent: 700 means 7 %, so the tax is 10000 × 700 / 10000 =
    // 700 cents. The shown text drops zero decimals, while 750 keeps its '7,5'.
    QTest::newRow("reduced rate") << qint64(10000) << qint64(700) << false << qint64(700) << "7 %";
    QTest::newRow("rate with decimals")
        << qint64(10000) << qint64(750) << false << qint64(750) << "7,5 %";
    // A small business bills no tax, but the rate text is still produced from percent.
    QTest::newRow("small business")
        << qint64(123450) << qint64(1900) << true << qint64(0) << "19 %";
    QTest::newRow("nothing to bill") << qint64(0) << qint64(1900) << false << qint64(0) << "19 %";
}

void TestMoney::totals()
{
    QFETCH(qint64, net);
    QFETCH(qint64, percent);
    QFETCH(bool, smallBusiness);
    QFETCH(qint64, tax);
    QFETCH(QString, percentShown);
    const InvoiceTotals totals = invoiceTotals(net, percent, smallBusiness);
    QCOMPARE(qint64(totals.net), net);
    QCOMPARE(qint64(totals.tax), tax);
    // Gross is checked as net plus the already rounded tax, so rounding happens once, on the tax
    // alone.
    QCOMPARE(qint64(totals.gross), net + tax);
    QCOMPARE(QString::fromStdString(percentText(percent)), percentShown);
}

// Runs the slots without creating an application object; none of them needs one.
QTEST_APPLESS_MAIN(TestMoney)
#include "tst_money.moc"
