#include "controlfixture.h"
#include "endsignals.h"
#include "modalboxes.h"
#include "sessionend.h"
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
    explicit Program(const QString &programSub = "prog") : files(programSub)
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
    void pathInErrorBox();
    void beenden();
    void sessionSave();
    void saveRequestAnsweredAtOnce();
    void sessionEnd();
    void lastSavePoint_data();
    void lastSavePoint();
    void sessionWiring();
    void endSignals_data();
    void endSignals();
};

namespace
{

// The answers to the question whether to end without saving, by name.
ModalBoxes::Answer answerNamed(const QString &name)
{
    if (name == "OK")
        return ModalBoxes::click(QMessageBox::Ok);
    if (name == "Abbrechen")
        return ModalBoxes::click(QMessageBox::Cancel);
    if (name == "Enter")
        return ModalBoxes::key(Qt::Key_Return);
    if (name == "Escape")
        return ModalBoxes::key(Qt::Key_Escape);
    return ModalBoxes::closeBox();
}

} // namespace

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
    // The history's opening line follows once the window is shown.
    QTRY_VERIFY(QFile::exists(QString::fromStdString(p.files.control->historyPath())));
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
    QTest::addColumn<QString>("answer"); // to the question whether to end without saving
    QTest::addColumn<bool>("closed");

    QTest::newRow("saved and closed") << false << QString() << true;
    QTest::newRow("save fails, Abbrechen") << true << "Abbrechen" << false;
    QTest::newRow("save fails, ended anyway") << true << "OK" << true;
    // A stray key must not lose what the save could not write.
    QTest::newRow("save fails, Enter") << true << "Enter" << false;
    QTest::newRow("save fails, Escape") << true << "Escape" << false;
    QTest::newRow("save fails, the question's close button") << true << "close" << false;
}

// The close button runs FormClose; the window closes only when it allows.
void TestWindowLife::close()
{
    QFETCH(bool, saveFails);
    QFETCH(QString, answer);
    QFETCH(bool, closed);

    Program p;
    p.start();
    if (saveFails)
        QVERIFY(QDir(p.files.workFolder).removeRecursively());
    ModalBoxes boxes({ModalBoxes::click(QMessageBox::Ok), answerNamed(answer)});
    QCOMPARE(p.form.close(), closed);
    QCOMPARE(p.form.isVisible(), !closed);
    QCOMPARE(boxes.seen.size(), std::size_t(saveFails ? 2 : 0));
    if (saveFails) {
        QCOMPARE(boxes.seen[1].buttons, QMessageBox::Ok | QMessageBox::Cancel);
        QCOMPARE(boxes.seen[1].defaultButton, QMessageBox::Cancel);
    } else {
        QVERIFY(p.filesWritten());
    }
}

