#include "controlfixture.h"
#include "endsignals.h"
#include "modalboxes.h"
#include "tform1.h"

#include <QtTest>

#include <QGroupBox>
#include <QPushButton>

#include <csignal>
#include <memory>

using View = MainWindowView;

namespace
{

// The program as main() builds it, on a temporary program folder and working
// folder: the project book, the window and the control bound to it.
struct Program {
    Program()
    {
        files.restartOn(form);
        form.bind(*files.control);
    }

    // Shows the window and waits for start-up.
    void start()
    {
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTRY_VERIFY(files.control->started());
    }

    ProjectBook &book() const { return *files.book; }
    QWidget *widget(const char *name) const { return form.findChild<QWidget *>(name); }
    QAction *action(const char *name) const { return form.findChild<QAction *>(name); }
    QTimer *timer() const { return form.findChild<QTimer *>("Timer1"); }
    bool filesWritten() const
    {
        return QFile::exists(files.iniFile()) && QFile::exists(files.gridFile());
    }

    TForm1 form; // outlives the control bound to it
    ControlFixture files;
};

} // namespace

// The window bound to the real behaviour: start-up at the first appearance,
// errors through the guard, the minute tick, stay on top during a run, and
// the ways the program ends.
class TestWindowLife : public QObject
{
    Q_OBJECT

private slots:
    void startup();
    void startupError();
    void tickAndStayOnTop();
    void hiddenButtonTakesNoKey();
    void focusOnShownPanel_data();
    void focusOnShownPanel();
    void close_data();
    void close();
    void beenden();
    void sessionEnd();
    void endSignals_data();
    void endSignals();
};

