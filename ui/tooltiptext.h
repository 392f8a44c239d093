#pragma once

#include <QString>
#include <QTextDocument>

// A tool tip that shows the text as it is: Qt renders a tool tip that looks
// like rich text as rich text, which would turn a name such as "<b>x</b>"
// into a bold "x". Such a text goes in escaped, as a paragraph that keeps
// its blanks and does not wrap.
inline QString plainToolTip(const QString &text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() +
           QStringLiteral("</p>");
}
