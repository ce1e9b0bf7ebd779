#pragma once

#include <QDialog>

struct AppContext;

// The about box "关于": product, build, publisher and the computer's memory.
class Tfmabout : public QDialog {
    Q_OBJECT
public:
    explicit Tfmabout(AppContext &ctx, QWidget *parent = nullptr);
};
