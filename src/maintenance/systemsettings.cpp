/*
 * Loads and saves the values the system settings window edits, and copies a company logo into the
 * data folder. load gathers company info, the backup plan and entries of the setting table; save
 * reloads the stored values inside its transaction, writes one audit entry listing each changed
 * field, then writes everything back. store() updates a key, or inserts it when an older book
 * lacks it, and is used for the backup count and the logo entries.
 */
#include "maintenance/systemsettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "audit/audit.h"
#include "maintenance/backup.h"
#include "store/database.h"
#include "store/openbooks.h"
#include "store/settings.h"

namespace {
// Keys this program added later may be missing from an older book.
void store(Database &db, const QString &key, const QString &value)
{
    // Checks that the key exists, then updates it or inserts a new row.
    Settings s(db);
    if (s.exists(key))
        s.set(key, value);
    else
        db.exec(QStringLiteral("insert into setting(setname, restr) values(?, ?)"), {key, value});
}
} // namespace

SystemSettings SystemSettings::load(const Database &db)
{
    Database &d = const_cast<Database &>(db);
    const Settings s(d);
    const CompanyInfo c(d);
    SystemSettings r;
    r.companyName = c.value(CompanyInfo::Name);
    r.address = c.value(CompanyInfo::Address);
    r.phone = c.value(CompanyInfo::Phone);
    const Backup::Plan plan = Backup::plan(db);
    r.backupPath = plan.folder;
    // Values outside 0..3 load as -1, "nothing chosen"; a stored 5 becomes -1.
    r.compressChoice = plan.compressChoice >= 0 && plan.compressChoice <= 3 ? plan.compressChoice : -1;
    r.keptBackups = plan.kept;
    r.receivableLimit = s.money(QStringLiteral("ysksx"));
    r.payableLimit = s.money(QStringLiteral("yfksx"));
    r.logoTransparent = s.flag(QStringLiteral("logo_trans"));
    r.logoExt = s.text(QStringLiteral("logo_ext")).trimmed();
    return r;
}

void SystemSettings::save(Database &db) const
{
    db.transaction([&] {
        // Reading inside the transaction makes the audit compare against exactly what this save
        // replaces.
        const SystemSettings was = load(db);
        QStringList changes;
        // Each changed field adds "label：before → after"; the entries are joined with "；". The
        // logo fields are neither compared nor written here.
        auto note = [&](const char *label, const QString &before, const QString &after) {
            if (before != after)
                changes << QString::fromUtf8(label) + QStringLiteral("：") + before + QStringLiteral(" → ")
                               + after;
        };
        note("公司名称", was.companyName, companyName);
        note("地址", was.address, address);
        note("电话", was.phone, phone);
        note("备份路径", was.backupPath, backupPath);
        note("压缩方式", QString::number(was.compressChoice), QString::number(compressChoice));
        note("保留备份", QString::number(was.keptBackups), QString::number(keptBackups));
        note("应收款上限", was.receivableLimit.toTwoDecimals(), receivableLimit.toTwoDecimals());
        note("应付款上限", was.payableLimit.toTwoDecimals(), payableLimit.toTwoDecimals());
        if (!changes.isEmpty())
            Audit::record(db, Audit::Kind::Setting, QStringLiteral("系统设置"),
                          changes.join(QStringLiteral("；")));
        CompanyInfo c(db);
        c.setValue(CompanyInfo::Name, companyName);
        c.setValue(CompanyInfo::Address, address);
        c.setValue(CompanyInfo::Phone, phone);
        Settings s(db);
        // The backup path is stored with its trailing separator whatever the window held.
        s.set(QStringLiteral("backuppath"), Backup::withSeparator(backupPath));
        s.set(QStringLiteral("compresslevel"), QString::number(compressChoice));
        s.setMoney(QStringLiteral("ysksx"), receivableLimit);
        s.setMoney(QStringLiteral("yfksx"), payableLimit);
        store(db, Backup::KeptKey, QString::number(keptBackups));
    });
}

void CompanyLogo::setTransparent(Database &db, bool transparent)
{
    store(db, QStringLiteral("logo_trans"), transparent ? QStringLiteral("1") : QStringLiteral("0"));
}

QString CompanyLogo::path(const QString &dataFolder, const QString &ext)
{
    return QDir(dataFolder).filePath(QStringLiteral("logo") + ext);
}

bool CompanyLogo::change(Database &db, const QString &dataFolder, const QString &picture, QString *error)
{
    // "Photo.JPG" targets logo.jpg; a logo with another extension stays in the folder.
    const QString suffix = QFileInfo(picture).suffix().toLower();
    const QString ext = suffix.isEmpty() ? QString() : u'.' + suffix;
    const QString target = path(dataFolder, ext);
    // A picture OpenBooks::refused turns down stops the change before anything is copied.
    if (OpenBooks::refused(picture, error))
        return false;
    bool ok = QFileInfo(picture).isFile();
    // Choosing the file already in place skips the copy; a missing target has an empty canonical
    // path, so a first logo is always copied.
    if (ok && QFileInfo(picture).canonicalFilePath() != QFileInfo(target).canonicalFilePath()) {
        // A new file beside the old one, put in place only when complete.
        const QString part = target + QStringLiteral(".part");
        QFile::remove(part);
        ok = QFile::copy(picture, part);
        if (ok) {
            // QFile::rename does not overwrite, so the old logo goes first; a failed rename leaves
            // no file under that name.
            QFile::remove(target);
            ok = QFile::rename(part, target);
        }
        if (!ok)
            QFile::remove(part);
    }
    if (!ok && error)
        *error = QStringLiteral("无法复制图片 %1").arg(picture);
    // A failed copy keeps the previous logo and its extension.
    if (ok)
        store(db, QStringLiteral("logo_ext"), ext);
    return ok;
}
