#pragma once

#include <QDialog>
#include <functional>

#include "common/dialogs.h"

class QPlainTextEdit;
class QPushButton;

// The three-choice prompt, created once and reused: btn_first (result 6),
// btn_second (5), btn_third (3) and btn_print "单据打印管理", which runs the
// print-settings callback and keeps the prompt open. Escape gives 2.
class Tfm3ask : public QDialog {
    Q_OBJECT
public:
    explicit Tfm3ask(QWidget *parent = nullptr);

    void prepare(const ThreeAskPrompt &prompt);
    void setPrintManager(std::function<void()> fn) { printManager_ = std::move(fn); }
    // The button that takes the focus on showing.
    QPushButton *initialFocus() const;

    void reject() override; // Escape: result 2

protected:
    void showEvent(QShowEvent *event) override;

private:
    QPlainTextEdit *memo_;
    QPushButton *first_;
    QPushButton *second_;
    QPushButton *third_;
    QPushButton *print_;
    std::function<void()> printManager_;
};
