#pragma once

#include "timesheetcommand.h"

#include <QDate>
#include <QDialog>

#include <string>
#include <vector>

class DocumentOpener;
class MainWindowView;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QRadioButton;

// The small modal dialog of "Zeitnachweis…": which month (this one, the last
// one, any other), all projects or one, and the form of the file (the page to
// view and print, or the CSV for a spreadsheet). It shows the name of the file
// the choice gives and, while a run is going, that the run is not on the
// sheet yet. Every control has an access key; Enter writes and opens, Escape
// cancels. It only asks: the sheet is written by writeTimeSheetFile.
class TimeSheetDialog : public QDialog
{
    Q_OBJECT

public:
    // projects: the labels of the table's projects (Windows-1252,
    // WindowControl::projectLabels: "Müller & Söhne (2)" where two share a
    // name), offered once each in the order a German reader expects. today: the local date, for
    // "dieser Monat" and "letzter Monat".
    TimeSheetDialog(const std::vector<std::string> &projects, bool runGoing, QDate today,
                    QWidget *parent = nullptr);

    // The whole chosen month, and the chosen project (its label's bytes).
    TimeSheetRequest request() const;
    TimeSheetFileForm form() const;

private:
    QDate chosenMonth() const;
    void showFileName();

    QDate m_today;
    std::vector<std::string> m_projects; // as offered, after "alle Projekte"
    QRadioButton *m_thisMonth = nullptr;
    QRadioButton *m_lastMonth = nullptr;
    QRadioButton *m_otherMonth = nullptr;
    QDateEdit *m_month = nullptr;
    QComboBox *m_project = nullptr;
    QRadioButton *m_html = nullptr;
    QRadioButton *m_csv = nullptr;
    QCheckBox *m_eachRun = nullptr;
    QLabel *m_fileName = nullptr;
};

// "Zeitnachweis…" once its save point has run: the dialog, then the file
// beside the working folder's history (the sheet of `sources`: with a shared
// folder, of every machine's history there), handed to the desktop's opener. A file that cannot be
// written is reported in the error box; an opener that fails gets the file's
// full path shown, to open it by hand. Cancelling writes nothing.
void askForTimeSheet(QWidget *parent, MainWindowView &view, DocumentOpener &opener,
                     const TimeSheetSources &sources, const std::vector<std::string> &projects,
                     bool runGoing, QDate today);
