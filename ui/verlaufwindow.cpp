/*
 * Shows one day's timing runs in a table and carries out corrections on them through the window
 * control. refresh rereads this machine's history and the other machines' runs for the day.
 * showRows then rebuilds m_rows, the table, the week line and the unread notice. Each table row r
 * below m_rows.size() shows m_rows[r], and the running run, when shown, takes the one row after
 * them. Each correction that goes through is followed by refresh, so the indices in m_rows match
 * m_list as last read. enableActions enables the buttons, and each action checks its button again,
 * so keys from eventFilter obey the same rules.
 */
#include "verlaufwindow.h"

#include "verlaufdialog.h"

#include "cp1252.h"
#include "errorguard.h"
#include "mainwindowview.h"
#include "runcorrection.h"
#include "timeformat.h"
#include "timesheet.h"
#include "windowcontrol.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QStringList>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace
{

// The table's columns: Beginn, Ende, Projekt, counted, booked, Notiz, and the
// machine that timed the run, shown beside the project while a shared folder
// is set.
constexpr int columnCount = 7;
constexpr int machineColumn = 6;
// Both numbers are model columns, as setItem and setColumnHidden take them; only the header moves
// the machine column on screen.
constexpr int projectColumn = 2;
// How often an open window looks whether another machine's history changed.
constexpr int othersLookMs = 60 * 1000;

// "11:31", or "13.12. 23:30" for a time on another day than `day`.
QString timeText(const LocalDateTime &t, QDate day)
{
    // textOn gets the day shown, so a run crossing midnight shows its part on the other day with
    // that day's date.
    return QString::fromStdString(t.textOn(fromQt(day)));
}

// A name as the table holds it (Windows-1252).
QString projectText(const std::string &name)
{
    return fromCp1252(name);
}

// Windows-1252 bytes for the main window's boxes.
std::string cp(const QString &text)
{
    return toCp1252(text);
}

// The accessible name drops the mnemonic ampersand and the ellipsis, so "&Zeiten ändern…" is read
// as "Zeiten ändern". Auto default is off, so focusing the button does not make it a default
// button.
QPushButton *button(const QString &text, const QString &name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAccessibleName(QString(text).remove(u'&').remove(QStringLiteral("\u2026")));
    b->setAutoDefault(false);
    return b;
}

} // namespace

