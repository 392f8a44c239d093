#pragma once

#include "absence.h"
#include "idlesource.h"
#include "sleepwatch.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class Clock;
class MainWindowView;
class ProjectBook;
class SavePoint;
struct Settings;

// The away time of a timing run: the option "Abwesenheit erkennen", the idle
// source and the sleep watch while a run is on, the question on return and
// its answer. What an absence does to the run is decided in core/absence;
// here the events reach it, the running run is replaced in the book, the
// journal is written at once through the save point and the window shows
// the question.
//
// It books nothing and ends no run itself: the save point asks it to settle
// an absence when it books or saves the session, and the answer "Nicht zählen
// und beenden" tells the caller to end the run as BREAK does.
class AwayTime
{
public:
    AwayTime(ProjectBook &book, MainWindowView &view, const Clock &clock, SavePoint &savePoint);

    // The idle source of this desktop, asked for once, after the window is
    // shown and only while the option is on. None: whyNone says why, for
    // the menu item's tool tip (Windows-1252).
    using IdleSourceFactory = std::function<std::unique_ptr<IdleSource>(std::string *whyNone)>;
    // Before start-up: the minute the ticks count (the fast-tick test build
    // shortens it, and the threshold with it) and the idle source's maker.
    void setAwayTime(std::int64_t minuteMs, IdleSourceFactory factory);

    // The option and its threshold as the settings file holds them.
    void takeSettings(const Settings &settings);
    void putInto(Settings &settings) const;
    AbsenceRules rules() const;

    // --- what the control tells it ---
    // The window is shown: the idle source may be asked for.
    void windowShown();
    // A run started: the sleep watch begins afresh, the idle source watches.
    void runStarted();
    // A save point booked and ended the run: the idle source stops.
    void runEnded();
    // Before a tick counts its minute: a sleep since the last one.
    void beforeTick();
    // After a tick: the question shown once the user is back.
    void afterTick();
    // A save point that books, with an absence held in the run: the run
    // booked and ended as "Nicht zählen" would book it, its lines due.
    // Nothing for a run without.
    void bookRunWithAbsence();
    // The session save: an open absence taken out, the run goes on.
    void settleKeepingRun();

    // --- the window's ---
    // "Abwesenheit erkennen" in the OnTop menu.
    void MAbwesenheitClick();
    // The answer to the question on return. True when it ended the run
    // ("Nicht zählen und beenden"): booked by now, the caller does what
    // BREAK does.
    bool absenceAnswered(AbsenceAnswer answer);
    // What the idle source reports (wall clock, milliseconds since 1970).
    void idleSince(std::int64_t sinceMs);
    void activeAt(std::int64_t atMs);

private:
    std::int64_t nowMs() const;
    // The idle source watches while the option is on, the window has been
    // shown and a run is on; otherwise it is stopped and causes no wakeups.
    void updateIdleWatch();
    void restartSleepWatch();
    // The question shown with the run's absence, or closed without one.
    void showAbsenceQuestion();
    // The monitor's minutes after the count changed without a tick.
    void showRunMinutes();

    ProjectBook &m_book;
    MainWindowView &m_view;
    const Clock &m_clock;
    SavePoint &m_savePoint;

    std::int64_t m_minuteMs = 60000;
    IdleSourceFactory m_idleSourceFactory;
    bool m_awayOn = false;
    std::int32_t m_awayMinutes = 10;
    // The settings file has the section, or the option was switched on:
    // the section is written.
    bool m_awaySection = false;
    bool m_shown = false;
    bool m_idleProbed = false;
    bool m_idleWatching = false;
    std::unique_ptr<IdleSource> m_idleSource;
    SleepWatch m_sleepWatch;
    std::string m_questionText; // the question's text while it is shown
};
