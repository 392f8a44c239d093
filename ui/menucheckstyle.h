#pragma once

#include <QProxyStyle>

// The style of the window's menus: a checkable item shows its check mark
// only while it is set. A clear mark draws nothing, as on an item that
// carries none, where Qt's Fusion style would draw an empty check box. The
// text keeps its place either way, so the items of a menu stay aligned.
class MenuCheckStyle : public QProxyStyle
{
    Q_OBJECT

public:
    using QProxyStyle::QProxyStyle;

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
};
