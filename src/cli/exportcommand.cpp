/*
 * Implements the export command. It reads the report name, the date range and the output format,
 * and opens the book under a name of its own. It then builds one report inside a transaction that
 * is always rolled back, and writes the result as PDF, xlsx or CSV to a file, or as CSV to
 * standard output. Each report branch fills both the printed form and the table form of an Output,
 * and the format chosen earlier decides which form is written. Errors found inside the transaction
 * set status and throw RolledBack, so the book ends unchanged whether the report was built or not.
 */
#include <QAtomicInt>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <optional>

#include "cli/cli.h"
#include "cli/clibook.h"
#include "store/dates.h"
#include "reports/cashjournal.h"
#include "reports/listreports.h"
#include "reports/moneyledger.h"
#include "reports/partnerledger.h"
#include "reports/reconciliation.h"
#include "reportengine/reportpaint.h"
#include "reportengine/tableexport.h"
#include "reports/voucherlist.h"
#include "home/mainsettings.h"
#include "store/database.h"
#include "store/files.h"
#include "store/settings.h"

namespace {
// Thrown at the end of every path through the transaction body, including success; the catch below
// swallows it, and status alone tells a finished report from a refused one.
struct RolledBack {};

// What one report gives: the printed form and the table form.
struct Output {
    // Used only for --format pdf, where it goes through layoutReport before painting.
    BandedReport report;
    // Used for csv and xlsx; its row count is also what the success message reports, even for a
    // PDF.
    TableShape table;
};

// Rows found by name or code; an error text when none or more than one.
QString findPartner(Database &db, const QString &text, QString &id, QString &name)
{
    // Matches the exact 单位名称, or the 简称 with case ignored, among rows whose pro is not 'class';
    // coalesce keeps rows whose pro is NULL. The out parameters are set only when exactly one row
    // matches, and the empty string then means success.
    const Rows rows =
        db.select(QStringLiteral("select id, 单位名称 from customer_wldw where coalesce(pro,'')<>'class'"
                                 " and (单位名称=? or upper(简称)=upper(?)) order by id"),
                  {text, text});
    if (rows.isEmpty())
        return QStringLiteral("往来单位“%1”不存在").arg(text);
    // Two partners sharing a name are refused rather than one being picked; the message asks for
    // the 简称, which the match above also accepts.
    if (rows.size() > 1)
        return QStringLiteral("往来单位“%1”有重名，请写单位简称").arg(text);
    id = rows.first().text(QStringLiteral("id"));
    name = rows.first().text(QStringLiteral("单位名称"));
    return QString();
}

// TableExport::writeCsv writes to a path, so the CSV is written to a file in a temporary folder
// and its bytes are then copied unchanged to stdout. The folder and file go away when dir leaves
// scope.
bool writeToStdout(const TableShape &table, QString *error)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.csv"));
    // When the temporary folder could not be made, the function returns false before writeCsv is
    // called, so error is not filled in that case.
    if (!dir.isValid() || !TableExport::writeCsv(table, path, error))
        return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.readAll();
    fwrite(bytes.constData(), 1, bytes.size(), stdout);
    // Flushed so that all the CSV bytes are out before the process writes anything else or exits.
    fflush(stdout);
    return true;
}
} // namespace

