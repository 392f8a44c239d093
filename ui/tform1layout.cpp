#include "tform1layout.h"

#include "accesskeys.h"
#include "controlnames.h"
#include "menucheckstyle.h"
#include "projectlistmodel.h"
#include "projectlistview.h"
#include "textlabel.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStyledItemDelegate>

#include <vector>

namespace
{

using View = MainWindowView;
using ControlNames::objectName;

const int clientWidth = 191;
const int clientHeight = 165;
const int statusBarHeight = 14;
const int nameMaxBytes = 254; // a cell of the table file holds at most 254 bytes

template <class Id> std::size_t at(Id id)
{
    return ControlNames::indexOf(id);
}

// "MS Sans Serif" and "Arial" are Windows fonts; where they are missing,
// Liberation Sans has Arial's metrics and is the nearest of the same size.
QFont windowFont(int pixelSize = 11, bool bold = false)
{
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                      QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    font.setPixelSize(pixelSize); // 8 pt at 96 dpi: 11 pixels character height
    font.setBold(bold);
    return font;
}

QFont arialFont(bool bold = false)
{
    QFont font;
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    font.setPixelSize(11);
    font.setBold(bold);
    return font;
}

// The list rows are 13 pixels high: six names fit, a seventh brings the
// scroll bar.
class RowHeightDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), 13};
    }
};

// The one panel of the status bar, over the whole bar. QStatusBar's layout
// keeps 3 pixels above its items and 2 below, which would leave the 13-pixel
// line of text 9 pixels and cut it off at top and bottom.
class StatusPanel : public QLabel
{
public:
    StatusPanel(const QString &text, QStatusBar *bar) : QLabel(text, bar)
    {
        setTextFormat(Qt::PlainText);
        setAlignment(Qt::AlignCenter);
        setContentsMargins(0, 0, 0, 0);
        setGeometry(bar->rect());
        bar->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parent() && event->type() == QEvent::Resize)
            setGeometry(static_cast<QWidget *>(watched)->rect());
        return QLabel::eventFilter(watched, event);
    }
};

// A flat one-pixel line in the window text colour instead of a sunken border.
const char *const flatEditStyle =
    "QLineEdit { border: 1px solid palette(window-text); padding: 0px 1px; "
    "background: palette(base); }";

void placeFlat(QFrame *frame)
{
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Plain);
    frame->setLineWidth(1);
}

QPushButton *makeButton(QWidget *parent, const QString &name, const QRect &geometry,
                        const char *text)
{
    auto *button = new QPushButton(QString::fromUtf8(text), parent);
    button->setObjectName(name);
    button->setGeometry(geometry);
    button->setAutoDefault(false);
    button->raise();
    return button;
}

TextLabel *makeLabel(QWidget *parent, const QString &name, const QRect &geometry, const char *text,
                     Qt::Alignment alignment, const QFont &font)
{
    auto *label = new TextLabel(QString(), alignment, parent);
    label->setObjectName(name);
    label->setFont(font);
    label->setGeometry(geometry);
    // The label takes the size of its text in the font it really got, so a
    // substitute font that runs a little wider cuts nothing off.
    label->setCaption(QString::fromUtf8(text));
    label->raise();
    return label;
}

TextLabel *makeLabel(QWidget *parent, const char *name, const QRect &geometry, const char *text,
                     Qt::Alignment alignment, const QFont &font)
{
    return makeLabel(parent, QString::fromLatin1(name), geometry, text, alignment, font);
}

} // namespace

