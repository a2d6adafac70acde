// The answer-tree builder over the codes and parent codes M.E.Doc delivers: one entry per
// line, "code|parent code". Properties: codes are read as a plain decimal integer reading reads
// them, and the tree equals one built the slow way the rule is stated: each entry appended to
// the first node, root first and depth first, whose code is its parent code.
#include "FuzzTarget.h"

#include "shell/AnswerTree.h"

#include <QRegularExpression>

#include <limits>
#include <optional>

namespace {

std::optional<int> plainInteger(const QString &text)
{
    static const QRegularExpression digits(QStringLiteral("^-?[0-9]+$"));
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok, 10);
    if (!ok || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(value);
}

AnswerTreeNode *firstWithCode(AnswerTreeNode &node, int code)
{
    if (node.code == code)
        return &node;
    for (AnswerTreeNode &child : node.children)
        if (AnswerTreeNode *found = firstWithCode(child, code))
            return found;
    return nullptr;
}

AnswerTreeNode slowTree(const QList<AnswerEntry> &list, const QString &rootText)
{
    AnswerTreeNode root{rootText, 0, {}};
    for (const AnswerEntry &entry : list) {
        const std::optional<int> code = plainInteger(entry.Code);
        const std::optional<int> parent = entry.ParentCode.isEmpty() ? 0 : plainInteger(entry.ParentCode);
        if (!code || !parent)
            continue;
        if (AnswerTreeNode *node = firstWithCode(root, *parent))
            node->children.append(AnswerTreeNode{entry.Caption, *code, {}});
    }
    return root;
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QList<AnswerEntry> list;
    const QStringList lines = QString::fromUtf8(fuzzBytes(data, size)).split(u'\n');
    for (const QString &line : lines) {
        const QStringList fields = line.split(u'|');
        AnswerEntry entry;
        entry.Code = fields.value(0);
        entry.ParentCode = fields.value(1);
        entry.Caption = line;
        entry.kind = fields.size() > 2 ? AnswerEntry::Kind::Answer : AnswerEntry::Kind::Query;
        list.append(entry);
        int code = 0;
        const bool parsed = parseAnswerCode(entry.Code, code);
        const std::optional<int> expected = plainInteger(entry.Code);
        FUZZ_CHECK(parsed == expected.has_value());
        FUZZ_CHECK(!parsed || code == *expected);
    }
    FUZZ_CHECK(buildAnswerTree(list, QStringLiteral("Запити")) == slowTree(list, QStringLiteral("Запити")));
    return 0;
}

QList<QByteArray> fuzzSeeds()
{
    return {"101|\n102|101|a\n103|0\n104|103|a\n105|101|a", "1|\n2|1\n3|2\n4|3\n5|4", "x|\n-1|\n2|-1",
            "2147483647|\n2147483648|\n-2147483648|\n-2147483649|\n 7|\n+7|\n-0|\n007|\n", "5|5\n5|\n6|5", "",
            "1|\n1|\n2|1", "1|\n2|1\n3|\n2|3\n4|2\n0|\n5|0"};
}