// Returns one of the Cli exit codes: Usage for bad arguments, CannotOpen when the book will not
// open, Problems for database or write errors, otherwise Ok.
int Cli::exportReport(const QStringList &args)
{
    QCommandLineParser p;
    p.addPositionalArgument(
        QStringLiteral("报表"),
        QStringLiteral("ledger（钱流明细帐）、partners（往来对帐）、partner（一个往来单位的往来明细帐）、"
                       "cashbook（现金日记）或 vouchers（单据列表）。"));
    p.addOption(
        {QStringLiteral("from"), QStringLiteral("开始日期，例如 2024-3-1。"), QStringLiteral("日期")});
    p.addOption({QStringLiteral("to"), QStringLiteral("结束日期。"), QStringLiteral("日期")});
    p.addOption({QStringLiteral("month"), QStringLiteral("已月结的期间名称（代替 --from 和 --to）。"),
                 QStringLiteral("名称")});
    p.addOption({QStringLiteral("account"),
                 QStringLiteral("ledger：现金（默认）或 银行存款（也可写 cash、bank）。"),
                 QStringLiteral("帐户")});
    p.addOption({QStringLiteral("partner"), QStringLiteral("partner：往来单位的名称或简称。"),
                 QStringLiteral("单位")});
    p.addOption({QStringLiteral("handler"), QStringLiteral("cashbook：经手人“编号-姓名”，默认 全部。"),
                 QStringLiteral("经手人")});
    p.addOption({QStringLiteral("all"), QStringLiteral("partners：也列出余额为零的单位。")});
    p.addOption({QStringLiteral("format"),
                 QStringLiteral("csv、xlsx 或 pdf（默认按输出文件的扩展名，否则 csv）。"),
                 QStringLiteral("格式")});
    p.addOption({{QStringLiteral("o"), QStringLiteral("output")},
                 QStringLiteral("输出文件；没有时 CSV 写到标准输出。"),
                 QStringLiteral("文件")});
    // A value from parse means the command stops here, for example after help was shown or an
    // option was wrong; that value is returned as it is.
    if (auto r =
            parse(p, args,
                  QStringLiteral("导出报表，数字与窗口中的报表相同，用同一个报表引擎（CSV 为带 BOM 的 UTF-8，"
                                 "xlsx 中金额为数字、日期为日期，PDF 可以选择和搜索文字）。"
                                 "日期范围用 --from/--to 或 --month；都没有时为本期（期初日期到今天）。"
                                 "不改变帐本。"),
                  {Ok, Problems, Usage, CannotOpen}))
        return *r;
    // Exactly one report name is accepted; no name, or extra words, is a usage error.
    if (p.positionalArguments().size() != 1) {
        err(QStringLiteral("请给出一个报表：ledger、partners、partner、cashbook 或 vouchers。"));
        return Usage;
    }
    const QString which = p.positionalArguments().first();
    const QString output = p.value(QStringLiteral("o"));
    QString format = p.value(QStringLiteral("format")).toLower();
    // An explicit --format wins over the file name. For example, -o out.PDF with no --format gives
    // pdf, and no -o at all gives an empty suffix and so csv.
    if (format.isEmpty())
        format = QFileInfo(output).suffix().toLower() == u"xlsx"  ? QStringLiteral("xlsx")
                 : QFileInfo(output).suffix().toLower() == u"pdf" ? QStringLiteral("pdf")
                                                                  : QStringLiteral("csv");
    if (format != u"csv" && format != u"xlsx" && format != u"pdf") {
        err(QStringLiteral("格式“%1”不认识：csv、xlsx 或 pdf。").arg(format));
        return Usage;
    }
    // Only CSV can go to standard output, so xlsx and pdf need -o.
    if (format != u"csv" && output.isEmpty()) {
        err(QStringLiteral("%1 需要用 -o 指定输出文件。").arg(format));
        return Usage;
    }

    const QString data = dataFolder(p);
    static QAtomicInt n;
    // A process-wide counter gives every export its own name (cli_export_0, cli_export_1, and so
    // on), so calls made one after another in the same process never share one.
    Database db(QStringLiteral("cli_export_%1").arg(n.fetchAndAddRelaxed(1)));
    QString why;
    if (!openBook(db, data, &why)) {
        err(QStringLiteral("无法打开帐本：") + why);
        return CannotOpen;
    }

    Output result;
    // Stays Ok unless a branch below finds a problem; it is checked only after the transaction has
    // been left.
    int status = Ok;
    try {
        // The work tables some reports fill are rolled back: an export
        // leaves the book as it found it, also while the window has it open.
        db.transaction([&] {
            QDate start, end;
            // --month takes precedence; when it is given, --from and --to are ignored.
            if (p.isSet(QStringLiteral("month"))) {
                const auto r = MoneyLedger::monthRange(db, p.value(QStringLiteral("month")));
                if (!r) {
                    err(QStringLiteral("没有名为“%1”的月结期间。").arg(p.value(QStringLiteral("month"))));
                    status = Usage;
                    throw RolledBack{};
                }
                start = r->first;
                end = r->second;
            } else {
                // With no --month, the range starts from openingRange for today and the period
                // start. --from and --to then replace each end on its own, so giving only --to
                // keeps the default start.
                std::tie(start, end) = MoneyLedger::openingRange(
                    db, QDate::currentDate(), MainWindowState::periodStart(db, QDate::currentDate()));
                if (p.isSet(QStringLiteral("from")))
                    start = Dates::readStored(p.value(QStringLiteral("from")));
                if (p.isSet(QStringLiteral("to")))
                    end = Dates::readStored(p.value(QStringLiteral("to")));
            }
            // Dates::readStored is expected to give an invalid date for text it cannot read; that
            // is caught here for both ends, whichever option supplied them.
            if (!start.isValid() || !end.isValid()) {
                err(QStringLiteral("日期格式不规范。"));
                status = Usage;
                throw RolledBack{};
            }
            const QString s = Dates::toText(start), e = Dates::toText(end);
            const QString company = CompanyInfo(db).value(CompanyInfo::Name);
            if (which == u"ledger") {
                // "bank" maps to the bank account's text, and an empty value or "cash" maps to the
                // cash account's text. Any other value goes to accountFromText as written, so 现金
                // and 银行存款 work directly and anything else fails the check below.
                const auto account =
                    MoneyLedger::accountFromText(p.value(QStringLiteral("account")) == u"bank"
                                                     ? MoneyLedger::accountText(LedgerAccount::Bank)
                                                 : p.value(QStringLiteral("account")).isEmpty()
                                                         || p.value(QStringLiteral("account")) == u"cash"
                                                     ? MoneyLedger::accountText(LedgerAccount::Cash)
                                                     : p.value(QStringLiteral("account")));
                if (!account) {
                    err(QStringLiteral("帐户只能是 现金 或 银行存款。"));
                    status = Usage;
                    throw RolledBack{};
                }
                const QList<qint64> keys = MoneyLedger::rangeKeys(db, *account, start, end);
                // Every key in the range is fetched in a single page, from 0 to the key count, so
                // the export is never cut short.
                const QList<LedgerRow> rows = MoneyLedger::fetch(db, *account, keys, 0, int(keys.size()));
                // The balance is asked for by account alone; the date range does not enter into
                // it.
                const QString balance = MoneyLedger::balance(db, *account).toTwoDecimals();
                result.report =
                    ListReports::ledger(company, s, e, balance, rows, MoneyLedger::accountText(*account));
                result.table = ListReports::ledgerTable(MoneyLedger::windowTitle(company, s, e, *account),
                                                        MoneyLedger::accountText(*account), balance, rows);
            } else if (which == u"partners") {
                // rebuild fills the work tables that totals and list then read; the final rollback
                // discards what it wrote.
                Reconciliation::rebuild(db);
                const Reconciliation::Totals totals = Reconciliation::totals(db);
                // The flag is passed inverted: without --all, list gets true, and with --all it
                // gets false.
                const auto rows = Reconciliation::list(db, !p.isSet(QStringLiteral("all")));
                const QString title = Reconciliation::title(company, s, e);
                result.report = Reconciliation::report(
                    title, QStringLiteral("应收款合计：") + totals.receivable.toTwoDecimals(),
                    QStringLiteral("应付款合计：") + totals.payable.toTwoDecimals(), rows);
                result.table = Reconciliation::table(title, totals, rows);
            } else if (which == u"partner") {
                const QString wanted = p.value(QStringLiteral("partner"));
                if (wanted.isEmpty()) {
                    err(QStringLiteral("partner 需要 --partner 指定往来单位。"));
                    status = Usage;
                    throw RolledBack{};
                }
                QString id, name;
                const QString bad = findPartner(db, wanted, id, name);
                if (!bad.isEmpty()) {
                    err(bad);
                    status = Usage;
                    throw RolledBack{};
                }
                const auto rows = PartnerLedger::range(db, id, start, end);
                const QString title = PartnerLedger::title(name, s, e);
                result.report = PartnerLedger::report(title, company, rows);
                result.table = PartnerLedger::table(title, rows);
            } else if (which == u"cashbook") {
                // With no --handler the value is CashJournal::AllHandlers, and it still has to
                // pass the membership check below.
                const QString handler = p.value(QStringLiteral("handler")).isEmpty()
                                            ? CashJournal::AllHandlers
                                            : p.value(QStringLiteral("handler"));
                if (!CashJournal::handlerChoices(db).contains(handler)) {
                    err(QStringLiteral("经手人“%1”不是职员（写“编号-姓名”）。").arg(handler));
                    status = Usage;
                    throw RolledBack{};
                }
                const CashDay day =
                    CashJournal::refresh(db, start, end, handler, CashJournal::subjectsBelow(db, 3),
                                         CashJournal::subjectsBelow(db, 4));
                const QList<CashLine> lines = CashJournal::lines(day);
                const QString title = CashJournal::title(company, s, e, handler);
                result.report = CashJournal::report(title, day, lines);
                result.table = CashJournal::table(title, day, lines);
            } else if (which == u"vouchers") {
                const auto rows = VoucherList::range(db, start, end);
                const QString title = VoucherList::title(company, s, e);
                result.report = VoucherList::report(title, rows);
                result.table = VoucherList::table(title, rows);
            } else {
                // An unknown report name only sets status; the transaction is still left through
                // the throw after this chain.
                err(QStringLiteral("报表“%1”不认识：ledger、partners、partner、cashbook 或 vouchers。")
                        .arg(which));
                status = Usage;
            }
            // Reached after every successful report too: the rollback is what keeps any work-table
            // changes out of the book.
            throw RolledBack{};
        });
    } catch (const RolledBack &) {
    } catch (const DbError &e) {
        // Only the first line of the database message is shown.
        err(QStringLiteral("导出失败：数据库错误：") + e.message().section(u'\n', 0, 0));
        return Problems;
    }
    // A refused request returns before anything is written, so no empty output file is created.
    if (status != Ok)
        return status;

    bool ok = false;
    // PDF is painted from the printed form; xlsx and CSV use the table form.
    if (format == u"pdf")
        ok = ReportPaint::writePdf(layoutReport(result.report), output, &why);
    else if (format == u"xlsx")
        ok = TableExport::writeXlsx(result.table, output, &why);
    else if (output.isEmpty())
        return writeToStdout(result.table, &why) ? Ok : (err(QStringLiteral("导出失败：") + why), Problems);
    else
        ok = TableExport::writeCsv(result.table, output, &why);
    if (!ok) {
        err(QStringLiteral("导出失败：") + why);
        return Problems;
    }
    // The path is shown absolute and with native separators, for example a relative out.csv
    // becomes the full path of the working folder.
    out(QStringLiteral("已导出：%1（%2 行）")
            .arg(QDir::toNativeSeparators(QFileInfo(output).absoluteFilePath()))
            .arg(result.table.rows.size()));
    return Ok;
}
