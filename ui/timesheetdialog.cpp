/*
 * Builds the modal dialog that chooses a month, a project and a file form for the time sheet, and
 * then turns the choice into a written and opened file. The constructor wires every control to two
 * handlers. offerClientCopy keeps the client's-copy box in step with the project and the form.
 * showFileName rebuilds the file-name label from request() and form(). Those two readers turn the
 * widgets' current state into a TimeSheetRequest and a TimeSheetFileForm. askForTimeSheet runs the
 * dialog and hands the choice to writeTimeSheetFile. It then reports a failure or unread shared
 * files before passing the written path to the opener.
 */
#include "timesheetdialog.h"

#include "billingdialog.h"
#include "cp1252.h"
#include "documentopener.h"
#include "errorguard.h"
#include "mainwindowview.h"
#include "textcodec.h"
#include "timesheetnames.h"
#include "verlaufdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace
{

// A German locale for the month names in the radio labels and for the date edit.
QLocale german()
{
    return QLocale(QLocale::German, QLocale::Germany);
}

// Only the month and year of `month` count, so any day of November 2026 gives the month's German
// name followed by "2026".
QString monthText(QDate month)
{
    return german().monthName(month.month()) + u' ' + QString::number(month.year());
}

// Once each, in the order of the sheet (germanNameLess): case and accents
// ignored, numbers by value ("Kunde 2" before "Kunde 10").
std::vector<std::string> offeredNames(std::vector<std::string> names)
{
    // The sort brings byte-equal labels next to each other, so std::unique can remove the repeats;
    // the erase then cuts off the leftover tail.
    std::sort(names.begin(), names.end(),
              [](const std::string &a, const std::string &b) { return germanNameLess(a, b); });
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

// The accessible name drops the access-key marker, so "&Projekt:" is read out as "Projekt:".
QRadioButton *radio(const QString &text, QWidget *parent)
{
    auto *button = new QRadioButton(text, parent);
    button->setAccessibleName(QString(text).remove(u'&'));
    return button;
}

} // namespace

// m_projects is sorted and deduplicated here, once. Combo box item i (for i > 0) stands for
// m_projects[i - 1], because item 0 is "alle Projekte". request() depends on that offset.
TimeSheetDialog::TimeSheetDialog(const std::vector<std::string> &projects, bool runGoing,
                                 QDate today, QWidget *parent)
    : QDialog(parent), m_today(today), m_projects(offeredNames(projects))
{
    setObjectName(QStringLiteral("TimeSheetDialog"));
    setWindowTitle(QStringLiteral("Zeitnachweis"));
    setModal(true);

    auto *monthBox = new QGroupBox(QStringLiteral("Monat"), this);
    m_thisMonth = radio(QStringLiteral("&dieser Monat: ") + monthText(today), monthBox);
    m_lastMonth = radio(
        QStringLiteral("&letzter Monat: ") + monthText(toQt(monthBefore(fromQt(today)))), monthBox);
    m_otherMonth = radio(QStringLiteral("&anderer Monat:"), monthBox);
    // The edit starts on the first of today's month, and its format shows only month and year. The
    // day it holds therefore never appears on screen.
    m_month = new QDateEdit(QDate(today.year(), today.month(), 1), monthBox);
    m_month->setLocale(german());
    m_month->setDisplayFormat(QStringLiteral("MM.yyyy"));
    m_month->setCalendarPopup(true);
    m_month->setAccessibleName(QStringLiteral("anderer Monat (Monat.Jahr)"));
    // "dieser Monat" is the default choice. chosenMonth() falls back to today when neither other
    // button is checked.
    m_thisMonth->setChecked(true);
    auto *otherRow = new QHBoxLayout;
    otherRow->addWidget(m_otherMonth);
    otherRow->addWidget(m_month);
    otherRow->addStretch();
    auto *months = new QVBoxLayout(monthBox);
    months->addWidget(m_thisMonth);
    months->addWidget(m_lastMonth);
    months->addLayout(otherRow);

    m_project = new QComboBox(this);
    m_project->setAccessibleName(QStringLiteral("Projekt"));
    // Index 0 means all projects; every later index is one project.
    m_project->addItem(QStringLiteral("alle Projekte"));
    for (const std::string &name : m_projects)
        m_project->addItem(fromCp1252(name));
    // A name may hold up to 254 characters: the box keeps a sensible width
    // and its list shows each name whole.
    m_project->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_project->setMinimumContentsLength(24);
    auto *projectLabel = new QLabel(QStringLiteral("&Projekt:"), this);
    projectLabel->setBuddy(m_project);

    auto *formBox = new QGroupBox(QStringLiteral("Ausgabe"), this);
    m_html = radio(QStringLiteral("&HTML-Seite zum Ansehen und Drucken"), formBox);
    m_csv = radio(QStringLiteral("&CSV-Datei f\u00fcr die Tabellenkalkulation"), formBox);
    m_pdf = radio(QStringLiteral("PD&F zum Anh\u00e4ngen an eine Rechnung"), formBox);
    // HTML is the default form; form() also returns Html when neither CSV nor PDF is checked.
    m_html->setChecked(true);
    m_clientCopy = new QCheckBox(
        QStringLiteral("Ausfertigung f\u00fcr den &Kunden: ohne Arbeitseinheit, Summenrundung und "
                       "\u00c4nderungen von Hand"),
        formBox);
    m_clientCopy->setObjectName(QStringLiteral("clientCopy"));
    m_clientCopy->setAccessibleName(QStringLiteral("Ausfertigung f\u00fcr den Kunden"));
    m_clientCopy->setAccessibleDescription(
        QStringLiteral("nur f\u00fcr ein Projekt: ohne Arbeitseinheit, Summenrundung und "
                       "\u00c4nderungen von Hand"));
    m_eachRun = new QCheckBox(
        QStringLiteral("&Einzelnachweis: jede Zeitnahme mit Beginn, Ende, Minuten und Notiz"),
        formBox);
    m_eachRun->setObjectName(QStringLiteral("eachRun"));
    m_eachRun->setAccessibleName(QStringLiteral("Einzelnachweis"));
    m_eachRun->setAccessibleDescription(
        QStringLiteral("jede Zeitnahme mit Beginn, Ende, Minuten und Notiz"));
    auto *forms = new QVBoxLayout(formBox);
    forms->addWidget(m_html);
    forms->addWidget(m_csv);
    forms->addWidget(m_pdf);
    forms->addWidget(m_eachRun);
    forms->addWidget(m_clientCopy);

    m_fileName = new QLabel(this);
    m_fileName->setObjectName(QStringLiteral("fileName"));
    m_fileName->setTextFormat(Qt::PlainText);
    m_fileName->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *projectRow = new QFormLayout;
    projectRow->addRow(projectLabel, m_project);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *write = buttons->addButton(QStringLiteral("&Schreiben und \u00f6ffnen"),
                                            QDialogButtonBox::AcceptRole);
    write->setObjectName(QStringLiteral("write"));
    // As the default button, it is what Enter triggers, so Enter writes and opens the sheet.
    write->setDefault(true);
    buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("cancel"));
    // ActionRole does not close the dialog. askForTimeSheet connects this button itself, so the
    // billing data can be edited while the dialog stays open.
    m_billing =
        buttons->addButton(QStringLiteral("A&brechnungsdaten\u2026"), QDialogButtonBox::ActionRole);
    m_billing->setObjectName(QStringLiteral("billing"));
    m_billing->setAccessibleName(QStringLiteral("Abrechnungsdaten"));
    // Only the accept path makes exec() return Accepted; askForTimeSheet writes a sheet on nothing
    // else.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(monthBox);
    layout->addLayout(projectRow);
    layout->addWidget(formBox);
    layout->addWidget(m_fileName);
    // The notice and its icon appear only while a run is going, because such a run is not counted
    // on the sheet yet.
    if (runGoing) {
        auto *notice = new QLabel(
            QStringLiteral("Die laufende Zeitnahme steht noch nicht im Zeitnachweis: ihre "
                           "Minuten kommen hinzu, sobald sie mit BREAK beendet ist."),
            this);
        notice->setObjectName(QStringLiteral("runGoing"));
        notice->setWordWrap(true);
        auto *icon = new QLabel(this);
        // The information icon is scaled to the style's small-icon size, so it sits level with the
        // wrapped notice text.
        const int side = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
        icon->setPixmap(style()
                            ->standardIcon(QStyle::SP_MessageBoxInformation, nullptr, this)
                            .pixmap(side, side));
        icon->setAlignment(Qt::AlignTop);
        auto *row = new QHBoxLayout;
        row->addWidget(icon);
        row->addWidget(notice, 1);
        layout->addLayout(row);
    }
    // Adds one extra layout spacing, setting the buttons a little apart from the controls above
    // them.
    layout->addSpacing(layout->spacing());
    layout->addWidget(buttons);
    // The dialog takes its size hint and cannot be resized. The wrapped notice and the file-name
    // label therefore settle the width.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Changing the other month chooses it; every choice shows its file name.
    connect(m_month, &QDateEdit::dateChanged, this, [this] { m_otherMonth->setChecked(true); });
    // The client's copy is one project's; a PDF of one project is made for
    // the client unless the box is cleared.
    const auto offerClientCopy = [this] {
        // Index 0 is "alle Projekte", so any higher index means a single project.
        const bool oneProject = m_project->currentIndex() > 0;
        m_clientCopy->setEnabled(oneProject);
        // Every change of form or project resets the box. For example, with one project and PDF
        // chosen it is checked; switching to CSV clears it, even if the user had ticked it.
        m_clientCopy->setChecked(oneProject && m_pdf->isChecked());
    };
    for (QRadioButton *button : {m_html, m_csv, m_pdf})
        connect(button, &QRadioButton::toggled, this, offerClientCopy);
    connect(m_project, &QComboBox::currentIndexChanged, this, offerClientCopy);
    // Called once so the starting state holds: with all projects selected, the box is disabled and
    // cleared.
    offerClientCopy();
    // toggled fires both for the button being left and for the one being chosen, so a switch runs
    // showFileName twice with the same result.
    for (QRadioButton *button : {m_thisMonth, m_lastMonth, m_otherMonth, m_html, m_csv, m_pdf})
        connect(button, &QRadioButton::toggled, this, &TimeSheetDialog::showFileName);
    connect(m_clientCopy, &QCheckBox::toggled, this, &TimeSheetDialog::showFileName);
    connect(m_month, &QDateEdit::dateChanged, this, &TimeSheetDialog::showFileName);
    connect(m_project, &QComboBox::currentIndexChanged, this, &TimeSheetDialog::showFileName);
    connect(m_eachRun, &QCheckBox::toggled, this, &TimeSheetDialog::showFileName);
    // Fills the label before the dialog is first shown, since no signal has fired yet.
    showFileName();
    m_thisMonth->setFocus();
}

