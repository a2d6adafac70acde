#pragma once

#include "core/AnswerEntry.h"

#include <QList>
#include <QString>

// One node of the certificates tree: its text and the document code it stands for.
struct AnswerTreeNode
{
    QString text;
    int code = 0;
    QList<AnswerTreeNode> children;

    bool operator==(const AnswerTreeNode &) const = default;
};

// The tree of a period's queries and answers under a root of code 0. Entries are placed in
// list order, each as the last child of the first node (root first, then depth first) whose
// code equals its ParentCode, so a parent must come before its children; an entry without
// such a node is dropped. An empty ParentCode counts as "0" (a query). An entry whose Code or
// ParentCode is not a decimal integer (optional "-", digits only, no blanks, within int) is
// dropped, and so are the entries below it.
// The root's text, the same in both languages.
QString AnswerTreeRootText();

AnswerTreeNode buildAnswerTree(const QList<AnswerEntry> &list, const QString &rootText);

// Code text as the tree reads it; false for anything but a plain decimal integer.
bool parseAnswerCode(const QString &text, int &code);
