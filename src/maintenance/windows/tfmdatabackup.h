#pragma once

#include <QDialog>

#include "maintenance/windows/backupflow.h"

class QProgressBar;

// The manual backup "数据备份": "请稍侯..." and the gauge (pb_gauge). 100 ms
// after showing it makes the archive and closes; accepted only when the
// archive was made.
class Tfmdatabackup : public QDialog {
    Q_OBJECT
public:
    Tfmdatabackup(AppContext &ctx, FolderChooser chooser, QWidget *parent = nullptr);
    // The work of the window; public so that it runs without showing.
    void run();
    BackupFlow &flow() { return flow_; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    AppContext &ctx_;
    BackupFlow flow_;
    QProgressBar *gauge_;
    bool started_ = false;
};