// Returns some day within the chosen month, not always the first of it. request() turns it into
// the whole month.
QDate TimeSheetDialog::chosenMonth() const
{
    if (m_lastMonth->isChecked())
        return toQt(monthBefore(fromQt(m_today)));
    if (m_otherMonth->isChecked())
        return m_month->date();
    return m_today;
}

TimeSheetRequest TimeSheetDialog::request() const
{
    TimeSheetRequest r;
    // For example, an other month of 03.2026 gives from = 1 March 2026 and to = the last day of
    // March.
    r.from = firstOfMonth(fromQt(chosenMonth()));
    r.to = lastOfMonth(r.from);
    const int chosen = m_project->currentIndex();
    if (chosen > 0) {
        r.oneProject = true;
        // The minus one skips the "alle Projekte" item; see the constructor.
        r.project = m_projects[static_cast<std::size_t>(chosen - 1)];
    }
    r.eachRun = m_eachRun->isChecked();
    // Checked again here so a client's copy is only ever requested for one project, whatever state
    // the box is in.
    r.clientCopy = r.oneProject && m_clientCopy->isChecked();
    return r;
}

TimeSheetFileForm TimeSheetDialog::form() const
{
    // The three radios share one group box, so at most one is checked; CSV is tested before PDF.
    return m_csv->isChecked()   ? TimeSheetFileForm::Csv
           : m_pdf->isChecked() ? TimeSheetFileForm::Pdf
                                : TimeSheetFileForm::Html;
}

