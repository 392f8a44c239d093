#include "filesituations.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// "taktomat --zeitnachweis … --pdf" run as a user would, without a display:
// the PDF's text taken out again by poppler's pdftotext (a separate program,
// as a mail client's preview would read it), its pages counted by pdfinfo.

namespace
{

const QString data = QStringLiteral(TAKTOMAT_TEST_DATA);

struct Made {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    QString text;  // of the PDF, by pdftotext -layout
    int pages = 0; // by pdfinfo
};

QString tool(const QString &name)
{
    return QStandardPaths::findExecutable(name);
}

QByteArray runTool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(tool(program), args);
    p.waitForFinished(30000);
    return p.readAllStandardOutput();
}

// The command in `work`, with no display of any kind; the file it names.
Made make(const QString &work, const QStringList &args)
{
    QProcess p;
    p.setWorkingDirectory(work);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(name);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TAKTOMAT_PATH), QStringList{"--zeitnachweis"} + args);
    Made m;
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return m;
    m.exitCode = p.exitCode();
    m.out = p.readAllStandardOutput();
    m.err = p.readAllStandardError();
    const QString pdf =
        QString::fromUtf8(m.out).section(QStringLiteral("Zeitnachweis: "), 1).trimmed();
    if (pdf.isEmpty() || !QFile::exists(pdf))
        return m;
    m.text = QString::fromUtf8(runTool("pdftotext", {"-layout", pdf, "-"}));
    const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
    m.pages = pages.match(QString::fromUtf8(runTool("pdfinfo", {pdf}))).captured(1).toInt();
    return m;
}

// Blanks taken out: the extractor sets columns apart as it sees fit.
QString packed(QString text)
{
    return text.remove(QRegularExpression(QStringLiteral("[\\s\u00A0]+")));
}

} // namespace

class TestTimeSheetPdf : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void amounts_data();
    void amounts();
    void longEinzelnachweis();
};

void TestTimeSheetPdf::initTestCase()
{
    if (tool("pdftotext").isEmpty() || tool("pdfinfo").isEmpty())
        QSKIP("poppler-utils (pdftotext, pdfinfo) are missing: scripts/setup installs them");
}

void TestTimeSheetPdf::amounts_data()
{
    QTest::addColumn<QString>("history");
    QTest::addColumn<QString>("billing");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("found");    // in the text, blanks aside
    QTest::addColumn<QStringList>("notFound"); // internal figures of the full sheet

    // The November of tests/data: every name, every hour and every amount.
    QTest::newRow("the month, all projects")
        << "zeitnachweis-november-verlauf.csv"
        << "abrechnung-november.ini" << QStringList{"2026-11", "--pdf"}
        << "zeitnachweis-2026-11.pdf"
        << QStringList{"Jana Beispiel",
                       "Steuernummer 12/345/67890",
                       "Zeitnachweis",
                       "01.11.2026 bis 30.11.2026",
                       "Bäckerei Nord GmbH",
                       "früher: Bäckerei; Nord",
                       "Ölwerk",
                       "Ölwerk (2)",
                       "6:33 6,55 h",
                       "7:00 7,00 h",
                       "1:48 1,80 h",
                       "0:52 0,87 h",
                       "9:13 9,22 h",
                       "10:25 10,42 h",
                       "11:30 11,50 h",
                       "85,50 €",
                       "598,50 €",
                       "72,00 €",
                       "216,00 €",
                       "kein Stundensatz",
                       "Summe netto (ohne Projekte ohne Stundensatz)",
                       "814,50 €",
                       "Umsatzsteuer 19 %",
                       "154,76 €",
                       "Summe brutto",
                       "969,26 €",
                       "02.11.2026",
                       "4:05 4,08 h",
                       "von Hand geändert: −120 min",
                       "Seite 1 von 2",
                       "Seite 2 von 2"}
        << QStringList{};
    // The client's copy of one project: the client at the head, the
    // internal figures left out.
    QTest::newRow("the client's copy of one project")
        << "zeitnachweis-november-verlauf.csv"
        << "abrechnung-november.ini"
        << QStringList{"2026-11", "--projekt", "Bäckerei Nord GmbH", "--kunde", "--pdf"}
        << "zeitnachweis-2026-11-Baeckerei-Nord-GmbH-kunde.pdf"
        << QStringList{"Jana Beispiel",
                       "Bäckerei Nord GmbH",
                       "Brotweg 2",
                       "10115 Berlin",
                       "Projekt Bäckerei Nord GmbH",
                       "7:00 7,00 h",
                       "598,50 €",
                       "113,72 €",
                       "712,22 €",
                       "erstellt am"}
        << QStringList{"Arbeitseinheit", "von Hand", "Ölwerk", "15 / 60"};
    // A small business, a run across the month's end with November's share.
    QTest::newRow("Einzelnachweis of a small business")
        << "zeitnachweis-einzeln-verlauf.csv"
        << "abrechnung-klein.ini" << QStringList{"2026-11", "--einzeln", "--pdf"}
        << "zeitnachweis-2026-11-einzeln.pdf"
        << QStringList{"Max Klein <IT>",
                       "USt-IdNr. DE123456789",
                       "Einzelnachweis",
                       "Mo 02.11.2026",
                       "11:31–13:35",
                       "Angebot geschrieben",
                       "Server umgezogen;",
                       "Nacharbeit am Morgen",
                       "(über den Monatswechsel, insgesamt 1:00)",
                       "KW 45",
                       "180,00 €",
                       "Gemäß § 19 UStG wird keine Umsatzsteuer berechnet.",
                       "Stundensatz „sechzig“ für „Bäckerei“"}
        << QStringList{"Summe brutto"};
}

