#include "tform1.h"

#include "accesskeys.h"
#include "cp1252.h"
#include "errorguard.h"
#include "errorreport.h"
#include "projectlistmodel.h"
#include "textlabel.h"
#include "windowcontrol.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTime>
#include <QTimer>
#include <QWindow>

namespace
{

const int clientWidth = 191;
const int clientHeight = 165;
const int statusBarHeight = 14;
const int nameMaxBytes = 254; // a cell of the table file holds at most 254 bytes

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

// The user's long time format without a time zone: Qt's long format of most
// locales ends in one ("09:05:12 UTC"), the clock of the monitor shows none.
QString longTimeFormat()
{
    const QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    QString result;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        if (!quoted && c == u't')
            continue;
        result += c;
    }
    return result.trimmed();
}

} // namespace

TForm1::TForm1(int minuteMs, QWidget *parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Taktomat"));
    // Single border, window menu with close, minimize, no maximize; on top.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    setFont(windowFont());
    QPalette face = palette();
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    setPalette(face);

    // The client area below the menu bar: the panels above the status bar.
    m_client = new QWidget(this);
    m_client->setFixedSize(clientWidth, clientHeight - statusBarHeight);
    setCentralWidget(m_client);

    createPanels();
    createStatusBar();
    createMenu();
    chainTabOrder();

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setTimerType(Qt::PreciseTimer);
    m_timer->setInterval(minuteMs);
    connect(m_timer, &QTimer::timeout, this, [this] { forward(&WindowControl::Timer1Timer); });
    m_timer->start();

    setFixedSize(clientWidth, menuBar()->heightForWidth(clientWidth) + clientHeight);
    move(505, 218);
}

TForm1::~TForm1() = default;

void TForm1::bind(WindowControl &control)
{
    m_control = &control;
}

// Created in this order, each above the ones before it: with all three
// shown, GMonitor lies on top and GNeuGroup at the bottom.
void TForm1::createPanels()
{
    const struct {
        Panel panel;
        const char *name;
        int left;
        const char *caption;
    } panels[] = {{Panel::GNeuGroup, "GNeuGroup", 0, " neu "},
                  {Panel::GAuswGroup, "GAuswGroup", 0, " Auswahl "},
                  {Panel::GMonitor, "GMonitor", 1, " Monitor für  "}};
    for (const auto &p : panels) {
        auto *box = new QGroupBox(QString::fromUtf8(p.caption), m_client);
        box->setObjectName(QString::fromLatin1(p.name));
        box->setGeometry(p.left, 0, 190, 145);
        // The caption without the blanks that set it off from the frame.
        box->setAccessibleName(box->title().trimmed());
        box->raise();
        m_panels[static_cast<int>(p.panel)] = box;
        if (p.panel == Panel::GNeuGroup)
            createNeuGroup();
        else if (p.panel == Panel::GAuswGroup)
            createAuswGroup();
        else
            createMonitor();
    }
}

