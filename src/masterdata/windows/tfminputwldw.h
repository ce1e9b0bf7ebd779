#pragma once

#include <QDialog>

#include "masterdata/partners.h"

struct AppContext;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

// The partner details dialog: add mode "往来单位信息", change mode
// "修改往来单位信息". Closing with anything but Cancel runs its checks.
class Tfminputwldw : public QDialog {
    Q_OBJECT
public:
    enum Mode { Add, Change };
    // A code typed by hand has at most this many characters.
    static constexpr int TypedCodeLength = 8;

    Tfminputwldw(AppContext &ctx, Mode mode, QWidget *parent = nullptr);

    // Add mode: every field empty, the sex "男" and a fresh code.
    void prepareAdd();
    void setDetails(const PartnerDetails &d);
    PartnerDetails details() const;
    Mode mode() const { return mode_; }

    void generateCode(); // "随机生成"
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool passesChecks();
    void allowCode(const QString &code);

    AppContext &ctx_;
    Mode mode_;
    QLineEdit *name_;
    QLineEdit *code_;
    QLineEdit *contact_;
    QComboBox *sex_;
    QLineEdit *taxNo_;
    QLineEdit *bank_;
    QLineEdit *address_;
    QLineEdit *phone_;
    QPlainTextEdit *description_;
};
