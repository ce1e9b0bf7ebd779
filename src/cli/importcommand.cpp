/*
 * Implements the import command. It reads a whole CSV file of vouchers and takes the book's lock
 * when the book is a file book. It then opens the book, registers a desk, and hands the bytes to
 * VoucherImport::run. Afterwards it reports what was posted and what was refused, listing the
 * vouchers that would be posted on a dry run.
 */
#include <QAtomicInt>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>

#include "vouchers/bankaccounts.h"
#include "cli/cli.h"
#include "cli/clibook.h"
#include "store/booklocation.h"
#include "store/booklock.h"
#include "store/database.h"
#include "store/files.h"
#include "vouchers/voucherimport.h"

int Cli::importVouchers(const QStringList &args)
{
    QCommandLineParser p;
    p.addOption({QStringLiteral("dry-run"), QStringLiteral("只检查并列出将要过帐的单据，不改变帐本。")});
    p.addOption({QStringLiteral("partial"),
                 QStringLiteral("有被拒绝的单据时仍然过帐其余的单据（默认全部或者都不）。")});
    p.addOption({QStringLiteral("yes"),
                 QStringLiteral("过帐时的提问（首次过帐、日期相差3天以上、金额不符）都回答“确定”。")});
    p.addPositionalArgument(QStringLiteral("文件"), QStringLiteral("CSV 文件（UTF-8 或 GBK，自动识别）。"));
    const QString layout =
        QStringLiteral(
            "从 CSV 文件导入单据，每张单据都经过与窗口相同的过帐检查。默认全部过帐或者都不过帐，"
            "并列出每一个被拒绝的行和原因。\n\n"
            "第一行是列名（顺序不限）：%1\n"
            "必需的列：日期 类型 金额；收入单和往来支出还需要 往来单位，除提现转帐外需要 科目，经手人 "
            "必填。\n"
            "每行是单据的一行；单据编号相同的行是同一张单据（最多15行），没有单据编号的行单独成一张单据，"
            "编号按单据日期自动产生。类型：收入单、现金支出、往来支出、提现转帐（或 QT、XF、YF、TX）。"
            "往来单位写名称或简称，经手人写职员编号、姓名或“编号-姓名”，帐户默认为现金，"
            "提现转帐从 帐户 转到 收款帐户，实收实付默认为单据合计。")
            .arg(VoucherImport::Columns.join(u' '));
    if (auto r = parse(p, args, layout, {Ok, Problems, Usage, CannotOpen, InUse}))
        return *r;
    if (p.positionalArguments().size() != 1) {
        err(QStringLiteral("请给出一个 CSV 文件。用 --help 查看用法。"));
        return Usage;
    }
    QFile file(p.positionalArguments().first());
    if (!file.open(QIODevice::ReadOnly)) {
        err(QStringLiteral("无法读取 %1：%2").arg(file.fileName(), file.errorString()));
        return Usage;
    }
    // The whole file is read before the book is locked or opened, so a file that cannot be read
    // never touches the book.
    const QByteArray bytes = file.readAll();
    const QString data = dataFolder(p);
    const bool onServer = BookLocation::of(data) == BookLocation::Kind::Postgres;
    const QString mainBook = QDir(data).filePath(Files::MainBook);
    // A file book is the window's alone while it is open; a server book takes
    // every desk, the command line among them.
    BookLock lock(data);
    if (!onServer) {
        if (!QFileInfo(mainBook).isFile()) {
            err(QStringLiteral("找不到帐本 %1").arg(QDir::toNativeSeparators(mainBook)));
            return CannotOpen;
        }
        // Held and Free both let the import go on; another holder gives InUse, and a lock file
        // that cannot be made gives CannotOpen.
        switch (lock.acquire()) {
        case BookLock::State::Held:
        case BookLock::State::Free: break;
        case BookLock::State::HeldElsewhere:
            // The holder's text is added in parentheses only when the lock can name it.
            err(QStringLiteral("没有导入：帐本 %1 正被 Dunvell流水帐 使用%2，请先关闭程序。")
                    .arg(QDir::toNativeSeparators(mainBook),
                         lock.holder().isEmpty() ? QString() : QStringLiteral("（%1）").arg(lock.holder())));
            return InUse;
        case BookLock::State::Failed:
            err(QStringLiteral("没有导入：无法在 %1 建立锁文件：%2")
                    .arg(QDir::toNativeSeparators(data), lock.error()));
            return CannotOpen;
        }
    }

    static QAtomicInt n;
    Database db(QStringLiteral("cli_import_%1").arg(n.fetchAndAddRelaxed(1)));
    QString why;
    if (!openBook(db, data, &why)) {
        err(QStringLiteral("无法打开帐本：") + why);
        return CannotOpen;
    }
    // Emplaced inside the try so that a DbError from the desk, like one from ensureSchema, ends as
    // CannotOpen. The desk then lasts until the function returns, covering the whole import.
    std::optional<CliDesk> desk;
    try {
        BankAccounts::ensureSchema(db);
        desk.emplace(db);
    } catch (const DbError &e) {
        err(QStringLiteral("无法打开帐本：") + e.message());
        return CannotOpen;
    }
    VoucherImport::Options o;
    o.dryRun = p.isSet(QStringLiteral("dry-run"));
    o.partial = p.isSet(QStringLiteral("partial"));
    o.yes = p.isSet(QStringLiteral("yes"));
    Progress bar(QStringLiteral("导入"));
    o.progress = bar.callback();
    const VoucherImport::Result r = VoucherImport::run(db, bytes, o);
    bar.done();
    // r.error means the file as a whole was rejected, as opposed to single vouchers being refused.
    if (!r.error.isEmpty()) {
        err(QStringLiteral("没有导入：") + r.error);
        return Problems;
    }
    // Each refusal is printed to stderr in every mode, before the summary line.
    for (const VoucherImport::Refusal &x : r.refused)
        err(x.text());
    if (o.dryRun) {
        for (const VoucherImport::Posted &v : r.posted)
            out(QStringLiteral("%1\t%2\t%3\t%4\t%5")
                    .arg(v.date, v.number, v.kind, v.amount.toTwoDecimals(), v.summary));
    }
    const QString encoding = TextEncoding::encodingName(r.encoding);
    // The summary depends on the outcome. A dry run gives counts on stderr, a commit gives counts
    // on stdout, and refusals with nothing committed give the all-or-nothing hint. Otherwise the
    // file held no vouchers.
    if (o.dryRun)
        err(QStringLiteral("试运行（%1）：%2 张单据可以过帐，%3 张被拒绝；帐本没有改变。")
                .arg(encoding)
                .arg(r.posted.size())
                .arg(r.refused.size()));
    else if (r.committed)
        out(QStringLiteral("已过帐 %1 张单据（%2）%3")
                .arg(r.posted.size())
                .arg(encoding)
                .arg(r.refused.isEmpty() ? QString()
                                         : QStringLiteral("，%1 张被拒绝").arg(r.refused.size())));
    else if (!r.refused.isEmpty())
        err(QStringLiteral("没有过帐任何单据：%1 张单据被拒绝（全部或者都不；用 --partial 过帐其余的）。")
                .arg(r.refused.size()));
    else
        out(QStringLiteral("文件中没有单据。"));
    // Problems whenever anything was refused, even when --partial posted the rest or it was only a
    // dry run.
    return r.refused.isEmpty() ? Ok : Problems;
}
