#include "shell/AnswerTree.h"

#include <QTest>

namespace {

const QString rootText = QStringLiteral("Інформаційні довідки");

AnswerEntry entry(const QString &code, const QString &parent, const QString &caption = {})
{
    AnswerEntry e;
    e.Code = code;
    e.ParentCode = parent;
    e.Caption = caption.isEmpty() ? QStringLiteral("doc ") + code : caption;
    e.kind = parent.isEmpty() || parent == QLatin1String("0") ? AnswerEntry::Kind::Query : AnswerEntry::Kind::Answer;
    return e;
}

AnswerTreeNode node(const QString &text, int code, const QList<AnswerTreeNode> &children = {})
{
    return AnswerTreeNode{text, code, children};
}

AnswerTreeNode leaf(int code)
{
    return node(QStringLiteral("doc %1").arg(code), code);
}

// The tree as one line, e.g. "0[17[18],19]", so a failing comparison shows what was built.
QString shape(const AnswerTreeNode &n)
{
    QString text = QString::number(n.code);
    if (!n.children.isEmpty()) {
        QStringList parts;
        for (const AnswerTreeNode &child : n.children)
            parts << shape(child);
        text += u'[' + parts.join(u',') + u']';
    }
    return text;
}

}

class TestAnswerTree : public QObject
{
    Q_OBJECT

private slots:
    void shapes_data();
    void shapes();
    void textsAndCodesOfNodes();
    void emptyListGivesRootOnly();
    void firstMatchingNodeInTreeOrderTakesTheChild();
    void parseCode_data();
    void parseCode();
};

void TestAnswerTree::shapes_data()
{
    QTest::addColumn<QList<AnswerEntry>>("list");
    QTest::addColumn<QString>("expected");

    QTest::newRow("query then its answer")
        << QList<AnswerEntry>{entry("17", "0"), entry("18", "17")} << "0[17[18]]";
    QTest::newRow("answer before its query is dropped")
        << QList<AnswerEntry>{entry("18", "17"), entry("17", "0")} << "0[17]";
    QTest::newRow("empty parent is a query")
        << QList<AnswerEntry>{entry("17", ""), entry("18", "17")} << "0[17[18]]";
    QTest::newRow("two queries, answers in mixed order")
        << QList<AnswerEntry>{entry("1", "0"), entry("2", "0"), entry("3", "2"), entry("4", "1"), entry("5", "2")}
        << "0[1[4],2[3,5]]";
    QTest::newRow("answer to a query outside the period is dropped")
        << QList<AnswerEntry>{entry("306", "201"), entry("401", "0")} << "0[401]";
    QTest::newRow("a child of an answer goes below the answer")
        << QList<AnswerEntry>{entry("1", "0"), entry("2", "1"), entry("3", "2")} << "0[1[2[3]]]";
    QTest::newRow("negative codes are decimal integers")
        << QList<AnswerEntry>{entry("-5", "0"), entry("6", "-5")} << "0[-5[6]]";
    QTest::newRow("leading zeros read as the number")
        << QList<AnswerEntry>{entry("017", "0"), entry("18", "17")} << "0[17[18]]";
    QTest::newRow("non-numeric code is dropped, and its children with it")
        << QList<AnswerEntry>{entry("abc", "0"), entry("7", "abc"), entry("8", "0")} << "0[8]";
    QTest::newRow("non-numeric parent code is dropped")
        << QList<AnswerEntry>{entry("1", "0"), entry("2", "1x"), entry("3", "1")} << "0[1[3]]";
    QTest::newRow("blanks are not part of a decimal code")
        << QList<AnswerEntry>{entry(" 1", "0"), entry("2", " 0"), entry("3", "0 "), entry("4", "0")} << "0[4]";
    QTest::newRow("empty code is dropped")
        << QList<AnswerEntry>{entry("", "0"), entry("4", "0")} << "0[4]";
    QTest::newRow("code beyond the integer range is dropped")
        << QList<AnswerEntry>{entry("99999999999", "0"), entry("4", "0")} << "0[4]";
    QTest::newRow("a sign alone, or a decimal point, is no code")
        << QList<AnswerEntry>{entry("-", "0"), entry("1.5", "0"), entry("+2", "0"), entry("4", "0")} << "0[4]";
    QTest::newRow("code 0 under the root takes no children from it")
        << QList<AnswerEntry>{entry("0", "0"), entry("5", "0")} << "0[0,5]";
}

void TestAnswerTree::shapes()
{
    QFETCH(QList<AnswerEntry>, list);
    QFETCH(QString, expected);
    QCOMPARE(shape(buildAnswerTree(list, rootText)), expected);
}

void TestAnswerTree::textsAndCodesOfNodes()
{
    const QList<AnswerEntry> list{
        entry("301", "0", QStringLiteral("Запит по контрагентам 04.03.2016")),
        entry("302", "301", QStringLiteral("Відповідь на запит по контрагентам 10.03.2016")),
        entry("303", "", QStringLiteral("Запит по контрагентам 11.03.2016")),
    };
    const AnswerTreeNode expected = node(
        rootText, 0,
        {node(QStringLiteral("Запит по контрагентам 04.03.2016"), 301,
              {node(QStringLiteral("Відповідь на запит по контрагентам 10.03.2016"), 302)}),
         node(QStringLiteral("Запит по контрагентам 11.03.2016"), 303)});
    QCOMPARE(buildAnswerTree(list, rootText), expected);
}

void TestAnswerTree::emptyListGivesRootOnly()
{
    const AnswerTreeNode tree = buildAnswerTree({}, rootText);
    QCOMPARE(tree, node(rootText, 0));
}

void TestAnswerTree::firstMatchingNodeInTreeOrderTakesTheChild()
{
    // Code 5 appears twice: under query 1 (added later) and as query 5 (added first). Walking
    // from the root, the node below query 1 comes first, so it takes the answer.
    const QList<AnswerEntry> list{entry("1", "0"), entry("5", "0"), entry("5", "1"), entry("9", "5")};
    const AnswerTreeNode expected = node(rootText, 0, {node("doc 1", 1, {node("doc 5", 5, {leaf(9)})}), leaf(5)});
    QCOMPARE(buildAnswerTree(list, rootText), expected);
}

void TestAnswerTree::parseCode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("code");
    QTest::newRow("plain") << "17" << true << 17;
    QTest::newRow("zero") << "0" << true << 0;
    QTest::newRow("negative") << "-3" << true << -3;
    QTest::newRow("largest int") << "2147483647" << true << 2147483647;
    QTest::newRow("too large") << "2147483648" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("letters") << "1a" << false << 0;
    QTest::newRow("hex") << "0x10" << false << 0;
    QTest::newRow("blank inside") << "1 2" << false << 0;
    QTest::newRow("arabic-indic digits") << QStringLiteral("\u0661\u0662") << false << 0;
}

void TestAnswerTree::parseCode()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, code);
    int parsed = -12345;
    QCOMPARE(parseAnswerCode(text, parsed), ok);
    QCOMPARE(parsed, ok ? code : -12345);
}

QTEST_GUILESS_MAIN(TestAnswerTree)
#include "tst_answertree.moc"
