#pragma once

#include <QDialog>
#include <functional>

#include "context/appcontext.h"

class QCheckBox;

// System rebuild "系统重建". Check boxes chk_kh "客户资料", chk_zy
// "内部职员信息", chk_km "自定义收支科目" (ticked: keep); btn_start
// "开始重建", btn_close "关闭".
class Tfmrecreate : public QDialog {
    Q_OBJECT
public:
    // verify asks for the current user's password; endProgram runs after a
    // completed rebuild.
    Tfmrecreate(AppContext &ctx, std::function<bool()> verify, std::function<void()> endProgram,
                QWidget *parent = nullptr);
    bool startRebuild();

private:
    AppContext &ctx_;
    std::function<bool()> verify_;
    std::function<void()> endProgram_;
    QCheckBox *partners_;
    QCheckBox *staff_;
    QCheckBox *subjects_;
};
