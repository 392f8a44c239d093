#include "accesskeys.h"
#include "cp1252.h"
#include "errorguard.h"
#include "fakeview.h"

#include <QtTest>

#include <stdexcept>

// The window's pure helpers: the access keys of a menu, the Windows-1252
// conversions at the window's edge and the error guard around every handler.
class TestUiText : public QObject
{
    Q_OBJECT

private slots:
    void accessKeys_data();
    void accessKeys();
    void toCp1252_data();
    void toCp1252();
    void everyByteSurvives();
    void guard_data();
    void guard();
};

void TestUiText::accessKeys_data()
{
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("menu bar") << QStringList{"Projekt", "Hilfe / Info", "OnTop"}
                              << QStringList{"&Projekt", "&Hilfe / Info", "&OnTop"};
    // "ändern": the "ä" never counts and "n" is taken by "neu", so "d".
    QTest::newRow("Projekt menu") << QStringList{"starten", "auswerten", "neu",
                                                 "ändern",  "löschen",   "beenden"}
                                  << QStringList{"&starten", "&auswerten", "&neu",
                                                 "än&dern",  "&löschen",   "&beenden"};
    QTest::newRow("umlauts skipped, also as first letter")
        << QStringList{"Übersicht", "öl"} << QStringList{"Ü&bersicht", "ö&l"};
    QTest::newRow("upper and lower case are one key")
        << QStringList{"Abc", "abc", "ABC"} << QStringList{"&Abc", "a&bc", "AB&C"};
    QTest::newRow("digits count") << QStringList{"1. Lauf", "10er"}
                                  << QStringList{"&1. Lauf", "1&0er"};
    QTest::newRow("no free character, no key")
        << QStringList{"ab", "ba", "ab!"} << QStringList{"&ab", "&ba", "ab!"};
    QTest::newRow("ampersand in a caption shows as it is")
        << QStringList{"&Co", "A&B"} << QStringList{"&&&Co", "&A&&B"};
}

void TestUiText::accessKeys()
{
    QFETCH(QStringList, captions);
    QFETCH(QStringList, expected);
    QCOMPARE(withAccessKeys(captions), expected);
}

void TestUiText::toCp1252_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("roundTrip");

    QTest::newRow("ASCII") << QString("Muster Projekt") << QByteArray("Muster Projekt") << true;
    QTest::newRow("o umlaut is F6") << QString("löschen") << QByteArray("l\xF6schen") << true;
    QTest::newRow("euro is 80") << QString("5 €") << QByteArray("5 \x80") << true;
    QTest::newRow("CJK becomes ?") << QString("a中b") << QByteArray("a?b") << false;
    // One character outside the Basic Multilingual Plane: one "?", one byte.
    QTest::newRow("surrogate pair becomes one ?")
        << QString::fromUtf8("x\xF0\x9F\x98\x80y") << QByteArray("x?y") << false;
    QTest::newRow("empty") << QString() << QByteArray() << true;
}

void TestUiText::toCp1252()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, roundTrip);
    QCOMPARE(QByteArray::fromStdString(::toCp1252(text)), bytes);
    if (roundTrip)
        QCOMPARE(fromCp1252(bytes.toStdString()), text);
}

// A name read from the table file may hold any byte, the five that
// Windows-1252 leaves unassigned included; showing it in an edit field and
// reading it back must give the same bytes.
void TestUiText::everyByteSurvives()
{
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    const QString shown = fromCp1252(all);
    QCOMPARE(shown.size(), qsizetype(255));
    QCOMPARE(::toCp1252(shown), all);

    const QStringList list = fromCp1252(std::vector<std::string>{"\xE4nderung", "", "\x80"});
    QCOMPARE(list, (QStringList{"änderung", "", "€"}));
}

void TestUiText::guard_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("reported");

    QTest::newRow("TaktomatError") << 0 << "File not found";
    QTest::newRow("other std::exception") << 1 << "Division by zero";
    QTest::newRow("anything else") << 2 << "Unknown error";
}

// The error ends the handler at the failing step; the steps before it stay
// done, the message goes to the error report and the program goes on.
void TestUiText::guard()
{
    QFETCH(int, kind);
    QFETCH(QString, reported);

    FakeView view;
    int stepsDone = 0;
    runGuarded(view, [&] {
        ++stepsDone;
        if (kind == 0)
            throw TaktomatError("File not found");
        if (kind == 1)
            throw std::runtime_error("Division by zero");
        throw 42;
    });
    QCOMPARE(stepsDone, 1);
    QCOMPARE(view.errors.size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(view.errors.front()), reported);

    // The next handler runs as usual.
    runGuarded(view, [&] { ++stepsDone; });
    QCOMPARE(stepsDone, 2);
    QCOMPARE(view.errors.size(), std::size_t(1));
}

QTEST_GUILESS_MAIN(TestUiText)
#include "tst_uitext.moc"