namespace
{

QPushButton *makeButton(QWidget *parent, const char *name, const QRect &geometry, const char *text)
{
    auto *button = new QPushButton(QString::fromUtf8(text), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(geometry);
    button->setAutoDefault(false);
    button->raise();
    return button;
}

TextLabel *makeLabel(QWidget *parent, const char *name, const QRect &geometry, const char *text,
                     Qt::Alignment alignment, const QFont &font)
{
    auto *label = new TextLabel(QString(), alignment, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(font);
    label->setGeometry(geometry);
    // The label takes the size of its text in the font it really got, so a
    // substitute font that runs a little wider cuts nothing off.
    label->setCaption(QString::fromUtf8(text));
    label->raise();
    return label;
}

} // namespace

void TForm1::createNeuGroup()
{
    QGroupBox *box = m_panels[static_cast<int>(Panel::GNeuGroup)];
    const QFont font = windowFont();
    TextLabel *captions[] = {
        makeLabel(box, "Label3", {10, 19, 31, 13}, "Name ", Qt::AlignLeft, font),
        makeLabel(box, "Label4", {10, 43, 63, 13}, "Arbeitseinheit", Qt::AlignLeft, font),
        makeLabel(box, "Label5", {10, 67, 80, 13}, "Summenrundung", Qt::AlignLeft, font),
        makeLabel(box, "Label6", {10, 91, 49, 13}, "Beginn mit", Qt::AlignLeft, font)};
    makeLabel(box, "Label10", {130, 43, 38, 13}, "Minuten", Qt::AlignLeft, font);
    makeLabel(box, "Label11", {130, 67, 38, 13}, "Minuten", Qt::AlignLeft, font);
    makeLabel(box, "Label12", {130, 91, 38, 13}, "Minuten", Qt::AlignLeft, font);

    auto neuOK = makeButton(box, "BNeuOK", {10, 114, 170, 25}, "übernehmen u. starten");
    m_buttons[static_cast<int>(Button::BNeuOK)] = neuOK;
    connectClick(neuOK, &WindowControl::BNeuOKClick);

    // The work unit field is created after the sum-rounding field; the tab
    // order puts it first all the same (chainTabOrder). A screen reader names
    // each field by its caption and, for the numbers, by the unit that
    // follows the field on screen.
    const struct {
        Edit edit;
        const char *name;
        QRect geometry;
        const char *text;
        TextLabel *caption;
        const char *unit;
    } edits[] = {
        {Edit::EditPName, "EditPName", {47, 16, 125, 19}, " hier eintragen", captions[0], ""},
        {Edit::EditSumRund, "EditSumRund", {97, 64, 25, 19}, "10", captions[2], " in Minuten"},
        {Edit::EditTaktRund, "EditTaktRund", {97, 40, 25, 19}, "5", captions[1], " in Minuten"},
        {Edit::EditBegMin, "EditBegMin", {97, 88, 25, 19}, "1", captions[3], " Minuten"}};
    for (const auto &e : edits) {
        auto *edit = new QLineEdit(QString::fromUtf8(e.text), box);
        edit->setObjectName(QString::fromLatin1(e.name));
        e.caption->setBuddy(edit);
        edit->setAccessibleName(e.caption->shownText().trimmed() + QString::fromUtf8(e.unit));
        edit->setGeometry(e.geometry);
        edit->setStyleSheet(QString::fromLatin1(flatEditStyle));
        edit->setCursorPosition(0);
        edit->raise();
        m_edits[static_cast<int>(e.edit)] = edit;
    }
    m_edits[static_cast<int>(Edit::EditPName)]->setMaxLength(nameMaxBytes);

    auto chRun = makeButton(box, "BChRun", {9, 114, 170, 25}, "Änderung(en) übernehmen");
    m_buttons[static_cast<int>(Button::BChRun)] = chRun;
    connectClick(chRun, &WindowControl::BChRunClick);
}

void TForm1::createAuswGroup()
{
    QGroupBox *box = m_panels[static_cast<int>(Panel::GAuswGroup)];
    const QRect place(10, 112, 168, 25);
    const struct {
        Button button;
        const char *name;
        const char *text;
        bool shown;
        void (WindowControl::*handler)();
    } buttons[] = {
        {Button::BChange, "BChange", "Projektwerte ändern", false, &WindowControl::BChangeClick},
        {Button::BValues, "BValues", "Werte in Notepad übernehmen", false,
         &WindowControl::BGetValuesClick},
        {Button::BWeiter, "BWeiter", "Zeitnahme starten", true, &WindowControl::BWeiterClick},
        {Button::BDelete, "BDelete", "Projekt löschen", false, &WindowControl::BDeleteClick}};
    for (const auto &b : buttons) {
        auto *button = makeButton(box, b.name, place, b.text);
        button->setVisible(b.shown);
        connectClick(button, b.handler);
        m_buttons[static_cast<int>(b.button)] = button;
    }

    m_listModel = new ProjectListModel(this);
    m_list = new QListView(box);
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

void TForm1::createMonitor()
{
    QGroupBox *box = m_panels[static_cast<int>(Panel::GMonitor)];
    const QFont plain = windowFont();
    const QFont bold = windowFont(11, true);
    const Qt::Alignment right = Qt::AlignRight;
    const Qt::Alignment left = Qt::AlignLeft;

    m_labels[static_cast<int>(Label::bisher)] =
        makeLabel(box, "bisher", {142, 31, 18, 13}, "000", right, plain);
    TextLabel *name = makeLabel(box, "LPName", {93, 13, 88, 16}, "Projektname", right,
                                windowFont(13, true)); // 10 pt bold
    QPalette red = name->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    name->setPalette(red);
    m_labels[static_cast<int>(Label::LPName)] = name;
    m_labels[static_cast<int>(Label::Uhrzeit)] =
        makeLabel(box, "Uhrzeit", {133, 129, 27, 13}, "00:00", left, plain);
    m_labels[static_cast<int>(Label::Takte)] =
        makeLabel(box, "Takte", {142, 45, 18, 13}, "000", right, plain);
    m_labels[static_cast<int>(Label::LSumRund)] =
        makeLabel(box, "LSumRund", {142, 59, 18, 13}, "000", right, plain);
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
    m_labels[static_cast<int>(Label::ActTime)] =
        makeLabel(box, "ActTime", {127, 80, 33, 13}, "00:00", right, bold);
    m_labels[static_cast<int>(Label::SumTime)] =
        makeLabel(box, "SumTime", {127, 96, 33, 13}, "00:00", right, bold);
    TextLabel *captionLSumRund =
        makeLabel(box, "Label7", {33, 59, 83, 14}, "Abrechg.- Einheit", right, arialFont());

    // A value alone ("00:12") tells a screen reader's user nothing: each value
    // label is named after its caption, the project name after the panel's
    // caption that it completes on screen ("Monitor für Muster Projekt").
    const auto caption = [](const QString &text, const char *separator) {
        return text.trimmed() + QString::fromLatin1(separator);
    };
    const auto value = [this](Label label) { return m_labels[static_cast<int>(label)]; };
    value(Label::LPName)->setAccessibleCaption(caption(box->title(), " "));
    value(Label::bisher)->setAccessibleCaption(caption(captionBisher->shownText(), ": "));
    value(Label::Takte)->setAccessibleCaption(caption(captionTakte->shownText(), ": "));
    value(Label::LSumRund)->setAccessibleCaption(caption(captionLSumRund->shownText(), ": "));
    value(Label::ActTime)->setAccessibleCaption(caption(captionActTime->shownText(), ": "));
    value(Label::SumTime)->setAccessibleCaption(caption(captionSumTime->shownText(), ": "));
    value(Label::Uhrzeit)->setAccessibleCaption(caption(captionUhrzeit->shownText(), ": "));

    // A grey rectangle outline two pixels high: two grey lines.
    auto *rule = new QFrame(box);
    rule->setObjectName(QStringLiteral("Shape1"));
    rule->setGeometry(8, 75, 172, 2);
    placeFlat(rule);
    QPalette grey = rule->palette();
    grey.setColor(QPalette::WindowText, QColor(128, 128, 128));
    rule->setPalette(grey);
    rule->raise();

    m_break = makeButton(box, "BBreak", {8, 112, 172, 17}, "BREAK");
    connectClick(m_break, &WindowControl::BBreakClick);
}

void TForm1::createStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setFixedHeight(statusBarHeight);
    bar->setSizeGripEnabled(false);
    bar->setContentsMargins(0, 0, 0, 0);
    auto *panel = new StatusPanel(QStringLiteral("(c) Taktomat-Team"), bar);
    // It takes no mouse input, but its line stays as readable as when enabled.
    QPalette colours = panel->palette();
    colours.setColor(QPalette::Disabled, QPalette::WindowText,
                     colours.color(QPalette::Active, QPalette::WindowText));
    panel->setPalette(colours);
    bar->setEnabled(false);
}

void TForm1::createMenu()
{
    const QStringList menus = withAccessKeys(
        {QStringLiteral("Projekt"), QStringLiteral("Hilfe / Info"), QStringLiteral("OnTop")});

    struct Item {
        int index; // into m_items, -1 for the items that carry no check mark
        const char *name;
        const char *caption;
        void (WindowControl::*handler)();
    };
    const auto addMenu = [this](const QString &title, const char *name,
                                const std::vector<Item> &items) {
        QMenu *menu = menuBar()->addMenu(title);
        menu->setObjectName(QString::fromLatin1(name));
        QStringList captions;
        for (const Item &item : items)
            captions << QString::fromUtf8(item.caption);
        captions = withAccessKeys(captions);
        for (std::size_t i = 0; i < items.size(); ++i) {
            QAction *action = menu->addAction(captions[static_cast<qsizetype>(i)]);
            action->setObjectName(QString::fromLatin1(items[i].name));
            const auto handler = items[i].handler;
            if (items[i].index >= 0) {
                m_items[static_cast<std::size_t>(items[i].index)] = action;
                action->setCheckable(true);
                // Qt flips a checkable item's mark on a click; here only the
                // handler sets marks, so the flip is taken back first.
                connect(action, &QAction::triggered, this, [this, action, handler](bool now) {
                    action->setChecked(!now);
                    forward(handler);
                });
            } else {
                connect(action, &QAction::triggered, this, [this, handler] { forward(handler); });
            }
        }
    };
    addMenu(
        menus[0], "projekt",
        {{static_cast<int>(MenuItem::MenuStart), "MenuStart", "starten",
          &WindowControl::MenuStartClick},
         {static_cast<int>(MenuItem::Mauswerten), "Mauswerten", "auswerten",
          &WindowControl::MValuesClick},
         {static_cast<int>(MenuItem::Mneu), "Mneu", "neu", &WindowControl::MneuClick},
         {static_cast<int>(MenuItem::Maendern), "Maendern", "ändern",
          &WindowControl::MaendernClick},
         {static_cast<int>(MenuItem::Mdelete), "Mdelete", "löschen", &WindowControl::MdeleteClick},
         {-1, "MEnde", "beenden", &WindowControl::MEndeClick}});
    addMenu(menus[1], "MHilfInfo", {{-1, "MHilfe", "Hilfe / Info", &WindowControl::MHilfeClick}});
    addMenu(menus[2], "MOnTop",
            {{static_cast<int>(MenuItem::StayonTop), "StayonTop", "stay on top",
              &WindowControl::StayonTopClick}});
    m_items[static_cast<int>(MenuItem::StayonTop)]->setChecked(true);
}

// Tab goes through the shown controls of the shown panel in their tab order
// numbers; the panels follow one another as GMonitor, GNeuGroup, GAuswGroup.
void TForm1::chainTabOrder()
{
    const auto button = [this](Button b) { return m_buttons[static_cast<int>(b)]; };
    const auto edit = [this](Edit e) { return m_edits[static_cast<int>(e)]; };
    const QWidget *order[] = {m_break,
                              edit(Edit::EditPName),
                              edit(Edit::EditTaktRund),
                              edit(Edit::EditSumRund),
                              edit(Edit::EditBegMin),
                              button(Button::BNeuOK),
                              button(Button::BChRun),
                              m_list,
                              button(Button::BWeiter),
                              button(Button::BDelete),
                              button(Button::BChange),
                              button(Button::BValues)};
    for (std::size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(const_cast<QWidget *>(order[i - 1]), const_cast<QWidget *>(order[i]));
}

void TForm1::forward(void (WindowControl::*handler)())
{
    if (!m_control)
        return;
    runGuarded(*this, [this, handler] { (m_control->*handler)(); });
    // A command that hid the panel or button holding the keyboard focus
    // leaves the focus on a control nobody sees: keys would go there. It
    // moves on to the next control that is shown.
    QWidget *focus = QApplication::focusWidget();
    if (focus && focus->window() == this && !focus->isVisible())
        focusNextPrevChild(true);
}

// A button's click counts only while the button and its panel are shown: a
// hidden button that still holds the focus must not take the space key.
void TForm1::connectClick(QPushButton *button, void (WindowControl::*handler)())
{
    connect(button, &QPushButton::clicked, this, [this, button, handler] {
        if (button->isVisible())
            forward(handler);
    });
}

// --- life cycle ---

// Start-up runs at the first activation. A platform that never activates the
// window (a window manager that keeps the focus elsewhere, no window manager)
// would leave it in its layout state with the timer running, so the first
// time the window is on screen (exposed) start-up is scheduled as well;
// whichever comes first runs it, once. Not earlier: start-up moves the window
// to its stored place, and before the window manager has put its frame around
// the window, a move places the inner corner instead of the frame's.
void TForm1::activateOnce()
{
    if (m_activated || !m_control)
        return;
    m_activated = true;
    forward(&WindowControl::FormActivate);
}

void TForm1::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        activateOnce();
}

void TForm1::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!m_shown && windowHandle()) {
        m_shown = true;
        windowHandle()->installEventFilter(this);
    }
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == windowHandle() && event->type() == QEvent::Expose &&
        windowHandle()->isExposed()) {
        watched->removeEventFilter(this);
        // Not inside the expose event: start-up may open the error box.
        QTimer::singleShot(0, this, &TForm1::activateOnce);
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::closeEvent(QCloseEvent *event)
{
    if (m_ending || !m_control) {
        event->accept();
        return;
    }
    bool mayClose = false;
    runGuarded(*this, [this, &mayClose] { mayClose = m_control->FormClose(); });
    if (mayClose)
        event->accept();
    else
        event->ignore(); // an error in the save point keeps the window open
}

void TForm1::endSession()
{
    if (!m_ending) {
        m_ending = true;
        if (m_control)
            runGuarded(*this, [this] { m_control->shutdown(); });
    }
    QCoreApplication::quit();
}

// --- the view operations ---

void TForm1::setPanelVisible(Panel panel, bool visible)
{
    m_panels[static_cast<int>(panel)]->setVisible(visible);
}

void TForm1::setButtonVisible(Button button, bool visible)
{
    m_buttons[static_cast<int>(button)]->setVisible(visible);
}

void TForm1::setNeuGroupCaption(const std::string &caption)
{
    QGroupBox *box = m_panels[static_cast<int>(Panel::GNeuGroup)];
    box->setTitle(fromCp1252(caption));
    box->setAccessibleName(box->title().trimmed());
}

void TForm1::setLabelText(Label label, const std::string &text)
{
    m_labels[static_cast<int>(label)]->setCaption(fromCp1252(text));
}

void TForm1::setEditText(Edit edit, const std::string &text)
{
    QLineEdit *field = m_edits[static_cast<int>(edit)];
    field->setText(fromCp1252(text));
    field->setCursorPosition(0);
}

std::string TForm1::editText(Edit edit) const
{
    return toCp1252(m_edits[static_cast<int>(edit)]->text());
}

void TForm1::focusEdit(Edit edit)
{
    QLineEdit *field = m_edits[static_cast<int>(edit)];
    field->setFocus(Qt::OtherFocusReason);
    field->selectAll();
}

void TForm1::fillList(std::vector<std::string> items)
{
    // Resetting the model leaves no row selected and no current row.
    m_listModel->setNames(std::move(items));
}

int TForm1::listCount() const
{
    return m_listModel->rowCount();
}

// The selection, not Qt's current row: focus moves the current row to the
// first item without selecting anything.
int TForm1::listSelectedIndex() const
{
    const QModelIndexList selected = m_list->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void TForm1::setListSelectedIndex(int index)
{
    QItemSelectionModel *selection = m_list->selectionModel();
    if (index < 0 || index >= listCount()) {
        selection->clearSelection();
        return;
    }
    const QModelIndex item = m_listModel->index(index);
    selection->setCurrentIndex(item, QItemSelectionModel::ClearAndSelect);
    m_list->scrollTo(item);
}

void TForm1::setChecked(MenuItem item, bool checked)
{
    m_items[static_cast<int>(item)]->setChecked(checked);
}

bool TForm1::isChecked(MenuItem item) const
{
    return m_items[static_cast<int>(item)]->isChecked();
}

void TForm1::setTimerEnabled(bool enabled)
{
    if (!enabled)
        m_timer->stop();
    else if (!m_timer->isActive())
        m_timer->start(); // a full interval from now
}

int TForm1::windowTop() const
{
    return frameGeometry().top();
}

int TForm1::windowLeft() const
{
    return frameGeometry().left();
}

void TForm1::setWindowTop(int top)
{
    move(frameGeometry().left(), top);
}

void TForm1::setWindowLeft(int left)
{
    move(left, frameGeometry().top());
}

// Changing the on-top hint re-creates the native window and hides it; the
// widgets and their contents stay. The window is put back where it was and
// shown again; the activation that follows does not run start-up again.
void TForm1::setStayOnTop(bool onTop)
{
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop)
        return;
    const QPoint corner = frameGeometry().topLeft();
    const bool wasVisible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    move(corner);
    if (wasVisible)
        show();
}

bool TForm1::askOkCancel(const std::string &caption, const std::string &text)
{
    QMessageBox box(QMessageBox::NoIcon, fromCp1252(caption), fromCp1252(text),
                    QMessageBox::Ok | QMessageBox::Cancel, this);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Cancel); // Escape and the close button count as Cancel
    box.exec();
    return box.clickedButton() == box.button(QMessageBox::Ok);
}

void TForm1::reportError(const std::string &message)
{
    const QString title = QString::fromStdString(
        applicationTitle(QCoreApplication::applicationFilePath().toStdString()));
    QMessageBox box(QMessageBox::Critical, title, fromCp1252(errorReportText(message)),
                    QMessageBox::Ok, this);
    box.exec();
}

void TForm1::showInformation(const std::string &caption, const std::string &text)
{
    QMessageBox box(QMessageBox::Information, fromCp1252(caption), fromCp1252(text),
                    QMessageBox::Ok, this);
    box.exec();
}

std::string TForm1::clockText() const
{
    return toCp1252(QLocale::system().toString(QTime::currentTime(), longTimeFormat()));
}

void TForm1::closeWindow()
{
    close();
}
