#include <QtTest>

#include <QProcess>

// The buttons of the question and error boxes come from Qt's own German
// translation whatever language the environment names, as a started program
// finds it: each row runs the boxes in a program of its own (boxbuttons)
// with the row's locale variables and nothing else of the kind.
class TestTranslations : public QObject
{
    Q_OBJECT

private slots:
    void buttons_data();
    void buttons();
};

void TestTranslations::buttons_data()
{
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("error");

    QTest::newRow("German") << QStringList{"LANG=de_DE.UTF-8"} << "OK|Abbrechen"
                            << "OK";
    QTest::newRow("C") << QStringList{"LANG=C"} << "OK|Abbrechen"
                       << "OK";
    QTest::newRow("no locale set") << QStringList{} << "OK|Abbrechen"
                                   << "OK";
    QTest::newRow("English") << QStringList{"LANG=en_US.UTF-8"} << "OK|Abbrechen"
                             << "OK";
    QTest::newRow("French") << QStringList{"LANG=fr_FR.UTF-8"} << "OK|Abbrechen"
                            << "OK";
    QTest::newRow("LANGUAGE and LC_ALL name another language")
        << QStringList{"LANG=de_DE.UTF-8", "LANGUAGE=fr", "LC_ALL=en_GB.UTF-8"} << "OK|Abbrechen"
        << "OK";
    // Qt has no Norwegian Bokmål translation; the German one is there all the
    // same.
    QTest::newRow("language without a Qt translation")
        << QStringList{"LANG=nb_NO.UTF-8"} << "OK|Abbrechen"
        << "OK";
}

void TestTranslations::buttons()
{
    QFETCH(QStringList, environment);
    QFETCH(QString, question);
    QFETCH(QString, error);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"LANG", "LANGUAGE", "LC_ALL", "LC_MESSAGES"})
        env.remove(QString::fromLatin1(name));
    for (const QString &setting : environment)
        env.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
    env.insert("QT_QPA_PLATFORM", "offscreen");

    QProcess boxes;
    boxes.setProcessEnvironment(env);
    boxes.start(QStringLiteral(BOXBUTTONS_PATH), {});
    QVERIFY2(boxes.waitForFinished(20000), "the boxes did not close");
    QCOMPARE(boxes.exitStatus(), QProcess::NormalExit);
    QCOMPARE(boxes.exitCode(), 0);
    const QStringList lines = QString::fromUtf8(boxes.readAllStandardOutput()).split(u'\n');
    QCOMPARE(lines.value(0), "question: " + question);
    QCOMPARE(lines.value(1), "error: " + error);
}

QTEST_MAIN(TestTranslations)
#include "tst_translations.moc"
