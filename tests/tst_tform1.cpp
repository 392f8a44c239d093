/*
 * Checks the main window TForm1 as a bare view, without any program behaviour behind it. Each test
 * builds a fresh TForm1 and finds its controls by object name through the control helper. It then
 * compares geometry, texts, fonts, menus and stacking with fixed expectations, or calls view
 * operations such as setLabelText, fillList, setListSelectedIndex, setPanelVisible, focusEdit and
 * setStayOnTop and reads the result back from both the widget and the view's getters. Tests that
 * send keys or open popups call showActive first. Message boxes are caught by a ModalBoxes object,
 * whose seen list records each box and whose constructor takes the answers to give.
 */
#include "controlnames.h"
#include "modalboxes.h"
#include "programicon.h"
#include "textlabel.h"
#include "tform1.h"

#include <QtTest>

#include <QGroupBox>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>

#include <optional>

using View = MainWindowView;
// Registers View::Label with the meta-type system so that labelSizing_data can use it as a QTest
// data column and labelSizing can fetch it.
Q_DECLARE_METATYPE(View::Label)

// The main window without behaviour: its layout as it is created, and the
// view operations acting on its controls.
class TestTForm1 : public QObject
{
    Q_OBJECT

private slots:
    void controls_data();
    void controls();
    void fonts_data();
    void fonts();
    void window();
    void stacking();
    void menus_data();
    void menus();
    void menuKeys_data();
    void menuKeys();
    void checkMarksOnlyByHandlers();
    void menuCheckMarks();
    void labelSizing_data();
    void labelSizing();
    void ampersands();
    void textsAtTheEdge();
    void tabOrderInNeuGroup();
    void list();
    void listScrollBar();
    void selectionStays_data();
    void selectionStays();
    void panelsOpaque();
    void enterPressesButton_data();
    void enterPressesButton();
    void statusBarFont_data();
    void statusBarFont();
    void timer();
    void position();
    void stayOnTop();
    void errorReport();
    void question_data();
    void question();
    void information();
    void clock();

private:
    // Finds a descendant of the form by object name and type, or returns null. Tests pass
    // QTest::currentDataTag() here, so a data row's tag must equal the control's object name
    // exactly, and callers check the result with QVERIFY before using it.
    template <class T = QWidget> static T *control(const TForm1 &form, const char *name)
    {
        return form.findChild<T *>(QString::fromLatin1(name));
    }
    // Key events and popup menus go to the active window, so every test that types or opens a menu
    // calls this first. QVERIFY inside a helper returns only from the helper: a failure is
    // recorded, but the calling test keeps running.
    static void showActive(TForm1 &form)
    {
        form.show();
        QApplication::setActiveWindow(&form);
        QVERIFY(QTest::qWaitForWindowActive(&form));
    }
};

// Has one row per control, tagged with its object name. For labels only y, the edge named by align
// and the text are checked, because a label's size follows its text. For every other control the
// whole rectangle must match.
void TestTForm1::controls_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("align"); // labels only
    QTest::addColumn<bool>("shown");

    // Keeps each row on one line in column order: kind, geometry, text, align, shown.
    const auto row = [](const char *name, const char *kind, QRect geometry, const char *text,
                        const char *align, bool shown) {
        QTest::newRow(name) << QString(kind) << geometry << QString(text) << QString(align)
                            << shown;
    };
    // All three panels cover the same area of the client, so their stacking decides which one is
    // seen; stacking() checks that order.
    row("GNeuGroup", "QGroupBox", {0, 0, 190, 145}, " neu ", "", true);
    row("GAuswGroup", "QGroupBox", {0, 0, 190, 145}, " Auswahl ", "", true);
    row("GMonitor", "QGroupBox", {1, 0, 190, 145}, " Monitor für  ", "", true);

    row("Label3", "TextLabel", {10, 19, 31, 13}, "Name ", "left", true);
    row("Label4", "TextLabel", {10, 43, 63, 13}, "Arbeitseinheit", "left", true);
    row("Label5", "TextLabel", {10, 67, 80, 13}, "Summenrundung", "left", true);
    row("Label6", "TextLabel", {10, 91, 49, 13}, "Beginn mit", "left", true);
    row("Label10", "TextLabel", {130, 43, 38, 13}, "Minuten", "left", true);
    row("Label11", "TextLabel", {130, 67, 38, 13}, "Minuten", "left", true);
    row("Label12", "TextLabel", {130, 91, 38, 13}, "Minuten", "left", true);
    row("BNeuOK", "QPushButton", {10, 114, 170, 25}, "übernehmen u. starten", "", true);
    row("EditPName", "QLineEdit", {47, 16, 125, 19}, " hier eintragen", "", true);
    row("EditSumRund", "QLineEdit", {97, 64, 25, 19}, "10", "", true);
    row("EditTaktRund", "QLineEdit", {97, 40, 25, 19}, "5", "", true);
    row("EditBegMin", "QLineEdit", {97, 88, 25, 19}, "1", "", true);
    row("BChRun", "QPushButton", {9, 114, 170, 25}, "Änderung(en) übernehmen", "", true);

    // BChange, BValues and BDelete share BWeiter's place and start hidden, so only BWeiter is
    // shown at first.
    row("BChange", "QPushButton", {10, 112, 168, 25}, "Projektwerte ändern", "", false);
    row("BValues", "QPushButton", {10, 112, 168, 25}, "Werte in Notepad übernehmen", "", false);
    row("BWeiter", "QPushButton", {10, 112, 168, 25}, "Zeitnahme starten", "", true);
    row("BDelete", "QPushButton", {10, 112, 168, 25}, "Projekt löschen", "", false);
    // The list starts with no rows, and controls() checks this through its model instead of a
    // text.
    row("ListBox1", "ProjectListView", {10, 22, 170, 81}, "", "", true);

    row("bisher", "TextLabel", {142, 31, 18, 13}, "000", "right", true);
    row("LPName", "TextLabel", {93, 13, 88, 16}, "Projektname", "right", true);
    row("Uhrzeit", "TextLabel", {133, 129, 27, 13}, "00:00", "left", true);
    row("Takte", "TextLabel", {142, 45, 18, 13}, "000", "right", true);
    row("LSumRund", "TextLabel", {142, 59, 18, 13}, "000", "right", true);
    row("Label1", "TextLabel", {18, 31, 98, 14}, "bisher benötigte Zeit", "right", true);
    row("Label2", "TextLabel", {50, 45, 66, 14}, "Arbeitseinheit", "right", true);
    row("Label8", "TextLabel", {9, 79, 108, 14}, "aktuelle Arbeitszeit", "right", true);
    row("Label9", "TextLabel", {22, 96, 95, 14}, "Abrechnungszeit", "right", true);
    row("Label13", "TextLabel", {45, 129, 72, 14}, "aktuelle Uhzeit ", "left", true);
    row("ActTime", "TextLabel", {127, 80, 33, 13}, "00:00", "right", true);
    row("SumTime", "TextLabel", {127, 96, 33, 13}, "00:00", "right", true);
    row("Label7", "TextLabel", {33, 59, 83, 14}, "Abrechg.- Einheit", "right", true);
    // A line two pixels high across GMonitor, handled by the generic geometry check.
    row("Shape1", "QFrame", {8, 75, 172, 2}, "", "", true);
    row("BBreak", "QPushButton", {8, 112, 172, 17}, "BREAK", "", true);
}

