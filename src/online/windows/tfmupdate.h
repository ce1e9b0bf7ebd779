#pragma once

#include <QFrame>

class QLabel;
class QProgressBar;

// The update window: no caption bar, a thin raised frame, a title, what is
// being done and a gauge. Created once at start-up.
class Tfmupdate : public QFrame {
    Q_OBJECT
public:
    explicit Tfmupdate(QWidget *parent = nullptr);
    // "软件升级" / "正在下载更新程序，请稍侯..." centred over the parent.
    void showDownloading();
    QLabel *titleLabel() const { return title_; }
    QLabel *actionLabel() const { return action_; }

private:
    QLabel *title_;
    QLabel *action_;
    QProgressBar *gauge_;
};
