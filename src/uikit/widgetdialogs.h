#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "common/dialogs.h"

class Tfm3ask;

// The real dialogs: Tfmmsg, Tfmselmsg, the shared Tfm3ask and Tfm2input,
// shown modally over the parent window.
class WidgetDialogs : public Dialogs {
public:
    explicit WidgetDialogs(QWidget *parent = nullptr);
    ~WidgetDialogs() override;

    void setParentWindow(QWidget *parent) { parent_ = parent; }
    QWidget *parentWindow() const { return parent_; }
    // What "单据打印管理" of the three-choice prompt opens.
    void setPrintManager(std::function<void()> fn);
    // The three-choice prompt, created on first use and kept for the run.
    Tfm3ask &threeAskWindow();

    void message(const QString &text) override;
    bool confirm(const QStringList &lines) override;
    bool confirmWarning(const QStringList &lines) override;
    int threeAsk(const ThreeAskPrompt &prompt) override;
    bool nameAndRemark(QString &name, QString &remark, const QString &caption) override;
    using Dialogs::confirm;

private:
    QPointer<QWidget> parent_;
    std::unique_ptr<Tfm3ask> threeAsk_;
    std::function<void()> printManager_;
};
