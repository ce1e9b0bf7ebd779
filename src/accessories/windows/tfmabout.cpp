#include "accessories/windows/tfmabout.h"

#include <QDir>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "accessories/accessories.h"
#include "shell/appcontext.h"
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

    auto *notice = new QPlainTextEdit(this);
    notice->setReadOnly(true);
    notice->setFocusPolicy(Qt::NoFocus);
    notice->setMaximumHeight(80);
    notice->setPlainText(QStringLiteral(
        "本软件用于小型企业的日常钱流记帐：收入、现金支出、往来支出、提现转帐，"
        "以及月结算、年结算和各种统计报表。\n"
        "请定期进行数据备份。"));

    // Where the books are: beside the program or in the user's data location.
    const QString folder = ctx.dm ? QDir::toNativeSeparators(ctx.dm->dataFolder()) : QString();
    auto *dataFolder = new QLabel(QStringLiteral("数据文件夹：%1").arg(folder), this);
    dataFolder->setObjectName(QStringLiteral("lb_datafolder"));
    dataFolder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    dataFolder->setWordWrap(true);
    dataFolder->setVisible(!folder.isEmpty());

    auto *contact = new QLabel(QStringLiteral("网站：%1").arg(Accessories::webSite().toString()),
                               this);
    contact->setTextInteractionFlags(Qt::TextSelectableByMouse);

    const Accessories::MemoryStatus mem = Accessories::memoryStatus();
    auto *memLabel = new QLabel(QStringLiteral("系统内存:"), this);
    auto *memTotal = new QLabel(mem.valid ? QStringLiteral("%1 KB").arg(mem.totalKb)
                                          : QStringLiteral("未知"),
                                this);
    memTotal->setObjectName(QStringLiteral("lb_memory"));
    auto *load = new QProgressBar(this);
    load->setObjectName(QStringLiteral("pb_memoryload"));
    load->setRange(0, 100);
    load->setValue(mem.valid ? mem.loadPercent : 0);
    load->setFormat(QStringLiteral("已用 %p%"));
    load->setVisible(mem.valid);

    auto *grid = new QGridLayout;
    grid->addWidget(memLabel, 0, 0);
    grid->addWidget(memTotal, 0, 1);
    grid->addWidget(load, 1, 0, 1, 2);

    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("btn_ok"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(product);
    layout->addWidget(build);
    layout->addWidget(notice);
    layout->addWidget(contact);
    layout->addWidget(dataFolder);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    resize(420, 300);
}
