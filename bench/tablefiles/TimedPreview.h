#pragma once

// The choice-to-preview benchmarks' one measured step: the import of a chosen file, timed from
// the choice to the moment its preview would show the whole sheet. What the import told the
// user is printed, so a figure of -1 says why.
#include "shell/GridLoading.h"
#include "shell/StringGridModel.h"
#include "support/FakeInteraction.h"
#include "ui/LanguageTable.h"

#include <QElapsedTimer>

#include <cstdio>
#include <exception>

// load: LoadXLS or LoadODS. Seconds, or -1 when no preview of `rows` rows came.
template <typename Load>
double secondsToPreview(Load load, const QString &file, int rows, const QString &scratch, const LanguageTable &lng)
{
    StringGridModel grid({});
    QList<QueryRow> loaded;
    SheetCells cells;
    FakeInteraction ui;
    double seconds = -1;
    QElapsedTimer clock;
    clock.start();
    try {
        load(file, loaded, cells, grid, scratch, lng, ui, [&](const SheetCells &sheet, QList<QueryRow> &) {
            if (sheet.rows == rows)
                seconds = clock.nsecsElapsed() / 1e9;
            return false;
        });
    } catch (const std::exception &) {
    }
    for (const FakeInteraction::Shown &shown : ui.dialogs)
        std::fprintf(stderr, "the import said: %s\n", qPrintable(shown.text));
    return seconds;
}