// Every control as the window creates it. A label takes the size of its text
// in the font it got, keeping its right edge when right-aligned, else its left
// edge; every other control has exactly its place.
void TestTForm1::controls()
{
    QFETCH(QString, kind);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    QFETCH(QString, align);
    QFETCH(bool, shown);

    TForm1 form;
    // The row tag is the object name, so a misspelt tag fails here with a null pointer, not with a
    // later mismatch.
    QWidget *w = control(form, QTest::currentDataTag());
    QVERIFY(w);
    QCOMPARE(QString(w->metaObject()->className()), kind);
    // Uses isHidden rather than isVisible because the form is never shown here, and isVisible is
    // false for every child of an unshown window.
    QCOMPARE(!w->isHidden(), shown);

    if (auto *label = qobject_cast<TextLabel *>(w)) {
        QCOMPARE(label->text(), text);
        QCOMPARE(label->y(), geometry.y());
        // Measures the text the way a label renders it, with mnemonic handling, so the size a
        // label should have can be compared directly.
        const QSize textSize = label->fontMetrics().size(Qt::TextShowMnemonic, text);
        // A label takes exactly the size of its text, with no margin.
        QCOMPARE(label->size(), textSize);
        if (align == "right") {
            QVERIFY(label->alignment() & Qt::AlignRight);
            // A right-aligned label is pinned by its right edge. For bisher that is 142 + 18 =
            // 160, the same edge labelSizing expects after the text changes.
            QCOMPARE(label->x() + label->width(), geometry.x() + geometry.width());
        } else {
            QVERIFY(label->alignment() & Qt::AlignLeft);
            QCOMPARE(label->x(), geometry.x());
        }
        return;
    }
    // Non-label controls must keep their designed rectangle exactly, so a moved or resized control
    // fails here.
    QCOMPARE(w->geometry(), geometry);
    // The text lives in a different property for each kind of control: a group box's title, a
    // button's or edit's text. A list has no text at all.
    if (auto *box = qobject_cast<QGroupBox *>(w))
        QCOMPARE(box->title(), text);
    else if (auto *button = qobject_cast<QPushButton *>(w))
        QCOMPARE(button->text(), text);
    else if (auto *edit = qobject_cast<QLineEdit *>(w))
        QCOMPARE(edit->text(), text);
    else if (auto *list = qobject_cast<QListView *>(w))
        QCOMPARE(list->model()->rowCount(), 0);
}

// Row tags are object names. pixelSize is what the matched font reports, so the point sizes in the
// trailing comments turn into these pixel values.
void TestTForm1::fonts_data()
{
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<bool>("bold");

    QTest::newRow("Label3") << 11 << false; // window font
    QTest::newRow("EditPName") << 11 << false;
    QTest::newRow("BNeuOK") << 11 << false;
    QTest::newRow("bisher") << 11 << false;
    QTest::newRow("LPName") << 13 << true;  // 10 pt bold
    QTest::newRow("Label1") << 11 << false; // Arial 8 pt
    QTest::newRow("Label8") << 11 << true;  // Arial 8 pt bold
    QTest::newRow("ActTime") << 11 << true;
}

// Where "MS Sans Serif" or "Arial" is missing a font of the same size and
// weight stands in.
void TestTForm1::fonts()
{
    QFETCH(int, pixelSize);
    QFETCH(bool, bold);

    TForm1 form;
    QWidget *w = control(form, QTest::currentDataTag());
    QVERIFY(w);
    const QFontInfo info(w->font());
    QCOMPARE(info.pixelSize(), pixelSize);
    QCOMPARE(info.bold(), bold);
    // The family must be one of the four listed; on failure the message prints the family that was
    // found.
    QVERIFY2(info.family() == "MS Sans Serif" || info.family() == "Microsoft Sans Serif" ||
                 info.family() == "Arial" || info.family() == "Liberation Sans",
             qPrintable(info.family()));
    // Only LPName sets a text colour of its own; the other rows keep the palette they inherit.
    if (QTest::currentDataTag() == QByteArray("LPName"))
        QCOMPARE(w->palette().color(QPalette::WindowText), QColor(Qt::red));
}

