#include "awaytime.h"

#include "clock.h"
#include "mainwindowview.h"
#include "numbertext.h"
#include "projectbook.h"
#include "savepoint.h"
#include "settingsfile.h"
#include "taktomaterror.h"

#include <utility>

using Label = MainWindowView::Label;
using MenuItem = MainWindowView::MenuItem;

namespace
{

// An away-time event on the book's running run: decided on a copy, which
// replaces the run where the event changed it. Returns whether it did.
template <typename Event> bool onRun(ProjectBook &book, Event event)
{
    std::optional<TimingRun> run = book.run();
    if (!event(run))
        return false;
    book.replaceRun(*run);
    return true;
}

} // namespace

AwayTime::AwayTime(ProjectBook &book, MainWindowView &view, const Clock &clock,
                   SavePoint &savePoint)
    : m_book(book), m_view(view), m_clock(clock), m_savePoint(savePoint)
{
}

void AwayTime::setAwayTime(std::int64_t minuteMs, IdleSourceFactory factory)
{
    m_minuteMs = minuteMs;
    m_idleSourceFactory = std::move(factory);
}

void AwayTime::takeSettings(const Settings &settings)
{
    m_awayOn = settings.away;
    m_awayMinutes = settings.awayMinutes;
    m_awaySection = settings.awaySection;
    m_view.setChecked(MenuItem::MAbwesenheit, settings.away);
}

void AwayTime::putInto(Settings &settings) const
{
    settings.away = m_awayOn;
    settings.awayMinutes = m_awayMinutes;
    settings.awaySection = m_awaySection;
}

AbsenceRules AwayTime::rules() const
{
    AbsenceRules rules;
    rules.minuteMs = m_minuteMs;
    rules.thresholdMinutes = m_awayMinutes;
    return rules;
}

std::int64_t AwayTime::nowMs() const
{
    return m_clock.nowMs();
}

void AwayTime::windowShown()
{
    m_shown = true;
    updateIdleWatch();
}

void AwayTime::runStarted()
{
    restartSleepWatch();
    updateIdleWatch();
}

void AwayTime::runEnded()
{
    updateIdleWatch();
}

// The source is asked for once, the first time the option is on after the
// window is shown; where there is none, the item's tool tip says why. It
// watches only while a run is on: before the first run and between runs it
// causes no wakeups.
void AwayTime::updateIdleWatch()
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
            rules().thresholdMs(), [this](std::int64_t since) { idleSince(since); },
            [this](std::int64_t at) { activeAt(at); });
    else
        m_idleSource->stop();
}

// A run starts, or the option is switched on during one: the sleep watch
// begins afresh.
void AwayTime::restartSleepWatch()
{
    m_sleepWatch.reset();
    if (m_awayOn && m_book.runActive())
        m_sleepWatch.read(SleepWatch::readClocks(m_clock));
}

void AwayTime::beforeTick()
{
    if (!m_awayOn)
        return;
    if (const auto sleep = m_sleepWatch.read(SleepWatch::readClocks(m_clock)))
        onRun(m_book, [&](std::optional<TimingRun> &run) {
            return sleepNoticed(run, sleep->beginMs, sleep->sleptMs, rules());
        });
}

void AwayTime::afterTick()
{
    showAbsenceQuestion();
}

// Shown once the user is back; while away again it keeps its text until the
// return extends it. The text changes only with the absence, so a tick does
// not raise the question again.
void AwayTime::showAbsenceQuestion()
{
    const std::optional<TimingRun> &run = m_book.run();
    if (questionOpen(run)) {
        std::string text = absenceQuestion(*run->absence, m_clock, rules());
        if (text != m_questionText) {
            m_questionText = std::move(text);
            m_view.showAbsenceQuestion(m_questionText);
        }
    } else if ((!run || !run->absence) && !m_questionText.empty()) {
        m_questionText.clear();
        m_view.closeAbsenceQuestion();
    }
}

void AwayTime::showRunMinutes()
{
    if (const std::optional<TimingRun> &run = m_book.run()) {
        m_view.setLabelText(Label::ActTime, intToStr(run->ticks()));
        m_view.setLabelText(Label::SumTime, intToStr(run->billingTime()));
    }
}

void AwayTime::bookRunWithAbsence()
{
    const std::optional<TimingRun> &run = m_book.run();
    if (!run || !run->absence)
        return;
    const AbsenceDecision d = settleAtBooking(*run, rules(), nowMs());
    m_book.bookRun(d.run);
    m_savePoint.absenceSettled(d);
    showAbsenceQuestion();
}

void AwayTime::settleKeepingRun()
{
    const std::optional<TimingRun> &run = m_book.run();
    if (!run || !run->absence)
        return;
    const AbsenceDecision d = settleAtSessionSave(*run, rules(), nowMs());
    m_book.replaceRun(d.run);
    m_savePoint.absenceSettled(d);
    showAbsenceQuestion();
    showRunMinutes();
}

// Switching it on during a run starts the watch from now: a sleep before it
// is not asked about. Switching it off ends a stretch away (the click is
// input), so an absence already noticed is still asked about and answered.
void AwayTime::MAbwesenheitClick()
{
    m_awayOn = !m_view.isChecked(MenuItem::MAbwesenheit);
    m_view.setChecked(MenuItem::MAbwesenheit, m_awayOn);
    if (m_awayOn) {
        m_awaySection = true;
        restartSleepWatch();
    } else if (onRun(m_book,
                     [&](std::optional<TimingRun> &run) { return absenceEnds(run, nowMs()); })) {
        m_savePoint.runChanged();
        showAbsenceQuestion();
    }
    updateIdleWatch();
}

// "Nicht zählen und beenden" books the run as ended where the absence began;
// the caller then does what BREAK does. The other two answers keep the run
// going, and the save point that does not book puts the part before the
// absence into the history and the run's new count into the journal at once.
bool AwayTime::absenceAnswered(AbsenceAnswer answer)
{
    const std::optional<TimingRun> &run = m_book.run();
    m_questionText.clear();
    m_view.closeAbsenceQuestion();
    if (!run || !run->absence)
        return false;
    const AbsenceDecision d = decideAbsence(*run, answer, rules(), nowMs());
    m_savePoint.absenceSettled(d);
    if (d.ends) {
        m_book.bookRun(d.run);
        return true;
    }
    m_book.replaceRun(d.run);
    showRunMinutes();
    m_savePoint.savePoint(SavePoint::Booking::KeepRunning);
    return false;
}

// The idle source calls these from the event loop, outside the window's
// error guard: an error is reported here.
void AwayTime::idleSince(std::int64_t sinceMs)
{
    try {
        // The journal at once: a crash during the absence must not bill it.
        if (onRun(m_book, [&](std::optional<TimingRun> &run) {
                return absenceBegins(run, sinceMs, nowMs(), rules());
            }))
            m_savePoint.runChanged();
    } catch (const TaktomatError &e) {
        m_view.reportError(e.message(), e.path());
    }
}

void AwayTime::activeAt(std::int64_t atMs)
{
    try {
        if (onRun(m_book, [&](std::optional<TimingRun> &run) { return absenceEnds(run, atMs); })) {
            m_savePoint.runChanged();
            showAbsenceQuestion();
        }
    } catch (const TaktomatError &e) {
        m_view.reportError(e.message(), e.path());
    }
}
