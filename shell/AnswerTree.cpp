#include "shell/AnswerTree.h"

#include <QHash>

namespace {

using NodePath = QList<int>;  // child indices from the root

AnswerTreeNode &nodeAt(AnswerTreeNode &root, const NodePath &path)
{
    AnswerTreeNode *node = &root;
    for (const int i : path)
        node = &node->children[i];
    return *node;
}

}

bool parseAnswerCode(const QString &text, int &code)
{
    if (text.isEmpty())
        return false;
    const int start = text.startsWith(u'-') ? 1 : 0;
    if (start == text.size())
        return false;
    for (int i = start; i < text.size(); ++i) {
        if (text.at(i) < u'0' || text.at(i) > u'9')
            return false;
    }
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok)
        return false;
    code = value;
    return true;
}

QString AnswerTreeRootText()
{
    return QStringLiteral("Інформаційні довідки");
}

AnswerTreeNode buildAnswerTree(const QList<AnswerEntry> &list, const QString &rootText)
{
    AnswerTreeNode root{rootText, 0, {}};
    // Depth-first order of nodes is the order of their paths, and paths never change once
    // made, so the first node of a code is simply the smallest path seen for it.
    QHash<int, NodePath> firstNodeOf;
    firstNodeOf.insert(0, NodePath());
    for (const AnswerEntry &entry : list) {
        int code = 0;
        int parentCode = 0;
        if (!parseAnswerCode(entry.Code, code))
            continue;
        if (!entry.ParentCode.isEmpty() && !parseAnswerCode(entry.ParentCode, parentCode))
            continue;
        const auto parent = firstNodeOf.constFind(parentCode);
        if (parent == firstNodeOf.constEnd())
            continue;
        NodePath path = parent.value();
        AnswerTreeNode &parentNode = nodeAt(root, path);
        path.append(int(parentNode.children.size()));
        parentNode.children.append(AnswerTreeNode{entry.Caption, code, {}});
        const auto known = firstNodeOf.find(code);
        if (known == firstNodeOf.end())
            firstNodeOf.insert(code, path);
        else if (path < known.value())
            known.value() = path;
    }
    return root;
}
