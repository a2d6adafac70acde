#pragma once

#include <QString>

// Whether any top-level window of the desktop, visible or not, has a title containing title
// (letter case counts). Only the first 127 characters of each title take part, as the program
// has always read them. The empty text matches nothing.
bool IF_Run_Prog(const QString &title);
