#include "controlnames.h"
#include "tform1.h"

#include <QtTest>

#include <QAccessible>
#include <QAction>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTextDocument>
#include <QTextDocumentFragment>

using View = MainWindowView;
Q_DECLARE_METATYPE(QAccessible::Role)
Q_DECLARE_METATYPE(View::Label)

// What a screen reader learns about the window through Qt's accessibility
// interface: a name for every control, the value labels of the monitor named
// after their captions and their values. (That a new name is announced is
// Qt's part: setAccessibleName sends the change, once a screen reader listens;
// the offscreen platform has none.)
class TestAccessible : public QObject
{
    Q_OBJECT

private slots:
    void names_data();
    void names();
    void valueNames_data();
    void valueNames();
    void neuGroupCaption();
    void wholeNames_data();
    void wholeNames();

private:
    static QAccessibleInterface *interfaceOf(const TForm1 &form, const QString &name);
};

// A widget by object name; a menu item through its menu's interface, as a
// screen reader reaches it; "StatusBar1" stands for the one panel of the bar.
QAccessibleInterface *TestAccessible::interfaceOf(const TForm1 &form, const QString &name)
{
    if (name == "TForm1")
        return QAccessible::queryAccessibleInterface(const_cast<TForm1 *>(&form));
    if (name == "StatusBar1")
        return QAccessible::queryAccessibleInterface(form.statusBar()->findChild<QLabel *>());
    if (auto *menu = form.findChild<QMenu *>(name)) {
        // A menu of the menu bar, as an item of the bar.
        QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(form.menuBar());
        for (int i = 0; bar && i < bar->childCount(); ++i)
            if (bar->child(i)->object() == menu->menuAction())
                return bar->child(i);
        return nullptr;
    }
    if (auto *action = form.findChild<QAction *>(name)) {
        auto *menu = qobject_cast<QMenu *>(action->parent());
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(menu);
        for (int i = 0; list && i < list->childCount(); ++i)
            if (list->child(i)->object() == action)
                return list->child(i);
        return nullptr;
    }
    if (QWidget *widget = form.findChild<QWidget *>(name))
        return QAccessible::queryAccessibleInterface(widget);
    return nullptr;
}

