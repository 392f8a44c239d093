#pragma once

#include "localdatetime.h"

#include <QDateTime>
#include <QDateTimeEdit>
#include <QDialog>
#include <QString>

#include <string>

class QFormLayout;
class QPlainTextEdit;

// The small dialogs of the "Verlauf" window's actions: labelled fields, OK
// and Abbrechen, and its date and time fields that take a moment typed as
// written.

// "30.11.2026 23:59"
inline const QString dateTimeFormat = QStringLiteral("dd.MM.yyyy HH:mm");

// The local dates and minutes as Qt's fields hold them, and back.
QDateTime toQt(const LocalDateTime &t);
LocalDateTime fromQt(const QDateTime &t);
QDate toQt(const CivilDate &d);
CivilDate fromQt(QDate d);

// A small modal dialog of labelled fields, OK and Abbrechen: Enter takes it
// (Ctrl+Enter inside a note), Escape cancels.
class FormDialog : public QDialog
{
public:
    FormDialog(const QString &title, QWidget *parent);

    template <class Field> Field *add(const QString &label, Field *field)
    {
        addRow(label, field);
        return field;
    }
    // A date and time field that takes a moment typed as written.
    QDateTimeEdit *addTime(const QString &label, const QString &name, const LocalDateTime &t);
    QPlainTextEdit *addNote(const std::string &note);

private:
    void addRow(const QString &label, QWidget *field);

    QFormLayout *m_form = nullptr;
};

// The note's text as the history keeps it (UTF-8).
std::string noteOf(const QPlainTextEdit *edit);
