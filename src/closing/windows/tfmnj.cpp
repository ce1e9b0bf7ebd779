/*
 * Collects the end date and year name for a year-end close, runs YearClose, and shows its seven
 * steps as lit labels and a gauge. startClose builds the input from the fields and the period
 * start. It hooks onBegin to disable the window and show the progress panel, and hooks onStep to
 * showStep, which lights one label and may pause. A database error aborts with a message and
 * rejects the dialog, a refused check or confirmation leaves the dialog open, and success updates
 * the shared period start and accepts.
 */
#include "closing/windows/tfmnj.h"

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "closing/monthclose.h"
#include "closing/yearclose.h"
#include "store/dates.h"
#include "common/dialogs.h"
#include "uikit/buttons.h"
#include "uikit/guard.h"
#include "store/datamodule.h"

Tfmnj::Tfmnj(AppContext &ctx, QWidget *parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("Tfmnj"));
    setWindowTitle(QStringLiteral("年结算"));

    date_ = new QLineEdit(Dates::toText(ctx_.today()), this);
    date_->setObjectName(QStringLiteral("edit_date"));
    year_ = new QComboBox(this);
    year_->setObjectName(QStringLiteral("cb_year"));
    year_->setEditable(true);
    QString suggested;
    // The suggested name comes from the newest stored business date, or today's year if there is
    // none; the field stays editable, so any name can be typed.
    guarded(*ctx_.dialogs, [&] { suggested = YearClose::suggestedName(ctx_.db(), ctx_.today()); });
    year_->setEditText(suggested);

    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("结束日期："), this), 0, 0);
    fields->addWidget(date_, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("年度名称："), this), 1, 0);
    fields->addWidget(year_, 1, 1);

    auto *work = new QGroupBox(QStringLiteral("年结算工作："), this);
    auto *workLayout = new QVBoxLayout(work);
    // One label per line of YearClose::stepLines, named lbl_step1 upward, so showStep(n) lights
    // steps_[n-1].
    for (const QString &line : YearClose::stepLines()) {
        auto *l = new QLabel(line, work);
        l->setObjectName(QStringLiteral("lbl_step%1").arg(steps_.size() + 1));
        steps_ << l;
        workLayout->addWidget(l);
    }

    progress_ = new QFrame(this);
    progress_->setObjectName(QStringLiteral("pnl_progress"));
    auto *progressLayout = new QHBoxLayout(progress_);
    progressLayout->setContentsMargins(0, 0, 0, 0);
    progressLayout->addWidget(new QLabel(QStringLiteral("结算中..."), progress_));
    gauge_ = new QProgressBar(progress_);
    gauge_->setObjectName(QStringLiteral("gauge"));
    // Seven matches the steps run reports. showStep sets step-1, so the bar shows 6 on the last
    // step, and startClose fills it to 7 on success.
    gauge_->setRange(0, 7);
    gauge_->setTextVisible(false);
    progressLayout->addWidget(gauge_, 1);
    // The hidden panel keeps its space, so the dialog does not resize when the panel appears.
    QSizePolicy keep = progress_->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    progress_->setSizePolicy(keep);
    progress_->hide();

    auto *start = makeButton(this, "btn_start", QStringLiteral("开始年结算"));
    auto *close = makeButton(this, "btn_close", QStringLiteral("关闭"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(start);
    buttons->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(work);
    layout->addWidget(progress_);
    layout->addLayout(buttons);
    connect(start, &QPushButton::clicked, this, &Tfmnj::startClose);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void Tfmnj::showStep(int step)
{
    for (int i = 0; i < steps_.size(); ++i)
        steps_[i]->setStyleSheet(i + 1 == step ? QStringLiteral("color:#d00000; font-weight:bold;")
                                               : QString());
    gauge_->setValue(step - 1);
    // processEvents lets the new colours paint before the optional pause; a pause of 0 or less
    // skips the wait.
    QApplication::processEvents();
    if (pauseMs_ > 0) {
        // Long enough for the lit line to be read.
        QEventLoop wait;
        QTimer::singleShot(pauseMs_, &wait, &QEventLoop::quit);
        wait.exec();
    }
}

bool Tfmnj::startClose()
{
    // The period start shared in ctx_.state is used when it is valid; otherwise it is read from
    // the database through MonthClose.
    QDate start = ctx_.state ? ctx_.state->periodStart : QDate();
    if (!start.isValid())
        guarded(*ctx_.dialogs, [&] { start = MonthClose::periodStart(ctx_.db(), ctx_.today()); });
    YearClose close(*ctx_.dm, *ctx_.dialogs);
    close.onBegin = [this] {
        setEnabled(false);
        progress_->show();
        QApplication::processEvents();
    };
    // The steps come after the commit: the pauses hold no lock.
    close.onStep = [this](int step) { showStep(step); };
    YearClose::Result result;
    bool failed = false;
    try {
        result = close.run({year_->currentText(), date_->text(), start, ctx_.today()});
    } catch (const DbError &) {
        failed = true;
    }
    // The window is re-enabled on every path, because onBegin disabled it once the checks had
    // passed.
    setEnabled(true);
    if (failed) {
        progress_->hide();
        for (QLabel *l : steps_)
            l->setStyleSheet(QString());
        ctx_.dialogs->message(QStringLiteral("年结算时发生错误，操作中断"));
        reject();
        return false;
    }
    // done is false when a check or the confirmation failed; the dialog stays open for another
    // try.
    if (!result.done)
        return false;
    gauge_->setValue(7);
    // Later windows that read ctx_.state begin their period on the day after the closed year's
    // end.
    if (ctx_.state)
        ctx_.state->periodStart = result.newPeriodStart;
    progress_->hide();
    // If the data module reports no connection after run, which includes the compaction, the user
    // is asked to restart; the completion message follows in either case.
    if (!ctx_.dm->isConnected())
        ctx_.dialogs->message(QStringLiteral("年结算已完成，但数据库未能重新连接，请重新启动程序。"));
    ctx_.dialogs->message(QStringLiteral("年结算完毕"));
    accept();
    return true;
}