VerlaufWindow::VerlaufWindow(WindowControl &control, MainWindowView &view, QDate today,
                             QWidget *parent)
    : QWidget(parent, Qt::Window), m_control(control), m_view(view), m_day(today)
{
    setObjectName(QStringLiteral("VerlaufWindow"));
    setWindowTitle(QStringLiteral("Verlauf"));
    setAccessibleName(QStringLiteral("Verlauf"));

    QPushButton *previous = button(QStringLiteral("\u25C0 &Vortag"), "previousDay", this);
    QPushButton *next = button(QStringLiteral("N\u00e4&chster Tag \u25B6"), "nextDay", this);
    QPushButton *todayButton = button(QStringLiteral("&Heute"), "today", this);
    // With the German locale and "dddd", the field shows the full German weekday name before the
    // date.
    m_date = new QDateEdit(today, this);
    m_date->setObjectName(QStringLiteral("day"));
    m_date->setLocale(QLocale(QLocale::German, QLocale::Germany));
    m_date->setDisplayFormat(QStringLiteral("dddd, dd.MM.yyyy"));
    m_date->setCalendarPopup(true);
    m_date->setAccessibleName(QStringLiteral("Tag"));
    auto *dateLabel = new QLabel(QStringLiteral("&Tag:"), this);
    dateLabel->setBuddy(m_date);
    auto *dayRow = new QHBoxLayout;
    dayRow->addWidget(previous);
    dayRow->addWidget(dateLabel);
    dayRow->addWidget(m_date);
    dayRow->addWidget(next);
    dayRow->addWidget(todayButton);
    dayRow->addStretch();

    m_table = new QTableWidget(0, columnCount, this);
    m_table->setObjectName(QStringLiteral("runs"));
    m_table->setAccessibleName(QStringLiteral("Zeitnahmen des Tages"));
    m_table->setHorizontalHeaderLabels(
        {QStringLiteral("Beginn"), QStringLiteral("Ende"), QStringLiteral("Projekt"),
         QStringLiteral("Minuten gez\u00e4hlt"), QStringLiteral("gebucht"), QStringLiteral("Notiz"),
         QStringLiteral("Rechner")});
    // Moves the header section of model column 6 to visual position 3, right after Projekt. Items
    // are still addressed by model column, so showRows writes the machine into column 6.
    m_table->horizontalHeader()->moveSection(machineColumn, projectColumn + 1);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells are never edited in place; every change goes through one of the dialogs and the
    // control's corrections.
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the table for the buttons instead of walking its cells.
    m_table->setTabKeyNavigation(false);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setWordWrap(false);
    // The table's key presses pass through eventFilter first, where Delete and Enter start
    // actions.
    m_table->installEventFilter(this);
    m_waiting = new QLabel(QStringLiteral("Solange \u201eProjektwerte \u00e4ndern\u201c ein "
                                          "Projekt zeigt, warten die Korrekturen."),
                           this);
    m_waiting->setObjectName(QStringLiteral("waiting"));
    m_waiting->setWordWrap(true);
    m_week = new QLabel(this);
    m_week->setObjectName(QStringLiteral("week"));
    m_week->setTextFormat(Qt::PlainText);
    m_week->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_notRead = new QLabel(this);
    m_notRead->setObjectName(QStringLiteral("notRead"));
    m_notRead->setTextFormat(Qt::PlainText);
    m_notRead->setWordWrap(true);
    m_notRead->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Shown only while showRows finds other machines' histories that could not be read.
    m_notRead->hide();
    // Started in showEvent and stopped in hideEvent, so a hidden window does not look at the other
    // machines.
    m_othersTimer = new QTimer(this);
    m_othersTimer->setInterval(othersLookMs);
    connect(m_othersTimer, &QTimer::timeout, this, &VerlaufWindow::followOtherMachines);

    m_change = button(QStringLiteral("&Zeiten \u00e4ndern\u2026"), "change", this);
    m_delete = button(QStringLiteral("&L\u00f6schen"), "delete", this);
    m_add = button(QStringLiteral("N&achtragen\u2026"), "add", this);
    m_split = button(QStringLiteral("&Pause herausnehmen\u2026"), "split", this);
    m_moveBack = button(QStringLiteral("&Beginn vorverlegen\u2026"), "moveBack", this);
    m_note = button(QStringLiteral("N&otiz\u2026"), "note", this);
    m_undo = button(QStringLiteral("&R\u00fcckg\u00e4ngig"), "undo", this);
    QPushButton *close = button(QStringLiteral("&Schlie\u00dfen"), "close", this);
    // The actions in a column beside the table, so the window fits a small
    // screen beside the main window.
    auto *actions = new QVBoxLayout;
    // The actions that need a selected row come first, Nachtragen among them; Schließen sits alone
    // at the bottom, below the stretch.
    for (QPushButton *b : {m_change, m_delete, m_add, m_split, m_moveBack, m_note, m_undo})
        actions->addWidget(b);
    actions->addStretch();
    actions->addWidget(close);
    auto *middle = new QHBoxLayout;
    middle->addWidget(m_table, 1);
    middle->addLayout(actions);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(dayRow);
    layout->addLayout(middle, 1);
    layout->addWidget(m_week);
    layout->addWidget(m_notRead);
    layout->addWidget(m_waiting);
    resize(720, 360);

    connect(previous, &QPushButton::clicked, this, [this] { showDay(m_day.addDays(-1)); });
    connect(next, &QPushButton::clicked, this, [this] { showDay(m_day.addDays(1)); });
    // Today is the control's current local date, not the day the window was opened with.
    connect(todayButton, &QPushButton::clicked, this,
            [this] { showDay(toQt(m_control.localNow()).date()); });
    connect(m_date, &QDateEdit::dateChanged, this, [this](QDate d) {
        // showDay sets m_date itself, and this signal then finds d equal to m_day, so the day is
        // read only once.
        if (d != m_day)
            showDay(d);
    });
    connect(m_change, &QPushButton::clicked, this, &VerlaufWindow::changeTimes);
    connect(m_delete, &QPushButton::clicked, this, &VerlaufWindow::deleteRun);
    connect(m_add, &QPushButton::clicked, this, &VerlaufWindow::addRun);
    connect(m_split, &QPushButton::clicked, this, &VerlaufWindow::splitRun);
    connect(m_moveBack, &QPushButton::clicked, this, &VerlaufWindow::moveStartBack);
    connect(m_note, &QPushButton::clicked, this, &VerlaufWindow::editNote);
    connect(m_undo, &QPushButton::clicked, this, &VerlaufWindow::undo);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(m_table, &QTableWidget::itemSelectionChanged, this, &VerlaufWindow::enableActions);
    // Fills the table before the window first shows; the timer only starts with showEvent.
    refresh();
    m_table->setFocus();
}

