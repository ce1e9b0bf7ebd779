#pragma once

#include <QDialog>

#include "maintenance/windows/backupflow.h"

class QProgressBar;

// The backup before closing "在关闭前备份数据": btn_backup "现在就备份"
// (focused), btn_close "直接关闭", btn_cancel "取消关闭"; the gauge pb_gauge
// appears when the window grows. The frame button counts as "直接关闭".
class Tfmbackup : public QDialog {
    Q_OBJECT
public:
    Tfmbackup(AppContext &ctx, FolderChooser chooser, QWidget *parent = nullptr);
    // What the main window does next.
    bool closeProgram() const { return closeProgram_; }
    BackupFlow &flow() { return flow_; }

    void backupNow();
    void closeDirectly();
    void cancelClose();

    static inline const QString CloseAnyway = QStringLiteral("数据没有备份。仍然要关闭程序吗？");

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void grow();

    AppContext &ctx_;
    BackupFlow flow_;
    QProgressBar *gauge_;
    bool closeProgram_ = true;
    bool grown_ = false;
};
