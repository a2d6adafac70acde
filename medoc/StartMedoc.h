#pragma once

#include <QString>
#include <QStringList>

class Interaction;
struct LanguageTable;
struct TConnect;

// ProgID of M.E.Doc's automation server.
inline constexpr char kMedocProgId[] = "medoc.ZApplication";

// The login arguments in their fixed order, each only when its setting is not empty.
QStringList medocLoginArguments(const TConnect &c);

// Makes sure M.E.Doc runs and its automation server answers, starting Path_Medoc with the
// firm's login when none answers, then asking again every pollMs until it does (no upper
// limit). False when the program cannot be started, or when the user gives up waiting on the
// busy indicator. lng gives the busy indicator's text.
bool StartMedoc(const TConnect &c, int pollMs, const LanguageTable &lng, Interaction &ui);