// The reads in refresh and every correction call pass through runGuarded together with the main
// window's view.
template <class Action> void VerlaufWindow::guarded(Action &&action)
{
    runGuarded(m_view, std::forward<Action>(action));
}

void VerlaufWindow::refresh()
{
    // m_readOn is the local date of this read, so the timer and followTick reread once midnight
    // has passed.
    m_readOn = m_control.localNow().date;
    guarded([this] { m_list = m_control.corrections().runs(); });
    // Cleared before the read, so a failing read shows no runs left over from the day shown
    // before.
    m_others = {};
    guarded([this] { m_others = m_control.otherMachinesOn(fromQt(m_day)); });
    showRows();
}

void VerlaufWindow::followOtherMachines()
{
    // Rereads only when the local date moved past m_readOn or otherMachinesChanged reports a
    // change; otherwise the tick costs nothing.
    if (!(m_control.localNow().date == m_readOn) || m_control.otherMachinesChanged())
        refresh();
}

void VerlaufWindow::showEvent(QShowEvent *event)
{
    m_othersTimer->start();
    QWidget::showEvent(event);
}

void VerlaufWindow::hideEvent(QHideEvent *event)
{
    m_othersTimer->stop();
    QWidget::hideEvent(event);
}

void VerlaufWindow::followTick()
{
    // The same reread test as followOtherMachines; only when it finds no change does the cheaper
    // update below apply.
    if (!(m_control.localNow().date == m_readOn) || m_control.otherMachinesChanged()) {
        refresh();
        return;
    }
    const std::optional<TimingRun> &running = m_control.runningRun();
    // A full rebuild adds or removes the running row when a run starts or stops, and covers an
    // empty table.
    if (!running || !m_runningShown || m_table->rowCount() == 0) {
        showRows();
        return;
    }
    // The running run's row is the last row, and column 3 is Minuten gezählt; between rebuilds
    // only this count changes.
    QTableWidgetItem *counted = m_table->item(m_table->rowCount() - 1, 3);
    if (counted)
        counted->setText(QString::number(running->countedSoFar()));
}

void VerlaufWindow::showDay(QDate day)
{
    m_day = day;
    m_date->setDate(day);
    refresh();
}

