/*
 * Offers compaction of the main book. The start button runs Compaction::compact on the data module
 * and reports the outcome, accepting the window only when compaction succeeded.
 */
#include "maintenance/windows/tfmdataopt.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/dialogs.h"
#include "maintenance/compaction.h"
#include "uikit/buttons.h"

Tfmdataopt::Tfmdataopt(AppContext &ctx, QWidget *parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("Tfmdataopt"));
    setWindowTitle(QStringLiteral("数据的保养与维护"));
    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(QStringLiteral("优点："), this);
    heading->setProperty("heading", true);
    layout->addWidget(heading);
    for (const char *line :
         {"重新安排数据库，使它运行速度更快、更稳定。", "删除冗余数据，数据库占用空间将会更小。",
          "维护时间根据您上次使用此功能至今的间隔时间而定。"})
        layout->addWidget(new QLabel(QString::fromUtf8(line), this));
    layout->addSpacing(8);
    auto *start = makeButton(this, "btn_start", QStringLiteral("开始维护"));
    auto *close = makeButton(this, "btn_close", QStringLiteral("关闭"), true);
    close->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(start);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(start, &QPushButton::clicked, this, &Tfmdataopt::startMaintenance);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

bool Tfmdataopt::startMaintenance()
{
    // The window is disabled and the wait cursor shown; processEvents lets both appear before the
    // compaction blocks the event loop.
    setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QApplication::processEvents();
    QString why;
    const bool ok = Compaction::compact(*ctx_.dm, &why);
    QApplication::restoreOverrideCursor();
    setEnabled(true);
    if (!ok) {
        // The reason from compact, when there is one, goes on its own line under the general
        // message.
        ctx_.dialogs->message(QStringLiteral("很抱歉，无法对数据库进行底层操作，数据维护工作没有完成。")
                              + (why.isEmpty() ? QString() : u'\n' + why));
        return false;
    }
    ctx_.dialogs->message(QStringLiteral("数据维护工作已经完成。"));
    // Accepts only on success; a failure leaves the window open for another try or for closing.
    accept();
    return true;
}
