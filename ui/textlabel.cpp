/*
 * Fits the label to its text and keeps the screen-reader name in step with it: setCaption,
 * setAccessibleCaption and setWholeTextAsToolTip each end in nameForScreenReaders, which builds
 * the name from shownText. Size and painting both use Qt::TextShowMnemonic, so the measured size
 * matches what is drawn.
 */
#include "textlabel.h"

#include "tooltiptext.h"

#include <QPainter>

TextLabel::TextLabel(const QString &text, Qt::Alignment horizontal, QWidget *parent)
    : QLabel(text, parent)
{
    setAlignment(horizontal | Qt::AlignTop);
    setTextFormat(Qt::PlainText);
}

void TextLabel::setCaption(const QString &text)
{
    const QRect old = geometry();
    setText(text);
    const QSize size = sizeHint();
    // "Projektname" right-aligned on 181: a longer name moves the left edge.
    const int left =
        alignment().testFlag(Qt::AlignRight) ? old.x() + old.width() - size.width() : old.x();
    setGeometry(left, old.y(), size.width(), size.height());
    nameForScreenReaders();
}

QString TextLabel::shownText() const
{
    const QString raw = text();
    QString shown;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        // The pre-increment skips the "&" and appends the character after it: "A&&B" gives "A&B",
        // "&F" gives "F".
        if (raw[i] == u'&' && ++i == raw.size())
            break; // a lone "&" at the end underlines nothing and shows nothing
        shown += raw[i];
    }
    return shown;
}

void TextLabel::setAccessibleCaption(const QString &caption)
{
    m_accessibleCaption = caption;
    nameForScreenReaders();
}

void TextLabel::setWholeTextAsToolTip(bool on)
{
    m_wholeTextAsToolTip = on;
    nameForScreenReaders();
}

void TextLabel::nameForScreenReaders()
{
    const QString shown = shownText();
    setAccessibleName(m_accessibleCaption + shown);
    if (m_wholeTextAsToolTip) {
        setToolTip(plainToolTip(shown));
        setAccessibleDescription(shown);
    }
}

QSize TextLabel::sizeHint() const
{
    return fontMetrics().size(Qt::TextShowMnemonic, text());
}

QSize TextLabel::minimumSizeHint() const
{
    // Equal to sizeHint, so a layout never squeezes the label below its text.
    return sizeHint();
}

void TextLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    painter.drawText(contentsRect(), static_cast<int>(alignment()) | Qt::TextShowMnemonic, text());
}
