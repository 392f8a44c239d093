#include "billingdialog.h"
#include "controlfixture.h"
#include "dialogdriver.h"
#include "keyboard.h"
#include "modalboxes.h"
#include "tform1.h"
#include "timesheetdialog.h"

#include <QtTest>

#include <QAccessible>
#include <QAction>
#include <QLabel>
#include <QTableWidget>

#include <functional>

// "Abrechnungsdaten…" from the window, driven by keyboard: the rates, the
// sender and the tax into the billing file beside the history, a rate that is
// no number refused with nothing saved, every control named.
class TestBillingDialog : public QObject
{
    Q_OBJECT

private slots:
    void setByKeyboard();
    void refused_data();
    void refused();
    void escapeSavesNothing();
    void controlsNamed();
    void fromTheTimeSheetDialog();
};

namespace
{

// Each character as its own key press to whatever has the focus then: the
// first key in a table cell opens its editor, the next ones go into it.
void typeKeys(const QString &text)
{
    for (const QChar c : text)
        QTest::keyClicks(QApplication::focusWidget(), QString(c));
}

// The window on a table of two projects (Windows-1252 names).
struct Program {
    Program()
    {
        files.restartOn(form);
        form.bind(*files.control, files.opener);
        ControlFixture::write(files.iniFile(), "[pos]\r\ntop=20\r\nleft=10\r\n[panzahl]\r\nanz=2"
                                               "\r\n[ontop]\r\nchecked=1\r\n");
        QByteArray grid;
        for (const qint32 v : {qint32(1000), qint32(5)})
            for (int i = 0; i < 4; ++i)
                grid += char((v >> (8 * i)) & 0xFF);
        const QByteArray names[] = {"M\xFCller & S\xF6hne", "\xD6lwerk"};
        for (int r = 0; r < 2; ++r) {
            const QByteArray cells[] = {QByteArray::number(r + 1), names[r], "15", "60", "0"};
            for (const auto &c : cells)
                grid += char(c.size() + 1) + c + '#';
        }
        ControlFixture::write(files.gridFile(), grid);
        form.show();
        QApplication::setActiveWindow(&form);
        ok = QTest::qWaitForWindowActive(&form);
    }

    // "Projekt", then the item of that access key.
    void chooseFromMenu(Qt::Key key)
    {
        QTest::keyClick(&form, Qt::Key_P, Qt::AltModifier);
        QTRY_VERIFY(QApplication::activePopupWidget());
        QTest::keyClick(QApplication::activePopupWidget(), key);
    }

    QString billingFile() const { return files.workFolder + "taktomat-abrechnung.ini"; }

    TForm1 form;
    ControlFixture files;
    bool ok = false;
};

} // namespace

// Alt+P, R opens the dialog; the rate of the first project typed into the
// table, the second left empty, the sender's name: saved by Enter, beside the
// history, a hand-written comment kept.
void TestBillingDialog::setByKeyboard()
{
    Program p;
    QVERIFY(p.ok);
    ControlFixture::write(p.billingFile(), "; von Hand\r\n[umsatzsteuer]\r\nsatz=19\r\n");
    DialogDriver<BillingDialog> driver([](BillingDialog &) {
        accessKey(Qt::Key_P);
        typeKeys("85,5");
        press(Qt::Key_Tab);
        accessKey(Qt::Key_N);
        type("Jana Beispiel");
        accessKey(Qt::Key_A);
        type("Hauptstr. 1");
        press(Qt::Key_Return);
        type("12345 Berlin");
        accessKey(Qt::Key_Z);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        type("7");
        press(Qt::Key_Return);
    });
    ModalBoxes boxes;
    p.chooseFromMenu(Qt::Key_R);
    QVERIFY(driver.seen);
    QVERIFY(!driver.leftOpen);
    QVERIFY(boxes.seen.empty());
    QCOMPARE(ControlFixture::read(p.billingFile()),
             QByteArray("; von Hand\r\n[umsatzsteuer]\r\nsatz=7\r\nkleinunternehmer=0\r\n"
                        "[absender]\r\nname=Jana Beispiel\r\n"
                        "anschrift=Hauptstr. 1 | 12345 Berlin\r\n"
                        "[projekt M\xC3\xBCller & S\xC3\xB6hne]\r\nstundensatz=85,50\r\n"));
}

