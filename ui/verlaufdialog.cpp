#include "verlaufdialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace
{

// A date and time typed as written: "30.11.2026 23:59", "3.1.2026 9:05".
// QDateTimeEdit moves on to the next part by itself once a part is full
// ("30"), and then took the dot typed after it for a move of its own, past
// the month; here that dot is the one the user typed to move on. And digits
// typed over the whole text (Ctrl+A) or from its start go into the day,
// instead of being refused until a part is selected.
class TypedDateTimeEdit : public QDateTimeEdit
{
public:
    using QDateTimeEdit::QDateTimeEdit;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        const QString typed = event->text();
        const bool digit = typed.size() == 1 && typed[0].isDigit();
        const bool separator = typed.size() == 1 && QStringLiteral(".: ").contains(typed[0]);
        if (separator && m_movedOn) {
            m_movedOn = false;
            event->accept();
            return;
        }
        // Over the whole text (Ctrl+A) or at its start (Home): the first
        // digit goes into the first part.
        if (digit && (lineEdit()->selectedText() == text() ||
                      (!lineEdit()->hasSelectedText() && lineEdit()->cursorPosition() == 0)))
            setSelectedSection(sectionAt(0));
        const int before = currentSectionIndex();
        QDateTimeEdit::keyPressEvent(event);
        m_movedOn = digit && currentSectionIndex() != before;
    }
    void focusInEvent(QFocusEvent *event) override
    {
        m_movedOn = false;
        QDateTimeEdit::focusInEvent(event);
    }

private:
    bool m_movedOn = false; // the last digit filled a part and moved on
};

} // namespace

QDate toQt(const CivilDate &d)
{
    return QDate(d.year, d.month, d.day);
}

CivilDate fromQt(QDate d)
{
    return {d.year(), d.month(), d.day()};
}

QDateTime toQt(const LocalDateTime &t)
{
    return QDateTime(toQt(t.date), QTime(t.hour, t.minute));
}

LocalDateTime fromQt(const QDateTime &t)
{
    LocalDateTime l;
    l.date = fromQt(t.date());
    l.hour = t.time().hour();
    l.minute = t.time().minute();
    return l;
}

std::string noteOf(const QPlainTextEdit *edit)
{
    return edit->toPlainText().toStdString();
}

FormDialog::FormDialog(const QString &title, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(title);
    setObjectName(QStringLiteral("VerlaufDialog"));
    m_form = new QFormLayout;
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *ctrlEnter = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    connect(ctrlEnter, &QShortcut::activated, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(m_form);
    layout->addWidget(buttons);
}

void FormDialog::addRow(const QString &label, QWidget *field)
{
    field->setParent(this);
    auto *l = new QLabel(label, this);
    l->setBuddy(field);
    field->setAccessibleName(QString(label).remove(u'&').remove(u':'));
    m_form->addRow(l, field);
}

QDateTimeEdit *FormDialog::addTime(const QString &label, const QString &name,
                                   const LocalDateTime &t)
{
    auto *edit = new TypedDateTimeEdit(toQt(t));
    edit->setObjectName(name);
    edit->setDisplayFormat(dateTimeFormat);
    edit->setLocale(QLocale(QLocale::German, QLocale::Germany));
    edit->setCalendarPopup(true);
    return add(label, edit);
}

QPlainTextEdit *FormDialog::addNote(const std::string &note)
{
    auto *edit = new QPlainTextEdit(QString::fromStdString(note));
    edit->setObjectName(QStringLiteral("note"));
    edit->setTabChangesFocus(true);
    edit->setMinimumWidth(320);
    edit->setFixedHeight(edit->fontMetrics().lineSpacing() * 4 + 12);
    edit->setToolTip(QStringLiteral("Strg+Eingabe \u00fcbernimmt die Notiz"));
    return add(QStringLiteral("N&otiz:"), edit);
}
