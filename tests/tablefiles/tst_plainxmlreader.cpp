// The sheet readers' own XML reader against QXmlStreamReader: for every document it takes, the
// same elements, namespaces, attributes and texts, whole or arriving a byte at a time; every
// document outside its plain form is declined (and so left to QXmlStreamReader).
#include "support/XmlTrace.h"

#include <QtTest>

class PlainXmlReaderTest : public QObject
{
    Q_OBJECT

private slots:
    void readsAsQtReads_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<bool>("taken");

        const QByteArray ods = "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                               "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
                               "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\">";
        QTest::newRow("declaration, line ends, references")
            << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<r a=\"1\" b='x&amp;y&#x41;&#66;'>"
                          "<c/>t&lt;x&gt;&quot;&apos;\r\nz\ry</r>")
            << true;
        QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF<?xml version='1.0'?><r>x</r>") << true;
        QTest::newRow("no declaration, space after") << QByteArray("<r/>\r\n \t") << true;
        QTest::newRow("namespaces: default, prefixed, redeclared, undeclared, xml:space")
            << QByteArray("<r xmlns=\"u:main\" xmlns:p=\"u:p\"><p:a p:x=\"1\" x=\"2\" xml:space=\"preserve\"><b xmlns=\"\"/>"
                          "<p:c xmlns:p=\"u:other\"><p:d/></p:c><p:e/></p:a></r>")
            << true;
        QTest::newRow("one prefix bound anew by siblings")
            << QByteArray("<r><a xmlns:p=\"u:1\"><p:x p:v=\"1\"/></a><b xmlns:p=\"u:2\"><p:y p:v=\"2\"/></b></r>") << true;
        QTest::newRow("attribute white space and references")
            << QByteArray("<r a=\"x\ty\r\nz&#9;w&#10;&#13;\" b=\"x>y\" c=\"\" d='\"'/>") << true;
        QTest::newRow("texts beyond ASCII") << QByteArray("<r>ТОВ «Ромашка» — Київ 😀 \xE2\x80\xA8</r>") << true;
        QTest::newRow("white space between elements") << QByteArray("<r> <a/>\n\t<b> </b> </r>") << true;
        QTest::newRow("brackets in text") << QByteArray("<r>a]b]]c] ]>d</r>") << true;
        QTest::newRow("element text, with and without children")
            << QByteArray("<r><v>1&amp;2</v><t>a<b>c<i>d</i></b>e</t><v/><skip><x>y</x><skip/></skip>z</r>") << true;
        QTest::newRow("an ods cell") << ods + "<table:table-cell office:value-type=\"float\" office:value=\"123\">"
                                              "<text:p>00000123<text:s text:c=\"2\"/></text:p></table:table-cell></office:document-content>"
                                     << true;

        // Outside the plain form, or broken.
        QTest::newRow("document type") << QByteArray("<!DOCTYPE r [<!ENTITY e \"x\">]><r>&e;</r>") << false;
        QTest::newRow("CDATA") << QByteArray("<r>a<![CDATA[<b>]]>c</r>") << false;
        QTest::newRow("comment") << QByteArray("<r>a<!--c-->b</r>") << false;
        QTest::newRow("processing instruction") << QByteArray("<r><?pi x?></r>") << false;
        QTest::newRow("another encoding") << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>\xE9</r>") << false;
        QTest::newRow("UTF-16") << QByteArray("\xFF\xFE<\0r\0/\0>\0", 10) << false;
        QTest::newRow("version 1.1") << QByteArray("<?xml version=\"1.1\"?><r/>") << false;
        QTest::newRow("space before the document") << QByteArray(" <r/>") << false;
        QTest::newRow("]]> in text") << QByteArray("<r>a]]>b</r>") << false;
        QTest::newRow("undeclared prefix") << QByteArray("<r><q:x/></r>") << false;
        QTest::newRow("attribute twice") << QByteArray("<r a='1' a='2'/>") << false;
        QTest::newRow("attribute twice by namespace")
            << QByteArray("<r xmlns:x='u' xmlns:y='u' x:a='1' y:a='2'/>") << false;
        QTest::newRow("empty prefixed namespace") << QByteArray("<r><a:x xmlns:a=''/></r>") << false;
        QTest::newRow("mismatched end") << QByteArray("<r><a></b></r>") << false;
        QTest::newRow("cut short") << QByteArray("<r><a>text") << false;
        QTest::newRow("cut inside a tag") << QByteArray("<r><a x=\"1") << false;
        QTest::newRow("second element") << QByteArray("<r/><r/>") << false;
        QTest::newRow("text after") << QByteArray("<r/>x") << false;
        QTest::newRow("control character") << QByteArray("<r>\x01</r>") << false;
        QTest::newRow("reference to U+0000") << QByteArray("<r>&#0;</r>") << false;
        QTest::newRow("reference to a surrogate") << QByteArray("<r>&#xD800;</r>") << false;
        QTest::newRow("unknown entity") << QByteArray("<r>&nbsp;</r>") << false;
        QTest::newRow("overlong UTF-8") << QByteArray("<r>\xC0\x80</r>") << false;
        QTest::newRow("UTF-8 surrogate") << QByteArray("<r>\xED\xA0\x80</r>") << false;
        QTest::newRow("U+FFFE") << QByteArray("<r>\xEF\xBF\xBE</r>") << false;
        QTest::newRow("stray byte") << QByteArray("<r>\xFF</r>") << false;
        QTest::newRow("< in a value") << QByteArray("<r a=\"<\"/>") << false;
        QTest::newRow("attributes run together") << QByteArray("<r a=\"1\"b=\"2\"/>") << false;
        QTest::newRow("name beyond ASCII") << QByteArray("<r><ім'я/></r>") << false;
        QByteArray many = "<r";
        for (int i = 0; i < 2000; ++i)
            many += " a" + QByteArray::number(i) + "=\"1\"";
        QTest::newRow("2,000 attributes") << many + "/>" << false;
        QTest::newRow("child where text is expected") << QByteArray("<r><v>a<b/></v></r>") << false;
    }
    void readsAsQtReads()
    {
        QFETCH(QByteArray, document);
        QFETCH(bool, taken);
        const QStringList qt = xmltrace::ofQt(document);
        const std::optional<QStringList> whole = xmltrace::ofPlain(document);
        const std::optional<QStringList> byteByByte = xmltrace::ofPlain(document, 1);
        QCOMPARE(bool(whole), taken);
        QCOMPARE(bool(byteByByte), taken);
        if (!taken) {
            // Left to QXmlStreamReader: for these it is an error, or something only it reads.
            return;
        }
        QVERIFY2(!qt.constLast().startsWith(QLatin1String("error")), qPrintable(qt.join(QLatin1Char('\n'))));
        QCOMPARE(*whole, qt);
        QCOMPARE(*byteByByte, qt);
    }

    // The attributes of an element stay as they were after the reader has moved on.
    void attributesOutliveTheElement()
    {
        const QByteArray document = "<r xmlns:t=\"u:t\"><row t:n=\"1\" s=\"a&amp;b\"><c s=\"x\"/><c s=\"y\"/></row></r>";
        PlainXmlReader xml(document.constData(), document.size());
        xml.readNext();
        xml.readNext();
        const PlainXmlAttributes row = xml.attributes();
        QList<PlainXmlAttributes> cells;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement())
                cells << xml.attributes();
        }
        QCOMPARE(row.value(QStringLiteral("u:t"), QLatin1String("n")), u"1");
        QCOMPARE(row.value(QLatin1String("s")), u"a&b");
        QVERIFY(row.value(QLatin1String("n")).isNull());
        QCOMPARE(cells.size(), 2);
        QCOMPARE(cells.at(0).value(QLatin1String("s")), u"x");
        QCOMPARE(cells.at(1).value(QLatin1String("s")), u"y");
    }
};

QTEST_GUILESS_MAIN(PlainXmlReaderTest)
#include "tst_plainxmlreader.moc"