void TForm1Layout::setupUi(QMainWindow *window)
{
    window->setWindowTitle(QStringLiteral("Taktomat"));
    // Single border, window menu with close, minimize, no maximize; on top.
    window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    window->setFont(windowFont());
    QPalette face = window->palette();
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    window->setPalette(face);

    // The client area below the menu bar: the panels above the status bar.
    m_client = new QWidget(window);
    m_client->setFixedSize(clientWidth, clientHeight - statusBarHeight);
    window->setCentralWidget(m_client);
    m_listModel = new ProjectListModel(window);

    createPanels();
    createStatusBar(window);
    createMenu(window);
    chainTabOrder();

    window->setFixedSize(clientWidth,
                         window->menuBar()->heightForWidth(clientWidth) + clientHeight);
    window->move(505, 218);
}

// Created in this order, each above the ones before it: with all three
// shown, GMonitor lies on top and GNeuGroup at the bottom.
void TForm1Layout::createPanels()
{
    const struct {
        View::Panel panel;
        int left;
        const char *caption;
    } panels[] = {{View::Panel::GNeuGroup, 0, " neu "},
                  {View::Panel::GAuswGroup, 0, " Auswahl "},
                  {View::Panel::GMonitor, 1, " Monitor für  "}};
    for (const auto &p : panels) {
        auto *box = new QGroupBox(QString::fromUtf8(p.caption), m_client);
        box->setObjectName(objectName(p.panel));
        box->setGeometry(p.left, 0, 190, 145);
        // Opaque in the button face (the window's background colour): with
        // several panels shown, nothing of the ones below shows through.
        box->setBackgroundRole(QPalette::Window);
        box->setAutoFillBackground(true);
        // The caption without the blanks that set it off from the frame.
        box->setAccessibleName(box->title().trimmed());
        box->raise();
        m_panels[at(p.panel)] = box;
        if (p.panel == View::Panel::GNeuGroup)
            createNeuGroup(box);
        else if (p.panel == View::Panel::GAuswGroup)
            createAuswGroup(box);
        else
            createMonitor(box);
    }
}

void TForm1Layout::createNeuGroup(QGroupBox *box)
{
    const QFont font = windowFont();
    TextLabel *captions[] = {
        makeLabel(box, "Label3", {10, 19, 31, 13}, "Name ", Qt::AlignLeft, font),
        makeLabel(box, "Label4", {10, 43, 63, 13}, "Arbeitseinheit", Qt::AlignLeft, font),
        makeLabel(box, "Label5", {10, 67, 80, 13}, "Summenrundung", Qt::AlignLeft, font),
        makeLabel(box, "Label6", {10, 91, 49, 13}, "Beginn mit", Qt::AlignLeft, font)};
    makeLabel(box, "Label10", {130, 43, 38, 13}, "Minuten", Qt::AlignLeft, font);
    makeLabel(box, "Label11", {130, 67, 38, 13}, "Minuten", Qt::AlignLeft, font);
    makeLabel(box, "Label12", {130, 91, 38, 13}, "Minuten", Qt::AlignLeft, font);

    m_buttons[at(View::Button::BNeuOK)] = makeButton(box, objectName(View::Button::BNeuOK),
                                                     {10, 114, 170, 25}, "übernehmen u. starten");

    // The work unit field is created after the sum-rounding field; the tab
    // order puts it first all the same (chainTabOrder). A screen reader names
    // each field by its caption and, for the numbers, by the unit that
    // follows the field on screen.
    const struct {
        View::Edit edit;
        QRect geometry;
        const char *text;
        TextLabel *caption;
        const char *unit;
    } edits[] = {{View::Edit::EditPName, {47, 16, 125, 19}, " hier eintragen", captions[0], ""},
                 {View::Edit::EditSumRund, {97, 64, 25, 19}, "10", captions[2], " in Minuten"},
                 {View::Edit::EditTaktRund, {97, 40, 25, 19}, "5", captions[1], " in Minuten"},
                 {View::Edit::EditBegMin, {97, 88, 25, 19}, "1", captions[3], " Minuten"}};
    for (const auto &e : edits) {
        auto *edit = new QLineEdit(QString::fromUtf8(e.text), box);
        edit->setObjectName(objectName(e.edit));
        e.caption->setBuddy(edit);
        edit->setAccessibleName(e.caption->shownText().trimmed() + QString::fromUtf8(e.unit));
        edit->setGeometry(e.geometry);
        edit->setStyleSheet(QString::fromLatin1(flatEditStyle));
        edit->setCursorPosition(0);
        edit->raise();
        m_edits[at(e.edit)] = edit;
    }
    m_edits[at(View::Edit::EditPName)]->setMaxLength(nameMaxBytes);

    m_buttons[at(View::Button::BChRun)] = makeButton(box, objectName(View::Button::BChRun),
                                                     {9, 114, 170, 25}, "Änderung(en) übernehmen");
}

