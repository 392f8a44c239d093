#include "tform1.h"

#include "machinehistories.h"

#include "absencequestion.h"
#include "billingdialog.h"
#include "controlnames.h"
#include "cp1252.h"
#include "enterpressesbutton.h"
#include "errorguard.h"
#include "errorreport.h"
#include "projectlistmodel.h"
#include "settingsfile.h"
#include "sharedtimesheet.h"
#include "textlabel.h"
#include "timesheetcommand.h"
#include "timesheetdialog.h"
#include "timesheetpdf.h"
#include "verlaufdialog.h"
#include "verlaufwindow.h"
#include "windowcontrol.h"

#include <QAction>
#include <QApplication>
#include <QByteArray>
#include <QCloseEvent>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSysInfo>
#include <QTimer>
#include <QWindow>

namespace
{

template <class Id> std::size_t at(Id id)
{
    return ControlNames::indexOf(id);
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
    // The time-sheet dialog's PDF is drawn here, where Qt Gui runs.
    setPdfMaker(&timeSheetPdf);
    setupUi(this);
    connectHandlers();

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setTimerType(Qt::PreciseTimer);
    m_timer->setInterval(minuteMs);
    connect(m_timer, &QTimer::timeout, this, &TForm1::minuteTick);
    m_timer->start();

    keepFocusOnShownPanel();
}

TForm1::~TForm1() = default;

void TForm1::bind(WindowControl &control)
{
    m_control = &control;
}

void TForm1::bind(WindowControl &control, DocumentOpener &opener)
{
    m_control = &control;
    m_opener = &opener;
}

// Each event of a control calls its handler of WindowControl.
void TForm1::connectHandlers()
{
    using Handler = void (WindowControl::*)();
    const struct {
        Button button;
        Handler handler;
    } clicks[] = {{Button::BNeuOK, &WindowControl::BNeuOKClick},
                  {Button::BChRun, &WindowControl::BChRunClick},
                  {Button::BChange, &WindowControl::BChangeClick},
                  {Button::BValues, &WindowControl::BGetValuesClick},
                  {Button::BWeiter, &WindowControl::BWeiterClick},
                  {Button::BDelete, &WindowControl::BDeleteClick}};
    for (const auto &c : clicks)
        connectClick(m_buttons[at(c.button)], c.handler);
    connectClick(m_break, &WindowControl::BBreakClick);
    auto *enter = new EnterPressesButton(this);
    for (QPushButton *button : m_buttons)
        button->installEventFilter(enter);
    m_break->installEventFilter(enter);

    const struct {
        MenuItem item;
        Handler handler;
    } marked[] = {{MenuItem::MenuStart, &WindowControl::MenuStartClick},
                  {MenuItem::Mauswerten, &WindowControl::MValuesClick},
                  {MenuItem::Mneu, &WindowControl::MneuClick},
                  {MenuItem::Maendern, &WindowControl::MaendernClick},
                  {MenuItem::Mdelete, &WindowControl::MdeleteClick},
                  {MenuItem::StayonTop, &WindowControl::StayonTopClick},
                  {MenuItem::MAbwesenheit, &WindowControl::MAbwesenheitClick}};
    for (const auto &m : marked) {
        QAction *action = m_items[at(m.item)];
        const Handler handler = m.handler;
        // Qt flips a checkable item's mark on a click; here only the
        // handler sets marks, so the flip is taken back first.
        connect(action, &QAction::triggered, this, [this, action, handler](bool now) {
            action->setChecked(!now);
            forward(handler);
        });
    }
    connect(m_items[static_cast<int>(MenuItem::MGemeinsam)], &QAction::triggered, this,
            &TForm1::chooseSharedFolder);
    connect(m_items[static_cast<int>(MenuItem::MKeinGemeinsam)], &QAction::triggered, this,
            [this] { forward(&WindowControl::leaveSharedFolder); });
    connect(m_items[static_cast<int>(MenuItem::MUebernehmen)], &QAction::triggered, this,
            [this] { forward(&WindowControl::MUebernehmenClick); });
    connect(m_verlauf, &QAction::triggered, this, &TForm1::showVerlauf);
    connect(m_zeitnachweis, &QAction::triggered, this, &TForm1::showTimeSheet);
    connect(m_abrechnung, &QAction::triggered, this, &TForm1::showBilling);
    connect(m_ende, &QAction::triggered, this, [this] { forward(&WindowControl::MEndeClick); });
    connect(m_hilfe, &QAction::triggered, this, [this] { forward(&WindowControl::MHilfeClick); });
}

void TForm1::minuteTick()
{
    if (!m_control)
        return;
    runGuarded(*this, [this] { m_control->Timer1Timer(); });
    keepFocusOnShownPanel();
    if (m_verlaufWindow && m_verlaufWindow->isVisible())
        m_verlaufWindow->followTick();
}

void TForm1::forward(void (WindowControl::*handler)())
{
    if (!m_control)
        return;
    runGuarded(*this, [this, handler] { (m_control->*handler)(); });
    keepFocusOnShownPanel();
    // The "Verlauf" window follows every change of the table and the run.
    if (m_verlaufWindow && m_verlaufWindow->isVisible())
        m_verlaufWindow->refresh();
}

// "Verlauf…": the window of the day's runs, today first; opened again, it
// comes to the front with the day it showed.
void TForm1::showVerlauf()
{
    if (!m_control)
        return;
    if (!m_verlaufWindow) {
        m_verlaufWindow =
            std::make_unique<VerlaufWindow>(*m_control, *this, toQt(m_control->localNow().date));
    } else {
        m_verlaufWindow->refresh();
    }
    m_verlaufWindow->show();
    m_verlaufWindow->raise();
    m_verlaufWindow->activateWindow();
}

// The folder first, then this machine's name in it: the host name made safe
// for a file name, or the name it had there before, offered for editing.
void TForm1::chooseSharedFolder()
{
    if (!m_control)
        return;
    const QString current = QFile::decodeName(QByteArray::fromStdString(m_control->sharedFolder()));
    const QString folder = QFileDialog::getExistingDirectory(
        this, QStringLiteral("Gemeinsamer Ordner"), current.isEmpty() ? QDir::homePath() : current);
    if (folder.isEmpty())
        return;
    const std::string known = m_control->machineName();
    const QString suggested = QString::fromStdString(
        known.empty() ? machineNameOf(QSysInfo::machineHostName().toStdString()) : known);
    bool ok = false;
    const QString machine = QInputDialog::getText(
        this, QStringLiteral("Gemeinsamer Ordner"),
        QStringLiteral("Name dieses Rechners im gemeinsamen Ordner\n"
                       "(Buchstaben A\u2013Z, a\u2013z, Ziffern, \"-\" und \"_\"):"),
        QLineEdit::Normal, suggested, &ok);
    if (!ok)
        return;
    runGuarded(*this, [&] {
        m_control->chooseSharedFolder(QFile::encodeName(folder).toStdString(),
                                      machine.trimmed().toStdString());
    });
    keepFocusOnShownPanel();
    if (m_verlaufWindow && m_verlaufWindow->isVisible())
        m_verlaufWindow->refresh();
}

// "Zeitnachweis…": the save point that does not book puts every line due
// into the history, then the dialog asks which sheet to write beside it.
void TForm1::showTimeSheet()
{
    if (!m_control)
        return;
    runGuarded(*this, [this] {
        const bool runGoing = m_control->prepareTimeSheet();
        // With a shared folder: every machine's history there.
        const QString grid = QFile::decodeName(QByteArray::fromStdString(m_control->gridPath()));
        const TimeSheetSources sources =
            timeSheetSources(m_control->historyPath(), inilesen(m_control->iniPath()),
                             QFile::encodeName(QFileInfo(grid).absolutePath()).toStdString());
        askForTimeSheet(this, *this, *m_opener, sources, m_control->corrections().projectLabels(),
                        runGoing, toQt(m_control->localNow().date));
    });
    keepFocusOnShownPanel();
}

// "Abrechnungsdaten…": the billing file's dialog, with the table's projects.
void TForm1::showBilling()
{
    if (!m_control)
        return;
    runGuarded(*this,
               [this] { askForBilling(this, m_control->historyPath(), m_listModel->names()); });
    keepFocusOnShownPanel();
}

// Keys go to a control the user sees. A command that hid the panel or button
// holding the keyboard focus would leave it on a control nobody sees, and at
// first Qt gives it to the first control created, on a panel below the one
// shown. So when the focus is not on a shown, enabled control of the panel on
// top (of several shown, the one created last), it moves to the first such
// control in the tab order. A focus outside the panels (the menu bar, while
// the user walks it with the keyboard) stays.
void TForm1::keepFocusOnShownPanel()
{
    QGroupBox *top = nullptr;
    for (QGroupBox *panel : m_panels)
        if (!panel->isHidden())
            top = panel;
    if (!top)
        return;
    const auto usable = [top](const QWidget *w) {
        return top->isAncestorOf(w) && w->isVisibleTo(top) && w->isEnabled() &&
               (w->focusPolicy() & Qt::TabFocus);
    };
    const QWidget *focus = focusWidget();
    if (focus && (usable(focus) || (focus->isVisibleTo(this) && focus->isEnabled() &&
                                    !m_client->isAncestorOf(focus))))
        return;
    for (QWidget *w = nextInFocusChain(); w != this; w = w->nextInFocusChain()) {
        if (usable(w)) {
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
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
// What the window does not need to be shown follows in the next pass of the
// event loop, after the window has painted what start-up put into it.
void TForm1::activateOnce()
{
    if (m_activated || !m_control)
        return;
    m_activated = true;
    forward(&WindowControl::FormActivate);
    QTimer::singleShot(0, this, [this] { forward(&WindowControl::afterShown); });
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
    if (mayClose) {
        m_ending = true;
        event->accept();
        if (m_verlaufWindow)
            m_verlaufWindow->close();
    } else {
        event->ignore(); // an error in the save point keeps the window open
    }
}

void TForm1::saveSession()
{
    if (m_control && !m_ending)
        runGuarded(*this, [this] { m_control->savePoint(WindowControl::Booking::SessionSave); });
}

void TForm1::endSession()
{
    lastSavePoint();
    if (m_verlaufWindow)
        m_verlaufWindow->close();
    QCoreApplication::quit();
}

void TForm1::lastSavePoint()
{
    if (m_ending || !m_control)
        return;
    m_ending = true;
    // Before start-up the save point does nothing: no table is loaded yet.
    runGuarded(*this, [this] { m_control->shutdown(); });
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

void TForm1::setToolTip(MenuItem item, const std::string &text)
{
    QAction *action = m_items[static_cast<int>(item)];
    action->setToolTip(fromCp1252(text));
    if (auto *menu = qobject_cast<QMenu *>(action->parent()))
        menu->setToolTipsVisible(!text.empty());
}

void TForm1::setEnabled(MenuItem item, bool enabled)
{
    m_items[static_cast<int>(item)]->setEnabled(enabled);
}

void TForm1::setMenuItemVisible(MenuItem item, bool visible)
{
    m_items[static_cast<int>(item)]->setVisible(visible);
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

bool TForm1::askOkCancel(const std::string &caption, const std::string &text,
                         DefaultAnswer byDefault)
{
    QMessageBox box(QMessageBox::NoIcon, fromCp1252(caption), fromCp1252(text),
                    QMessageBox::Ok | QMessageBox::Cancel, this);
    box.setDefaultButton(byDefault == DefaultAnswer::Cancel ? QMessageBox::Cancel
                                                            : QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Cancel); // Escape and the close button count as Cancel
    box.exec();
    return box.clickedButton() == box.button(QMessageBox::Ok);
}

// The full stop rule only appends, so the path keeps its place.
void TForm1::reportError(const std::string &message, PathSpan path)
{
    const QString title = QString::fromStdString(
        applicationTitle(QCoreApplication::applicationFilePath().toStdString()));
    QMessageBox box(QMessageBox::Critical, title, fromCp1252(errorReportText(message), path),
                    QMessageBox::Ok, this);
    box.exec();
}

void TForm1::showInformation(const std::string &caption, const std::string &text, PathSpan path)
{
    QMessageBox box(QMessageBox::Information, fromCp1252(caption), fromCp1252(text, path),
                    QMessageBox::Ok, this);
    box.exec();
}

void TForm1::showAbsenceQuestion(const std::string &text)
{
    if (!m_absenceQuestion) {
        m_absenceQuestion = new AbsenceQuestion(this);
        connect(m_absenceQuestion, &AbsenceQuestion::answered, this, [this](AbsenceAnswer answer) {
            if (m_control)
                runGuarded(*this, [this, answer] { m_control->absenceAnswered(answer); });
            keepFocusOnShownPanel();
            // Taking the absence out writes the part before it as a line.
            if (m_verlaufWindow && m_verlaufWindow->isVisible())
                m_verlaufWindow->refresh();
        });
    }
    m_absenceQuestion->ask(fromCp1252(text));
}

void TForm1::closeAbsenceQuestion()
{
    if (m_absenceQuestion)
        m_absenceQuestion->hide();
}

std::string TForm1::clockText(std::int64_t atMs) const
{
    return toCp1252(
        QLocale::system().toString(QDateTime::fromMSecsSinceEpoch(atMs).time(), longTimeFormat()));
}

void TForm1::closeWindow()
{
    close();
}