void VerlaufWindow::showRows()
{
    // The selection stays on its row, or on the running run.
    const bool wasRunning = runningSelected();
    // keep is a row position, so after a rebuild the same position is selected, which need not be
    // the same run.
    int keep = m_table->currentRow();

    m_rows.clear();
    // m_rows holds indices: into m_list.runs for this machine's runs touching the day, into
    // m_others.runs for the other machines' runs.
    for (const std::size_t i : m_list.touchingDay(fromQt(m_day)))
        m_rows.push_back({i, false});
    for (std::size_t i = 0; i < m_others.runs.size(); ++i)
        m_rows.push_back({i, true});
    const auto lineOf = [this](const ShownRun &row) -> const HistoryLine & {
        return row.other ? m_others.runs[row.run].line : m_list.runs[row.run].line;
    };
    // stable_sort keeps this machine's run ahead of another machine's run with the same begin,
    // since this machine's runs were pushed first.
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const ShownRun &a, const ShownRun &b) {
        return lineOf(a).begin < lineOf(b).begin;
    });
    const std::optional<TimingRun> &running = m_control.runningRun();
    std::optional<LocalDateTime> runningBegin;
    if (running) {
        const LocalDateTime begin = m_control.localTime(running->startTime);
        const LocalDateTime now = m_control.localNow();
        // The running run shows on each day from its start's day through today's. A run started at
        // 23:30 yesterday shows both on yesterday and on today.
        if (fromQt(m_day).dayNumber() >= begin.date.dayNumber() &&
            fromQt(m_day).dayNumber() <= now.date.dayNumber())
            runningBegin = begin;
    }
    m_runningShown = runningBegin.has_value();

    // One row more than m_rows while the running run is shown; it always comes last, which
    // runningSelected and followTick rely on.
    m_table->setRowCount(static_cast<int>(m_rows.size()) + (m_runningShown ? 1 : 0));
    const auto set = [this](int row, int column, const QString &text, bool right = false) {
        auto *item = new QTableWidgetItem(text);
        if (right)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_table->setItem(row, column, item);
        return item;
    };
    const bool shared = !m_control.sharedFolder().empty();
    const QString thisMachine = QString::fromStdString(m_control.machineName());
    // Rows that cannot be corrected here take the palette's placeholder colour.
    const QColor grey = palette().color(QPalette::PlaceholderText);
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const ShownRun &shown = m_rows[i];
        const HistoryLine &line = lineOf(shown);
        const OtherMachineRun *other = shown.other ? &m_others.runs[shown.run] : nullptr;
        // A run whose project was deleted stays listed, marked "(gelöscht)" and greyed;
        // enableActions keeps it from being corrected.
        const bool deleted = other ? other->projectDeleted : m_list.runs[shown.run].projectDeleted;
        const int r = static_cast<int>(i);
        set(r, 0, timeText(line.begin, m_day));
        set(r, 1, timeText(line.end, m_day));
        QString project = projectText(other ? other->project
                                            : m_list.trail.label(m_list.runs[shown.run].project));
        if (deleted)
            project += QStringLiteral(" (gel\u00f6scht)");
        set(r, projectColumn, project);
        set(r, 3, QString::number(line.counted), true);
        set(r, 4, QString::number(line.booked()), true);
        set(r, 5, QString::fromStdString(line.note).replace(u'\n', u' '));
        set(r, machineColumn, other ? QString::fromStdString(other->machine) : thisMachine);
        // Another machine's run gets this tool tip in every cell. Each of the seven columns was
        // just set above, so item(r, c) exists.
        if (other) {
            const QString where = QStringLiteral("Auf dem Rechner ") +
                                  QString::fromStdString(other->machine) +
                                  QStringLiteral(" zeitgenommen; dort korrigieren.");
            for (int c = 0; c < columnCount; ++c)
                m_table->item(r, c)->setToolTip(where);
        }
        // Greyed for another machine's run or a deleted project's run; both are left out of
        // selectedRun's or enableActions' editable runs.
        if (deleted || other)
            for (int c = 0; c < columnCount; ++c)
                m_table->item(r, c)->setForeground(grey);
    }
    // The running run has no end and no booked minutes yet, so Ende says "läuft" and gebucht stays
    // empty; bold marks it as running.
    if (m_runningShown) {
        const int r = static_cast<int>(m_rows.size());
        set(r, 0, timeText(*runningBegin, m_day));
        set(r, 1, QStringLiteral("l\u00e4uft"));
        set(r, 2, projectText(runningLabel(running->row, running->name)));
        set(r, 3, QString::number(running->countedSoFar()), true);
        set(r, 4, QString());
        set(r, 5, QString::fromStdString(running->note).replace(u'\n', u' '));
        set(r, machineColumn, thisMachine);
        for (int c = 0; c < columnCount; ++c) {
            QFont bold = m_table->item(r, c)->font();
            bold.setBold(true);
            m_table->item(r, c)->setFont(bold);
        }
    }
    // The machine column shows only while a shared folder is set, since only then can runs come
    // from other machines.
    m_table->setColumnHidden(machineColumn, !shared);
    m_table->resizeColumnsToContents();
    m_table->horizontalHeader()->setStretchLastSection(true);
    // The day's week, so "how much this week" needs no arithmetic; with the
    // other machines' minutes, as the time sheet over them all counts them.
    WeekFigures week = weekOfRuns(m_list, fromQt(m_day));
    // The other machines' week figures are added after this machine's week is counted from m_list.
    week.worked += m_others.weekWorked;
    week.booked += m_others.weekBooked;
    const auto figure = [](std::int64_t minutes) {
        return QString::fromStdString(hoursMinutes(minutes) + " (" + decimalHours(minutes) + " h)");
    };
    m_week->setText(QString::fromStdString(weekText(week) + ", " + weekDaysText(week) + ": ") +
                    figure(week.worked) + QStringLiteral(" gearbeitet, ") + figure(week.booked) +
                    QStringLiteral(" gebucht"));
    m_week->setAccessibleName(QStringLiteral("Woche: ") + m_week->text());
    QStringList notRead;
    // Each reason comes in Windows-1252, like the project names, and is converted before joining
    // with "; ".
    for (const std::string &why : m_others.notRead)
        notRead << fromCp1252(why);
    m_notRead->setText(QStringLiteral("Von anderen Rechnern nicht gelesen: ") +
                       notRead.join(QStringLiteral("; ")));
    m_notRead->setVisible(!notRead.isEmpty());
    // A selected running row stays selected even when new rows pushed it further down.
    if (wasRunning && m_runningShown)
        keep = m_table->rowCount() - 1;
    if (m_table->rowCount() > 0)
        m_table->selectRow(std::clamp(keep, 0, m_table->rowCount() - 1));
    enableActions();
}