// A first start: the sample project is listed and selected in the selection
// view, the timer is off, the window stands at the stored place (defaults).
void TestWindowLife::startup()
{
    Program p;
    ModalBoxes boxes;
    p.start();
    QVERIFY(boxes.seen.empty());
    QCOMPARE(p.form.listCount(), 1);
    QCOMPARE(p.form.listSelectedIndex(), 0);
    QVERIFY(p.widget("GAuswGroup")->isVisible());
    QVERIFY(!p.widget("GMonitor")->isVisible());
    QVERIFY(!p.widget("GNeuGroup")->isVisible());
    QVERIFY(p.widget("BWeiter")->isVisible());
    QVERIFY(p.form.isChecked(View::MenuItem::MenuStart));
    QVERIFY(!p.timer()->isActive());
    QCOMPARE(p.form.frameGeometry().topLeft(), QPoint(10, 20));
    QVERIFY(p.form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(!p.filesWritten()); // start-up writes nothing
}

// An error at start-up is reported in the error box; the window stays as the
// layout made it and the program goes on.
void TestWindowLife::startupError()
{
    Program p;
    ControlFixture::write(p.files.iniFile(), "[panzahl]\r\nanz=2\r\n");
    ModalBoxes boxes;
    p.start();
    QTRY_COMPARE(boxes.seen.size(), std::size_t(1));
    QCOMPARE(boxes.seen.front().icon, QMessageBox::Critical);
    QCOMPARE(boxes.seen.front().text, QString("File not found."));
    QVERIFY(p.form.isVisible());
    QCOMPARE(p.form.listCount(), 0);
    QVERIFY(p.widget("GMonitor")->isVisible());

    p.action("MenuStart")->trigger();
    QCOMPARE(boxes.seen.size(), std::size_t(1));
    QVERIFY(p.widget("GAuswGroup")->isVisible());
    QVERIFY(!p.widget("GMonitor")->isVisible());
    QVERIFY(p.form.isChecked(View::MenuItem::MenuStart));
}

// The timer's tick reaches Timer1Timer; switching the on-top style during a
// run keeps the run, the view and the place, and does not start up again.
void TestWindowLife::tickAndStayOnTop()
{
    Program p;
    p.start();
    QTest::mouseClick(p.widget("BWeiter"), Qt::LeftButton);
    QVERIFY(p.widget("GMonitor")->isVisible());
    QVERIFY(p.timer()->isActive());
    const int counted = p.book().minzaehler();

    QVERIFY(QMetaObject::invokeMethod(p.timer(), "timeout"));
    QCOMPARE(p.book().minzaehler(), counted + 1);

    p.action("StayonTop")->trigger();
    QVERIFY(!p.form.isChecked(View::MenuItem::StayonTop));
    QVERIFY(!p.form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(QTest::qWaitForWindowExposed(&p.form));
    QApplication::setActiveWindow(&p.form);
    QVERIFY(QTest::qWaitForWindowActive(&p.form));
    QCOMPARE(p.form.frameGeometry().topLeft(), QPoint(10, 20));
    QVERIFY(p.widget("GMonitor")->isVisible());
    QVERIFY(!p.widget("GAuswGroup")->isVisible());
    QVERIFY(p.timer()->isActive());
    QCOMPARE(p.book().minzaehler(), counted + 1);
    QCOMPARE(p.form.listCount(), 1);
}

void TestWindowLife::close_data()
{
    QTest::addColumn<bool>("saveFails");
    QTest::addColumn<bool>("endAnyway");
    QTest::addColumn<bool>("closed");

    QTest::newRow("saved and closed") << false << false << true;
    QTest::newRow("save fails, stays open") << true << false << false;
    QTest::newRow("save fails, ended anyway") << true << true << true;
}

// The close button runs FormClose; the window closes only when it allows.
void TestWindowLife::close()
{
    QFETCH(bool, saveFails);
    QFETCH(bool, endAnyway);
    QFETCH(bool, closed);

    Program p;
    p.start();
    if (saveFails)
        QVERIFY(QDir(p.files.workFolder).removeRecursively());
    ModalBoxes boxes({ModalBoxes::click(QMessageBox::Ok),
                      ModalBoxes::click(endAnyway ? QMessageBox::Ok : QMessageBox::Cancel)});
    QCOMPARE(p.form.close(), closed);
    QCOMPARE(p.form.isVisible(), !closed);
    QCOMPARE(boxes.seen.size(), std::size_t(saveFails ? 2 : 0));
    if (!saveFails)
        QVERIFY(p.filesWritten());
}

// "beenden" saves and closes the window.
void TestWindowLife::beenden()
{
    Program p;
    p.start();
    p.action("MEnde")->trigger();
    QVERIFY(!p.form.isVisible());
    QVERIFY(p.filesWritten());
}

// Log-out during a run: the run is booked and both files written once; the
// closing that follows does not save again.
void TestWindowLife::sessionEnd()
{
    Program p;
    p.start();
    QTest::mouseClick(p.widget("BWeiter"), Qt::LeftButton);
    QVERIFY(p.book().runActive());

    p.form.endSession();
    QVERIFY(!p.book().runActive());
    QCOMPARE(p.book().minzaehler(), 0);
    QVERIFY(p.filesWritten());

    QFile::remove(p.files.iniFile());
    QFile::remove(p.files.gridFile());
    p.form.endSession();
    QVERIFY(p.form.close());
    QVERIFY(!QFile::exists(p.files.iniFile()));
    QVERIFY(!QFile::exists(p.files.gridFile()));
}

void TestWindowLife::endSignals_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGHUP") << SIGHUP;
    QTest::newRow("SIGINT") << SIGINT;
}

// A termination signal reaches the event loop and ends the program through
// the save point.
void TestWindowLife::endSignals()
{
    QFETCH(int, signalNumber);
    Program p;
    p.start();
    EndSignals watcher;
    QSignalSpy received(&watcher, &EndSignals::received);
    connect(&watcher, &EndSignals::received, &p.form, &TForm1::endSession);

    std::raise(signalNumber);
    QTRY_COMPARE(received.size(), 1);
    QCOMPARE(received.front().front().toInt(), signalNumber);
    QVERIFY(p.filesWritten());
}

// "übernehmen u. starten" pressed with the space key hides its own panel; a
// second space must not add the project again while the run is shown.
void TestWindowLife::hiddenButtonTakesNoKey()
{
    Program p;
    p.start();
    QTest::keyClick(&p.form, Qt::Key_P, Qt::AltModifier);
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_N);
    QTRY_VERIFY(p.widget("GNeuGroup")->isVisible());
    auto *neuOK = qobject_cast<QPushButton *>(p.widget("BNeuOK"));
    neuOK->setFocus();
    QTest::keyClick(neuOK, Qt::Key_Space);
    QVERIFY(p.widget("GMonitor")->isVisible());
    QCOMPARE(p.book().panzahl, 2);

    QTest::keyClick(neuOK, Qt::Key_Space); // a hidden button still receiving keys
    QCOMPARE(p.book().panzahl, 2);
    QVERIFY(p.book().runActive());
    QWidget *focus = QApplication::focusWidget();
    QVERIFY(!focus || focus->isVisible());
}

