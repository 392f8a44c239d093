#pragma once

#include <QLabel>

// A label of the window. It shows its text with the ampersand convention of
// menus (a single "&" is not shown and underlines the next character, "&&"
// shows one "&"), and it takes the width and height of its text whenever the
// text is set: a right-aligned label keeps its right edge and grows to the
// left, any other keeps its left edge. It does not wrap or elide; a text wider
// than its panel is cut off at the panel's border.
//
// Its accessible name is the text as shown (without the ampersands of the
// convention), after a caption when one is given: a value label of the
// monitor reads "aktuelle Arbeitszeit: 00:12" to a screen reader, not a bare
// "00:12".
class TextLabel : public QLabel
{
    Q_OBJECT

public:
    TextLabel(const QString &text, Qt::Alignment horizontal, QWidget *parent);

    // Sets the text and fits the label to it (QLabel::setText does not fit).
    void setCaption(const QString &text);

    // The text as it is shown: "&&" as "&", a single "&" left out.
    QString shownText() const;

    // Puts the caption of a value (with its separator, "aktuelle
    // Arbeitszeit: ") before the shown text in the accessible name.
    void setAccessibleCaption(const QString &caption);

    // Shows the whole text as the tool tip and the accessible description,
    // for a label whose text may be cut off at its panel's border.
    void setWholeTextAsToolTip(bool on);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void nameForScreenReaders();

    QString m_accessibleCaption;
    bool m_wholeTextAsToolTip = false;
};
