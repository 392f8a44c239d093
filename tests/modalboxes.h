#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <deque>
#include <functional>
#include <vector>

// Answers the modal message boxes that the window opens, one after the other,
// from a timer on the event loop, so a test never blocks on a box. Each box
// is recorded (icon, caption, text, buttons, default button) and then
// answered by the next answer in the queue; a box beyond the queue is
// answered with Escape.
class ModalBoxes : public QObject
{
public:
    using Answer = std::function<void(QMessageBox &)>;

    struct Seen {
        QMessageBox::Icon icon;
        QString title;
        QString text;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton;
    };

    static Answer click(QMessageBox::StandardButton button)
    {
        return [button](QMessageBox &box) { box.button(button)->click(); };
    }
    static Answer key(Qt::Key key)
    {
        return [key](QMessageBox &box) { QTest::keyClick(&box, key); };
    }
    static Answer closeBox()
    {
        return [](QMessageBox &box) { box.close(); };
    }

    explicit ModalBoxes(std::deque<Answer> answers = {}) : m_answers(std::move(answers))
    {
        connect(&m_timer, &QTimer::timeout, this, &ModalBoxes::look);
        m_timer.start(5);
    }

    std::vector<Seen> seen;

private:
    void look()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        QMessageBox::StandardButtons buttons;
        for (QAbstractButton *b : box->buttons())
            buttons |= box->standardButton(b);
        QAbstractButton *byDefault = box->defaultButton();
        seen.push_back({box->icon(), box->windowTitle(), box->text(), buttons,
                        byDefault ? box->standardButton(byDefault) : QMessageBox::NoButton});
        Answer answer = key(Qt::Key_Escape);
        if (!m_answers.empty()) {
            answer = m_answers.front();
            m_answers.pop_front();
        }
        answer(*box);
    }

    std::deque<Answer> m_answers;
    QTimer m_timer;
};
