#pragma once

#include "documentopener.h"
#include "fakeview.h"
#include "fixedclock.h"
#include "projectbook.h"
#include "taktomaterror.h"
#include "windowcontrol.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

// Remembers what would have been opened instead of opening it, and answers
// as an opener that works, or as one that fails when `fails` is set.
class RecordingOpener : public DocumentOpener
{
public:
    std::vector<std::string> opened;
    bool fails = false;
    bool open(const std::string &path) override
    {
        opened.push_back(path);
        return !fails;
    }
};

// A fresh program: a temporary folder holding the program folder and the
// working folder, a project book, a fake window, a clock the test sets and the
// control on top.
struct ControlFixture {
    explicit ControlFixture(const QString &programSub = "prog")
    {
        QDir(dir.path()).mkpath(programSub);
        QDir(dir.path()).mkpath("work");
        programFolder = dir.path() + "/" + programSub + "/";
        workFolder = dir.path() + "/work/";
        restart();
    }

    // A new process on the same files: fresh state, window and control.
    void restart()
    {
        control.reset();
        book = std::make_unique<ProjectBook>();
        view = std::make_unique<FakeView>();
        control = std::make_unique<WindowControl>(
            *book, *view, opener, clock, programFolder.toStdString(), workFolder.toStdString());
    }

    // The same folders with another window in place of the fake (the real
    // one, for the window tests): a fresh project book and a control bound
    // to that window.
    void restartOn(MainWindowView &window)
    {
        control.reset();
        book = std::make_unique<ProjectBook>();
        control = std::make_unique<WindowControl>(
            *book, window, opener, clock, programFolder.toStdString(), workFolder.toStdString());
    }

    QString iniFile() const { return programFolder + "projzeit.ini"; }
    QString gridFile() const { return workFolder + "gridsave.txt"; }
    QString reportFile() const { return programFolder + "auswertg.txt"; }

    static QByteArray read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void write(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }

    // Settings with the given count, and a table file of projects named
    // P1, P2, ... with work unit 5, step 15 and 10 booked minutes.
    void writeFiles(int count)
    {
        write(iniFile(), "[pos]\r\ntop=20\r\nleft=10\r\n[panzahl]\r\nanz=" +
                             QByteArray::number(count) + "\r\n[ontop]\r\nchecked=1\r\n");
        // Row count (at least 1000, as the program saves it) and 5 columns.
        const qint32 rows = qMax(1000, count + 1);
        QByteArray grid;
        for (const qint32 v : {rows, qint32(5)})
            for (int i = 0; i < 4; ++i)
                grid += char((v >> (8 * i)) & 0xFF);
        for (int r = 1; r <= count; ++r) {
            const QByteArray cells[] = {QByteArray::number(r), "P" + QByteArray::number(r), "5",
                                        "15", "10"};
            for (const auto &c : cells)
                grid += char(c.size() + 1) + c + '#';
        }
        write(gridFile(), grid);
    }

    std::string cell(int col, int row) const { return book->table().cell(col, row); }

    QTemporaryDir dir;
    QString programFolder;
    QString workFolder;
    RecordingOpener opener;
    FixedClock clock;
    std::unique_ptr<ProjectBook> book;
    std::unique_ptr<FakeView> view;
    std::unique_ptr<WindowControl> control;
};

// Runs a handler the way the window's error guard does: an error ends the
// handler, is reported in the error box, and the program goes on.
template <typename Handler> void guarded(MainWindowView &view, Handler handler)
{
    try {
        handler();
    } catch (const TaktomatError &e) {
        view.reportError(e.message(), e.path());
    }
}
