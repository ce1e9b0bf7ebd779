/*
 * Builds the about dialog in its constructor: product and build labels, the scrolling notice,
 * contact lines, the data folder and ledger engine, and a memory group with the total size and a
 * pie. When a fact from AppContext or the system is not available, its label is hidden or shows 未知
 * instead of an empty line. The dialog keeps pointers to the notice and the pie for its accessors,
 * and every widget is a child of the dialog.
 */
#include "accessories/windows/tfmabout.h"

#include <QDir>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "accessories/accessories.h"
#include "accessories/windows/memorypie.h"
#include "context/appcontext.h"
#include "store/datamodule.h"

Tfmabout::Tfmabout(AppContext &ctx, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Tfmabout"));
    setWindowTitle(QStringLiteral("关于"));

    auto *product = new QLabel(Accessories::ProductName, this);
    QFont big = product->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 4);
    product->setFont(big);
    auto *build = new QLabel(Accessories::BuildLabel, this);
    build->setObjectName(QStringLiteral("lb_build"));

    notice_ = new Marquee(Accessories::noticeText(), this);
    // Where the books are: beside the program or in the user's data location.
    const QString folder = ctx.dm ? QDir::toNativeSeparators(ctx.dm->dataFolder()) : QString();
    // With no ctx.dm the folder text is empty, and the label is hidden below.
    auto *dataFolder = new QLabel(QStringLiteral("数据文件夹：%1").arg(folder), this);
    dataFolder->setObjectName(QStringLiteral("lb_datafolder"));
    dataFolder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    dataFolder->setWordWrap(true);
    dataFolder->setVisible(!folder.isEmpty());
    // Which engine keeps the book, and on which server.
    QString engineText;
    // Only a connected store gives engine text. A Postgres book shows the text from describe(),
    // and any other engine is shown as the local SQLite file.
    if (ctx.dm && ctx.dm->isConnected())
        engineText = ctx.dm->db().engine() == Engine::Postgres
                         ? QStringLiteral("帐本位置：%1").arg(ctx.dm->db().describe())
                         : QStringLiteral("帐本位置：本机文件（SQLite）");
    auto *engine = new QLabel(engineText, this);
    engine->setObjectName(QStringLiteral("lb_engine"));
    engine->setTextInteractionFlags(Qt::TextSelectableByMouse);
    engine->setWordWrap(true);
    engine->setVisible(!engineText.isEmpty());

    auto *contact = new QLabel(Accessories::contactLines().join(u'\n'), this);
    contact->setObjectName(QStringLiteral("lb_contact"));
    contact->setTextInteractionFlags(Qt::TextSelectableByMouse);

    // When mem.valid is false the total reads 未知 and the pie is hidden, so its zero percent is
    // never seen.
    const Accessories::MemoryStatus mem = Accessories::memoryStatus();
    auto *memLabel = new QLabel(QStringLiteral("系统内存:"), this);
    auto *memTotal =
        new QLabel(mem.valid ? QStringLiteral("%1 KB").arg(mem.totalKb) : QStringLiteral("未知"), this);
    memTotal->setObjectName(QStringLiteral("lb_memory"));
    pie_ = new MemoryPie(this);
    pie_->setUsedPercent(mem.valid ? mem.loadPercent : 0);
    pie_->setVisible(mem.valid);

    auto *memoryBox = new QGroupBox(QStringLiteral("内存使用"), this);
    auto *grid = new QGridLayout(memoryBox);
    grid->addWidget(memLabel, 0, 0);
    grid->addWidget(memTotal, 0, 1);
    grid->setColumnStretch(1, 1);
    grid->addWidget(pie_, 1, 0, 1, 2);

    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("btn_ok"));
    ok->setDefault(true);
    // OK is the default button and only accepts; the dialog itself changes nothing.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(product);
    layout->addWidget(build);
    layout->addWidget(notice_);
    layout->addWidget(contact);
    layout->addWidget(dataFolder);
    layout->addWidget(engine);
    layout->addWidget(memoryBox);
    layout->addLayout(buttons);
    resize(440, 380);
}
