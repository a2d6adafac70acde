#pragma once

#include "ui/Interaction.h"

#include <QList>
#include <QRect>
#include <QString>

#include <functional>

// Geometry of the message dialog and the busy indicator, computed from measured text so that it
// can be checked without any window. All coordinates are client-area pixels.
struct DialogLayout
{
    static constexpr int IconSize = 32;
    static constexpr int LabelLeft = 37;
    static constexpr int LabelTop = 5;
    static constexpr int ButtonWidth = 100;
    static constexpr int ButtonHeight = 25;
    static constexpr int ButtonStep = 110;
    static constexpr int MinWidth = 213;
    static constexpr int MinHeight = 77;

    int width = 0;
    int height = 0;
    int left = 0;         // window position, centred over the owner
    int top = 0;
    int labelWidth = 0;
    int labelHeight = 0;
    int buttonTop = 0;
    QList<DialogButton> shownButtons;  // in DialogButton order
    QList<int> buttonLefts;            // one per shown button
    DialogButton closeResult = DialogButton::Cancel; // what closing the window without a button returns

    // textWidth/lineHeight/lineCount as measured by measureText(); owner is the client
    // rectangle of the window the dialog is centred over.
    static DialogLayout compute(int textWidth, int lineHeight, int lineCount,
                                DialogButtons buttons, const QRect &owner);

    // The answer of a dialog closed by its close box: the last shown of No, OK, Cancel and
    // Ignore; failing those Close, then Abort, and otherwise Cancel, so a dismissed dialog
    // never reads as a positive answer and never repeats an earlier call's answer.
    static DialogButton closeResultFor(DialogButtons buttons);

    // The text split into lines the way the dialog shows it (CR LF, LF or CR; a break at the
    // very end adds no empty line). An empty text has no lines.
    static QStringList splitLines(const QString &text);

    struct TextSize
    {
        int width = 0;      // widest line in pixels
        int height = 0;     // line height times line count
        int lineCount = 0;
    };
    static TextSize measureText(const QString &text, int lineHeight,
                                const std::function<int(const QString &)> &lineWidth);

    // The busy indicator: designed 441 x 86; its width follows the text and it is centred over
    // the main window (halves truncated).
    static constexpr int MarqueeDesignWidth = 441;
    static constexpr int MarqueeHeight = 86;
    static constexpr int MarqueeExtraWidth = 94;
    static QRect marqueeGeometry(int textWidth, const QRect &mainWindow);
};