void TForm1Layout::createAuswGroup(QGroupBox *box)
{
    const QRect place(10, 112, 168, 25);
    const struct {
        View::Button button;
        const char *text;
        bool shown;
    } buttons[] = {{View::Button::BChange, "Projektwerte ändern", false},
                   {View::Button::BValues, "Werte in Notepad übernehmen", false},
                   {View::Button::BWeiter, "Zeitnahme starten", true},
                   {View::Button::BDelete, "Projekt löschen", false}};
    for (const auto &b : buttons) {
        auto *button = makeButton(box, objectName(b.button), place, b.text);
        button->setVisible(b.shown);
        m_buttons[at(b.button)] = button;
    }

    m_list = new ProjectListView(box);
    m_list->setObjectName(QStringLiteral("ListBox1"));
    m_list->setAccessibleName(QStringLiteral("Projekte"));
    m_list->setGeometry(10, 22, 170, 81);
    m_list->setModel(m_listModel);
    m_list->setItemDelegate(new RowHeightDelegate(m_list));
    m_list->setUniformItemSizes(true); // fast for long lists
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list->setTextElideMode(Qt::ElideNone);
    placeFlat(m_list);
    // No "active window border" colour in Qt's palette; Midlight is the
    // light grey of frames that comes nearest.
    QPalette listColours = m_list->palette();
    listColours.setColor(QPalette::Base, listColours.color(QPalette::Midlight));
    m_list->setPalette(listColours);
    m_list->raise();
}

