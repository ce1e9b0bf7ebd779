/*
 * A dialog that chooses between the file book in the data folder and a book on a PostgreSQL
 * server. The constructor builds and wires the widgets, then fills them from the data folder's
 * current book location. connection() turns the fields into key=value lines and parses them with
 * PgConnection::parse, so testConnection and save validate the fields the same way. save writes
 * the server choice through BookLocation::write, or deletes the location file when the local file
 * is chosen. The change takes effect only at the next start.
 */
#include "home/windows/tfmbooklocation.h"

#include <QAtomicInt>
#include <QComboBox>
#include <QFile>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "common/dialogs.h"
#include "context/appcontext.h"
#include "store/database.h"
#include "store/datamodule.h"

Tfmbooklocation::Tfmbooklocation(AppContext &ctx, QWidget *parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("Tfmbooklocation"));
    setWindowTitle(QStringLiteral("帐本位置"));
    file_ = new QRadioButton(QStringLiteral("本机文件（数据文件夹中的 data.dat）"), this);
    file_->setObjectName(QStringLiteral("rb_file"));
    server_ = new QRadioButton(QStringLiteral("PostgreSQL 数据库服务器（多台电脑共用一个帐本）"), this);
    server_->setObjectName(QStringLiteral("rb_server"));
    host_ = new QLineEdit(this);
    host_->setObjectName(QStringLiteral("edit_host"));
    host_->setPlaceholderText(QStringLiteral("localhost 或服务器名"));
    host_->setToolTip(QStringLiteral("留空时经本机套接字连接，服务器只允许同名的系统用户登录（不用密码）。"));
    port_ = new QSpinBox(this);
    port_->setObjectName(QStringLiteral("edit_port"));
    // 5432 is PostgreSQL's standard port. setServer replaces it only when the stored port is
    // positive.
    port_->setRange(1, 65535);
    port_->setValue(5432);
    dbname_ = new QLineEdit(this);
    dbname_->setObjectName(QStringLiteral("edit_dbname"));
    user_ = new QLineEdit(this);
    user_->setObjectName(QStringLiteral("edit_user"));
    sslmode_ = new QComboBox(this);
    sslmode_->setObjectName(QStringLiteral("cb_sslmode"));
    // setServer selects a stored sslmode only when it is not empty; otherwise the first item,
    // prefer, stays selected.
    sslmode_->addItems({QStringLiteral("prefer"), QStringLiteral("require"), QStringLiteral("verify-full"),
                        QStringLiteral("disable")});
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("服务器："), host_);
    form->addRow(QStringLiteral("端口："), port_);
    form->addRow(QStringLiteral("数据库："), dbname_);
    form->addRow(QStringLiteral("用户："), user_);
    form->addRow(QStringLiteral("加密（sslmode）："), sslmode_);
    auto *note = new QLabel(QStringLiteral("密码不保存在这里：请写在 ~/.pgpass 或服务文件中。"), this);
    note->setWordWrap(true);

    auto *test = new QPushButton(QStringLiteral("测试连接"), this);
    test->setObjectName(QStringLiteral("btn_test"));
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("btn_ok"));
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("btn_cancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(test);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(file_);
    layout->addWidget(server_);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addLayout(buttons);

    // The server fields are enabled only while the server option is checked. follow is connected
    // to toggled and also called once at the end of the constructor, so the first state matches
    // the chosen radio button.
    auto follow = [this] {
        for (QWidget *w : std::initializer_list<QWidget *>{host_, port_, dbname_, user_, sslmode_})
            w->setEnabled(server_->isChecked());
    };
    // Only server_ is watched. The two radio buttons share a parent and are auto-exclusive, so
    // checking file_ unchecks server_ and emits toggled.
    connect(server_, &QRadioButton::toggled, this, follow);
    connect(test, &QPushButton::clicked, this, [this] { testConnection(); });
    // The dialog closes only when save succeeds. Otherwise it stays open after save has shown the
    // reason.
    connect(ok, &QPushButton::clicked, this, [this] {
        if (save())
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // The fields take whatever current holds, even when the file book is selected. current stays
    // untouched when there is no data module.
    PgConnection current;
    const bool onServer =
        ctx_.dm && BookLocation::of(ctx_.dm->dataFolder(), &current) == BookLocation::Kind::Postgres;
    setServer(current);
    setOnServer(onServer);
    follow();
}

void Tfmbooklocation::setServer(const PgConnection &c)
{
    host_->setText(c.host);
    // A port of 0 or less keeps the spin box value, which is 5432 unless set earlier.
    if (c.port > 0)
        port_->setValue(c.port);
    dbname_->setText(c.dbname);
    user_->setText(c.user);
    if (!c.sslmode.isEmpty())
        sslmode_->setCurrentText(c.sslmode);
}

void Tfmbooklocation::setOnServer(bool on)
{
    (on ? server_ : file_)->setChecked(true);
}

std::optional<PgConnection> Tfmbooklocation::connection(QString *why) const
{
    // The same checks as the file the choice is written to.
    QStringList pairs;
    // Values are trimmed, and blank ones are left out entirely. Example: host " db1 ", port 5432,
    // empty database and user, and prefer give "host=db1\nport=5432\nsslmode=prefer".
    auto add = [&](const char *key, const QString &value) {
        if (!value.trimmed().isEmpty())
            pairs << QLatin1String(key) + u'=' + value.trimmed();
    };
    add("host", host_->text());
    add("port", QString::number(port_->value()));
    add("dbname", dbname_->text());
    add("user", user_->text());
    add("sslmode", sslmode_->currentText());
    // parse returns no value and fills why when the lines do not make a valid connection.
    return PgConnection::parse(pairs.join(u'\n'), why);
}

bool Tfmbooklocation::testConnection()
{
    QString why;
    const std::optional<PgConnection> c = connection(&why);
    if (!c) {
        ctx_.dialogs->message(why);
        return false;
    }
    // The counter gives each test its own connection name (booklocation_0, booklocation_1, …), so
    // repeated tests do not collide on a registered name.
    static QAtomicInt tries;
    Database db(QStringLiteral("booklocation_%1").arg(tries.fetchAndAddRelaxed(1)));
    if (!db.openPostgres(*c, &why)) {
        ctx_.dialogs->message(QStringLiteral("连接失败。\n") + why);
        return false;
    }
    bool book = false;
    try {
        // A book counts as present only when both tables exist. A DbError from either check leaves
        // book false.
        book = db.hasTable(QStringLiteral("setting")) && db.hasTable(QStringLiteral("customer_lc"));
    } catch (const DbError &e) {
        why = e.message();
    }
    // The connection is closed before the message box opens, so a long wait on the dialog holds no
    // server connection.
    db.close();
    ctx_.dialogs->message(
        book ? QStringLiteral("连接成功，这个数据库中有帐本。")
             : QStringLiteral(
                 "连接成功，但这个数据库中还没有帐本。请用“dunvell-cli create --postgres”建立新帐本，"
                 "或用“dunvell-cli copy”把现有帐本复制过去。"));
    return book;
}

bool Tfmbooklocation::save()
{
    // Without a data module there is no folder to write to, so save fails without a message.
    if (!ctx_.dm)
        return false;
    const QString folder = ctx_.dm->dataFolder();
    QString why;
    if (server_->isChecked()) {
        const std::optional<PgConnection> c = connection(&why);
        // An invalid field set and a failed write both show why and keep the dialog open.
        if (!c || !BookLocation::write(folder, *c, &why)) {
            ctx_.dialogs->message(why);
            return false;
        }
    } else if (QFile::exists(QDir(folder).filePath(BookLocation::PgFile))
               && !QFile::remove(QDir(folder).filePath(BookLocation::PgFile))) {
        ctx_.dialogs->message(QStringLiteral("无法删除 %1。").arg(BookLocation::PgFile));
        return false;
    }
    ctx_.dialogs->message(QStringLiteral("帐本位置已更改，程序重新启动后生效。"));
    return true;
}
