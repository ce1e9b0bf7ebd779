/*
 * Runs the create and copy commands. create refuses any data folder that already holds a book file
 * or a server connection file, then either builds a SQLite book in the folder or builds the book
 * on an empty PostgreSQL database and writes the connection into the folder. copy resolves --from
 * and --to into places and hands both to BookTransfer.
 */
#include <QCommandLineParser>
#include <QDir>
#include <QFile>

#include "cli/cli.h"
#include "store/bookfactory.h"
#include "store/booklocation.h"
#include "store/booktransfer.h"
#include "store/files.h"

namespace {
// Either file counts, so a folder that points at a server book is protected just like one holding
// a local book.
bool holdsBook(const QString &folder)
{
    const QDir dir(folder);
    return QFile::exists(dir.filePath(Files::MainBook)) || QFile::exists(dir.filePath(BookLocation::PgFile));
}
} // namespace

int Cli::create(const QStringList &args)
{
    QCommandLineParser p;
    p.addOption(
        {QStringLiteral("postgres"),
         QStringLiteral("在 PostgreSQL 数据库上建立帐本，例如 \"host=server dbname=book user=cashier\"。"
                        "数据库必须是空的；密码放在 ~/.pgpass 中。"),
         QStringLiteral("连接")});
    if (auto r = parse(p, args,
                       QStringLiteral("建立新帐本：在数据文件夹中建立帐本文件，或者（--postgres）在空的 "
                                      "PostgreSQL 数据库上建立帐本，并在数据文件夹中写下连接（pgbook.conf）。"
                                      "已有帐本的文件夹和有数据表的数据库都不会被改动。"),
                       {Ok, Problems, Usage, CannotOpen}))
        return *r;
    const QString folder = dataFolder(p);
    // An empty folder path gets Usage rather than a guessed location.
    if (folder.isEmpty()) {
        err(QStringLiteral("请用 --data 指定数据文件夹。"));
        return Usage;
    }
    if (holdsBook(folder)) {
        err(QStringLiteral("数据文件夹 %1 中已有帐本，没有建立新帐本。")
                .arg(QDir::toNativeSeparators(folder)));
        return Problems;
    }
    QString error;
    // Without --postgres the SQLite book is made in the folder and the command ends here.
    if (!p.isSet(QStringLiteral("postgres"))) {
        if (!BookFactory::createDataFolder(folder, &error)) {
            err(error);
            return CannotOpen;
        }
        out(QStringLiteral("已建立帐本：%1").arg(QDir::toNativeSeparators(folder)));
        return Ok;
    }
    // A connection string that cannot be parsed is Usage; a server that will not take the book is
    // Problems.
    const auto connection = PgConnection::parse(p.value(QStringLiteral("postgres")), &error);
    if (!connection) {
        err(error);
        return Usage;
    }
    if (!BookFactory::createPostgresBook(*connection, &error)) {
        err(error);
        return Problems;
    }
    // The folder is written only after the server book exists, so a failed server creation leaves
    // the folder without a connection file.
    if (!BookLocation::write(folder, *connection, &error)) {
        err(error);
        return Problems;
    }
    out(QStringLiteral("已在 %1 上建立帐本，数据文件夹 %2 指向它。")
            .arg(connection->describe(), QDir::toNativeSeparators(folder)));
    return Ok;
}

int Cli::copy(const QStringList &args)
{
    QCommandLineParser p;
    p.addOption({QStringLiteral("from"),
                 QStringLiteral("来源：数据文件夹，或者数据库连接（\"host=... dbname=...\"）。"),
                 QStringLiteral("文件夹或连接")});
    p.addOption({QStringLiteral("to"),
                 QStringLiteral("目标：新的数据文件夹，或者空数据库的连接。已有帐本的目标不会被改动。"),
                 QStringLiteral("文件夹或连接")});
    if (auto r = parse(p, args,
                       QStringLiteral("把整个帐本复制到另一处：SQLite 文件与 PostgreSQL 数据库之间都可以。"
                                      "目标在一个事务中写入，失败时目标不变。请先关闭程序窗口。"),
                       {Ok, Problems, Usage, CannotOpen}))
        return *r;
    // Both ends are required; each is resolved by BookTransfer::place from a folder or a
    // connection, and one that cannot be resolved is Usage.
    if (!p.isSet(QStringLiteral("from")) || !p.isSet(QStringLiteral("to"))) {
        err(QStringLiteral("请用 --from 和 --to 指定来源和目标。"));
        return Usage;
    }
    QString error;
    const auto from = BookTransfer::place(p.value(QStringLiteral("from")), &error);
    if (!from) {
        err(error);
        return Usage;
    }
    const auto to = BookTransfer::place(p.value(QStringLiteral("to")), &error);
    if (!to) {
        err(error);
        return Usage;
    }
    if (!BookTransfer::copy(*from, *to, &error)) {
        err(error);
        return Problems;
    }
    out(QStringLiteral("已把帐本从 %1 复制到 %2。").arg(from->describe(), to->describe()));
    return Ok;
}