void TestTimeSheetPdf::amounts()
{
    QFETCH(QString, history);
    QFETCH(QString, billing);
    QFETCH(QStringList, args);
    QFETCH(QString, file);
    QFETCH(QStringList, found);
    QFETCH(QStringList, notFound);
    QTemporaryDir dir;
    QVERIFY(QFile::copy(data + "/" + history, dir.filePath("taktomat-verlauf.csv")));
    QVERIFY(QFile::copy(data + "/" + billing, dir.filePath("taktomat-abrechnung.ini")));
    const Made m = make(dir.path(), args);
    QVERIFY2(m.exitCode == 0 || m.err.contains("Stundensatz"), m.err.constData());
    QCOMPARE(QString::fromUtf8(m.out), "Zeitnachweis: " + dir.filePath(file) + "\n");
    QVERIFY(fileBytes(dir.filePath(file)).startsWith("%PDF-"));
    const QString text = packed(m.text);
    for (const QString &s : found)
        QVERIFY2(text.contains(packed(s)), qPrintable(s + "\n" + m.text));
    for (const QString &s : notFound)
        QVERIFY2(!text.contains(packed(s)), qPrintable(s + "\n" + m.text));
    // The client's copy bills the month, for the question before a later
    // correction; the full sheet does not.
    QCOMPARE(fileBytes(dir.filePath("taktomat-abrechnung.ini")).contains("abgerechnet_bis=2026-11"),
             args.contains("--kunde"));
}

// 200 runs in a month: the list runs over pages, each repeating the table's
// head, no run split, and the pages numbered "Seite n von N".
void TestTimeSheetPdf::longEinzelnachweis()
{
    QTemporaryDir dir;
    // The history's head line as the program writes it (with its byte-order mark).
    const QByteArray sample = fileBytes(data + "/zeitnachweis-einzeln-verlauf.csv");
    QByteArray bytes = sample.left(sample.indexOf('\n') + 1);
    for (int i = 0; i < 200; ++i) {
        // In the order the program writes them: eight runs a day.
        const int day = 1 + i / 8, hour = 6 + i % 8;
        const QByteArray begin = QString("2026-11-%1 %2:00")
                                     .arg(day, 2, 10, QChar('0'))
                                     .arg(hour, 2, 10, QChar('0'))
                                     .toLatin1();
        const QByteArray end = QString("2026-11-%1 %2:45")
                                   .arg(day, 2, 10, QChar('0'))
                                   .arg(hour, 2, 10, QChar('0'))
                                   .toLatin1();
        bytes += begin + ";" + end + ";Zeitnahme;1;Langl\xC3\xA4ufer;45;" +
                 QByteArray::number(i * 45) + ";" + QByteArray::number(i * 45 + 45) +
                 ";15;15;Lauf " + QByteArray::number(i + 1) + "\r\n";
    }
    QVERIFY(writeFileBytes(dir.filePath("taktomat-verlauf.csv"), bytes));
    const Made m = make(dir.path(), {"2026-11", "--einzeln", "--pdf"});
    QVERIFY2(m.exitCode == 0, m.err.constData());
    QVERIFY2(m.pages >= 5, qPrintable(QString::number(m.pages)));
    const QString text = packed(m.text);
    // Every run whole on one page: its times, minutes and note on one line.
    for (int i = 1; i <= 200; ++i)
        QVERIFY2(m.text.contains(QRegularExpression(
                     QString("\\d\\d:00\u2013\\d\\d:45\\s+0:45\\s+0:45\\s+Lauf %1\\n").arg(i))),
                 qPrintable(QString::number(i)));
    for (int n = 1; n <= m.pages; ++n)
        QVERIFY(m.text.contains(QString("Seite %1 von %2").arg(n).arg(m.pages)));
    // The head of the list on every page it runs over.
    const int heads = int(m.text.count(QRegularExpression(QStringLiteral("Tag\\s+Beginn–Ende"))));
    QVERIFY2(heads >= m.pages - 2, qPrintable(QString::number(heads)));
    QVERIFY(text.contains("150:00150,00h"));
}

QTEST_GUILESS_MAIN(TestTimeSheetPdf)
#include "tst_timesheetpdf.moc"
