/*
 * Builds and runs the modal billing-data dialog. The constructor fills the sender fields, the tax
 * fields and the project table from a copy of BillingData. accept() runs takeFields(), which
 * checks the entries and copies them back into m_data. askForBilling() reads the billing file,
 * shows the dialog and writes data() back only when the dialog is accepted. Each table row is
 * matched to its entry through m_labels by row index, so the rows and the labels must stay in the
 * same order.
 */
#include "billingdialog.h"

#include "cp1252.h"
#include "money.h"
#include "taktomaterror.h"
#include "textcodec.h"
#include "timesheetamounts.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <map>

namespace
{

// These are the column indices of m_projects; the constructor creates exactly three columns, in
// this order.
enum ProjectColumn { NameColumn, RateColumn, ClientColumn };

QString fromUtf8(const std::string &text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string toUtf8(const QString &text)
{
    // Trims before encoding, so every value stored from a field loses its leading and trailing
    // whitespace.
    return text.trimmed().toUtf8().toStdString();
}

// A field with its label's access key; its accessible name is the label
// without the "&" and the colon.
template <typename Field>
Field *field(QFormLayout *form, const QString &label, Field *edit, const char *objectName)
{
    edit->setObjectName(QString::fromLatin1(objectName));
    // Removes every "&" and ":"; for example, "S&teuernummer:" gives the accessible name
    // "Steuernummer".
    edit->setAccessibleName(QString(label).remove(u'&').remove(u':'));
    auto *caption = new QLabel(label);
    // The buddy makes the label's access key move focus to the field.
    caption->setBuddy(edit);
    form->addRow(caption, edit);
    return edit;
}

// " | " between the lines of an address, as the billing file keeps them.
QString addressLines(const std::string &value)
{
    QStringList lines;
    for (const std::string &line : splitLines(value))
        lines << fromUtf8(line);
    return lines.join(u'\n');
}

// Reverses addressLines. Blank lines are dropped, and each line is trimmed and stripped of "|" so
// it cannot be read as the separator. For example, "Hauptstr. 1\n\n 12345 Ort " becomes "Hauptstr.
// 1 | 12345 Ort".
std::string joinedLines(const QString &text)
{
    QStringList lines;
    for (const QString &line : text.split(u'\n'))
        if (!line.trimmed().isEmpty())
            lines << line.trimmed().remove(u'|');
    return toUtf8(lines.join(QStringLiteral(" | ")));
}

QString notANumber(const QString &what, const QString &text)
{
    // The message names the field, quotes the rejected text and says that nothing was stored.
    return what + QStringLiteral(" \u201E") + text +
           QStringLiteral("\u201C ist keine Zahl \u2265 0 mit h\u00F6chstens zwei "
                          "Nachkommastellen (etwa 85,00).\nNichts wurde gespeichert.");
}

} // namespace

BillingDialog::BillingDialog(const BillingData &data, const std::vector<std::string> &projects,
                             QWidget *parent)
    : QDialog(parent), m_data(data)
{
    setObjectName(QStringLiteral("BillingDialog"));
    setWindowTitle(QStringLiteral("Abrechnungsdaten"));
    setModal(true);

    auto *senderBox = new QGroupBox(QStringLiteral("Absender"), this);
    auto *senderForm = new QFormLayout(senderBox);
    m_name = field(senderForm, QStringLiteral("&Name:"), new QLineEdit(fromUtf8(data.senderName)),
                   "name");
    m_address = field(senderForm, QStringLiteral("&Anschrift:"), new QPlainTextEdit, "anschrift");
    m_address->setPlainText(addressLines(data.senderAddress));
    m_address->setTabChangesFocus(true);
    // The address box is four text lines high, plus the frame on both sides and a small margin.
    m_address->setFixedHeight(m_address->fontMetrics().lineSpacing() * 4 +
                              2 * m_address->frameWidth() + 8);
    m_taxNumber = field(senderForm, QStringLiteral("S&teuernummer:"),
                        new QLineEdit(fromUtf8(data.taxNumber)), "steuernummer");
    m_vatId = field(senderForm, QStringLiteral("&USt-IdNr.:"), new QLineEdit(fromUtf8(data.vatId)),
                    "ustid");
    m_bank = field(senderForm, QStringLiteral("&Bankverbindung:"),
                   new QLineEdit(fromUtf8(data.bank)), "bank");

    auto *taxBox = new QGroupBox(QStringLiteral("Umsatzsteuer"), this);
    auto *taxForm = new QFormLayout(taxBox);
    m_taxRate = field(taxForm, QStringLiteral("Umsatzsteuer-Sat&z in %:"),
                      new QLineEdit(fromUtf8(data.taxRate)), "satz");
    m_smallBusiness = new QCheckBox(
        QStringLiteral("&Kleinunternehmer: keine Umsatzsteuer (\u00A7 19 UStG)"), taxBox);
    m_smallBusiness->setObjectName(QStringLiteral("kleinunternehmer"));
    m_smallBusiness->setAccessibleName(QStringLiteral("Kleinunternehmer"));
    m_smallBusiness->setChecked(data.smallBusiness);
    taxForm->addRow(m_smallBusiness);
    connect(m_smallBusiness, &QCheckBox::toggled, m_taxRate, &QWidget::setDisabled);
    // toggled fires only on a change, so the starting state of the rate field is set here.
    m_taxRate->setDisabled(data.smallBusiness);

    // Two projects of one name are kept apart as the sheet heads them:
    // "Ölwerk", "Ölwerk (2)".
    std::map<std::string, int> sameName;
    for (const std::string &name : projects) {
        ProjectSheet p;
        p.name = name;
        // Counts from 1 for the first project of a name; billingLabel turns this number into the
        // row's label.
        p.sameNameNumber = ++sameName[name];
        m_labels.push_back(billingLabel(p));
    }
    // One row per label, in the order of projects.
    m_projects = new QTableWidget(static_cast<int>(m_labels.size()), 3, this);
    m_projects->setObjectName(QStringLiteral("projekte"));
    m_projects->setAccessibleName(QStringLiteral("Projekte mit Stundensatz und Kunde"));
    m_projects->setHorizontalHeaderLabels({QStringLiteral("Projekt"),
                                           QStringLiteral("Stundensatz in \u20AC"),
                                           QStringLiteral("Kunde (Zeilen mit | getrennt)")});
    m_projects->verticalHeader()->hide();
    // Tab leaves the table instead of moving from cell to cell.
    m_projects->setTabKeyNavigation(false);
    m_projects->setSelectionMode(QAbstractItemView::SingleSelection);
    m_projects->setEditTriggers(QAbstractItemView::AllEditTriggers);
    for (int row = 0; row < static_cast<int>(m_labels.size()); ++row) {
        const std::string &label = m_labels[static_cast<std::size_t>(row)];
        const auto found = data.projects.find(label);
        auto *name = new QTableWidgetItem(fromUtf8(label));
        // Without ItemIsEditable the name column stays as built, so each row keeps matching its
        // label in m_labels.
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        m_projects->setItem(row, NameColumn, name);
        // A label the file does not have gets empty rate and client cells.
        m_projects->setItem(row, RateColumn,
                            new QTableWidgetItem(found == data.projects.end()
                                                     ? QString()
                                                     : fromUtf8(found->second.rate)));
        m_projects->setItem(row, ClientColumn,
                            new QTableWidgetItem(found == data.projects.end()
                                                     ? QString()
                                                     : fromUtf8(found->second.client)));
        m_projects->item(row, RateColumn)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    m_projects->horizontalHeader()->setSectionResizeMode(NameColumn, QHeaderView::ResizeToContents);
    m_projects->horizontalHeader()->setSectionResizeMode(RateColumn, QHeaderView::ResizeToContents);
    m_projects->horizontalHeader()->setStretchLastSection(true);
    m_projects->setMinimumWidth(520);
    // Starts on the first rate cell; an empty table has no cell to select.
    if (!m_labels.empty())
        m_projects->setCurrentCell(0, RateColumn);
    auto *projectsLabel = new QLabel(
        QStringLiteral("&Projekte (Stundensatz leer: kein Betrag auf dem Zeitnachweis):"), this);
    projectsLabel->setBuddy(m_projects);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *save =
        buttons->addButton(QStringLiteral("&Speichern"), QDialogButtonBox::AcceptRole);
    save->setObjectName(QStringLiteral("save"));
    // As the default button, Save is pressed by Enter.
    save->setDefault(true);
    buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(senderBox);
    layout->addWidget(taxBox);
    layout->addWidget(projectsLabel);
    layout->addWidget(m_projects, 1);
    layout->addWidget(buttons);
    m_name->setFocus();
}

bool BillingDialog::takeFields()
{
    // Shows the warning, focuses the offending widget and returns false, so each check can end
    // takeFields with return refuse(...).
    const auto refuse = [this](QWidget *where, const QString &message) {
        QMessageBox::warning(this, QStringLiteral("Abrechnungsdaten"), message);
        where->setFocus();
        return false;
    };
    // An edit still open in the table counts as typed.
    if (QWidget *editor = m_projects->focusWidget(); editor && editor != m_projects)
        m_projects->setFocus();

    // Works on a copy, so a refused entry leaves m_data unchanged. Starting from m_data keeps
    // everything this dialog does not show, including projects that are not in the table.
    BillingData d = m_data;
    const QString taxRate = m_taxRate->text().trimmed();
    // The tax rate must parse only while the small-business box is unchecked. When the box is
    // checked, a rate that does not parse is neither refused nor stored, and the previous
    // d.taxRate stays.
    if (!m_smallBusiness->isChecked() && !parseCents(toUtf8(taxRate)))
        return refuse(m_taxRate, notANumber(QStringLiteral("Der Umsatzsteuer-Satz"), taxRate));
    if (const auto percent = parseCents(toUtf8(taxRate)))
        d.taxRate = percentText(*percent).substr(0, percentText(*percent).size() - 2);
    for (int row = 0; row < m_projects->rowCount(); ++row) {
        const QString rate = m_projects->item(row, RateColumn)->text().trimmed();
        const auto cents = parseCents(toUtf8(rate));
        // An empty rate is accepted and stored as an empty string. Only non-empty text that
        // parseCents rejects is refused.
        if (!rate.isEmpty() && !cents) {
            // Selecting the cell first means the focus set by refuse lands on the offending row.
            m_projects->setCurrentCell(row, RateColumn);
            return refuse(m_projects, notANumber(QStringLiteral("Der Stundensatz f\u00FCr \u201E") +
                                                     m_projects->item(row, NameColumn)->text() +
                                                     QStringLiteral("\u201C,"),
                                                 rate));
        }
        // operator[] creates the entry when the file had no entry for this label yet.
        ProjectBilling &p = d.projects[m_labels[static_cast<std::size_t>(row)]];
        // The stored rate is the text centsText makes from the parsed cents, not the text that was
        // typed.
        p.rate = cents ? centsText(*cents) : std::string();
        p.client = toUtf8(m_projects->item(row, ClientColumn)->text());
    }
    d.senderName = toUtf8(m_name->text());
    d.senderAddress = joinedLines(m_address->toPlainText());
    d.taxNumber = toUtf8(m_taxNumber->text());
    d.vatId = toUtf8(m_vatId->text());
    d.bank = toUtf8(m_bank->text());
    d.smallBusiness = m_smallBusiness->isChecked();
    // Reached only after every number has parsed, so m_data changes either all at once or not at
    // all.
    m_data = std::move(d);
    return true;
}

void BillingDialog::accept()
{
    // A refused entry keeps the dialog open with everything that was typed.
    if (takeFields())
        QDialog::accept();
}

void askForBilling(QWidget *parent, const std::string &historyPath,
                   const std::vector<std::string> &projects)
{
    // The billing file's path is derived from the history path.
    const std::string path = billingFilePath(historyPath);
    // A file that cannot be read is not overwritten: the error box says so.
    BillingDialog dialog(readBillingFile(path), projects, parent);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Reached only when the dialog was accepted, at which point data() holds the fields taken by
    // takeFields.
    writeBillingFile(dialog.data(), path);
}