void TestTForm1::window()
{
    TForm1 form;
    QCOMPARE(form.windowTitle(), QString("Taktomat"));
    // The window starts on top, which matches the StayonTop menu item starting checked in
    // menus_data. It can be minimised and closed but not maximised.
    QVERIFY(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(form.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(form.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!form.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    const QIcon icon = programIcon();
    // The program icon offers exactly one size. allGray is false only if some pixel has colour, so
    // an empty or grey placeholder icon fails.
    QCOMPARE(icon.availableSizes(), QList<QSize>{QSize(32, 32)});
    QVERIFY(!icon.pixmap(32, 32).toImage().allGray()); // drawn, in colour

    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // 191 x 165 of client area below the menu bar, which holds its three
    // menus on one line; the status bar takes the bottom 14 pixels.
    const int menuHeight = form.menuBar()->height();
    // heightForWidth(1000) is the menu bar's height when there is room to spare. Equal heights
    // mean the three menus also fit on one line in the 191-pixel window.
    QCOMPARE(menuHeight, form.menuBar()->heightForWidth(1000));
    // The client area and the status bar together take 151 + 14 = 165 pixels, the 165 of client
    // area named above.
    QCOMPARE(form.centralWidget()->geometry(), QRect(0, menuHeight, 191, 151));
    QCOMPARE(form.statusBar()->geometry(), QRect(0, menuHeight + 151, 191, 14));
    QCOMPARE(form.size(), QSize(191, menuHeight + 165));
    // Setting the minimum and maximum to the current size keeps the user from resizing the window.
    QCOMPARE(form.minimumSize(), form.size());
    QCOMPARE(form.maximumSize(), form.size());

    QStatusBar *bar = form.statusBar();
    QCOMPARE(bar->objectName(), QString("StatusBar1"));
    QVERIFY(!bar->isEnabled());
    QVERIFY(!bar->isSizeGripEnabled());
    // The status bar holds its text in QLabel children; exactly one must exist.
    const auto panels = bar->findChildren<QLabel *>();
    QCOMPARE(panels.size(), qsizetype(1));
    QVERIFY(!panels.front()->text().isEmpty());
    QVERIFY(panels.front()->alignment() & Qt::AlignHCenter);
    // Allows up to 4 pixels for the bar's own margins.
    QVERIFY(panels.front()->width() >= bar->width() - 4); // the one panel spans the bar
}

// Created later lies above: with all three panels shown, GMonitor is on top
// and GNeuGroup at the bottom; in GNeuGroup BChRun covers BNeuOK.
void TestTForm1::stacking()
{
    TForm1 form;
    QWidget *client = form.centralWidget();
    QStringList panels;
    // children() lists siblings in creation order. Without raise or lower calls that is also their
    // stacking order, with later siblings on top.
    for (QObject *child : client->children())
        if (qobject_cast<QGroupBox *>(child))
            panels << child->objectName();
    QCOMPARE(panels, (QStringList{"GNeuGroup", "GAuswGroup", "GMonitor"}));

    // The point (100, 60) lies inside all three panels, so whatever the top panel is answers
    // there.
    QWidget *top = client->childAt(100, 60);
    QWidget *monitor = control(form, "GMonitor");
    // childAt returns the deepest widget, so a control inside GMonitor counts as GMonitor being on
    // top.
    QVERIFY(top == monitor || monitor->isAncestorOf(top));

    QWidget *neu = control(form, "GNeuGroup");
    // At (95, 125) the point is inside both BNeuOK (10..180, 114..139) and BChRun (9..179,
    // 114..139). BChRun was created later and is found first.
    QCOMPARE(neu->childAt(95, 125), control(form, "BChRun"));
    // childAt skips hidden widgets, so of the four buttons sharing this place only the shown
    // BWeiter can answer.
    QCOMPARE(control<QWidget>(form, "GAuswGroup")->childAt(95, 120), control(form, "BWeiter"));
}

// Row tag is the action's object name; menu is the object name of its parent QMenu. checkable and
// checked give the starting state.
void TestTForm1::menus_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("checkable");
    QTest::addColumn<bool>("checked");

    QTest::newRow("MenuStart") << "projekt"
                               << "&starten" << true << false;
    QTest::newRow("Mauswerten") << "projekt"
                                << "&auswerten" << true << false;
    QTest::newRow("Mneu") << "projekt"
                          << "&neu" << true << false;
    QTest::newRow("Maendern") << "projekt"
                              << "än&dern" << true << false;
    QTest::newRow("Mdelete") << "projekt"
                             << "&löschen" << true << false;
    QTest::newRow("MVerlauf") << "projekt"
                              << "&Verlauf…" << false << false;
    QTest::newRow("MZeitnachweis") << "projekt"
                                   << "&Zeitnachweis…" << false << false;
    // Added below "Zeitnachweis…", it takes its key after the older items.
    QTest::newRow("MAbrechnung") << "projekt"
                                 << "Ab&rechnungsdaten…" << false << false;
    QTest::newRow("MEnde") << "projekt"
                           << "&beenden" << false << false;
    QTest::newRow("MHilfe") << "MHilfInfo"
                            << "&Hilfe / Info" << false << false;
    // The only item that starts checked, in line with the window's stays-on-top flag.
    QTest::newRow("StayonTop") << "MOnTop"
                               << "&stay on top" << true << true;
    QTest::newRow("MAbwesenheit") << "MOnTop"
                                  << "&Abwesenheit erkennen" << true << false;
    QTest::newRow("MGemeinsam") << "MOnTop"
                                << "&Gemeinsamer Ordner…" << false << false;
    QTest::newRow("MKeinGemeinsam") << "MOnTop"
                                    << "&Keinen gemeinsamen Ordner" << false << false;
    QTest::newRow("MUebernehmen") << "MOnTop"
                                  << "&Projekte der anderen Rechner übernehmen" << false << false;
}

void TestTForm1::menus()
{
    QFETCH(QString, menu);
    QFETCH(QString, text);
    QFETCH(bool, checkable);
    QFETCH(bool, checked);

    TForm1 form;
    QStringList titles;
    // Menu titles carry their & mnemonic, so Alt+P opens Projekt as menuKeys expects.
    for (QAction *a : form.menuBar()->actions())
        titles << a->text();
    QCOMPARE(titles, (QStringList{"&Projekt", "&Hilfe / Info", "&OnTop"}));
    QStringList projectItems;
    // The order of object names is the order shown in the menu, which also decides which item gets
    // a repeated mnemonic letter.
    for (QAction *a : control<QMenu>(form, "projekt")->actions())
        projectItems << a->objectName();
    QCOMPARE(projectItems, (QStringList{"MenuStart", "Mauswerten", "Mneu", "Maendern", "Mdelete",
                                        "MVerlauf", "MZeitnachweis", "MAbrechnung", "MEnde"}));

    auto *action = control<QAction>(form, QTest::currentDataTag());
    QVERIFY(action);
    // The action's QObject parent is the menu that holds it, so the menu is checked through that
    // parent.
    QCOMPARE(action->parent()->objectName(), menu);
    QCOMPARE(action->text(), text);
    QCOMPARE(action->isCheckable(), checkable);
    QCOMPARE(action->isChecked(), checked);
    // No item has a shortcut or icon; items are reached by mouse or by their & letter only.
    QVERIFY(action->shortcut().isEmpty());
    QVERIFY(action->icon().isNull());
    // Taking over the other machines' projects is offered only while a
    // shared folder is set; the control shows it then.
    QCOMPARE(action->isVisible(), QTest::currentDataTag() != QLatin1String("MUebernehmen"));
    // Checked on every row, like the menu titles, so each row also fails on a wrong item order.
    QStringList onTopItems;
    for (QAction *a : control<QMenu>(form, "MOnTop")->actions())
        onTopItems << a->objectName();
    QCOMPARE(onTopItems, (QStringList{"StayonTop", "MAbwesenheit", "MGemeinsam", "MKeinGemeinsam",
                                      "MUebernehmen"}));
}

// The tag is the mnemonic letter and item the action it must trigger once the Projekt menu is
// open.
void TestTForm1::menuKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("item");

    QTest::newRow("S") << int(Qt::Key_S) << "MenuStart";
    QTest::newRow("A") << int(Qt::Key_A) << "Mauswerten";
    QTest::newRow("N") << int(Qt::Key_N) << "Mneu";
    QTest::newRow("D") << int(Qt::Key_D) << "Maendern";
    QTest::newRow("L") << int(Qt::Key_L) << "Mdelete";
    QTest::newRow("V") << int(Qt::Key_V) << "MVerlauf";
    QTest::newRow("Z") << int(Qt::Key_Z) << "MZeitnachweis";
    // B comes from "&beenden". Ab&rechnungsdaten has no row here.
    QTest::newRow("B") << int(Qt::Key_B) << "MEnde";
}

// Alt+P opens "Projekt"; in the open menu the key alone chooses the item.
void TestTForm1::menuKeys()
{
    QFETCH(int, key);
    QFETCH(QString, item);

    TForm1 form;
    showActive(form);
    // Created before any key is sent, so the one trigger is counted however soon it happens.
    QSignalSpy chosen(control<QAction>(form, qPrintable(item)), &QAction::triggered);
    QTest::keyClick(&form, Qt::Key_P, Qt::AltModifier);
    // The popup opens through the event loop, so this waits for it instead of checking at once.
    QTRY_VERIFY(QApplication::activePopupWidget());
    QCOMPARE(QApplication::activePopupWidget()->objectName(), QString("projekt"));
    // Sent to the popup because an open menu takes the keyboard.
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key(key));
    // Exactly one trigger: a second one from the same key press would also fail.
    QCOMPARE(chosen.size(), 1);
}