void TForm1Layout::createMonitor(QGroupBox *box)
{
    const QFont plain = windowFont();
    const QFont bold = windowFont(11, true);
    const Qt::Alignment right = Qt::AlignRight;
    const Qt::Alignment left = Qt::AlignLeft;
    const auto value = [this, box](View::Label label, const QRect &geometry, const char *text,
                                   Qt::Alignment alignment, const QFont &font) {
        TextLabel *made = makeLabel(box, objectName(label), geometry, text, alignment, font);
        m_labels[at(label)] = made;
        return made;
    };

    value(View::Label::bisher, {142, 31, 18, 13}, "000", right, plain);
    TextLabel *name = value(View::Label::LPName, {93, 13, 88, 16}, "Projektname", right,
                            windowFont(13, true)); // 10 pt bold
    QPalette red = name->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    name->setPalette(red);
    // A long name is cut off at the panel's left border; the tool tip shows
    // it whole.
    name->setWholeTextAsToolTip(true);
    value(View::Label::Uhrzeit, {133, 129, 27, 13}, "00:00", left, plain);
    value(View::Label::Takte, {142, 45, 18, 13}, "000", right, plain);
    value(View::Label::LSumRund, {142, 59, 18, 13}, "000", right, plain);
    TextLabel *captionBisher =
        makeLabel(box, "Label1", {18, 31, 98, 14}, "bisher benötigte Zeit", right, arialFont());
    TextLabel *captionTakte =
        makeLabel(box, "Label2", {50, 45, 66, 14}, "Arbeitseinheit", right, arialFont());
    TextLabel *captionActTime =
        makeLabel(box, "Label8", {9, 79, 108, 14}, "aktuelle Arbeitszeit", right, arialFont(true));
    TextLabel *captionSumTime =
        makeLabel(box, "Label9", {22, 96, 95, 14}, "Abrechnungszeit", right, arialFont(true));
    TextLabel *captionUhrzeit =
        makeLabel(box, "Label13", {45, 129, 72, 14}, "aktuelle Uhzeit ", left, arialFont());
    value(View::Label::ActTime, {127, 80, 33, 13}, "00:00", right, bold);
    value(View::Label::SumTime, {127, 96, 33, 13}, "00:00", right, bold);
    TextLabel *captionLSumRund =
        makeLabel(box, "Label7", {33, 59, 83, 14}, "Abrechg.- Einheit", right, arialFont());

    // A value alone ("00:12") tells a screen reader's user nothing: each value
    // label is named after its caption, the project name after the panel's
    // caption that it completes on screen ("Monitor für Muster Projekt").
    const auto caption = [](const QString &text, const char *separator) {
        return text.trimmed() + QString::fromLatin1(separator);
    };
    const auto label = [this](View::Label l) { return m_labels[at(l)]; };
    label(View::Label::LPName)->setAccessibleCaption(caption(box->title(), " "));
    label(View::Label::bisher)->setAccessibleCaption(caption(captionBisher->shownText(), ": "));
    label(View::Label::Takte)->setAccessibleCaption(caption(captionTakte->shownText(), ": "));
    label(View::Label::LSumRund)->setAccessibleCaption(caption(captionLSumRund->shownText(), ": "));
    label(View::Label::ActTime)->setAccessibleCaption(caption(captionActTime->shownText(), ": "));
    label(View::Label::SumTime)->setAccessibleCaption(caption(captionSumTime->shownText(), ": "));
    label(View::Label::Uhrzeit)->setAccessibleCaption(caption(captionUhrzeit->shownText(), ": "));

    // A grey rectangle outline two pixels high: two grey lines.
    auto *rule = new QFrame(box);
    rule->setObjectName(QStringLiteral("Shape1"));
    rule->setGeometry(8, 75, 172, 2);
    placeFlat(rule);
    QPalette grey = rule->palette();
    grey.setColor(QPalette::WindowText, QColor(128, 128, 128));
    rule->setPalette(grey);
    rule->raise();

    m_break = makeButton(box, QStringLiteral("BBreak"), {8, 112, 172, 17}, "BREAK");
}

void TForm1Layout::createStatusBar(QMainWindow *window)
{
    QStatusBar *bar = window->statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setFixedHeight(statusBarHeight);
    bar->setSizeGripEnabled(false);
    bar->setContentsMargins(0, 0, 0, 0);
    auto *panel = new StatusPanel(QStringLiteral("(c) Taktomat-Team"), bar);
    // The desktop's status-bar font (its general font where it names none),
    // as long as its line fits the bar; else the window font.
    const QFont system = QApplication::font("QStatusBar");
    if (QFontMetrics(system).height() <= statusBarHeight)
        panel->setFont(system);
    // It takes no mouse input, but its line stays as readable as when enabled.
    QPalette colours = panel->palette();
    colours.setColor(QPalette::Disabled, QPalette::WindowText,
                     colours.color(QPalette::Active, QPalette::WindowText));
    panel->setPalette(colours);
    bar->setEnabled(false);
}

