#include "DialogLayout.h"

#include <QRegularExpression>

#include <algorithm>

DialogLayout DialogLayout::compute(int textWidth, int lineHeight, int lineCount,
                                   DialogButtons buttons, const QRect &owner)
{
    DialogLayout l;
    const int textHeight = std::max(0, lineHeight) * std::max(0, lineCount);
    textWidth = std::max(0, textWidth);

    l.width = std::max(textWidth + 42, MinWidth);
    l.height = std::max(textHeight + 55, MinHeight);
    l.buttonTop = l.height - 36;

    for (int b = int(DialogButton::Yes); b <= int(DialogButton::Close); ++b)
        if (buttons & buttonBit(static_cast<DialogButton>(b)))
            l.shownButtons.append(static_cast<DialogButton>(b));
    const int n = int(l.shownButtons.size());

    // A row of buttons wider than the text widens the window; the label then spans it.
    if (n * ButtonStep + 10 > l.width) {
        l.width = n * ButtonStep + 10;
        l.labelWidth = l.width - 42;
    } else {
        l.labelWidth = textWidth;
    }
    l.labelHeight = textHeight;

    // Integer division truncates toward zero, as the window placement expects.
    l.left = owner.x() + (owner.width() - l.width) / 2;
    l.top = owner.y() + (owner.height() - l.height) / 2;

    const int firstLeft = (l.width - n * ButtonStep + 10) / 2;
    for (int k = 0; k < n; ++k)
        l.buttonLefts.append(firstLeft + k * ButtonStep);

    l.closeResult = closeResultFor(buttons);
    return l;
}

DialogButton DialogLayout::closeResultFor(DialogButtons buttons)
{
    bool found = false;
    DialogButton result = DialogButton::Cancel;
    for (DialogButton b : {DialogButton::No, DialogButton::OK, DialogButton::Cancel, DialogButton::Ignore}) {
        if (buttons & buttonBit(b)) {
            result = b;
            found = true;
        }
    }
    if (found)
        return result;
    if (buttons & buttonBit(DialogButton::Close))
        return DialogButton::Close;
    if (buttons & buttonBit(DialogButton::Abort))
        return DialogButton::Abort;
    return DialogButton::Cancel;
}

QStringList DialogLayout::splitLines(const QString &text)
{
    if (text.isEmpty())
        return {};
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(breaks);
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

DialogLayout::TextSize DialogLayout::measureText(const QString &text, int lineHeight,
                                                 const std::function<int(const QString &)> &lineWidth)
{
    TextSize s;
    const QStringList lines = splitLines(text);
    s.lineCount = int(lines.size());
    s.height = s.lineCount * lineHeight;
    // The widest line, not the one with the most characters: in a proportional font a shorter
    // line can be wider, and a label sized to a narrower line would cut that line off.
    for (const QString &line : lines)
        s.width = std::max(s.width, lineWidth(line));
    return s;
}

QRect DialogLayout::marqueeGeometry(int textWidth, const QRect &mainWindow)
{
    const int width = std::max(0, textWidth) + MarqueeExtraWidth;
    const int left = mainWindow.x() + mainWindow.width() / 2 - width / 2;
    const int top = mainWindow.y() + (mainWindow.height() - MarqueeHeight) / 2;
    return QRect(left, top, width, MarqueeHeight);
}