// Rebuilt from request() and form() on every change, so the label always names the file that
// writing would produce.
void TimeSheetDialog::showFileName()
{
    // The name is ASCII (project names spelt out in letters and digits).
    m_fileName->setText(QStringLiteral("Datei: ") +
                        QString::fromStdString(timeSheetFileName(request(), form())) +
                        QStringLiteral(" im Arbeitsordner"));
}

// The dialog lives on the stack for the whole call. That keeps the by-reference captures in the
// billing lambda valid while exec() runs.
void askForTimeSheet(QWidget *parent, MainWindowView &view, DocumentOpener &opener,
                     const TimeSheetSources &sources, const std::vector<std::string> &projects,
                     bool runGoing, QDate today)
{
    TimeSheetDialog dialog(projects, runGoing, today, parent);
    // The rates and the sender can be set on the way to the sheet.
    QObject::connect(dialog.billingButton(), &QPushButton::clicked, &dialog, [&] {
        runGuarded(view, [&] { askForBilling(&dialog, sources.localHistory, projects); });
    });
    // Cancel or Escape returns here before anything is written.
    if (dialog.exec() != QDialog::Accepted)
        return;
    // today becomes the sheet's creation date.
    const TimeSheetFile file =
        writeTimeSheetFile(sources, dialog.request(), dialog.form(), fromQt(today));
    // An empty path means nothing was written. The UTF-8 error text is converted to Windows-1252
    // before the view shows it.
    if (file.path.empty()) {
        std::string message;
        utf8ToCp1252(file.error, message);
        view.reportError(message);
        return;
    }
    if (!file.sheet.notRead.empty()) {
        // A conflict copy holds runs the sheet does not count: said before
        // the file opens, whichever form it has (a CSV cannot say it).
        std::string names;
        for (const std::string &name : file.sheet.notRead)
            names += "\n" + name;
        std::string text;
        utf8ToCp1252("Im gemeinsamen Ordner nicht gelesen (etwa Konfliktkopien eines "
                     "Sync-Programms; ihre Zeitnahmen z\xC3\xA4hlt der Zeitnachweis nicht):" +
                         names,
                     text);
        view.showInformation("Taktomat", text);
    }
    // A successful open ends the call; otherwise the path is shown so the user can open the file
    // by hand.
    if (opener.open(file.path))
        return;
    const std::string before = "Der Zeitnachweis konnte nicht ge\xF6"
                               "ffnet werden.\n"
                               "Bitte die Datei von Hand \xF6"
                               "ffnen:\n";
    // The pair marks where the path starts in the shown text (after `before`) and how long it is.
    view.showInformation("Taktomat", before + file.path, {before.size(), file.path.size()});
}
