#pragma once

#include "othermachineruns.h"
#include "runlist.h"

#include <QDate>
#include <QWidget>

#include <cstddef>
#include <optional>
#include <vector>

class MainWindowView;
class QDateEdit;
class QLabel;
class QPushButton;
class QTableWidget;
class QTimer;
class WindowControl;

// "Verlauf…": one day's runs as the history holds them (and the sums of its
// calendar week), and the running run; with a shared folder also the runs
// the other machines timed that day, grey, with their machine's name, never
// corrected here (their tool tip names the machine to correct them on),
// in a normal, resizable window (not on top, not modal), with the corrections
// of runs (WindowControl). Each action asks what it needs in a small dialog,
// asks once more where it would make runs overlap (or deletes), and is saved
// at once. Every control has an access key and an accessible name; in the
// table Enter changes the selected run's times (moves a running run's start
// back) and Delete deletes it. Errors go through the main window's error
// guard; its questions and messages are the main window's.
class VerlaufWindow : public QWidget
{
    Q_OBJECT

public:
    VerlaufWindow(WindowControl &control, MainWindowView &view, QDate today,
                  QWidget *parent = nullptr);

    // Reads the runs again (after every change of the table) and shows the
    // day; the selected run stays selected where it still stands.
    void refresh();
    // A minute passed: the running row counts on. The history is read again
    // only when the day has changed since it was last read, or another
    // machine's history changed (followOtherMachines).
    void followTick();
    // Reads again when the day has changed or another machine's history
    // has: the window's own minute while it is shown, since the main
    // window's tick stops between runs.
    void followOtherMachines();
    void showDay(QDate day);
    QDate day() const { return m_day; }

    // The actions, as the buttons and keys start them.
    void changeTimes();
    void deleteRun();
    void addRun();
    void splitRun();
    void moveStartBack();
    void editNote();
    void undo();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // A row of the table: a run of the list, or the running run (none).
    std::optional<std::size_t> selectedRun() const;
    bool runningSelected() const;
    std::string runningLabel(std::int32_t row, const std::string &name) const;
    void showRows();
    void enableActions();
    // Asks before a run from `begin` to `end` would share minutes with
    // others (`leaving`: the run being changed). True to go on.
    bool overlapAccepted(const LocalDateTime &begin, const LocalDateTime &end,
                         const std::vector<std::size_t> &leaving);
    // Asks before a run typed in is longer than a day's work
    // (longRunQuestion). True to go on.
    bool lengthAccepted(const LocalDateTime &begin, const LocalDateTime &end);
    template <class Action> void guarded(Action &&action);

    // A row of the table: a run of this machine's list, or of another's.
    struct ShownRun {
        std::size_t run = 0; // its place in m_list.runs, or in m_others.runs
        bool other = false;
    };

    WindowControl &m_control;
    MainWindowView &m_view;
    QDate m_day;
    RunList m_list;
    OtherMachinesDay m_others;
    std::vector<ShownRun> m_rows; // the table's rows before the running run
    bool m_runningShown = false;  // the last row is the running run
    CivilDate m_readOn;           // the local day the runs were last read on

    QDateEdit *m_date = nullptr;
    QTableWidget *m_table = nullptr;
    QLabel *m_waiting = nullptr;
    QLabel *m_week = nullptr;    // the calendar week of the day shown, its sums
    QLabel *m_notRead = nullptr; // other machines' files not read
    QTimer *m_othersTimer = nullptr;
    QPushButton *m_change = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_split = nullptr;
    QPushButton *m_moveBack = nullptr;
    QPushButton *m_note = nullptr;
    QPushButton *m_undo = nullptr;
};
