/*
 * Shows a non-modal question with a label and three answer buttons. ask puts in the text and shows
 * or raises the dialog. Each button, Escape and the close button all go through answer. answer
 * hides the dialog and emits answered with one AbsenceAnswer.
 */
#include "absencequestion.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

AbsenceQuestion::AbsenceQuestion(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AbsenceQuestion"));
    setWindowTitle(QStringLiteral("Abwesenheit"));
    setModal(false);
    // A question of fixed size: a title and a close button, nothing to maximise.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    auto *layout = new QVBoxLayout(this);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("AbsenceText"));
    layout->addWidget(m_text);

    auto *buttons = new QHBoxLayout;
    // The object names set from this table are how ask finds the "Nicht zählen" button.
    const struct {
        const char *name;
        QString caption;
        AbsenceAnswer answer;
    } answers[] = {
        {"BMitzaehlen", QStringLiteral("&Mitz\u00e4hlen"), AbsenceAnswer::Count},
        {"BNichtZaehlen", QStringLiteral("&Nicht z\u00e4hlen"), AbsenceAnswer::Drop},
        {"BNichtZaehlenBeenden", QStringLiteral("Nicht z\u00e4hlen und &beenden"),
         AbsenceAnswer::DropAndEnd},
    };
    for (const auto &a : answers) {
        auto *button = new QPushButton(a.caption, this);
        button->setObjectName(QString::fromLatin1(a.name));
        // Enter gives "Nicht zählen" whichever button has the focus; the
        // space bar presses the focused one.
        button->setAutoDefault(false);
        if (a.answer == AbsenceAnswer::Drop)
            button->setDefault(true);
        const AbsenceAnswer given = a.answer;
        // given is captured by value, so each button reports its own answer.
        connect(button, &QPushButton::clicked, this, [this, given] { answer(given); });
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    // The dialog takes the layout's size hint as its fixed size, so it resizes as the text
    // changes.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void AbsenceQuestion::ask(const QString &text)
{
    m_text->setText(text);
    if (!isVisible()) {
        show();
        // Focus is set only when the dialog first shows, so new text arriving while it is open
        // leaves the focus where the user put it.
        findChild<QPushButton *>(QStringLiteral("BNichtZaehlen"))->setFocus(Qt::OtherFocusReason);
    }
    raise();
    activateWindow();
}

void AbsenceQuestion::reject()
{
    // Escape and the close button call reject; here they answer Drop instead of only closing.
    answer(AbsenceAnswer::Drop);
}

void AbsenceQuestion::answer(AbsenceAnswer answer)
{
    // The dialog is hidden before the signal, so a slot that calls ask again shows it afresh and
    // sets the focus.
    hide();
    emit answered(answer);
}