void TestBillingDialog::refused_data()
{
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("taxRate");
    QTest::addColumn<QString>("message");

    const QString rateMessage = "Der Stundensatz f\u00fcr \u201EM\u00fcller & S\u00f6hne\u201C, "
                                "\u201E%1\u201C ist keine Zahl \u2265 0 mit h\u00f6chstens zwei "
                                "Nachkommastellen (etwa 85,00).\nNichts wurde gespeichert.";
    QTest::newRow("three decimals") << "85,555"
                                    << "" << rateMessage.arg("85,555");
    QTest::newRow("negative") << "-5"
                              << "" << rateMessage.arg("-5");
    QTest::newRow("words") << "viel"
                           << "" << rateMessage.arg("viel");
    QTest::newRow("a tax rate that is none")
        << ""
        << "neunzehn"
        << "Der Umsatzsteuer-Satz \u201Eneunzehn\u201C ist keine Zahl \u2265 0 mit h\u00f6chstens "
           "zwei Nachkommastellen (etwa 85,00).\nNichts wurde gespeichert.";
}

// A value that is no number: a message names it, the dialog stays open and
// nothing is written.
void TestBillingDialog::refused()
{
    QFETCH(QString, rate);
    QFETCH(QString, taxRate);
    QFETCH(QString, message);
    Program p;
    QVERIFY(p.ok);
    bool stillOpen = false;
    DialogDriver<BillingDialog> driver([&](BillingDialog &dialog) {
        if (!rate.isEmpty()) {
            accessKey(Qt::Key_P);
            typeKeys(rate);
            press(Qt::Key_Tab);
        }
        if (!taxRate.isEmpty()) {
            accessKey(Qt::Key_Z);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
            type(taxRate);
        }
        accessKey(Qt::Key_S);
        stillOpen = dialog.isVisible();
    });
    ModalBoxes boxes;
    p.chooseFromMenu(Qt::Key_R);
    QVERIFY(driver.seen);
    QVERIFY(stillOpen);
    QCOMPARE(boxes.seen.size(), std::size_t(1));
    QCOMPARE(boxes.seen[0].icon, QMessageBox::Warning);
    QCOMPARE(boxes.seen[0].text, message);
    QVERIFY(!QFile::exists(p.billingFile()));
}

void TestBillingDialog::escapeSavesNothing()
{
    Program p;
    QVERIFY(p.ok);
    DialogDriver<BillingDialog> driver([](BillingDialog &) {
        accessKey(Qt::Key_N);
        type("Jemand");
        press(Qt::Key_Escape);
    });
    p.chooseFromMenu(Qt::Key_R);
    QVERIFY(driver.seen);
    QVERIFY(!driver.leftOpen);
    QVERIFY(!QFile::exists(p.billingFile()));
}

// Tab reaches every control, each with a name a screen reader says, and each
// field has an access key through its label.
void TestBillingDialog::controlsNamed()
{
    BillingDialog dialog(BillingData(), {"A", "A", "B"});
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QSet<QWidget *> reached;
    for (int i = 0; i < 24; ++i) {
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus && dialog.isAncestorOf(focus));
        reached.insert(focus);
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(focus);
        QVERIFY2(face && !face->text(QAccessible::Name).isEmpty(),
                 qPrintable(focus->metaObject()->className()));
        press(Qt::Key_Tab);
    }
    for (const char *name : {"name", "anschrift", "steuernummer", "ustid", "bank", "satz",
                             "kleinunternehmer", "projekte", "save", "cancel"})
        QVERIFY2(reached.contains(dialog.findChild<QWidget *>(name)), name);
    for (QLabel *label : dialog.findChildren<QLabel *>())
        QVERIFY2(!label->buddy() || label->text().contains(u'&'), qPrintable(label->text()));
    // Two projects of one name: apart, as the sheet heads them.
    QCOMPARE(dialog.labels(), (std::vector<std::string>{"A", "A (2)", "B"}));
}

// The time sheet's dialog opens it too, by Alt+B.
void TestBillingDialog::fromTheTimeSheetDialog()
{
    Program p;
    QVERIFY(p.ok);
    DialogDriver<BillingDialog> billing([](BillingDialog &) {
        accessKey(Qt::Key_P);
        typeKeys("60");
        press(Qt::Key_Tab);
        accessKey(Qt::Key_S);
    });
    DialogDriver<TimeSheetDialog> sheet([](TimeSheetDialog &) { accessKey(Qt::Key_B); });
    p.chooseFromMenu(Qt::Key_Z);
    QVERIFY(sheet.seen);
    QVERIFY(billing.seen);
    QVERIFY(ControlFixture::read(p.billingFile()).contains("stundensatz=60,00"));
}

QTEST_MAIN(TestBillingDialog)
#include "tst_billingdialog.moc"
