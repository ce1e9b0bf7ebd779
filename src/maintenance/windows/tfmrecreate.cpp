/*
 * Rebuilds the books, keeping the kinds of data whose boxes are ticked. Starting asks for
 * confirmation, then calls the verify callback, then runs Rebuild::run with the three choices
 * while the wait cursor shows. Only a completed rebuild shows the closing message, accepts the
 * window and calls endProgram.
 */
#include "maintenance/windows/tfmrecreate.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/dialogs.h"
#include "maintenance/rebuild.h"
#include "uikit/buttons.h"
#include "uikit/guard.h"

Tfmrecreate::Tfmrecreate(AppContext &ctx, std::function<bool()> verify, std::function<void()> endProgram,
                         QWidget *parent)
    : QDialog(parent), ctx_(ctx), verify_(std::move(verify)), endProgram_(std::move(endProgram))
{
    setObjectName(QStringLiteral("Tfmrecreate"));
    setWindowTitle(QStringLiteral("系统重建"));
    auto *layout = new QVBoxLayout(this);
    auto *warning = new QLabel(QStringLiteral("警告："), this);
    warning->setStyleSheet(QStringLiteral("color:#d00000; font-weight:bold;"));
    layout->addWidget(warning);
    layout->addWidget(
        new QLabel(QStringLiteral("所有的帐本数据都将会被清除，用户可以根据以下选项保留部分"), this));
    layout->addWidget(new QLabel(QStringLiteral("数据。建议在系统重建前先进行一次数据备份。"), this));
    layout->addSpacing(6);
    layout->addWidget(new QLabel(QStringLiteral("(打勾表示需要保存该项数据)"), this));
    partners_ = new QCheckBox(QStringLiteral("客户资料"), this);
    partners_->setObjectName(QStringLiteral("chk_kh"));
    staff_ = new QCheckBox(QStringLiteral("内部职员信息"), this);
    staff_->setObjectName(QStringLiteral("chk_zy"));
    subjects_ = new QCheckBox(QStringLiteral("自定义收支科目"), this);
    subjects_->setObjectName(QStringLiteral("chk_km"));
    for (QCheckBox *c : {partners_, staff_, subjects_})
        layout->addWidget(c);
    auto *start = makeButton(this, "btn_start", QStringLiteral("开始重建"));
    auto *close = makeButton(this, "btn_close", QStringLiteral("关闭"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(start);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(start, &QPushButton::clicked, this, &Tfmrecreate::startRebuild);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

bool Tfmrecreate::startRebuild()
{
    if (!ctx_.dialogs->confirm(QStringLiteral("确定要重建吗？")))
        return false;
    // With no verify callback the password step is skipped. A false answer ends the rebuild
    // without a message from this window.
    if (verify_ && !verify_())
        return false;
    // Built in the box order chk_kh, chk_zy, chk_km; Keep's fields are filled by position.
    const Rebuild::Keep keep{partners_->isChecked(), staff_->isChecked(), subjects_->isChecked()};
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = guarded(*ctx_.dialogs, [&] { Rebuild::run(ctx_.db(), keep); });
    // The cursor is restored before the result is looked at, so a failure does not leave the wait
    // cursor showing.
    QApplication::restoreOverrideCursor();
    if (!ok)
        return false;
    ctx_.dialogs->message(QStringLiteral("系统重建完成，程序即将关闭，请重新打开。"));
    accept();
    // endProgram runs after the window has accepted, so the dialog's result is already set when
    // the program is told to end.
    if (endProgram_)
        endProgram_();
    return true;
}
