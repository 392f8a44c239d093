#pragma once

#include "absence.h"

#include <QDialog>

class QLabel;

// The question on return from an absence: "Abwesend von 12:03 bis 13:10 (67
// Minuten)." with the answers "Mitzählen", "Nicht zählen" and "Nicht zählen
// und beenden". It does not block the main window, and the run goes on while
// it is open. Enter, Escape and its close button give "Nicht zählen": a
// question nobody answers never bills the absence.
class AbsenceQuestion : public QDialog
{
    Q_OBJECT

public:
    explicit AbsenceQuestion(QWidget *parent);

    // Shows the question with this text, or puts the text into it while it
    // is open; "Nicht zählen" holds the keyboard focus.
    void ask(const QString &text);

signals:
    void answered(AbsenceAnswer answer);

protected:
    void reject() override;

private:
    void answer(AbsenceAnswer answer);

    QLabel *m_text = nullptr;
};
