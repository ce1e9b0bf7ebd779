// Text files brought from spreadsheets and online banking: their encoding
// told apart, and their CSV rows read as a spreadsheet writes them.
#include <QTest>

#include "common/textencoding.h"

class TestTextEncoding : public QObject {
    Q_OBJECT
private slots:
    void detection_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("encoding");
        // Test text is written as UTF-8 in the source and converted, so no raw GBK bytes appear in
        // the file.
        const auto gbk = [](const char *s) { return TextEncoding::encodeGbk(QString::fromUtf8(s)); };
        QTest::newRow("ascii") << QByteArray("a,b\n") << int(TextEncoding::Encoding::Utf8);
        QTest::newRow("utf-8") << QByteArray("日期,摘要\n") << int(TextEncoding::Encoding::Utf8);
        // EF BB BF is the UTF-8 byte order mark. Detection must pass over it, and decode must drop
        // it, which the startsWith check below tests.
        QTest::newRow("utf-8 with mark")
            << QByteArray("\xEF\xBB\xBF日期\n") << int(TextEncoding::Encoding::Utf8);
        QTest::newRow("gbk") << gbk("日期,摘要,对方户名\n") << int(TextEncoding::Encoding::Gbk);
        // Two GBK characters that happen to be valid UTF-8 as well.
        QTest::newRow("short gbk, valid utf-8 too") << gbk("摘要") << int(TextEncoding::Encoding::Gbk);
    }
    void detection()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, encoding);
        // The encoding column is an int, so the enum is cast for both the compare and decode.
        QCOMPARE(int(TextEncoding::detect(bytes)), encoding);
        QString text;
        // decode reports success through its return value and writes the result into text.
        QVERIFY(TextEncoding::decode(bytes, TextEncoding::Encoding(encoding), text));
        QVERIFY(!text.startsWith(QChar(0xFEFF)));
    }

    void csv_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::newRow("plain") << "a,b\nc,d"
                               << "," << QList<QStringList>{{"a", "b"}, {"c", "d"}};
        // CRLF ends a row, and a trailing delimiter leaves an empty last cell. The final line end
        // adds no empty row.
        QTest::newRow("crlf and empty cells") << "a,,\r\n,b,\r\n"
                                              << "," << QList<QStringList>{{"a", "", ""}, {"", "b", ""}};
        QTest::newRow("quoted delimiter, quote and line end")
            << "\"1,200.00\",\"他说\"\"好\"\"\",\"两\n行\"\n"
            << "," << QList<QStringList>{{"1,200.00", "他说\"好\"", "两\n行"}};
        // Blanks before an opening quote are dropped, and the quote still opens a quoted cell.
        QTest::newRow("quote after blanks opens") << "  \"a,b\",c"
                                                  << "," << QList<QStringList>{{"a,b", "c"}};
        // A quote that is not the cell's first character stays in the text as written.
        QTest::newRow("quote inside a cell is text") << "5\"寸,b"
                                                     << "," << QList<QStringList>{{"5\"寸", "b"}};
        QTest::newRow("tab") << "a\tb,c\n"
                             << "\t" << QList<QStringList>{{"a", "b,c"}};
        // With no closing quote, everything to the end of the input becomes one cell.
        QTest::newRow("unclosed quote keeps the rest") << "\"a,b"
                                                       << "," << QList<QStringList>{{"a,b"}};
        QTest::newRow("nothing") << ""
                                 << "," << QList<QStringList>{};
    }
    void csv()
    {
        QFETCH(QString, text);
        QFETCH(QString, delimiter);
        QFETCH(QList<QStringList>, rows);
        // Only the first character of the delimiter column is passed as the delimiter.
        QCOMPARE(TextEncoding::parseCsv(text, delimiter.at(0)), rows);
    }
};

QTEST_MAIN(TestTextEncoding)
#include "tst_textencoding.moc"
