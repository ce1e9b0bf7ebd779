#pragma once

#include <QDialog>

#include "context/appcontext.h"

// Data maintenance "数据的保养与维护": compacts the main book.
// btn_start "开始维护", btn_close "关闭" (the default: Enter closes).
class Tfmdataopt : public QDialog {
    Q_OBJECT
public:
    Tfmdataopt(AppContext &ctx, QWidget *parent = nullptr);
    bool startMaintenance();

private:
    AppContext &ctx_;
};