// Qt flips a checkable item on a click; the marks belong to the handlers.
void TestTForm1::checkMarksOnlyByHandlers()
{
    TForm1 form;
    // trigger() flips a checkable action. Without the form undoing it, StayonTop would end up
    // clear and MenuStart checked; the checks below see the starting marks instead.
    control<QAction>(form, "StayonTop")->trigger();
    control<QAction>(form, "MenuStart")->trigger();
    QVERIFY(form.isChecked(View::MenuItem::StayonTop));
    QVERIFY(!form.isChecked(View::MenuItem::MenuStart));

    // The view's own setter does change the marks, in both directions.
    form.setChecked(View::MenuItem::Maendern, true);
    form.setChecked(View::MenuItem::StayonTop, false);
    QVERIFY(control<QAction>(form, "Maendern")->isChecked());
    QVERIFY(!control<QAction>(form, "StayonTop")->isChecked());
}

// A check mark shows only when set: a clear one draws nothing, as on an item
// that carries no mark at all (Fusion would draw an empty box).
void TestTForm1::menuCheckMarks()
{
    TForm1 form;
    showActive(form);
    auto *menu = control<QMenu>(form, "projekt");
    auto *item = control<QAction>(form, "Mneu");
    // Popped up at the window's corner so the menu is exposed and can be grabbed.
    menu->popup(form.mapToGlobal(QPoint(0, 0)));
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    // Grabs only the Mneu item's rectangle, so the three pictures differ only where its mark would
    // be.
    const auto picture = [menu, item] { return menu->grab(menu->actionGeometry(item)).toImage(); };

    const QImage clear = picture();
    item->setChecked(true);
    const QImage set = picture();
    item->setChecked(false);
    // An item that cannot be checked has no mark at all; its picture is what a clear mark must
    // look like.
    item->setCheckable(false);
    const QImage markless = picture();
    menu->close();

    // A set mark must draw something; a clear mark must draw nothing.
    QVERIFY(set != clear);
    QCOMPARE(clear, markless);
}