// The running run's project as the history's runs name it: its label where
// the history follows it in that row under that name (it does after a save
// point), else its name.
std::string VerlaufWindow::runningLabel(std::int32_t row, const std::string &name) const
{
    const ProjectId id = m_list.trail.projectAt(row);
    // Falls back to the run's own name when that row holds no project or its project now has a
    // newer name.
    if (id == noProject || m_list.trail.projects()[id].newestName() != name)
        return name;
    return m_list.trail.label(id);
}

// Yields an index into m_list.runs only for this machine's rows. The running row, at
// m_rows.size(), fails the range check.
std::optional<std::size_t> VerlaufWindow::selectedRun() const
{
    const int r = m_table->currentRow();
    // The current row can outlive the selection, so an empty selection also counts as nothing
    // selected.
    if (r < 0 || r >= static_cast<int>(m_rows.size()) || m_table->selectedItems().isEmpty())
        return std::nullopt;
    // Another machine's run is corrected on that machine.
    const ShownRun &shown = m_rows[static_cast<std::size_t>(r)];
    if (shown.other)
        return std::nullopt;
    return shown.run;
}

bool VerlaufWindow::runningSelected() const
{
    // The running row is the one just past m_rows, and only counts while it is shown and selected.
    return m_runningShown && m_table->currentRow() == static_cast<int>(m_rows.size()) &&
           !m_table->selectedItems().isEmpty();
}

void VerlaufWindow::enableActions()
{
    // While corrections wait, every action is off and the waiting notice shows.
    const bool wait = m_control.correctionsWait();
    const auto run = selectedRun();
    // A deleted project's run cannot be changed, deleted, split or given a note; Nachtragen needs
    // no selection at all.
    const bool editable = run && !m_list.runs[*run].projectDeleted;
    // runningRun is checked again in case the run stopped after the rows were built.
    const bool running = runningSelected() && m_control.runningRun().has_value();
    m_waiting->setVisible(wait);
    m_change->setEnabled(!wait && editable);
    m_delete->setEnabled(!wait && editable);
    m_split->setEnabled(!wait && editable);
    m_add->setEnabled(!wait);
    m_moveBack->setEnabled(!wait && running);
    m_note->setEnabled(!wait && (editable || running));
    m_undo->setEnabled(!wait && m_control.corrections().canUndo());
}