void TestWindowLife::focusOnShownPanel_data()
{
    QTest::addColumn<bool>("startFails");
    QTest::addColumn<QStringList>("commands"); // menu items and buttons, in order
    QTest::addColumn<QString>("focus");

    const auto row = [](const char *tag, bool startFails, const QStringList &commands,
                        const char *focus) {
        QTest::newRow(tag) << startFails << commands << QString::fromLatin1(focus);
    };
    row("start-up", false, {}, "ListBox1");
    // All three panels stay shown: GMonitor lies on top.
    row("failed start-up", true, {}, "BBreak");
    row("failed start-up, starten", true, {"MenuStart"}, "ListBox1");
    row("neu", false, {"Mneu"}, "EditPName");
    row("neu, starten", false, {"Mneu", "MenuStart"}, "ListBox1");
    row("neu, übernehmen u. starten", false, {"Mneu", "BNeuOK"}, "BBreak");
    row("Zeitnahme starten", false, {"BWeiter"}, "BBreak");
    row("Zeitnahme starten, BREAK", false, {"BWeiter", "BBreak"}, "ListBox1");
    row("ändern, Projektwerte ändern", false, {"Maendern", "BChange"}, "EditBegMin");
    row("ändern, Projektwerte ändern, Änderung(en) übernehmen", false,
        {"Maendern", "BChange", "BChRun"}, "ListBox1");
    row("löschen", false, {"Mdelete"}, "ListBox1");
    row("stay on top", false, {"StayonTop"}, "ListBox1");
}

// The keyboard focus is always on a control the user sees: at first, and
// after every command, on a shown, enabled control of the panel on top.
void TestWindowLife::focusOnShownPanel()
{
    QFETCH(bool, startFails);
    QFETCH(QStringList, commands);
    QFETCH(QString, focus);

    Program p;
    if (startFails)
        ControlFixture::write(p.files.iniFile(), "[panzahl]\r\nanz=2\r\n");
    ModalBoxes boxes;
    p.start();
    QCOMPARE(boxes.seen.size(), std::size_t(startFails ? 1 : 0));

    const auto panelOnTop = [&p] {
        QWidget *top = nullptr;
        for (const char *name : {"GNeuGroup", "GAuswGroup", "GMonitor"})
            if (p.widget(name)->isVisible())
                top = p.widget(name);
        return top;
    };
    const auto check = [&](const QString &after) {
        QWidget *w = p.form.focusWidget();
        QVERIFY2(w, qPrintable("no focus after " + after));
        QVERIFY2(w->isVisible() && w->isEnabled() && panelOnTop()->isAncestorOf(w),
                 qPrintable(w->objectName() + " has the focus after " + after));
    };
    check("start-up");
    for (const QString &command : commands) {
        if (QAction *item = p.action(qPrintable(command)))
            item->trigger();
        else
            qobject_cast<QPushButton *>(p.widget(qPrintable(command)))->click();
        check(command);
        if (QTest::currentTestFailed())
            return;
    }
    QCOMPARE(p.form.focusWidget()->objectName(), focus);
}

QTEST_MAIN(TestWindowLife)
#include "tst_windowlife.moc"
