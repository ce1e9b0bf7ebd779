// dunvell-cli run as a process against small books, the way a user runs it.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "common/textencoding.h"
#include "desks/desks.h"
#include "reports/cashjournal.h"
#include "reports/listreports.h"
#include "reports/moneyledger.h"
#include "reports/reconciliation.h"
#include "reportengine/tableexport.h"
#include "store/bookfactory.h"
#include "store/booklocation.h"
#include "store/booklock.h"
#include "store/database.h"
#include "store/files.h"
#include "store/settings.h"
#include "support/testbook.h"

namespace {
// Outcome of one run of the command-line program: the exit code (-1 when the process did not exit
// normally), standard output and error decoded as UTF-8, and the undecoded output bytes, which
// byte-for-byte export comparisons need.
struct Run {
    int code = -1;
    QString out, err;
    QByteArray raw; // standard output as written
};

const char *Heading = "日期,类型,单据编号,往来单位,经手人,帐户,收款帐户,科目,金额,备注,摘要,说明,实收实付\n";

// Three vouchers over two partners, cash and bank.
const char *GoodVouchers = "2024-3-1,收入单,QT20240301001,华南商行,qorvu,现金,,销售收入,300,,,,\n"
                           "2024-3-1,收入单,QT20240301001,华南商行,qorvu,现金,,服务收入,200.50,,,,400\n"
                           "2024-3-2,现金支出,,,超级管理员,,,房租,100,,三月房租,,\n"
                           "2024-3-3,往来支出,,北方五金,qorvu,银行存款,,采购支出,80,,,,80\n"
                           "2024-3-4,提现转帐,,,qorvu,现金,银行存款,,150,,,,\n";
} // namespace

// Runs the command-line program as a child process against a book in a temporary folder, and
// inspects the book directly with the sqlite3 shell. init rebuilds the book before every test, so
// each test starts from the same four vouchers.
class TestCli : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Data folder passed with --data on every run. freshBook sets it, and serverBook moves it to a
    // folder naming a server book.
    QString data;

    static QString program()
    {
        // Expects the program to be built next to the test executable.
        return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("dunvell-cli"));
    }

    Run cli(QStringList args)
    {
        // Appended after the caller's arguments, so every run targets the test's book whatever the
        // command.
        args << QStringLiteral("--data") << data;
        QProcess p;
        p.setProcessChannelMode(QProcess::SeparateChannels);
        p.start(program(), args);
        // Closing standard input means any confirmation prompt reads end of file rather than
        // waiting. That is the "not on a terminal" case that restore without --yes relies on.
        p.closeWriteChannel();
        // A run still going after two minutes aborts the whole test program rather than failing
        // only one test.
        if (!p.waitForFinished(120000))
            qFatal("dunvell-cli did not finish");
        const QByteArray raw = p.readAllStandardOutput();
        // A crash or kill gives code -1, so it can never match an expected exit code of 0 to 5.
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(raw),
                QString::fromUtf8(p.readAllStandardError()), raw};
    }

    // Runs one or more SQL statements straight on the SQLite book file, bypassing the program's
    // own rules. Tests use it to damage the book on purpose.
    void sql(const QString &statement)
    {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {QDir(data).filePath(Files::MainBook), statement});
        QVERIFY(p.waitForFinished(30000));
        QVERIFY2(p.exitCode() == 0, qPrintable(QString::fromUtf8(p.readAllStandardError())));
    }

    // Returns the sqlite3 shell's output with surrounding whitespace removed: one value per line,
    // columns joined by '|', and an empty string when no row matches.
    QString value(const QString &query)
    {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {QDir(data).filePath(Files::MainBook), query});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }

    // Writes Heading plus body under the temporary folder, replacing any earlier file of that
    // name, and returns its path. With gbk the UTF-8 text is re-encoded, so the import must detect
    // the encoding itself.
    QString csvFile(const QString &name, const QByteArray &body, bool gbk = false)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        const QByteArray text = QByteArray(Heading) + body;
        f.write(gbk ? TextEncoding::encodeGbk(QString::fromUtf8(text)) : text);
        return path;
    }

    // Every table's rows, to tell a changed book from an unchanged one.
    QString fingerprint()
    {
        // The operation log customer_czrz is not among these tables, so log entries that backup
        // and restore add do not change the fingerprint.
        QStringList parts;
        for (const char *t : {"customer_lc", "customer_lsz_total", "customer_lsz_xj", "customer_lsz_bank",
                              "customer_lsz_wlfx", "customer_wldw", "setting"})
            parts << value(QStringLiteral("select * from %1 order by 1").arg(QString::fromLatin1(t)));
        // Tables are joined in the fixed order above, so two fingerprints are equal only if every
        // listed table holds the same rows.
        return parts.join(u'\n');
    }

    // Builds the book every test begins with. It adds two partners, sets cash to 1000 and bank to
    // 500 as both opening and current balance, and sets the company name. It then imports the five
    // CSV rows, which share one voucher number between two rows and so post 4 vouchers.
    void freshBook(bool withVouchers = true)
    {
        data = dir.filePath(QStringLiteral("data"));
        // Removes the previous test's folder, so no book or lock survives into the next test.
        QDir(data).removeRecursively();
        QVERIFY(BookFactory::createDataFolder(data));
        sql(QStringLiteral("insert into customer_wldw(单位名称,简称,parentid,sys,pro) values"
                           "('华南商行','HN','22','0','det'),('北方五金','BF','24','0','det');"
                           "update setting set restr='1000' where setname in ('initcash','yecash');"
                           "update setting set restr='500' where setname in ('initbankmoney','bankmoney');"
                           "update customer_coinfo set cval='晨光商店' where cname='公司名称';"));
        // Without vouchers, the book holds only the partners and balances from the SQL above.
        if (withVouchers) {
            const Run r =
                cli({QStringLiteral("import"), QStringLiteral("--yes"), csvFile("good.csv", GoodVouchers)});
            QVERIFY2(r.code == 0, qPrintable(r.err));
        }
    }

    // A new book on an empty database of the server, made by the command
    // line, its data folder the one the commands use from now on.
    PgConnection serverBook(const QString &folder)
    {
        // Only the database name is filled in; the rest of the connection is left to the defaults
        // the test support gives PgConnection.
        PgConnection server;
        server.dbname = TestBook::emptyDatabase();
        data = dir.filePath(folder);
        const Run r = cli({QStringLiteral("create"), QStringLiteral("--postgres"),
                           QStringLiteral("dbname=") + server.dbname});
        // Every server test depends on this book, so a failed create aborts the program instead of
        // failing one check.
        if (r.code != 0)
            qFatal("create --postgres failed: %s", qPrintable(r.err));
        return server;
    }

