#include "controlfixture.h"
#include "fakeidlesource.h"
#include "runjournal.h"
#include "tform1.h"

#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

// The question on return in the real window, answered by keyboard: Enter and
// Escape give "Nicht zählen" wherever the focus is, the space bar presses the
// focused button. The absence comes from a fake idle source.
class TestAwayWindow : public QObject
{
    Q_OBJECT

private slots:
    void keys_data();
    void keys();
    void toolTip();
};

namespace
{

constexpr std::int64_t nine = 1765670400 + 9 * 3600; // 2025-12-14 09:00 UTC

struct Program {
    Program(IdleSource *source)
    {
        files.writeFiles(1);
        ControlFixture::write(files.iniFile(),
                              ControlFixture::read(files.iniFile()) + "[abwesenheit]\r\nan=1\r\n");
        files.clock.seconds = nine;
        files.restartOn(form);
        form.bind(*files.control);
        files.control->awayTime().setAwayTime(60000, [source](std::string *why) {
            *why = "kein Melder hier";
            return std::unique_ptr<IdleSource>(source);
        });
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTRY_VERIFY(files.control->started());
        QTest::qWait(50); // afterShown, in the next pass of the event loop
    }

    TForm1 form;
    ControlFixture files;
};

} // namespace

void TestAwayWindow::keys_data()
{
    QTest::addColumn<QString>("focus"); // the button focused before the key
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("counter"); // after the answer
    QTest::addColumn<bool>("running");

    // Started 9:00 with the counter at 11; 30 ticks, the last input at 9:10
    // (reported 9:20), back at 9:30: 20 minutes counted while away.
    QTest::newRow("Enter") << "" << int(Qt::Key_Return) << 21 << true;
    QTest::newRow("Escape") << "" << int(Qt::Key_Escape) << 21 << true;
    QTest::newRow("Enter on Mitzählen") << "BMitzaehlen" << int(Qt::Key_Enter) << 21 << true;
    QTest::newRow("space on Mitzählen") << "BMitzaehlen" << int(Qt::Key_Space) << 41 << true;
    QTest::newRow("space on beenden") << "BNichtZaehlenBeenden" << int(Qt::Key_Space) << 0 << false;
}

void TestAwayWindow::keys()
{
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(int, counter);
    QFETCH(bool, running);

    auto *source = new FakeIdleSource;
    Program p(source);
    p.form.setListSelectedIndex(0);
    p.files.control->BWeiterClick();
    QVERIFY(source->watching);
    for (int i = 0; i < 30; ++i) {
        p.files.clock.seconds += 60;
        p.files.control->Timer1Timer();
        if (i == 19)
            source->idle((nine + 600) * 1000);
    }
    source->active(p.files.clock.seconds * 1000);

    auto *question = p.form.findChild<QDialog *>("AbsenceQuestion");
    QVERIFY(question);
    QVERIFY(question->isVisible());
    QVERIFY(!question->isModal());
    QCOMPARE(question->findChild<QLabel *>("AbsenceText")->text(),
             QString("Abwesend von 09:10 bis 09:30 (20 Minuten)."));
    QVERIFY(QTest::qWaitForWindowActive(question));
    QWidget *target = question->focusWidget();
    QCOMPARE(target->objectName(), QString("BNichtZaehlen"));
    if (!focus.isEmpty()) {
        target = question->findChild<QPushButton *>(focus);
        target->setFocus();
    }
    QTest::keyClick(target, Qt::Key(key));
    QVERIFY(!question->isVisible());
    QCOMPARE(p.files.book->minzaehler(), counter);
    QCOMPARE(p.files.book->runActive(), running);
    // The answer reached the files at once: the journal without the absence.
    if (running) {
        const auto journal = parseRunJournal(
            ControlFixture::read(p.files.workFolder + "taktomat.lauf").toStdString());
        QVERIFY(journal);
        QVERIFY(!journal->absence);
        QCOMPARE(journal->minzaehler, counter);
    }
    p.form.grab().save(QDir::tempPath() + "/awaywindow.png");
    question->grab().save(QDir::tempPath() + "/awayquestion.png");
}

// Where no source sees the user's input, the item says so in its tool tip.
void TestAwayWindow::toolTip()
{
    Program p(nullptr);
    auto *item = p.form.findChild<QAction *>("MAbwesenheit");
    QVERIFY(item->isChecked());
    QCOMPARE(item->toolTip(), QString("kein Melder hier"));
    QVERIFY(p.form.findChild<QMenu *>("MOnTop")->toolTipsVisible());
}

QTEST_MAIN(TestAwayWindow)
#include "tst_awaywindow.moc"