void TestTForm1::labelSizing_data()
{
    // Needs the Q_DECLARE_METATYPE above.
    QTest::addColumn<View::Label>("label");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("rightAligned");
    // For a right-aligned label, edge is its right edge; otherwise it is its left x.
    QTest::addColumn<int>("edge");

    // Edges come from controls_data: bisher, Takte and LSumRund end at 142 + 18 = 160, ActTime and
    // SumTime at 127 + 33 = 160, LPName at 93 + 88 = 181, and Uhrzeit starts at 133.
    QTest::newRow("bisher grows left")
        << View::Label::bisher << QByteArray("123456") << true << 160;
    QTest::newRow("Takte shrinks") << View::Label::Takte << QByteArray("5") << true << 160;
    QTest::newRow("LSumRund") << View::Label::LSumRund << QByteArray("15") << true << 160;
    QTest::newRow("ActTime") << View::Label::ActTime << QByteArray("1234:56") << true << 160;
    QTest::newRow("SumTime") << View::Label::SumTime << QByteArray("0") << true << 160;
    QTest::newRow("LPName wider than the panel")
        << View::Label::LPName << QByteArray("Ein sehr langer Projektname, breiter als das Fenster")
        << true << 181;
    QTest::newRow("Uhrzeit grows right")
        << View::Label::Uhrzeit << QByteArray("12:34:56") << false << 133;
}

void TestTForm1::labelSizing()
{
    QFETCH(View::Label, label);
    QFETCH(QByteArray, text);
    QFETCH(bool, rightAligned);
    QFETCH(int, edge);

    TForm1 form;
    // ControlNames::objectName maps the enum value to the object name used to find the widget.
    auto *w = control<TextLabel>(form, qPrintable(ControlNames::objectName(label)));
    QVERIFY(w);
    const int top = w->y();
    // Long, then short, then long again: the label must grow, shrink and grow back, each time
    // keeping its anchor edge and its top.
    for (const QByteArray &t : {text, QByteArray("7"), text}) {
        form.setLabelText(label, t.toStdString());
        QCOMPARE(w->text(), QString::fromLatin1(t));
        // Flags 0 measure the text without mnemonic handling; none of these texts contain an
        // ampersand.
        QCOMPARE(w->size(), w->fontMetrics().size(0, QString::fromLatin1(t)));
        QCOMPARE(w->y(), top);
        // An LPName text wider than the window still keeps its right edge at 181 and grows out to
        // the left.
        QCOMPARE(rightAligned ? w->x() + w->width() : w->x(), edge);
    }
}

// A label shows "&" as the underline of the next character and "&&" as
// "&"; the list and the edit fields show the text unchanged.
void TestTForm1::ampersands()
{
    TForm1 form;
    auto *name = control<TextLabel>(form, "LPName");
    const QFontMetrics metrics = name->fontMetrics();

    // A doubled ampersand is shown, and measured, as one, and the label's right edge stays at 181.
    form.setLabelText(View::Label::LPName, "Bau && Co");
    QCOMPARE(name->size(), metrics.size(0, "Bau & Co"));
    QCOMPARE(name->x() + name->width(), 181);

    // "&Bau" must have the same size as "Bau" but different pixels, which shows the underline is
    // drawn.
    form.setLabelText(View::Label::LPName, "Bau");
    const QImage plain = name->grab().toImage();
    form.setLabelText(View::Label::LPName, "&Bau");
    QCOMPARE(name->size(), metrics.size(0, "Bau"));
    const QImage underlined = name->grab().toImage();
    QCOMPARE(underlined.size(), plain.size());
    QVERIFY(underlined != plain);

    // The list does not interpret ampersands and keeps "&Bau" as given.
    form.fillList({"Bau && Co", "&Bau"});
    QCOMPARE(control<QListView>(form, "ListBox1")->model()->index(1, 0).data().toString(),
             QString("&Bau"));
    // The edit field and editText both return the doubled ampersand unchanged.
    form.setEditText(View::Edit::EditPName, "Bau && Co");
    QCOMPARE(control<QLineEdit>(form, "EditPName")->text(), QString("Bau && Co"));
    QCOMPARE(form.editText(View::Edit::EditPName), std::string("Bau && Co"));
}

// The behaviour speaks Windows-1252; every text is converted at the window.
void TestTForm1::textsAtTheEdge()
{
    TForm1 form;
    // The argument is Windows-1252 bytes; the comparison gives the Unicode title they must become.
    form.setNeuGroupCaption(" \xE4ndern ");
    QCOMPARE(control<QGroupBox>(form, "GNeuGroup")->title(), QString(" ändern "));
    form.setLabelText(View::Label::LPName, "M\xFCller \x80");
    QCOMPARE(control<TextLabel>(form, "LPName")->text(), QString("Müller €"));
    form.fillList({"L\xF6hne"});
    QCOMPARE(control<QListView>(form, "ListBox1")->model()->index(0, 0).data().toString(),
             QString("Löhne"));

    showActive(form);
    auto *edit = control<QLineEdit>(form, "EditPName");
    edit->clear();
    edit->setFocus();
    // Typed as the keyboard delivers text (QTest::keyClicks knows ASCII only).
    for (const QChar c : QString("Straße € 中")) {
        // A key event with Key_unknown and a text inserts that text the way a keyboard's text
        // input does.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
    }
    // The literal is split in two because a hex escape takes every hex digit that follows, and the
    // next letter is one.
    QCOMPARE(form.editText(View::Edit::EditPName), std::string("Stra\xDF"
                                                               "e \x80 ?"));

    // A name takes at most 254 bytes, the most a cell of the table file holds.
    edit->setText(QString(300, u'x'));
    QCOMPARE(form.editText(View::Edit::EditPName).size(), std::size_t(254));

    form.setEditText(View::Edit::EditBegMin, "15");
    // focusEdit focuses the field and selects its whole text, so typing replaces the value.
    form.focusEdit(View::Edit::EditBegMin);
    QCOMPARE(QApplication::focusWidget(), control<QWidget>(form, "EditBegMin"));
    QCOMPARE(control<QLineEdit>(form, "EditBegMin")->selectedText(), QString("15"));
}