void TestAccessible::names_data()
{
    QTest::addColumn<QAccessible::Role>("role");
    QTest::addColumn<QString>("name");

    const auto row = [](const char *control, QAccessible::Role role, const char *name) {
        QTest::newRow(control) << role << QString::fromUtf8(name);
    };
    row("TForm1", QAccessible::Window, "Taktomat");
    row("GNeuGroup", QAccessible::Grouping, "neu");
    row("GAuswGroup", QAccessible::Grouping, "Auswahl");
    row("GMonitor", QAccessible::Grouping, "Monitor für");

    row("Label3", QAccessible::StaticText, "Name ");
    row("Label4", QAccessible::StaticText, "Arbeitseinheit");
    row("Label5", QAccessible::StaticText, "Summenrundung");
    row("Label6", QAccessible::StaticText, "Beginn mit");
    row("Label10", QAccessible::StaticText, "Minuten");
    row("Label11", QAccessible::StaticText, "Minuten");
    row("Label12", QAccessible::StaticText, "Minuten");
    row("EditPName", QAccessible::EditableText, "Name");
    row("EditTaktRund", QAccessible::EditableText, "Arbeitseinheit in Minuten");
    row("EditSumRund", QAccessible::EditableText, "Summenrundung in Minuten");
    row("EditBegMin", QAccessible::EditableText, "Beginn mit Minuten");
    row("BNeuOK", QAccessible::Button, "übernehmen u. starten");
    row("BChRun", QAccessible::Button, "Änderung(en) übernehmen");

    row("ListBox1", QAccessible::List, "Projekte");
    row("BChange", QAccessible::Button, "Projektwerte ändern");
    row("BValues", QAccessible::Button, "Werte in Notepad übernehmen");
    row("BWeiter", QAccessible::Button, "Zeitnahme starten");
    row("BDelete", QAccessible::Button, "Projekt löschen");

    // The values with their captions, as the window is created.
    row("LPName", QAccessible::StaticText, "Monitor für Projektname");
    row("bisher", QAccessible::StaticText, "bisher benötigte Zeit: 000");
    row("Takte", QAccessible::StaticText, "Arbeitseinheit: 000");
    row("LSumRund", QAccessible::StaticText, "Abrechg.- Einheit: 000");
    row("ActTime", QAccessible::StaticText, "aktuelle Arbeitszeit: 00:00");
    row("SumTime", QAccessible::StaticText, "Abrechnungszeit: 00:00");
    row("Uhrzeit", QAccessible::StaticText, "aktuelle Uhzeit: 00:00");
    row("Label1", QAccessible::StaticText, "bisher benötigte Zeit");
    row("Label2", QAccessible::StaticText, "Arbeitseinheit");
    row("Label7", QAccessible::StaticText, "Abrechg.- Einheit");
    row("Label8", QAccessible::StaticText, "aktuelle Arbeitszeit");
    row("Label9", QAccessible::StaticText, "Abrechnungszeit");
    row("Label13", QAccessible::StaticText, "aktuelle Uhzeit ");
    row("BBreak", QAccessible::Button, "BREAK");
    row("StatusBar1", QAccessible::StaticText, "(c) Taktomat-Team");

    // Menus and items without the "&" of their access keys.
    row("projekt", QAccessible::MenuItem, "Projekt");
    row("MenuStart", QAccessible::MenuItem, "starten");
    row("Mauswerten", QAccessible::MenuItem, "auswerten");
    row("Mneu", QAccessible::MenuItem, "neu");
    row("Maendern", QAccessible::MenuItem, "ändern");
    row("Mdelete", QAccessible::MenuItem, "löschen");
    row("MVerlauf", QAccessible::MenuItem, "Verlauf…");
    row("MZeitnachweis", QAccessible::MenuItem, "Zeitnachweis…");
    row("MEnde", QAccessible::MenuItem, "beenden");
    row("MHilfInfo", QAccessible::MenuItem, "Hilfe / Info");
    row("MHilfe", QAccessible::MenuItem, "Hilfe / Info");
    row("MOnTop", QAccessible::MenuItem, "OnTop");
    row("StayonTop", QAccessible::MenuItem, "stay on top");
    row("MAbwesenheit", QAccessible::MenuItem, "Abwesenheit erkennen");
    row("MGemeinsam", QAccessible::MenuItem, "Gemeinsamer Ordner…");
    row("MKeinGemeinsam", QAccessible::MenuItem, "Keinen gemeinsamen Ordner");
    row("MUebernehmen", QAccessible::MenuItem, "Projekte der anderen Rechner übernehmen");
}

void TestAccessible::names()
{
    QFETCH(QAccessible::Role, role);
    QFETCH(QString, name);

    TForm1 form;
    QAccessibleInterface *control = interfaceOf(form, QTest::currentDataTag());
    QVERIFY(control);
    QCOMPARE(control->role(), role);
    QCOMPARE(control->text(QAccessible::Name), name);
}

void TestAccessible::valueNames_data()
{
    QTest::addColumn<View::Label>("label");
    QTest::addColumn<QByteArray>("text"); // as the behaviour sets it, Windows-1252
    QTest::addColumn<QString>("name");

    const auto row = [](const char *tag, View::Label label, const QByteArray &text,
                        const char *name) {
        QTest::newRow(tag) << label << text << QString::fromUtf8(name);
    };
    row("ActTime", View::Label::ActTime, "12:34", "aktuelle Arbeitszeit: 12:34");
    row("SumTime", View::Label::SumTime, "15:00", "Abrechnungszeit: 15:00");
    row("bisher", View::Label::bisher, "1", "bisher benötigte Zeit: 1");
    row("Takte", View::Label::Takte, "5", "Arbeitseinheit: 5");
    row("LSumRund", View::Label::LSumRund, "15", "Abrechg.- Einheit: 15");
    row("Uhrzeit", View::Label::Uhrzeit, "09:05:12", "aktuelle Uhzeit: 09:05:12");
    row("LPName", View::Label::LPName, "M\xFCller", "Monitor für Müller");
    // The name says what the label shows: "&&" as "&", a single "&" unspoken.
    row("LPName with &&", View::Label::LPName, "Bau && Co", "Monitor für Bau & Co");
    row("LPName with &", View::Label::LPName, "&Bau", "Monitor für Bau");
    row("LPName ending in &", View::Label::LPName, "Bau&", "Monitor für Bau");
}

