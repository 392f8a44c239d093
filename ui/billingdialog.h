#pragma once

#include "billingfile.h"

#include <QDialog>

#include <string>
#include <vector>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QTableWidget;

// The dialog of "Abrechnungsdaten…": who bills (name, address, tax number or
// VAT id, bank), the value-added tax (its rate, or none for a small
// business), and a table of the projects of the table with their hourly rate
// and client. Every field has an access key and an accessible name; Enter
// saves, Escape cancels. A rate or tax rate that is no number ≥ 0 with at
// most two decimals is refused with a message naming it, and nothing is
// saved. It only asks: the file is written by askForBilling.
class BillingDialog : public QDialog
{
    Q_OBJECT

public:
    // projects: the table's names (Windows-1252), in the table's order.
    BillingDialog(const BillingData &data, const std::vector<std::string> &projects,
                  QWidget *parent = nullptr);

    // What was entered, the file's other sections kept (after accept()).
    BillingData data() const { return m_data; }

    // The billing file's label of each project row ("Ölwerk (2)", UTF-8).
    const std::vector<std::string> &labels() const { return m_labels; }

    void accept() override;

private:
    // Takes the fields into m_data; false, with a message shown and the bad
    // field focused, where a number is none.
    bool takeFields();

    BillingData m_data;
    std::vector<std::string> m_labels;
    QLineEdit *m_name = nullptr;
    QPlainTextEdit *m_address = nullptr;
    QLineEdit *m_taxNumber = nullptr;
    QLineEdit *m_vatId = nullptr;
    QLineEdit *m_bank = nullptr;
    QLineEdit *m_taxRate = nullptr;
    QCheckBox *m_smallBusiness = nullptr;
    QTableWidget *m_projects = nullptr;
};

// "Abrechnungsdaten…": the dialog on the billing file beside the history;
// saved through the atomic write. A file that cannot be read or written is
// reported in the error box. Cancelling writes nothing.
void askForBilling(QWidget *parent, const std::string &historyPath,
                   const std::vector<std::string> &projects);