// Name, work unit, sum rounding, starting minutes, the shown button, and
// round again, although EditTaktRund is created after EditSumRund.
void TestTForm1::tabOrderInNeuGroup()
{
    TForm1 form;
    // Hides the two panels above GNeuGroup and BChRun, so only GNeuGroup's edits and BNeuOK can
    // take focus.
    form.setPanelVisible(View::Panel::GMonitor, false);
    form.setPanelVisible(View::Panel::GAuswGroup, false);
    form.setButtonVisible(View::Button::BChRun, false);
    showActive(form);
    form.focusEdit(View::Edit::EditPName);

    QStringList visited;
    // Five tabs from EditPName go once round the four stops and come back to it, which shows the
    // order wraps.
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(visited,
             (QStringList{"EditTaktRund", "EditSumRund", "EditBegMin", "BNeuOK", "EditPName"}));

    // In the change mode the other button takes its place.
    form.setButtonVisible(View::Button::BNeuOK, false);
    form.setButtonVisible(View::Button::BChRun, true);
    form.focusEdit(View::Edit::EditBegMin);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QString("BChRun"));
}

void TestTForm1::list()
{
    TForm1 form;
    auto *list = control<QListView>(form, "ListBox1");
    form.fillList({"eins", "zwei", "drei"});
    QCOMPARE(form.listCount(), 3);
    // -1 stands for no selection, both from listSelectedIndex and as input to
    // setListSelectedIndex.
    QCOMPARE(form.listSelectedIndex(), -1);

    // Focus makes the first row current without selecting it.
    form.setPanelVisible(View::Panel::GMonitor, false);
    showActive(form);
    list->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(list->hasFocus());
    QVERIFY(list->currentIndex().isValid());
    QCOMPARE(form.listSelectedIndex(), -1);

    form.setListSelectedIndex(2);
    QCOMPARE(form.listSelectedIndex(), 2);
    form.setListSelectedIndex(-1);
    QCOMPARE(form.listSelectedIndex(), -1);
    form.setListSelectedIndex(1);
    // An index past the end clears the selection made by the call before instead of keeping it.
    form.setListSelectedIndex(3); // past the end: nothing selected
    QCOMPARE(form.listSelectedIndex(), -1);

    // A click selects, and one item at a time.
    const QRect second = list->visualRect(list->model()->index(1, 0));
    // Rows are 13 pixels high, the figure listScrollBar's six-row limit rests on.
    QCOMPARE(second.height(), 13);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
    QCOMPARE(form.listSelectedIndex(), 1);
    // A Shift+click would select a range in a multi-selection list; here it must still leave a
    // single item.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      list->visualRect(list->model()->index(2, 0)).center());
    QCOMPARE(list->selectionModel()->selectedIndexes().size(), qsizetype(1));

    // Refilling empties the list first and leaves nothing selected; the
    // items stay in the order given.
    form.fillList({"c", "a", "b"});
    // Refilling clears the earlier selection, and the first row is the first name given, with no
    // sorting.
    QCOMPARE(form.listSelectedIndex(), -1);
    QCOMPARE(list->model()->index(0, 0).data().toString(), QString("c"));
    form.fillList({});
    QCOMPARE(form.listCount(), 0);
    QCOMPARE(form.listSelectedIndex(), -1);
}

// Six names fit; the seventh brings the vertical scroll bar.
void TestTForm1::listScrollBar()
{
    TForm1 form;
    auto *list = control<QListView>(form, "ListBox1");
    // GMonitor would cover the list, so it is hidden to let the list be shown.
    form.setPanelVisible(View::Panel::GMonitor, false);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    // Six rows of 13 pixels (78) fit the 81-pixel list; seven (91) do not.
    form.fillList({"1", "2", "3", "4", "5", "6"});
    // Lets pending layout events run before checking, so the bar is not judged before the list has
    // been laid out.
    QTest::qWait(0);
    QTRY_VERIFY(!list->verticalScrollBar()->isVisible());
    form.fillList({"1", "2", "3", "4", "5", "6", "7"});
    QTRY_VERIFY(list->verticalScrollBar()->isVisible());
}

void TestTForm1::selectionStays_data()
{
    // The gesture number picks a branch in the switch in selectionStays.
    QTest::addColumn<int>("gesture");

    QTest::newRow("Ctrl+click on the selected item") << 0;
    QTest::newRow("Ctrl+Space") << 1;
    QTest::newRow("click below the items") << 2;
    QTest::newRow("Ctrl+click below the items") << 3;
}

// One item stays selected whatever the user does: the behaviour reads the
// selected item and has no answer for none.
void TestTForm1::selectionStays()
{
    QFETCH(int, gesture);

    TForm1 form;
    auto *list = control<QListView>(form, "ListBox1");
    form.fillList({"eins", "zwei", "drei"});
    form.setPanelVisible(View::Panel::GMonitor, false);
    showActive(form);
    form.setListSelectedIndex(1);
    list->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(list->hasFocus());

    const QPoint onSelected = list->visualRect(list->model()->index(1, 0)).center();
    // Five pixels above the viewport's bottom, below the three rows of 13 pixels; the next line
    // verifies that no item is there.
    const QPoint below(20, list->viewport()->height() - 5);
    QVERIFY(!list->indexAt(below).isValid());
    switch (gesture) {
    case 0:
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, onSelected);
        break;
    case 1:
        QTest::keyClick(list, Qt::Key_Space, Qt::ControlModifier);
        break;
    case 2:
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, below);
        break;
    default:
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, below);
    }
    // None of the four gestures may clear or move the selection from item 1.
    QCOMPARE(form.listSelectedIndex(), 1);

    // Choosing another item still works, and the behaviour may still clear.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(2, 0)).center());
    QCOMPARE(form.listSelectedIndex(), 2);
    // Clearing from code is still possible, because only user gestures are held back.
    form.setListSelectedIndex(-1);
    QCOMPARE(form.listSelectedIndex(), -1);
}