// The name follows the value as the behaviour sets it.
void TestAccessible::valueNames()
{
    QFETCH(View::Label, label);
    QFETCH(QByteArray, text);
    QFETCH(QString, name);

    TForm1 form;
    form.setLabelText(label, text.toStdString());
    QAccessibleInterface *value = interfaceOf(form, ControlNames::objectName(label));
    QVERIFY(value);
    QCOMPARE(value->text(QAccessible::Name), name);
}

// The commands "neu" and "ändern" retitle the entry panel; its name follows.
void TestAccessible::neuGroupCaption()
{
    TForm1 form;
    form.setNeuGroupCaption(" \xE4ndern ");
    QCOMPARE(interfaceOf(form, "GNeuGroup")->text(QAccessible::Name), QString("ändern"));
}

void TestAccessible::wholeNames_data()
{
    QTest::addColumn<QByteArray>("name"); // as the table holds it, Windows-1252
    QTest::addColumn<QString>("inList");  // the list shows names unchanged
    QTest::addColumn<QString>("inLabel"); // LPName with the ampersand convention

    const auto row = [](const char *tag, const QByteArray &name, const char *inList,
                        const char *inLabel) {
        QTest::newRow(tag) << name << QString::fromUtf8(inList) << QString::fromUtf8(inLabel);
    };
    row("longer than the list is wide",
        "Kundenprojekt Jahresabschluss 2026 mit Nacharbeiten und Reisezeit",
        "Kundenprojekt Jahresabschluss 2026 mit Nacharbeiten und Reisezeit",
        "Kundenprojekt Jahresabschluss 2026 mit Nacharbeiten und Reisezeit");
    row("umlauts", "M\xFCller & S\xF6hne Gesamtsanierung Altbau",
        "Müller & Söhne Gesamtsanierung Altbau", "Müller  Söhne Gesamtsanierung Altbau");
    row("ampersands", "Bau && Co", "Bau && Co", "Bau & Co");
    row("angle brackets", "<b>Entwurf</b> Fassade", "<b>Entwurf</b> Fassade",
        "<b>Entwurf</b> Fassade");
}

// A name that the list or the monitor cuts off is readable whole in the tool
// tip of its list item and of LPName, and in their accessible descriptions.
void TestAccessible::wholeNames()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, inList);
    QFETCH(QString, inLabel);

    // What a tool tip shows: rich text as rendered, else the text itself.
    const auto shown = [](const QString &tip) {
        return Qt::mightBeRichText(tip) ? QTextDocumentFragment::fromHtml(tip).toPlainText() : tip;
    };

    TForm1 form;
    form.fillList({"eins", name.toStdString()});
    const QModelIndex item = form.findChild<QListView *>("ListBox1")->model()->index(1, 0);
    QCOMPARE(shown(item.data(Qt::ToolTipRole).toString()), inList);
    QAccessibleInterface *list = interfaceOf(form, "ListBox1");
    QVERIFY(list && list->childCount() == 2);
    QCOMPARE(list->child(1)->text(QAccessible::Description), inList);

    form.setLabelText(View::Label::LPName, name.toStdString());
    QWidget *label = form.findChild<QWidget *>(ControlNames::objectName(View::Label::LPName));
    QCOMPARE(shown(label->toolTip()), inLabel);
    QCOMPARE(interfaceOf(form, "LPName")->text(QAccessible::Description), inLabel);
}

QTEST_MAIN(TestAccessible)
#include "tst_accessible.moc"
