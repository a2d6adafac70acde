#pragma once

#include "core/QueryRow.h"
#include "core/SelectDokum.h"

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

class IniFile;
class Interaction;
class QObject;
struct LanguageTable;
class ScriptHost;
struct TConnect;

// What the selection window's controls say: source, direction, kind and period.
struct SelectionChoice
{
    bool medoc = true;      // SBMed pressed
    bool onec = false;      // SB1C pressed
    bool outgoing = true;   // ButtonMode down
    QString kind;           // text of CB1
    QString dateFrom;       // texts of DateEdit1 and DateEdit2
    QString dateTo;
};

// The five document kinds of a direction, in list order.
QStringList DocumentKinds(bool outgoing, const LanguageTable &lng);
// The plural word a kind shows in the label; empty for a text that is none of the ten kinds.
QString KindLabelWord(const QString &kind, const LanguageTable &lng);
// The direction button's caption.
QString DirectionCaption(bool outgoing, const LanguageTable &lng);
// "Вибрати вихідні податкові накладні з M.E.Doc IS за період з 01.01.2016 по 31.01.2016."
QString SelectionLabel(const SelectionChoice &choice, const LanguageTable &lng);

// Whether the firm's settings name a kind of 1C connection.
bool OneCConfigured(const TConnect &c);

// What the window keeps in section "FormLoadFromIS" of SETTINGS.INI.
struct SelectionWindowState
{
    bool geometrySaved = false;  // "Left" was present and not -1
    QRect geometry{0, 0, 10, 10};
    QList<int> sg1ColWidths;
    QString cb1Text;
    int cb1ItemIndex = 1;
    bool sbMedDown = true;
    bool sb1CDown = false;
    bool buttonModeDown = true;
    QString startDate = QStringLiteral("__.__.____");
    QString finishDate = QStringLiteral("__.__.____");
};
// When "Left" is missing or -1 nothing else is read and every value keeps its default.
SelectionWindowState ReadSelectionWindowState(const IniFile &ini, int columns);
void WriteSelectionWindowState(IniFile &ini, const SelectionWindowState &state);
// Writes the state into SETTINGS.INI of the program folder; a file that cannot be written
// reaches the general error report.
void SaveSelectionWindowState(const QString &programFolder, const SelectionWindowState &state,
                              const LanguageTable &lng, Interaction &ui);

enum class ListOutcome {
    NotAsked,         // a date field empty (nothing said), or refused with a message
    Listed,           // rows hold the documents read (none when no source is chosen)
    MedocNotStarted,  // the message was shown
};

// "Показати": checks the period and the kind before M.E.Doc is asked anything, then starts
// M.E.Doc and reads its register, with the busy indicator. An error of M.E.Doc is thrown as
// TamblinError with the busy indicator closed; the rows read before it stay in rows.
// medocStartPollMs: how often a starting M.E.Doc is asked whether it answers.
ListOutcome ListDocuments(const SelectionChoice &choice, const TConnect &c, int medocStartPollMs,
                          const LanguageTable &lng, Interaction &ui, TSelectDokum &rows, QObject *owner,
                          ScriptHost *host = nullptr, const QString &workFolder = {});

// One grid row as "Далі" sees it: the tick column and the EDRPOU column.
struct TickedCell
{
    QString tick;
    QString edrpou;
};

struct HandOver
{
    QList<QueryRow> rows;  // one per EDRPOU, in ascending text order, only the code filled
    int duplicates = 0;    // ticked rows left out because their code came earlier
};
// The ticked rows' counterparties, each code once. Codes that differ only in characters other
// than digits ("1234 5678", "12345678") are the same code: the first one ticked is kept.
HandOver TickedCounterparties(const QList<TickedCell> &cells);

// "Далі": replaces loadedRows with the hand-over and says how many duplicates were left out.
void HandOverTicked(const QList<TickedCell> &cells, QList<QueryRow> &loadedRows, const LanguageTable &lng,
                    Interaction &ui, QObject *owner);