// Each panel paints its own background in the button-face colour: with all
// three shown, nothing of the two below shows through GMonitor.
void TestTForm1::panelsOpaque()
{
    TForm1 form;
    // Gives GAuswGroup a filled list with a selected row, so any of it showing through GMonitor
    // would change the picture.
    form.fillList({"eins", "zwei", "drei"});
    form.setListSelectedIndex(0);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QWidget *client = form.centralWidget();
    const QRect monitor = control(form, "GMonitor")->geometry();

    // Grabs the client over GMonitor's rectangle with the lower panels shown, then again with them
    // hidden; the two pictures must be the same.
    const QImage stacked = client->grab(monitor).toImage();
    form.setPanelVisible(View::Panel::GNeuGroup, false);
    form.setPanelVisible(View::Panel::GAuswGroup, false);
    const QImage alone = client->grab(monitor).toImage();
    QCOMPARE(stacked, alone);

    // Where the list and the button below would show, the panel's own
    // ground; above its frame line (which the style tints inside), the
    // button face.
    const QColor ground = alone.pixelColor(QPoint(12, 50) * alone.devicePixelRatio());
    for (const QPoint p : {QPoint(170, 50), QPoint(20, 134)})
        QCOMPARE(alone.pixelColor(p * alone.devicePixelRatio()), ground);
    // Near the panel's top edge, above the frame line, the pixel must have the palette's button
    // colour.
    QCOMPARE(alone.pixelColor(QPoint(186, 1) * alone.devicePixelRatio()),
             form.palette().color(QPalette::Button));
}

void TestTForm1::enterPressesButton_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");

    // The keys alternate between Return and keypad Enter over the rows, so both are tried across
    // the buttons.
    const int enter = Qt::Key_Enter, ret = Qt::Key_Return;
    QTest::newRow("BNeuOK, Return") << "BNeuOK" << ret;
    QTest::newRow("BChRun, keypad Enter") << "BChRun" << enter;
    QTest::newRow("BWeiter, Return") << "BWeiter" << ret;
    QTest::newRow("BDelete, keypad Enter") << "BDelete" << enter;
    QTest::newRow("BChange, Return") << "BChange" << ret;
    QTest::newRow("BValues, keypad Enter") << "BValues" << enter;
    QTest::newRow("BBreak, Return") << "BBreak" << ret;
}

// Enter on the button that has the focus presses it, as the space key does.
void TestTForm1::enterPressesButton()
{
    QFETCH(QString, button);
    QFETCH(int, key);

    TForm1 form;
    auto *pressed = control<QPushButton>(form, qPrintable(button));
    QVERIFY(pressed);
    // Shows only the panel that holds the button, so that panel is on top and the button can take
    // focus.
    for (QGroupBox *panel : form.centralWidget()->findChildren<QGroupBox *>())
        panel->setVisible(panel->isAncestorOf(pressed));
    // BChange, BValues and BDelete start hidden, so the button is shown explicitly.
    pressed->show();
    showActive(form);
    pressed->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(pressed->hasFocus());

    QSignalSpy clicked(pressed, &QPushButton::clicked);
    // Keypad Enter carries the keypad modifier, as a real keypad key would.
    const Qt::KeyboardModifiers keypad = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
    QTest::keyClick(pressed, Qt::Key(key), keypad);
    QCOMPARE(clicked.size(), 1);
    // A key held down presses once, not once per repeat.
    QKeyEvent repeat(QEvent::KeyPress, key, keypad, QString(), true);
    QApplication::sendEvent(pressed, &repeat);
    QCOMPARE(clicked.size(), 1);
}

void TestTForm1::statusBarFont_data()
{
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<int>("shownSize");

    QTest::newRow("the system's font fits the bar") << 10 << 10;
    QTest::newRow("too high for the bar: the window font") << 20 << 11;
}

// The status bar shows its line in the system's status-bar font where that
// fits the 14-pixel bar.
void TestTForm1::statusBarFont()
{
    QFETCH(int, pixelSize);
    QFETCH(int, shownSize);

    const QFont before = QApplication::font("QStatusBar");
    // The application font for the QStatusBar class is changed for this test only; the guard puts
    // it back even when a check fails.
    const auto restore = qScopeGuard([&] { QApplication::setFont(before, "QStatusBar"); });
    // A named family, so the family check below has a definite family to compare.
    QFont system(QStringLiteral("DejaVu Serif"));
    system.setPixelSize(pixelSize);
    QApplication::setFont(system, "QStatusBar");

    TForm1 form;
    auto *panel = form.statusBar()->findChild<QLabel *>();
    QVERIFY(panel);
    const QFontInfo shown(panel->font());
    QCOMPARE(shown.pixelSize(), shownSize);
    // The family matters only when the system font was used; otherwise the window font stands in
    // and has its own family.
    if (shownSize == pixelSize)
        QCOMPARE(shown.family(), QFontInfo(system).family());
    // Whichever font is chosen, its line height fits the 14-pixel bar.
    QVERIFY(panel->fontMetrics().height() <= 14);
}

void TestTForm1::timer()
{
    TForm1 form;
    // Timer1 is found by object name among the form's children.
    auto *timer = form.findChild<QTimer *>("Timer1");
    QVERIFY(timer);
    // One minute in milliseconds, with a precise timer so the minutes do not drift.
    QCOMPARE(timer->interval(), 60000);
    QCOMPARE(timer->timerType(), Qt::PreciseTimer);
    QVERIFY(timer->isActive());

    // Switching on a running timer changes nothing: its minute goes on.
    const int id = timer->timerId();
    form.setTimerEnabled(true);
    QCOMPARE(timer->timerId(), id);
    form.setTimerEnabled(false);
    QVERIFY(!timer->isActive());
    // Switching off twice leaves it off, and switching on afterwards works again.
    form.setTimerEnabled(false);
    QVERIFY(!timer->isActive());
    form.setTimerEnabled(true);
    QVERIFY(timer->isActive());
}

