/*
 * Tests the evaluation: the report text built from a project's cells, the report file in the
 * program folder, handing it to the opener and then offering to delete the project. Each test
 * drives the control as a user would: FormActivate, then MValuesClick, then BGetValuesClick. The
 * fixture's fake view records each message box and answers questions from a queued list, and its
 * fake opener records each path it is given or is set to fail. Assertions check the file's exact
 * bytes, the order of boxes and the project count.
 */
#include "controlfixture.h"
#include "evaluationreport.h"
#include "taktomaterror.h"

#include <QtTest>

using View = MainWindowView;

namespace
{

// The exact bytes the report for the project with name "Muster Projekt", AE 5 and time 1 must
// have: seven CRLF-ended lines.
const QByteArray sampleReport = "Die folgenden Angaben bitte in eine andere\r\n"
                                "Anwendung \xFC"
                                "bernehmen, hier weiter bearbeiten\r\n"
                                "oder unter ... .txt speichern.\r\n"
                                " \r\n"
                                "Projekt: Muster Projekt\r\n"
                                "AE(min): 5\r\n"
                                "Zeit   : 1\r\n";

void startWithSample(ControlFixture &f)
{
    // The ini file names no projects, yet the tests below still find one project after this, the
    // one sampleReport names.
    f.write(f.iniFile(), "[panzahl]\r\nanz=0\r\n");
    f.control->FormActivate();
    f.control->MValuesClick();
}

} // namespace

class TestEvaluation : public QObject
{
    Q_OBJECT

private slots:
    void reportBytes();
    void evaluate_data();
    void evaluate();
    void secondReportReplacesFirst();
    void unwritableReport();
    void reportNotOpened_data();
    void reportNotOpened();
};

void TestEvaluation::reportBytes()
{
    // The report text comes from three strings only, so it is checked without the control or any
    // file.
    QCOMPARE(QByteArray::fromStdString(evaluationReport("Muster Projekt", "5", "1")), sampleReport);
    // Values exactly as the cells hold them.
    QVERIFY(QByteArray::fromStdString(evaluationReport("", " 10", ""))
                .endsWith("Projekt: \r\nAE(min):  10\r\nZeit   : \r\n"));
}

void TestEvaluation::evaluate_data()
{
    QTest::addColumn<QString>("programSub");
    QTest::addColumn<bool>("deleteIt");
    QTest::newRow("OK deletes") << "prog" << true;
    QTest::newRow("Cancel keeps the project") << "prog" << false;
    QTest::newRow("folder with blanks and quotes") << "mein \"Programm\" 'x'" << false;
}

void TestEvaluation::evaluate()
{
    QFETCH(QString, programSub);
    QFETCH(bool, deleteIt);
    ControlFixture f(programSub);
    startWithSample(f);
    // Takes the answer to the one question shown, the deletion offer: true stands for OK.
    f.view->answers = {deleteIt};
    f.control->BGetValuesClick();

    QCOMPARE(ControlFixture::read(f.reportFile()), sampleReport);
    // The opener is given the report's path exactly once.
    QCOMPARE(f.opener.opened, std::vector<std::string>{f.reportFile().toStdString()});
    // An editor that opens: no notice.
    QCOMPARE(f.view->boxes, std::vector<std::string>{"question"});
    QCOMPARE(f.view->questions.size(), std::size_t(1));
    QCOMPARE(f.view->questions[0].text, std::string("Projekt \"Muster Projekt\" l\xF6schen?"));
    QCOMPARE(f.book->projectCount(), deleteIt ? 0 : 1);
    // Deleting the project leaves the report file in place.
    QVERIFY(QFile::exists(f.reportFile()));
}

void TestEvaluation::secondReportReplacesFirst()
{
    ControlFixture f;
    f.writeFiles(2);
    f.control->FormActivate();
    f.control->MValuesClick();
    f.control->BGetValuesClick();
    f.view->selected = 1;
    // The second report is for the second project, P2.
    f.control->BGetValuesClick();
    const QByteArray report = ControlFixture::read(f.reportFile());
    QVERIFY(report.endsWith("Projekt: P2\r\nAE(min): 5\r\nZeit   : 10\r\n"));
    // Seven line ends are one report: had the second report been appended, there would be
    // fourteen.
    QCOMPARE(report.count("\r\n"), 7);
}

void TestEvaluation::unwritableReport()
{
    ControlFixture f;
    startWithSample(f);
    // Writing the report fails here, and the error must come before the opener is called or the
    // deletion is offered.
    QDir(f.programFolder).mkdir("auswertg.txt"); // a folder stands where the report belongs
    QVERIFY_THROWS_EXCEPTION(TaktomatError, f.control->BGetValuesClick());
    QVERIFY(f.opener.opened.empty());
    QVERIFY(f.view->questions.empty());
    QCOMPARE(f.book->projectCount(), 1);
}

void TestEvaluation::reportNotOpened_data()
{
    QTest::addColumn<QString>("programSub");
    QTest::addColumn<bool>("deleteIt");
    QTest::newRow("deleted after the notice") << "prog" << true;
    QTest::newRow("kept after the notice") << "prog" << false;
    QTest::newRow("folder in UTF-8") << QString::fromUtf8("j\xC3\xBCrgen") << false;
}

// An editor that cannot be started is reported with the report's full path
// first; the deletion offer follows all the same.
void TestEvaluation::reportNotOpened()
{
    QFETCH(QString, programSub);
    QFETCH(bool, deleteIt);
    ControlFixture f(programSub);
    startWithSample(f);
    f.opener.fails = true;
    f.view->answers = {deleteIt};
    f.control->BGetValuesClick();

    QCOMPARE(ControlFixture::read(f.reportFile()), sampleReport);
    // The notice comes first, the deletion question after it.
    QCOMPARE(f.view->boxes, (std::vector<std::string>{"information", "question"}));
    const auto &notice = f.view->informations[0];
    QVERIFY(notice.text.find("Auswertung") != std::string::npos);
    // The path keeps the file system's bytes (UTF-8), unlike the text around it.
    QCOMPARE(notice.pathText(), f.reportFile().toStdString());
    QVERIFY(QFile::exists(QFile::decodeName(QByteArray::fromStdString(notice.pathText()))));
    QCOMPARE(f.book->projectCount(), deleteIt ? 0 : 1);
}

QTEST_GUILESS_MAIN(TestEvaluation)
#include "tst_evaluation.moc"