bool VerlaufWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Delete deletes the selected run. Enter moves the running run's start back, or changes a
    // run's times. Both keys are consumed even where the action's button is off, and the action
    // then returns without doing anything.
    if (watched == m_table && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Delete) {
            deleteRun();
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (runningSelected())
                moveStartBack();
            else
                changeTimes();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool VerlaufWindow::overlapAccepted(const LocalDateTime &begin, const LocalDateTime &end,
                                    const std::vector<std::size_t> &leaving)
{
    // leaving is passed to overlappingRuns: changeTimes passes the run being changed, addRun none.
    const std::vector<std::size_t> others = overlappingRuns(m_list, begin, end, leaving);
    if (others.empty())
        return true;
    QString text = QStringLiteral("Die Zeitnahme \u00fcberschneidet sich mit:\n");
    for (std::size_t i : others) {
        const Run &r = m_list.runs[i];
        text += QStringLiteral("  ") + QString::fromStdString(spanText(r.line.begin, r.line.end)) +
                u' ' + projectText(m_list.trail.label(r.project)) + u'\n';
    }
    text += QStringLiteral("Trotzdem speichern?");
    // Cancel is the default answer, so Enter alone does not save an overlap; cp converts the text
    // for the view's boxes.
    return m_view.askOkCancel("Verlauf", cp(text), MainWindowView::DefaultAnswer::Cancel);
}

// A run longer than a day's work asks first; No goes back to the dialog.
bool VerlaufWindow::lengthAccepted(const LocalDateTime &begin, const LocalDateTime &end)
{
    // Without a question, for a run of ordinary length, no box shows and the times are taken.
    const std::optional<std::string> question = longRunQuestion(begin, end);
    return !question ||
           m_view.askOkCancel("Verlauf", *question, MainWindowView::DefaultAnswer::Cancel);
}

void VerlaufWindow::changeTimes()
{
    const auto run = selectedRun();
    // The button check makes Enter from the table do nothing while the action is off.
    if (!run || !m_change->isEnabled())
        return;
    const HistoryLine &line = m_list.runs[*run].line;
    FormDialog dialog(QStringLiteral("Zeiten \u00e4ndern"), this);
    QDateTimeEdit *begin = dialog.addTime(QStringLiteral("&Beginn:"), "begin", line.begin);
    QDateTimeEdit *end = dialog.addTime(QStringLiteral("&Ende:"), "end", line.end);
    begin->setFocus();
    LocalDateTime b, e;
    // Declining the length question reopens the same dialog with the times as typed; Abbrechen in
    // the dialog leaves without a change.
    do {
        if (dialog.exec() != QDialog::Accepted)
            return;
        b = fromQt(begin->dateTime());
        e = fromQt(end->dateTime());
    } while (!lengthAccepted(b, e));
    // Unlike the length question, declining the overlap ends the change without reopening the
    // dialog.
    if (!overlapAccepted(b, e, {*run}))
        return;
    guarded([&] { m_control.corrections().changeRun(m_list, *run, b, e); });
    refresh();
}

void VerlaufWindow::deleteRun()
{
    const auto run = selectedRun();
    if (!run || !m_delete->isEnabled())
        return;
    const Run &r = m_list.runs[*run];
    const QString question =
        QStringLiteral("Zeitnahme ") + QString::fromStdString(spanText(r.line.begin, r.line.end)) +
        QStringLiteral(" von \u201e") + projectText(m_list.trail.label(r.project)) +
        QStringLiteral("\u201c l\u00f6schen?");
    // The question names the run's span and project label so the user sees which run goes.
    if (!m_view.askOkCancel("Verlauf", cp(question)))
        return;
    guarded([&] { m_control.corrections().deleteRun(m_list, *run); });
    refresh();
}

void VerlaufWindow::addRun()
{
    if (!m_add->isEnabled())
        return;
    // The labels follow the trail's rows in order, so combo item i stands for trail row i + 1.
    const std::vector<std::string> names = m_control.corrections().projectLabels(m_list.trail);
    FormDialog dialog(QStringLiteral("Zeitnahme nachtragen"), this);
    auto *project = dialog.add(QStringLiteral("&Projekt:"), new QComboBox);
    project->setObjectName(QStringLiteral("project"));
    for (const std::string &name : names)
        project->addItem(projectText(name));
    if (const auto run = selectedRun()) {
        const std::int32_t row = m_list.trail.rowOf(m_list.runs[*run].project);
        // Preselects the selected run's project: trail row 3 is item 2. A row outside the list
        // leaves the first item current.
        if (row >= 1 && row <= static_cast<std::int32_t>(names.size()))
            project->setCurrentIndex(row - 1);
    }
    LocalDateTime start;
    start.date = fromQt(m_day);
    // The fields offer the hour 9 to the hour 10 on the day shown, which the user then overtypes.
    start.hour = 9;
    LocalDateTime stop = start;
    stop.hour = 10;
    QDateTimeEdit *begin = dialog.addTime(QStringLiteral("&Von:"), "begin", start);
    QDateTimeEdit *end = dialog.addTime(QStringLiteral("&Bis:"), "end", stop);
    QPlainTextEdit *note = dialog.addNote({});
    project->setFocus();
    LocalDateTime b, e;
    do {
        // With no projects, currentIndex is -1 and the dialog closes without adding.
        if (dialog.exec() != QDialog::Accepted || project->currentIndex() < 0)
            return;
        b = fromQt(begin->dateTime());
        e = fromQt(end->dateTime());
    } while (!lengthAccepted(b, e));
    if (!overlapAccepted(b, e, {}))
        return;
    guarded(
        [&] { m_control.corrections().addRun(project->currentIndex() + 1, b, e, noteOf(note)); });
    refresh();
}

void VerlaufWindow::splitRun()
{
    const auto run = selectedRun();
    if (!run || !m_split->isEnabled())
        return;
    const HistoryLine &line = m_list.runs[*run].line;
    FormDialog dialog(QStringLiteral("Pause herausnehmen"), this);
    const LocalDateTime middle =
        LocalDateTime::fromMinuteNumber((line.begin.minuteNumber() + line.end.minuteNumber()) / 2);
    QDateTimeEdit *from = dialog.addTime(QStringLiteral("Pause &von:"), "breakFrom", middle);
    QDateTimeEdit *to = dialog.addTime(QStringLiteral("Pause &bis:"), "breakTo", middle);
    from->setFocus();
    // No length or overlap question here; splitRun gets the break's two times exactly as typed.
    if (dialog.exec() != QDialog::Accepted)
        return;
    guarded([&] {
        m_control.corrections().splitRun(m_list, *run, fromQt(from->dateTime()),
                                         fromQt(to->dateTime()));
    });
    refresh();
}

void VerlaufWindow::moveStartBack()
{
    const std::optional<TimingRun> &running = m_control.runningRun();
    if (!running || !m_moveBack->isEnabled())
        return;
    const QDateTime start = toQt(m_control.localTime(running->startTime));
    FormDialog dialog(QStringLiteral("Beginn vorverlegen"), this);
    auto *minutes = dialog.add(QStringLiteral("um &Minuten:"), new QSpinBox);
    minutes->setObjectName(QStringLiteral("minutes"));
    // The start can move back by up to a day.
    minutes->setRange(0, 24 * 60);
    QDateTimeEdit *begin = dialog.addTime(QStringLiteral("oder &neuer Beginn:"), "begin",
                                          m_control.localTime(running->startTime));
    // The new begin cannot be later than the current start, so the minutes never go negative.
    begin->setMaximumDateTime(start);
    connect(minutes, &QSpinBox::valueChanged, begin, [begin, minutes, start] {
        // Each field blocks the other's signals while setting it, so the two updates do not bounce
        // back and forth. For example, 15 minutes sets the begin 900 seconds before the start, and
        // a begin 30 minutes earlier sets 30.
        const QSignalBlocker block(begin);
        begin->setDateTime(start.addSecs(-60 * minutes->value()));
    });
    connect(begin, &QDateTimeEdit::dateTimeChanged, minutes, [begin, minutes, start] {
        const QSignalBlocker block(minutes);
        minutes->setValue(static_cast<int>(begin->dateTime().secsTo(start) / 60));
    });
    minutes->setFocus();
    minutes->selectAll();
    // Zero minutes leaves the start where it is, so nothing is corrected.
    if (dialog.exec() != QDialog::Accepted || minutes->value() == 0)
        return;
    // Only the minutes are passed on; the begin field is just another way of typing them.
    guarded([&] { m_control.corrections().moveRunStartBack(minutes->value()); });
    refresh();
}

void VerlaufWindow::editNote()
{
    if (!m_note->isEnabled())
        return;
    const auto run = selectedRun();
    const bool running = runningSelected();
    if (!run && !running)
        return;
    // The dialog starts from the selected run's stored note, or else from the running run's note.
    const std::string old = run ? m_list.runs[*run].line.note : m_control.runningRun()->note;
    FormDialog dialog(QStringLiteral("Notiz"), this);
    QPlainTextEdit *note = dialog.addNote(old);
    note->setFocus();
    note->selectAll();
    if (dialog.exec() != QDialog::Accepted)
        return;
    guarded([&] {
        // A selected run takes precedence; otherwise the note goes to the running run.
        if (run)
            m_control.corrections().setRunNote(m_list, *run, noteOf(note));
        else
            m_control.corrections().setRunningNote(noteOf(note));
    });
    refresh();
}

void VerlaufWindow::undo()
{
    if (!m_undo->isEnabled())
        return;
    // undoCorrection takes back the last correction, and refresh then shows its result.
    guarded([this] { m_control.corrections().undoCorrection(); });
    refresh();
}