// The window's outer corner, where it was created and where it is put.
void TestTForm1::position()
{
    TForm1 form;
    // windowLeft and windowTop give the frame's outer corner even before the window is shown.
    QCOMPARE(form.windowLeft(), 505);
    QCOMPARE(form.windowTop(), 218);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.windowLeft(), 505);
    QCOMPARE(form.windowTop(), 218);
    QCOMPARE(form.frameGeometry().topLeft(), QPoint(505, 218));

    // Top and left can each be set on their own; setting one keeps the other.
    form.setWindowTop(40);
    form.setWindowLeft(30);
    QCOMPARE(form.frameGeometry().topLeft(), QPoint(30, 40));
    QCOMPARE(form.windowTop(), 40);
    QCOMPARE(form.windowLeft(), 30);
}

// Switching the style re-creates the native window; the window comes back
// at its place with its contents.
void TestTForm1::stayOnTop()
{
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.setWindowLeft(60);
    form.fillList({"eins", "zwei"});
    form.setListSelectedIndex(1);
    form.setEditText(View::Edit::EditPName, "Kunde");

    // Runs both ways, off and then back on, so both changes of the flag are checked.
    for (bool onTop : {false, true}) {
        // Changing a shown window's flags in Qt hides it, so the checks below require it visible
        // and exposed again at the same place.
        form.setStayOnTop(onTop);
        QCOMPARE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint), onTop);
        QVERIFY(form.isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.windowLeft(), 60);
        // Top stays at the starting 218 because only the left was moved.
        QCOMPARE(form.windowTop(), 218);
        QCOMPARE(form.listSelectedIndex(), 1);
        QCOMPARE(form.editText(View::Edit::EditPName), std::string("Kunde"));
    }
}

void TestTForm1::errorReport()
{
    TForm1 form;
    // While this object lives it catches each message box, and seen records them in the order
    // shown.
    ModalBoxes boxes;
    // Windows-1252 bytes, converted for the box text.
    form.reportError("Ung\xFCltige Eingabe");
    form.reportError("I/O error 5.");
    QCOMPARE(boxes.seen.size(), std::size_t(2));
    const ModalBoxes::Seen &box = boxes.seen.front();
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // The application title comes from the program file's name.
    QCOMPARE(box.title, QString("tst_tform1"));
    // A text without a closing full stop gets one, while "I/O error 5." keeps its single stop.
    QCOMPARE(box.text, QString("Ungültige Eingabe."));
    QCOMPARE(boxes.seen.back().text, QString("I/O error 5."));
}

void TestTForm1::question_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("ok");

    QTest::newRow("OK") << 0 << true;
    QTest::newRow("Enter takes the default") << 1 << true;
    QTest::newRow("Cancel") << 2 << false;
    QTest::newRow("Escape") << 3 << false;
    QTest::newRow("box closed") << 4 << false;
}

void TestTForm1::question()
{
    QFETCH(int, answer);
    QFETCH(bool, ok);

    // The array is indexed by the answer column, so the rows in question_data must keep this
    // order.
    const ModalBoxes::Answer answers[] = {ModalBoxes::click(QMessageBox::Ok),
                                          ModalBoxes::key(Qt::Key_Return),
                                          ModalBoxes::click(QMessageBox::Cancel),
                                          ModalBoxes::key(Qt::Key_Escape), ModalBoxes::closeBox()};
    TForm1 form;
    // The boxes object gives its one scripted answer to the box askOkCancel opens.
    ModalBoxes boxes({answers[answer]});
    // Ok, or Return taking the default, yields true; Cancel, Escape and closing the box yield
    // false.
    QCOMPARE(form.askOkCancel("Projekt l\xF6schen", "Muster Projekt l\xF6schen?"), ok);
    QCOMPARE(boxes.seen.size(), std::size_t(1));
    const ModalBoxes::Seen &box = boxes.seen.front();
    QCOMPARE(box.icon, QMessageBox::NoIcon);
    QCOMPARE(box.title, QString("Projekt löschen"));
    QCOMPARE(box.text, QString("Muster Projekt löschen?"));
    QCOMPARE(box.buttons, QMessageBox::Ok | QMessageBox::Cancel);
    // Ok is the default, which is why Return counts as Ok.
    QCOMPARE(box.defaultButton, QMessageBox::Ok);
}

void TestTForm1::information()
{
    TForm1 form;
    ModalBoxes boxes;
    // The text is Windows-1252 bytes; the box shows it converted.
    form.showInformation("Auswertung", "Bericht f\xFCr Muster");
    QCOMPARE(boxes.seen.size(), std::size_t(1));
    QCOMPARE(boxes.seen.front().icon, QMessageBox::Information);
    QCOMPARE(boxes.seen.front().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(boxes.seen.front().title, QString("Auswertung"));
    QCOMPARE(boxes.seen.front().text, QString("Bericht für Muster"));
}

// The user's long time format, without the time zone that Qt's long formats
// add ("09:05:12", not "09:05:12 UTC").
void TestTForm1::clock()
{
    TForm1 form;
    // 2025-12-14 08:13:20 UTC, in the test's time zone.
    const qint64 atMs = 1765700000000;
    // clockText returns bytes; the time characters checked are ASCII digits and colons.
    const QString text = QString::fromLatin1(form.clockText(atMs));
    // The text must begin with hours, minutes and seconds, with the hour taking one or two digits.
    QVERIFY2(QRegularExpression("^\\d{1,2}:\\d{2}:\\d{2}").match(text).hasMatch(),
             qPrintable(text));
    // Accepts the hour with or without a leading zero, since the user's format decides.
    QVERIFY2(text.startsWith(QDateTime::fromMSecsSinceEpoch(atMs).time().toString("H:mm:ss")) ||
                 text.startsWith(QDateTime::fromMSecsSinceEpoch(atMs).time().toString("HH:mm:ss")),
             qPrintable(text));
    // The check is meaningful only if the local zone has an abbreviation, so an empty one fails
    // here.
    const QString zone = QDateTime::currentDateTime().timeZoneAbbreviation();
    QVERIFY(!zone.isEmpty());
    QVERIFY2(!text.contains(zone), qPrintable(text));
}

// Creates the application object and runs the private slots in the order they are declared.
QTEST_MAIN(TestTForm1)
#include "tst_tform1.moc"
