// WindowControl's away time: the option, the idle source and the sleep watch
// while a run is on, the question on return and its answer. What an absence
// does to the run is decided in core/absence; here the events reach it, the
// journal is written at once and the window shows the question.

#include "windowcontrol.h"

#include "clock.h"
#include "mainwindowview.h"
#include "numbertext.h"
#include "projectbook.h"
#include "taktomaterror.h"

#include <utility>

using Label = MainWindowView::Label;
using MenuItem = MainWindowView::MenuItem;

void WindowControl::setAwayTime(std::int64_t minuteMs, IdleSourceFactory factory)
{
    m_minuteMs = minuteMs;
    m_idleSourceFactory = std::move(factory);
}

AbsenceRules WindowControl::awayRules() const
{
    AbsenceRules rules;
    rules.minuteMs = m_minuteMs;
    rules.thresholdMinutes = m_awayMinutes;
    return rules;
}

std::int64_t WindowControl::nowMs() const
{
    return m_clock.nowMs();
}

// The source is asked for once, the first time the option is on after the
// window is shown; where there is none, the item's tool tip says why. It
// watches only while a run is on: before the first run and between runs it
// causes no wakeups.
void WindowControl::updateIdleWatch()
{
    if (m_awayOn && m_shown && !m_idleProbed) {
        m_idleProbed = true;
        std::string whyNone;
        if (m_idleSourceFactory)
            m_idleSource = m_idleSourceFactory(&whyNone);
        if (!m_idleSource)
            m_view.setToolTip(MenuItem::MAbwesenheit, whyNone);
    }
    const bool watch = m_awayOn && m_shown && m_book.runActive() && m_idleSource;
    if (watch == m_idleWatching)
        return;
    m_idleWatching = watch;
    if (watch)
        m_idleSource->start(
            awayRules().thresholdMs(), [this](std::int64_t since) { idleSince(since); },
            [this](std::int64_t at) { activeAt(at); });
    else
        m_idleSource->stop();
}

void WindowControl::restartSleepWatch()
{
    m_sleepWatch.reset();
    if (m_awayOn && m_book.runActive())
        m_sleepWatch.read(SleepWatch::readClocks(m_clock));
}

void WindowControl::noticeSleep()
{
    if (!m_awayOn)
        return;
    if (const auto sleep = m_sleepWatch.read(SleepWatch::readClocks(m_clock)))
        sleepNoticed(m_book.runForAbsence(), sleep->beginMs, sleep->sleptMs, awayRules());
}

// Shown once the user is back; while away again it keeps its text until the
// return extends it. The text changes only with the absence, so a tick does
// not raise the question again.
void WindowControl::showAbsenceQuestion()
{
    const std::optional<TimingRun> &run = m_book.run();
    if (questionOpen(run)) {
        std::string text = absenceQuestion(*run->absence, m_clock, awayRules());
        if (text != m_questionText) {
            m_questionText = std::move(text);
            m_view.showAbsenceQuestion(m_questionText);
        }
    } else if ((!run || !run->absence) && !m_questionText.empty()) {
        m_questionText.clear();
        m_view.closeAbsenceQuestion();
    }
}

void WindowControl::showRunMinutes()
{
    if (const std::optional<TimingRun> &run = m_book.run()) {
        m_view.setLabelText(Label::ActTime, intToStr(run->ticks()));
        m_view.setLabelText(Label::SumTime, intToStr(run->billingTime()));
    }
}

void WindowControl::bookRunWithAbsence()
{
    const std::optional<TimingRun> &run = m_book.run();
    if (!run || !run->absence)
        return;
    const AbsenceDecision d = settleAtBooking(*run, awayRules(), nowMs());
    m_book.bookRun(d.run);
    m_history.absenceSettled(d, HistoryKind::Run);
    showAbsenceQuestion();
}

void WindowControl::settleAbsenceKeepingRun()
{
    std::optional<TimingRun> &run = m_book.runForAbsence();
    if (!run || !run->absence)
        return;
    const AbsenceDecision d = settleAtSessionSave(*run, awayRules(), nowMs());
    run = d.run;
    m_history.absenceSettled(d, HistoryKind::Run);
    showAbsenceQuestion();
    showRunMinutes();
}

// Switching it on during a run starts the watch from now: a sleep before it
// is not asked about. Switching it off ends a stretch away (the click is
// input), so an absence already noticed is still asked about and answered.
void WindowControl::MAbwesenheitClick()
{
    m_awayOn = !m_view.isChecked(MenuItem::MAbwesenheit);
    m_view.setChecked(MenuItem::MAbwesenheit, m_awayOn);
    if (m_awayOn) {
        m_awaySection = true;
        restartSleepWatch();
    } else if (absenceEnds(m_book.runForAbsence(), nowMs())) {
        writeJournal();
        showAbsenceQuestion();
    }
    updateIdleWatch();
}

// "Nicht zählen und beenden" ends the run where the absence began and then
// does what BREAK does; the other two answers keep the run going, and the
// save point that does not book puts the part before the absence into the
// history and the run's new count into the journal at once.
void WindowControl::absenceAnswered(AbsenceAnswer answer)
{
    std::optional<TimingRun> &run = m_book.runForAbsence();
    m_questionText.clear();
    m_view.closeAbsenceQuestion();
    if (!run || !run->absence)
        return;
    const AbsenceDecision d = decideAbsence(*run, answer, awayRules(), nowMs());
    m_history.absenceSettled(d, HistoryKind::Run);
    if (d.ends) {
        m_book.bookRun(d.run);
        BBreakClick();
        return;
    }
    run = d.run;
    showRunMinutes();
    savePoint(Booking::KeepRunning);
}

// The idle source calls these from the event loop, outside the window's
// error guard: an error is reported here.
void WindowControl::idleSince(std::int64_t sinceMs)
{
    try {
        // The journal at once: a crash during the absence must not bill it.
        if (absenceBegins(m_book.runForAbsence(), sinceMs, nowMs(), awayRules()))
            writeJournal();
    } catch (const TaktomatError &e) {
        m_view.reportError(e.message(), e.path());
    }
}

void WindowControl::activeAt(std::int64_t atMs)
{
    try {
        if (absenceEnds(m_book.runForAbsence(), atMs)) {
            writeJournal();
            showAbsenceQuestion();
        }
    } catch (const TaktomatError &e) {
        m_view.reportError(e.message(), e.path());
    }
}