// A program folder named with letters beyond ASCII: the error box shows its
// path as the file manager does, not its UTF-8 bytes read as Windows-1252.
void TestWindowLife::pathInErrorBox()
{
    Program p(QString::fromUtf8("j\xC3\xBCrgen"));
    p.start();
    QVERIFY(QDir(p.files.programFolder).mkdir("projzeit.ini")); // the settings cannot be written
    ModalBoxes boxes({ModalBoxes::click(QMessageBox::Ok), ModalBoxes::click(QMessageBox::Cancel)});
    QVERIFY(!p.form.close());
    QCOMPARE(boxes.seen.size(), std::size_t(2));
    QCOMPARE(boxes.seen[0].icon, QMessageBox::Critical);
    QCOMPARE(boxes.seen[0].text, "Unable to write to " + p.files.iniFile() + ".");
    QVERIFY(boxes.seen[0].text.contains(QString::fromUtf8("/j\xC3\xBCrgen/")));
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

// The session's save request, also sent for a checkpoint without log-out,
// during a run: both files are written with the run not booked, the journal
// holds its minutes, and the run, the window and the program go on. A crash
// after it loses nothing: the journal's recovery books the same minutes as
// the end of the run does.
void TestWindowLife::sessionSave()
{
    Program p;
    p.start(); // a first start: nothing written yet
    QTest::mouseClick(p.widget("BWeiter"), Qt::LeftButton);
    for (int i = 0; i < 7; ++i)
        QVERIFY(QMetaObject::invokeMethod(p.timer(), "timeout"));
    const int counted = p.book().minzaehler();
    QVERIFY(!p.filesWritten());

    ModalBoxes boxes;
    p.form.saveSession();
    QVERIFY(boxes.seen.empty());
    QVERIFY(p.filesWritten());
    QVERIFY(p.form.isVisible());
    QVERIFY(p.widget("GMonitor")->isVisible());
    QVERIFY(p.book().runActive());
    QVERIFY(p.timer()->isActive());
    QCOMPARE(p.book().minzaehler(), counted);
    QVERIFY(QMetaObject::invokeMethod(p.timer(), "timeout"));
    QCOMPARE(p.book().minzaehler(), counted + 1);
    p.form.saveSession();

    // A crash now: another program on the same files recovers the run.
    ProjectBook crashed;
    FakeView view;
    RecordingOpener opener;
    WindowControl recovery(crashed, view, opener, p.files.clock,
                           p.files.programFolder.toStdString(), p.files.workFolder.toStdString());
    recovery.FormActivate();
    QCOMPARE(view.informations.size(), std::size_t(1));
    QVERIFY(view.informations[0].text.find("nachgebucht") != std::string::npos);

    // The run ended normally books the same minutes.
    p.form.lastSavePoint();
    QVERIFY(!p.book().runActive());
    QCOMPARE(crashed.table().cell(Column::PMinuten, 1), p.book().table().cell(Column::PMinuten, 1));
    QVERIFY(p.book().table().cell(Column::PMinuten, 1) !=
            "1"); // the sample project's minutes before the run
}

// The session manager goes on with the log-out as soon as its save request
// returns: the files are written before it does, not queued for a later pass
// of the event loop that may never come.
void TestWindowLife::saveRequestAnsweredAtOnce()
{
    Program p;
    EndSignals watcher;
    connectSessionEnd(*qApp, watcher, p.form);
    p.start();
    QTest::mouseClick(p.widget("BWeiter"), Qt::LeftButton);
    QVERIFY(!p.filesWritten());

    // A QSessionManager is made by Qt alone: the request goes out as Qt
    // sends it, with no manager, which the save never looks at.
    const QMetaMethod request = QMetaMethod::fromSignal(&QGuiApplication::commitDataRequest);
    void *argv[] = {nullptr, nullptr};
    QMetaObject::activate(qApp, request.methodIndex(), argv);
    QVERIFY(p.filesWritten());
    QVERIFY(p.book().runActive());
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

void TestWindowLife::lastSavePoint_data()
{
    QTest::addColumn<bool>("saveFails");
    QTest::addColumn<QString>("answer"); // to the close question; empty: no close before
    QTest::addColumn<bool>("saves");

    QTest::newRow("Qt told to quit") << false << QString() << true;
    QTest::newRow("after a close that saved") << false << "OK" << false;
    QTest::newRow("after ending without saving") << true << "OK" << false;
    QTest::newRow("after a close kept open") << true << "Abbrechen" << true;
}

// However Qt is told to quit, the end of the event loop runs the save point,
// once, and not after a close the user already went through.
void TestWindowLife::lastSavePoint()
{
    QFETCH(bool, saveFails);
    QFETCH(QString, answer);
    QFETCH(bool, saves);

    Program p;
    EndSignals watcher;
    connectSessionEnd(*qApp, watcher, p.form);
    p.start();
    QTest::mouseClick(p.widget("BWeiter"), Qt::LeftButton);
    QVERIFY(QMetaObject::invokeMethod(p.timer(), "timeout"));
    if (!answer.isEmpty()) {
        if (saveFails)
            QVERIFY(QDir(p.files.workFolder).removeRecursively());
        ModalBoxes boxes({ModalBoxes::click(QMessageBox::Ok), answerNamed(answer)});
        p.form.close();
        QVERIFY(QDir().mkpath(p.files.workFolder));
    }
    QFile::remove(p.files.iniFile());
    QFile::remove(p.files.gridFile());

    QVERIFY(QMetaObject::invokeMethod(qApp, "aboutToQuit"));
    QCOMPARE(p.filesWritten(), saves);
    QVERIFY(!p.book().runActive());
    QFile::remove(p.files.iniFile());
    QVERIFY(QMetaObject::invokeMethod(qApp, "aboutToQuit"));
    QVERIFY(!QFile::exists(p.files.iniFile())); // once only
}

// main's wiring: the save request saves and goes on, the signals end the
// program, the end of the event loop runs the last save point.
void TestWindowLife::sessionWiring()
{
    Program p;
    EndSignals watcher;
    connectSessionEnd(*qApp, watcher, p.form);
    QVERIFY(!QObject::disconnect(qApp, &QGuiApplication::commitDataRequest, &p.form,
                                 &TForm1::endSession));
    QVERIFY(QObject::disconnect(qApp, &QGuiApplication::commitDataRequest, &p.form,
                                &TForm1::saveSession));
    QVERIFY(
        QObject::disconnect(qApp, &QCoreApplication::aboutToQuit, &p.form, &TForm1::lastSavePoint));
    QVERIFY(QObject::disconnect(&watcher, &EndSignals::received, &p.form, &TForm1::endSession));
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
    connectSessionEnd(*qApp, watcher, p.form);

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
    QCOMPARE(p.book().projectCount(), 2);

    QTest::keyClick(neuOK, Qt::Key_Space); // a hidden button still receiving keys
    QCOMPARE(p.book().projectCount(), 2);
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