private slots:
    // Runs before each test, so damage done by one test never reaches the next.
    void init() { freshBook(); }

    void checkPassesAClearBook()
    {
        const Run r = cli({QStringLiteral("check")});
        QCOMPARE(r.code, 0);
        QVERIFY(r.out.startsWith(QStringLiteral("检查通过")));
        // Four vouchers from five CSV rows, because the two 2024-3-1 receipt rows share
        // QT20240301001.
        QCOMPARE(value("select count(*) from customer_lc"), QStringLiteral("4"));
    }

    // Each row breaks one rule of the book with raw SQL and names a fragment that check's report
    // must contain. The vouchers referred to are the numbers the import gave the fixture rows,
    // such as XF20240302001 for the cash payment on 2024-3-2.
    void checkCatchesEachViolation_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("expected");
        QTest::newRow("voucher without its journal")
            << "delete from customer_lsz_total where 单据编号='XF20240302001'"
            << "单据 XF20240302001（现金支出）缺少流水帐";
        QTest::newRow("voucher without its cash row")
            << "delete from customer_lsz_xj where 单据编号='QT20240301001'"
            << "缺少现金日记帐";
        QTest::newRow("voucher without its ledger rows")
            << "delete from customer_lsz_wlfx where djno='QT20240301001'"
            << "单据 QT20240301001（收入单）缺少往来帐 customer_lsz_wlfx中的记录";
        QTest::newRow("voucher without its bank row")
            << "delete from customer_lsz_bank where 单据编号='YF20240303001'"
            << "单据 YF20240303001（往来支出）缺少银行日记帐 customer_lsz_bank中的记录";
        QTest::newRow("journal row without voucher")
            << "insert into customer_lsz_bank(录入时间,金额,余额,单据编号) "
               "values('2024-3-5',0,0,'YF20990101001')"
            << "银行日记帐有 1 行记录的单据 YF20990101001 不存在";
        // Deleting the voucher itself leaves its two ledger rows, the purchase and the payment,
        // pointing at nothing.
        QTest::newRow("ledger row without voucher")
            << "delete from customer_lc where 单据编号='YF20240303001'"
            << "往来帐有 2 行记录的单据 YF20240303001 不存在";
        // Cash journal total is +400 received, -100 rent and -150 transferred to bank, giving 150.
        // So yecash should be 1000 + 150 = 1150.00, and 1250.51 is off by 100.51.
        QTest::newRow("cash balance drifted") << "update setting set restr='1250.51' where setname='yecash'"
                                              << "现金余额 yecash=1250.51，但期初 initcash=1000.00 "
                                                 "加日记帐合计 150.00 应为 1150.00（相差 100.51）";
        // Bank should be 500 - 80 + 150 = 570. Setting 0 is expected to be reported starting with
        // this text.
        QTest::newRow("bank balance drifted") << "update setting set restr='0' where setname='bankmoney'"
                                              << "银行存款余额 bankmoney=0.00";
        // The partner's ledger has debit 500.5 from the two receipt lines and credit 400 actually
        // received. Raising jsum by one gives 501.5, which no longer matches.
        QTest::newRow("partner totals")
            << "update customer_wldw set jsum=jsum+1 where 单位名称='华南商行'"
            << "往来单位“华南商行”的合计 jsum=501.5、dsum=400 与往来帐合计 借 500.5、贷 400 不符";
        // Only the last ledger row of the partner is altered, and its running balance is compared
        // with debit minus credit, 500.5 - 400 = 100.5.
        QTest::newRow("last running balance")
            << "update customer_lsz_wlfx set ye=99 where 编号=(select max(编号) from customer_lsz_wlfx where "
               "djno='QT20240301001')"
            << "往来单位“华南商行”最后一行的余额 ye=99，但往来帐合计为 100.5";
        QTest::newRow("ledger rows of a removed partner")
            << "delete from customer_wldw where 单位名称='北方五金'"
            << "往来帐有 2 行记录的往来单位 id=";
        QTest::newRow("ledger rows without partner")
            << "update customer_lsz_wlfx set wldwid=null where djno='YF20240303001'"
            << "往来帐有 2 行记录的往来单位 id= 不存在";
        QTest::newRow("amount setting") << "update setting set restr='一千' where setname='initcash'"
                                        << "设置 initcash 的值“一千”不是金额";
        QTest::newRow("missing balance row") << "delete from setting where setname='yecash'"
                                             << "设置 yecash 不存在";
        QTest::newRow("date setting") << "update setting set restr='2024-13-40' where setname='opendate'"
                                      << "设置 opendate 的值“2024-13-40”不是日期";
        // The log is protected by triggers, so they are dropped first to let the row be edited.
        // check is still expected to notice the altered entry.
        QTest::newRow("operation log edited")
            << "drop trigger customer_czrz_noupdate; update customer_czrz set detail='金额1.00' where 编号=2"
            << "日志已被改动：第 2 号记录";
        // The message is matched only from the number onward, so any id of the deleted newest
        // entry passes.
        QTest::newRow("newest log entry deleted")
            << "drop trigger customer_czrz_nodelete; delete from customer_czrz where 编号=(select max(编号) "
               "from customer_czrz)"
            << "号及以后的最新记录已被删除";
        QTest::newRow("switch setting") << "update setting set restr='2' where setname='createion'"
                                        << "设置 createion 的值“2”不是 0 或 1";
        // d_data holds the voucher lines with ↑ between fields and ↓ after each line. A remark
        // holding ↓ parses into 3 lines where the journal has 2 rows.
        QTest::newRow("voucher lines split by a mark in a remark")
            << "update customer_lc set d_data='销售收入↑300↑发票↓第二张↓服务收入↑200.50↑↓' where "
               "单据编号='QT20240301001'"
            << "单据 QT20240301001（收入单）的明细解析出 3 行，但流水帐中有 2 行记录";
    }

    void checkCatchesEachViolation()
    {
        QFETCH(QString, statement);
        QFETCH(QString, expected);
        sql(statement);
        const Run r = cli({QStringLiteral("check")});
        // Exit code 1 is what every broken rule is expected to give, each report also pointing the
        // user to where to look (查看：).
        QCOMPARE(r.code, 1);
        QVERIFY2(r.out.contains(expected), qPrintable(r.out));
        QVERIFY(r.out.contains(QStringLiteral("查看：")));
    }

    // Overwrites 64 bytes of the index ix_wlfx_no's root page so that check finds the file's
    // structure broken. Pages are numbered from 1, so with root 5 and 4096-byte pages the write
    // starts at byte (5 - 1) * 4096 + 8 = 16392. root > 1 keeps the write off the first page,
    // which holds the file header.
    void checkCatchesADamagedFile()
    {
        const QString book = QDir(data).filePath(Files::MainBook);
        const int root = value("select rootpage from sqlite_master where name='ix_wlfx_no'").toInt();
        const int page = value("pragma page_size").toInt();
        QVERIFY(root > 1 && page > 0);
        QFile f(book);
        QVERIFY(f.open(QIODevice::ReadWrite));
        f.seek(qint64(root - 1) * page + 8);
        f.write(QByteArray(64, '\x7f'));
        f.close();
        const Run r = cli({QStringLiteral("check")});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.out.contains(QStringLiteral("data.dat：数据库结构损坏")), qPrintable(r.out + r.err));
    }

    void checkOfAMissingBook()
    {
        QFile::remove(QDir(data).filePath(Files::MainBook));
        const Run r = cli({QStringLiteral("check")});
        // A book that cannot be opened is expected to give exit code 3, with the reason on
        // standard error rather than in a report.
        QCOMPARE(r.code, 3);
        QVERIFY(r.err.contains(QStringLiteral("无法打开 data.dat")));
    }

    // A line without subject and amount but with 实收实付 settles an old
    // balance: the partner's ledger and the cash move, no subject does.
    void importSettlesAnOldBalance()
    {
        const Run r = cli({QStringLiteral("import"), QStringLiteral("--yes"),
                           csvFile("settle.csv", "2024-3-5,收入单,,华南商行,qorvu,现金,,,,,,,100.50\n")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // The voucher's note states the amount received and its detail list is empty, since it has
        // no subject lines.
        QCOMPARE(value("select 说明||'|'||d_data from customer_lc where 单据编号 like 'QT20240305%'"),
                 QStringLiteral("收回欠款共100.50元|"));
        // Ledger row credits the partner 100.5 received in cash.
        QCOMPARE(value("select zy||'|'||d from customer_lsz_wlfx where djno like 'QT20240305%'"),
                 QStringLiteral("收款：现金|100.5"));
        // Exactly one journal row, and it has no subject.
        QCOMPARE(value("select count(*) from customer_lsz_total where 单据编号 like 'QT20240305%' and "
                       "coalesce(kmid,'')=''"),
                 QStringLiteral("1"));
    }

    void importWithOneBadRowPostsNothing()
    {
        const QString before = fingerprint();
        const Run r = cli({QStringLiteral("import"), QStringLiteral("--yes"),
                           csvFile("bad.csv", "2024-3-5,现金支出,,,qorvu,,,房租,10,,,,\n"
                                              "2024-3-5,现金支出,,,qorvu,,,房租,abc,,,,\n"
                                              "2024-3-6,收入单,,无名公司,qorvu,,,销售收入,5,,,,\n")});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("第3行（单据 XF20240305002）：第3行的金额不合法。")),
                 qPrintable(r.err));
        QVERIFY2(r.err.contains(QStringLiteral("第4行：往来单位“无名公司”不存在")), qPrintable(r.err));
        QVERIFY(r.err.contains(QStringLiteral("没有过帐任何单据")));
        QCOMPARE(fingerprint(), before);

        // --partial posts the good one and still names the bad ones.
        const Run partial = cli({QStringLiteral("import"), QStringLiteral("--yes"),
                                 QStringLiteral("--partial"), dir.filePath("bad.csv")});
        QCOMPARE(partial.code, 1);
        QVERIFY(partial.out.contains(QStringLiteral("已过帐 1 张单据")));
        QCOMPARE(value("select count(*) from customer_lc"), QStringLiteral("5"));
        QCOMPARE(cli({QStringLiteral("check")}).code, 0);
    }

    // The trigger fails the cash-journal insert of the second voucher, the first one dated
    // 2024-3-6, after the first voucher's rows were already written. An unchanged fingerprint
    // shows the whole import was undone together.
    void importFailingMidwayLeavesTheBookUnchanged()
    {
        const QString before = fingerprint();
        sql(QStringLiteral(
            "create trigger boom before insert on customer_lsz_xj when new.单据编号='XF20240306001'"
            " begin select raise(abort, 'disk gone'); end;"));
        const Run r = cli({QStringLiteral("import"), QStringLiteral("--yes"),
                           csvFile("two.csv", "2024-3-5,现金支出,,,qorvu,,,房租,10,,,,\n"
                                              "2024-3-6,现金支出,,,qorvu,,,房租,20,,,,\n")});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("数据库错误，没有过帐任何单据")), qPrintable(r.err));
        // Dropped so the later fingerprint reads the tables without the test's own trigger
        // present.
        sql(QStringLiteral("drop trigger boom"));
        QCOMPARE(fingerprint(), before);
    }

    void importReadsGbkAndDryRunsWithoutWriting()
    {
        const QString before = fingerprint();
        const QString file =
            csvFile("gbk.csv",
                    "2024-3-5,往来支出,YF20240305001,北方五金,qorvu,现金,,采购支出,30,螺丝,,,\n"
                    "2024-3-5,往来支出,YF20240305001,北方五金,qorvu,现金,,房租,12.5,,,,\n",
                    true);
        // A dry run prints one tab-separated line per voucher, here 30 + 12.5 = 42.50. It reports
        // on standard error that the file was read as GBK, and writes nothing.
        const Run dry = cli({QStringLiteral("import"), QStringLiteral("--dry-run"), file});
        QCOMPARE(dry.code, 0);
        QVERIFY2(dry.out.contains(QStringLiteral(
                     "2024-3-5\tYF20240305001\t往来支出\t42.50\t往来支出【采购支出】等费用共42.50元")),
                 qPrintable(dry.out + dry.err));
        QVERIFY(dry.err.contains(QStringLiteral("GBK")));
        QCOMPARE(fingerprint(), before);
        // Without --yes this import passes: 2024-3-5 is one day after the last voucher, so the gap
        // question does not arise.
        const Run real = cli({QStringLiteral("import"), file});
        QCOMPARE(real.code, 0);
        // One cash row for the whole voucher, negative because money left the till.
        QCOMPARE(value("select 金额 from customer_lsz_xj where 单据编号='YF20240305001'"),
                 QStringLiteral("-42.5"));
        // Two expense rows for the voucher's lines, then the payment row.
        QCOMPARE(value("select group_concat(zy, '|') from customer_lsz_wlfx where djno='YF20240305001'"),
                 QStringLiteral("往来支出：采购支出|往来支出：房租|付款：现金"));
    }

    // Text from a file is held to the rules of typed text and a closed
    // period stays closed; each refusal names its lines, in Chinese.
    void importRefusesWhatTheWindowsRefuse()
    {
        // Closed up to 2024-3-4, as a year-end close leaves a book.
        sql(QStringLiteral("update setting set restr='2024-3-5' where setname='lastjc'"));
        // Each voucher below breaks a different rule. Rows 3 and 4 share number XF1 and count as
        // one voucher, so 6 rows make 5 refused vouchers.
        const QString before = fingerprint();
        const Run r =
            cli({QStringLiteral("import"), QStringLiteral("--yes"),
                 csvFile("refused.csv", "2024-3-4,现金支出,,,qorvu,,,房租,10,,,,\n"
                                        "2024-3-6,现金支出,XF1,,qorvu,,,房租,10,发票↓第二张,,,\n"
                                        "2024-3-6,现金支出,XF1,,qorvu,,,水电费,5,,,,\n"
                                        "2024-3-6,现金支出,\"XF\t2\",,qorvu,,,房租,10,,,,\n"
                                        "2024-3-6,现金支出,ABCDEFGHIJKLMNOPQRSTUVWXYZ,,qorvu,,,房租,10,,,,\n"
                                        "2024-3-6,现金支出,\"XF\x1b[2J\",,qorvu,,,房租,10,,,,\n")});
        QCOMPARE(r.code, 1);
        for (const QString &line :
             {QStringLiteral("第2行（单据 XF20240304001）：单据日期不能小于或等于最后一次结算的日期"),
              QStringLiteral("第3、4行（单据 XF1）：第3行含有特殊字符“↑”或“↓”，请删除后再保存"),
              QStringLiteral("第5行（单据 XF\uFFFD2）：单据编号不能含有换行、制表符等控制字符"),
              QStringLiteral("第6行（单据 ABCDEFGHIJKLMNOPQRST…）：单据编号不能超过13个字符"),
              QStringLiteral("第7行（单据 XF\uFFFD[2J）：单据编号不能含有换行、制表符等控制字符")})
            QVERIFY2(r.err.contains(line), qPrintable(r.err));
        QVERIFY2(!r.err.contains(QChar(0x1b)), qPrintable(r.err));
        QVERIFY(r.err.contains(QStringLiteral("没有过帐任何单据：5 张单据被拒绝")));
        QCOMPARE(fingerprint(), before);
    }

    // The last voucher is 2024-3-4 and this one is 2024-3-9. Without --yes the question is
    // printed, the exit code is 1 and no voucher is added.
    void importAsksForYesOnTheEngineQuestions()
    {
        // Five days after the last voucher: the gap question.
        const Run r =
            cli({QStringLiteral("import"), csvFile("gap.csv", "2024-3-9,现金支出,,,qorvu,,,房租,10,,,,\n")});
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains(
            QStringLiteral("需要确认（加 --yes 表示同意）：本单据日期与最后一笔日起相差3天以上！")));
        QCOMPARE(value("select count(*) from customer_lc"), QStringLiteral("4"));
    }

    void writesAreRefusedWhileTheWindowHasTheBook()
    {
        // Takes the same lock the windowed program holds while it has the book open.
        BookLock window(data);
        QCOMPARE(window.acquire(), BookLock::State::Held);
        const QString before = fingerprint();
        const Run r = cli({QStringLiteral("import"), QStringLiteral("--yes"),
                           csvFile("one.csv", "2024-3-5,现金支出,,,qorvu,,,房租,10,,,,\n")});
        // Exit code 4 means another program holds the book, and nothing is written.
        QCOMPARE(r.code, 4);
        QVERIFY2(r.err.contains(QStringLiteral("正被 Dunvell流水帐 使用")), qPrintable(r.err));
        QCOMPARE(fingerprint(), before);
        // Restore is refused with 4 even though the archive does not exist, so the lock is refused
        // before the file is looked at.
        QCOMPARE(cli({QStringLiteral("restore"), QStringLiteral("--yes"), dir.filePath("none.bak")}).code, 4);
        // Reading is allowed: check, backup and export.
        QCOMPARE(cli({QStringLiteral("check")}).code, 0);
        QCOMPARE(cli({QStringLiteral("export"), QStringLiteral("ledger")}).code, 0);
        // Once the lock is released, the same file imports normally.
        window.release();
        QCOMPARE(cli({QStringLiteral("import"), QStringLiteral("--yes"), dir.filePath("one.csv")}).code, 0);
    }

    void scheduledBackupAndRestoreRoundTrip()
    {
        // The backup goes to a folder given with --to and lands there as backup.bak.
        const QString target = dir.filePath(QStringLiteral("nightly"));
        QDir().mkpath(target);
        const Run b = cli({QStringLiteral("backup"), QStringLiteral("--to"), target});
        QCOMPARE(b.code, 0);
        const QString archive = QDir(target).filePath(QStringLiteral("backup.bak"));
        QCOMPARE(b.out, QStringLiteral("备份完成：%1\n").arg(archive));
        QVERIFY(b.err.isEmpty());
        QVERIFY(QFile::exists(archive));
        // The scheduler's backup leaves the cashier's own backup folder alone.
        QCOMPARE(value("select restr from setting where setname='backuppath'"), QString());
        // The log names the backup and who made it without the window.
        const QString cliUser = value("select czy from customer_czrz where kind='数据备份'");
        QVERIFY2(cliUser.startsWith(QStringLiteral("dunvell-cli（")), qPrintable(cliUser));
        // The newest log entry's object is the archive path.
        QCOMPARE(value("select object from customer_czrz order by 编号 desc limit 1"), archive);
        const QString atBackup = fingerprint();

        QCOMPARE(cli({QStringLiteral("import"), QStringLiteral("--yes"),
                      csvFile("later.csv", "2024-3-5,现金支出,,,qorvu,,,房租,10,,,,\n")})
                     .code,
                 0);
        // The later import makes the book differ from the archive, so the restore below has
        // something to undo.
        QVERIFY(fingerprint() != atBackup);

        // Not on a terminal and without --yes: nothing happens.
        const Run asked = cli({QStringLiteral("restore"), archive});
        // Not on a terminal and without --yes, restore ends with 5 and leaves the book as it is.
        QCOMPARE(asked.code, 5);
        QVERIFY(fingerprint() != atBackup);

        const Run r = cli({QStringLiteral("restore"), QStringLiteral("--yes"), archive});
        QCOMPARE(r.code, 0);
        QVERIFY2(r.out.startsWith(QStringLiteral("恢复完成：")), qPrintable(r.out + r.err));
        // The restore's summary on standard error counts the archive's 4 vouchers, not the 5 in
        // the book before.
        QVERIFY(r.err.contains(QStringLiteral("单据数量：4")));
        QCOMPARE(fingerprint(), atBackup);
        // The restore is logged under the same command-line user as the backup. The log is kept
        // out of the fingerprint, which is why the comparison above still holds.
        QCOMPARE(value("select czy||'|'||kind from customer_czrz order by 编号 desc limit 1"),
                 cliUser + QStringLiteral("|数据恢复"));
        QCOMPARE(cli({QStringLiteral("check")}).code, 0);

        // Cuts the archive to 300 bytes. Restore must fail with 1 and leave the restored book
        // untouched.
        QFile::resize(archive, 300);
        const Run broken = cli({QStringLiteral("restore"), QStringLiteral("--yes"), archive});
        QCOMPARE(broken.code, 1);
        QVERIFY(broken.err.startsWith(QStringLiteral("恢复失败：")));
        QCOMPARE(fingerprint(), atBackup);
    }

    void backupWithoutAFolderSaysSo()
    {
        const Run r = cli({QStringLiteral("backup")});
        // Without --to and with no backup folder set in the book, backup is a usage error, exit 2.
        QCOMPARE(r.code, 2);
        QVERIFY(r.err.contains(QStringLiteral("没有设置备份文件夹")));
    }

    // Builds each report in-process with the same functions the windows use, then compares the
    // command line's output with it.
    void exportFiguresEqualTheWindows()
    {
        Database db(QStringLiteral("export_check"));
        QVERIFY(db.open(QDir(data).filePath(Files::MainBook)));
        const QDate s(2024, 3, 1), e(2024, 3, 31);
        const QString company = QStringLiteral("晨光商店");

        // The money-flow ledger of the bank, as the ledger window exports it.
        const auto keys = MoneyLedger::rangeKeys(db, LedgerAccount::Bank, s, e);
        // Fetches every row in the range: offset 0 and a count equal to the number of keys.
        const auto rows = MoneyLedger::fetch(db, LedgerAccount::Bank, keys, 0, int(keys.size()));
        const TableShape ledger = ListReports::ledgerTable(
            MoneyLedger::windowTitle(company, "2024-3-1", "2024-3-31", LedgerAccount::Bank),
            QStringLiteral("银行存款"), MoneyLedger::balance(db, LedgerAccount::Bank).toTwoDecimals(), rows);
        const QString expected = dir.filePath("expected.csv");
        QVERIFY(TableExport::writeCsv(ledger, expected));
        QFile f(expected);
        f.open(QIODevice::ReadOnly);
        const Run r = cli({QStringLiteral("export"), QStringLiteral("ledger"), QStringLiteral("--account"),
                           QStringLiteral("银行存款"), QStringLiteral("--from"), QStringLiteral("2024-3-1"),
                           QStringLiteral("--to"), QStringLiteral("2024-3-31")});
        QCOMPARE(r.code, 0);
        // Compared as raw bytes, because a QString comparison would hide differences in encoding
        // and the byte order mark.
        QCOMPARE(r.raw, f.readAll()); // the same bytes, the byte order mark included
        // Bank balance 500 - 80 + 150 = 570.00.
        QVERIFY(r.out.contains(QStringLiteral("银行存款余额：,570.00")));

        // Reconciliation and cash journal figures, in xlsx and CSV.
        const QString before = fingerprint();
        const Run partners =
            cli({QStringLiteral("export"), QStringLiteral("partners"), QStringLiteral("--all")});
        QCOMPARE(partners.code, 0);
        // Partner columns for 华南商行 are expected to show the balance 500.50 - 400 = 100.50 before
        // 0.00. For 北方五金, 80 bought and 80 paid give 0.00 and 0.00.
        QVERIFY(partners.out.contains(QStringLiteral("华南商行,100.50,0.00")));
        QVERIFY(partners.out.contains(QStringLiteral("北方五金,0.00,0.00")));
        const Run cash =
            cli({QStringLiteral("export"), QStringLiteral("cashbook"), QStringLiteral("--from"),
                 QStringLiteral("2024-3-1"), QStringLiteral("--to"), QStringLiteral("2024-3-31")});
        QCOMPARE(cash.code, 0);
        // Receipts are computed the same way the window does, rather than written as a fixed
        // number.
        const CashDay day =
            CashJournal::refresh(db, s, e, CashJournal::AllHandlers, CashJournal::subjectsBelow(db, 3),
                                 CashJournal::subjectsBelow(db, 4));
        QVERIFY2(cash.out.contains(QStringLiteral("收入合计,%1").arg(day.receipts.toTwoDecimals())),
                 qPrintable(cash.out));
        // Payments are 100 rent plus the 150 moved from cash to bank.
        QVERIFY(cash.out.contains(QStringLiteral("支出合计,250.00")));
        // Work tables the reports fill are rolled back.
        db.close();
        QCOMPARE(fingerprint(), before);
        // Exports must leave the work table customer_wlz empty and every fingerprinted table as it
        // was.
        QCOMPARE(value("select count(*) from customer_wlz"), QStringLiteral("0"));

        const QString pdf = dir.filePath("hn.pdf");
        // The partner is chosen by its short name HN, and the report is written as PDF.
        const Run p = cli({QStringLiteral("export"), QStringLiteral("partner"), QStringLiteral("--partner"),
                           QStringLiteral("HN"), QStringLiteral("--from"), QStringLiteral("2024-3-1"),
                           QStringLiteral("--to"), QStringLiteral("2024-3-31"), QStringLiteral("-o"), pdf});
        QCOMPARE(p.code, 0);
        QProcess text;
        // pdftotext turns the PDF back into text so its title and balance can be searched.
        text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(30000));
        const QString pdfText = QString::fromUtf8(text.readAllStandardOutput());
        QVERIFY2(pdfText.contains(QStringLiteral("华南商行 2024-3-1 至 2024-3-31 往来明细帐")),
                 qPrintable(pdfText));
        QVERIFY(pdfText.contains(QStringLiteral("100.50")));

        const QString xlsx = dir.filePath("v.xlsx");
        QCOMPARE(cli({QStringLiteral("export"), QStringLiteral("vouchers"), QStringLiteral("--from"),
                      QStringLiteral("2024-3-1"), QStringLiteral("--to"), QStringLiteral("2024-3-31"),
                      QStringLiteral("-o"), xlsx})
                     .code,
                 0);
        QProcess py;
        // The first line printed counts rows whose second cell starts with a voucher prefix,
        // expected to be 4. The second lists column G of the total rows, expected in voucher order
        // as 400, 100, 80, 150.
        py.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import openpyxl,sys; ws=openpyxl.load_workbook(sys.argv[1]).active;"
                                 "print(sum(1 for r in ws.iter_rows(values_only=True) if r[1] and "
                                 "str(r[1])[:2] in ('QT','XF','YF','TX')));"
                                 "print([r[6] for r in ws.iter_rows(values_only=True) if r[0] and "
                                 "str(r[0]).endswith('合计')])"),
                  xlsx});
        QVERIFY(py.waitForFinished(30000));
        QCOMPARE(QString::fromUtf8(py.readAllStandardOutput()), QStringLiteral("4\n[400, 100, 80, 150]\n"));
    }

    void exportOfAnUnknownMonthIsAUsageError()
    {
        const Run r = cli({QStringLiteral("export"), QStringLiteral("ledger"), QStringLiteral("--month"),
                           QStringLiteral("2024年3月")});
        // A month name with no month-end period behind it is a usage error, exit 2.
        QCOMPARE(r.code, 2);
        QVERIFY(r.err.contains(QStringLiteral("没有名为“2024年3月”的月结期间")));
    }

    // A data folder naming a book on a PostgreSQL server: the check reads
    // the rules and says the file checks are not for it; backup and restore
    // go through the usual archive.
    void aServerBookIsCheckedBackedUpAndRestored()
    {
        // Runs only when the test engine is PostgreSQL.
        if (!TestBook::onPostgres())
            QSKIP("a book on a PostgreSQL server: run with DUNVELL_TEST_ENGINE=postgres");
        const PgConnection server = serverBook(QStringLiteral("onserver"));
        Database db(QStringLiteral("server_book"));
        QVERIFY(db.openPostgres(server));
        // Sets the company name through the test's own connection, so the restore later has a
        // known value to bring back.
        CompanyInfo(db).setValue(CompanyInfo::Name, QStringLiteral("晨光商店"));

        const Run ok = cli({QStringLiteral("check")});
        QVERIFY2(ok.code == 0, qPrintable(ok.out + ok.err));
        QVERIFY(ok.out.startsWith(QStringLiteral("检查通过")));
        QVERIFY2(ok.out.contains(QStringLiteral("文件检查（integrity_check、预写日志）只适用于SQLite帐本")),
                 qPrintable(ok.out));
        // With yecash at 5, check is expected to report the cash balance; the test then puts 0
        // back so the later check passes.
        Settings(db).set(QStringLiteral("yecash"), QStringLiteral("5"));
        const Run bad = cli({QStringLiteral("check")});
        QCOMPARE(bad.code, 1);
        QVERIFY2(bad.out.contains(QStringLiteral("现金余额 yecash=5.00")), qPrintable(bad.out));
        Settings(db).set(QStringLiteral("yecash"), QStringLiteral("0"));

        const QString target = dir.filePath(QStringLiteral("server-nightly"));
        QDir().mkpath(target);
        const Run b = cli({QStringLiteral("backup"), QStringLiteral("--to"), target});
        QVERIFY2(b.code == 0, qPrintable(b.err));
        const QString archive = QDir(target).filePath(QStringLiteral("backup.bak"));
        // The backup is logged in the server book itself, read here through the test's connection.
        QCOMPARE(db.selectOne(QStringLiteral("select kind from customer_czrz order by 编号 desc limit 1"))
                     .text(QStringLiteral("kind")),
                 QStringLiteral("数据备份"));

        // A change made after the backup, which the restore must undo. The connection is closed
        // before the command line replaces the data.
        CompanyInfo(db).setValue(CompanyInfo::Name, QStringLiteral("改了"));
        db.close();
        const Run r = cli({QStringLiteral("restore"), QStringLiteral("--yes"), archive});
        QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
        // Restore of a server book reports where the data that was replaced has been kept.
        QVERIFY(r.out.contains(QStringLiteral("原来的数据保存在")));
        // The data folder still names the server book after the restore.
        QVERIFY(QFile::exists(QDir(data).filePath(BookLocation::PgFile)));
        QVERIFY(db.openPostgres(server));
        QCOMPARE(CompanyInfo(db).value(CompanyInfo::Name), QStringLiteral("晨光商店"));
        QCOMPARE(db.selectOne(QStringLiteral("select kind from customer_czrz order by 编号 desc limit 1"))
                     .text(QStringLiteral("kind")),
                 QStringLiteral("数据恢复"));
        QCOMPARE(cli({QStringLiteral("check")}).code, 0);
    }

    // On a server book the command line is one desk among others: it imports
    // while a window works, waits out no lock, and a close held at another
    // desk refuses its vouchers whole.
    void aServerBookTakesImportsAndExports()
    {
        if (!TestBook::onPostgres())
            QSKIP("a book on a PostgreSQL server: run with DUNVELL_TEST_ENGINE=postgres");
        const PgConnection server = serverBook(QStringLiteral("importserver"));
        Database db(QStringLiteral("import_server"));
        QVERIFY(db.openPostgres(server));
        db.exec(QStringLiteral("insert into customer_wldw(单位名称,简称,parentid,sys,pro) values"
                               "('华南商行','HN','22','0','det'),('北方五金','BF','24','0','det')"));
        Settings(db).set(QStringLiteral("yecash"), QStringLiteral("1000"));
        Settings(db).set(QStringLiteral("bankmoney"), QStringLiteral("500"));

        // A window's desk holds the book for a month-end close.
        Desks::ensureSchema(db);
        // A desk as the window registers one, with a sequence number, user, computer name and
        // program name. The two trailing fields are left empty.
        Desks::Desk window{0,
                           QStringLiteral("0001"),
                           QStringLiteral("张三"),
                           QStringLiteral("前台电脑"),
                           QStringLiteral("dunvell"),
                           {},
                           {}};
        const QDateTime now = Desks::bookTime(db);
        const auto id = Desks::begin(db, window, now, nullptr);
        QVERIFY(id);
        // The window's desk takes the month-end close, and take is expected to come back empty.
        QVERIFY(!Desks::take(db, *id, QStringLiteral("月结"), now));
        const Run held =
            cli({QStringLiteral("import"), QStringLiteral("--yes"), csvFile("held.csv", GoodVouchers)});
        // While another desk holds the close, the import is refused whole with exit 1, naming the
        // desk's user, and no voucher is posted.
        QCOMPARE(held.code, 1);
        QVERIFY2(held.err.contains(QStringLiteral("张三")), qPrintable(held.err));
        QCOMPARE(db.selectOne(QStringLiteral("select count(*) as n from customer_lc")).integer("n"), 0);
        // Once the close is released, the same vouchers import in full.
        Desks::release(db, *id);

        const Run r =
            cli({QStringLiteral("import"), QStringLiteral("--yes"), csvFile("good.csv", GoodVouchers)});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(db.selectOne(QStringLiteral("select count(*) as n from customer_lc")).integer("n"), 4);
        // The command line left the list of desks when it ended.
        QCOMPARE(Desks::others(db, *id, Desks::bookTime(db)).size(), 0);
        const Run ledger = cli({QStringLiteral("export"), QStringLiteral("ledger")});
        QVERIFY2(ledger.code == 0, qPrintable(ledger.err));
        QVERIFY2(ledger.out.contains(QStringLiteral("QT20240301001")), qPrintable(ledger.out));
    }

    void helpListsTheExitCodes()
    {
        // Every command's help must exit 0 and include the exit-code list.
        for (const char *command : {"check", "backup", "restore", "import", "export"}) {
            const Run r = cli({QString::fromLatin1(command), QStringLiteral("--help")});
            QCOMPARE(r.code, 0);
            QVERIFY(r.out.contains(QStringLiteral("退出码：")));
        }
    }
};

// Runs without a GUI application, since the tests only drive processes and databases.
QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
