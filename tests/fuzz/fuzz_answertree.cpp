// The answer-tree builder over the codes and parent codes M.E.Doc delivers: one entry per
// line, "code|parent code".
#include "FuzzTarget.h"

#include "shell/AnswerTree.h"

namespace {

int countNodes(const AnswerTreeNode &node)
{
    int n = 1;
    for (const AnswerTreeNode &child : node.children)
        n += countNodes(child);
    return n;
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
        if (parseAnswerCode(entry.Code, code))
            FUZZ_CHECK(QString::number(code) == entry.Code || entry.Code.startsWith(u'-') || entry.Code.startsWith(u'0'));
    }
    const AnswerTreeNode root = buildAnswerTree(list, QStringLiteral("Запити"));
    FUZZ_CHECK(root.code == 0);
    FUZZ_CHECK(countNodes(root) <= list.size() + 1);
    return 0;
}

QList<QByteArray> fuzzSeeds()
{
    return {"101|\n102|101|a\n103|0\n104|103|a\n105|101|a", "1|\n2|1\n3|2\n4|3\n5|4", "x|\n-1|\n2|-1",
            "2147483647|\n2147483648|\n 7|\n", "5|5\n5|\n6|5", "", "1|\n1|\n2|1"};
}
