#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;
class QPlainTextEdit;
struct AppContext;

// "编辑打印额外文字信息": the extra lines printed under every voucher.
class Tfmeditprtsm : public QDialog {
    Q_OBJECT
public:
    explicit Tfmeditprtsm(AppContext &ctx, QWidget *parent = nullptr);

    QStringList lines() const;
    QListWidget *list() const { return list_; }
    QPlainTextEdit *memo() const { return memo_; }
    void add();
    void modify();
    void remove();
    void moveUp();
    void moveDown();
    // "确定": replaces the stored lines; false when saving failed.
    bool save();

private:
    void move(int by);

    AppContext &ctx_;
    QListWidget *list_;
    QPlainTextEdit *memo_;
};