void TForm1Layout::createMenu(QMainWindow *window)
{
    const QStringList menus = withAccessKeys(
        {QStringLiteral("Projekt"), QStringLiteral("Hilfe / Info"), QStringLiteral("OnTop")});

    struct Item {
        QAction **slot;
        const char *name;
        const char *caption;
        bool checkable;
        // An item added later takes its access key after the older items,
        // wherever it stands, so theirs stay as users know them.
        bool keyAfterOthers = false;
    };
    auto *checkStyle = new MenuCheckStyle;
    checkStyle->setParent(window);
    const auto addMenu = [window, checkStyle](const QString &title, const char *name,
                                              const std::vector<Item> &items) {
        QMenu *menu = window->menuBar()->addMenu(title);
        menu->setObjectName(QString::fromLatin1(name));
        menu->setStyle(checkStyle);
        std::vector<std::size_t> keyOrder;
        for (const bool later : {false, true})
            for (std::size_t i = 0; i < items.size(); ++i)
                if (items[i].keyAfterOthers == later)
                    keyOrder.push_back(i);
        QStringList inKeyOrder;
        for (const std::size_t i : keyOrder)
            inKeyOrder << QString::fromUtf8(items[i].caption);
        inKeyOrder = withAccessKeys(inKeyOrder);
        std::vector<QString> captions(items.size());
        for (std::size_t k = 0; k < keyOrder.size(); ++k)
            captions[keyOrder[k]] = inKeyOrder[static_cast<qsizetype>(k)];
        for (std::size_t i = 0; i < items.size(); ++i) {
            QAction *action = menu->addAction(captions[i]);
            action->setObjectName(QString::fromLatin1(items[i].name));
            action->setCheckable(items[i].checkable);
            *items[i].slot = action;
        }
    };
    const auto item = [this](View::MenuItem id, const char *caption) {
        return Item{&m_items[at(id)], ControlNames::tableOf(id)[at(id)].name, caption, true};
    };
    const auto command = [this](View::MenuItem id, const char *caption) {
        return Item{&m_items[at(id)], ControlNames::tableOf(id)[at(id)].name, caption, false};
    };
    addMenu(menus[0], "projekt",
            {item(View::MenuItem::MenuStart, "starten"),
             item(View::MenuItem::Mauswerten, "auswerten"),
             item(View::MenuItem::Mneu, "neu"),
             item(View::MenuItem::Maendern, "ändern"),
             item(View::MenuItem::Mdelete, "löschen"),
             {&m_verlauf, "MVerlauf", "Verlauf…", false},
             {&m_zeitnachweis, "MZeitnachweis", "Zeitnachweis…", false},
             {&m_abrechnung, "MAbrechnung", "Abrechnungsdaten…", false, true},
             {&m_ende, "MEnde", "beenden", false}});
    addMenu(menus[1], "MHilfInfo", {{&m_hilfe, "MHilfe", "Hilfe / Info", false}});
    addMenu(menus[2], "MOnTop",
            {item(View::MenuItem::StayonTop, "stay on top"),
             item(View::MenuItem::MAbwesenheit, "Abwesenheit erkennen"),
             command(View::MenuItem::MGemeinsam, "Gemeinsamer Ordner…"),
             command(View::MenuItem::MKeinGemeinsam, "Keinen gemeinsamen Ordner"),
             command(View::MenuItem::MUebernehmen, "Projekte der anderen Rechner übernehmen")});
    m_items[at(View::MenuItem::StayonTop)]->setChecked(true);
    // Shown only while a shared folder is set (the control says when).
    m_items[at(View::MenuItem::MUebernehmen)]->setVisible(false);
}

// Tab goes through the shown controls of the shown panel in their tab order
// numbers; the panels follow one another as GMonitor, GNeuGroup, GAuswGroup.
void TForm1Layout::chainTabOrder()
{
    const auto button = [this](View::Button b) { return m_buttons[at(b)]; };
    const auto edit = [this](View::Edit e) { return m_edits[at(e)]; };
    QWidget *const order[] = {m_break,
                              edit(View::Edit::EditPName),
                              edit(View::Edit::EditTaktRund),
                              edit(View::Edit::EditSumRund),
                              edit(View::Edit::EditBegMin),
                              button(View::Button::BNeuOK),
                              button(View::Button::BChRun),
                              m_list,
                              button(View::Button::BWeiter),
                              button(View::Button::BDelete),
                              button(View::Button::BChange),
                              button(View::Button::BValues)};
    for (std::size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}
