#pragma once

#include <QDialog>

struct AppContext;
class Marquee;
class MemoryPie;

// The about box "关于": product, build, a scrolling notice, the publisher's
// contact lines and the computer's memory with a pie of used against free.
class Tfmabout : public QDialog {
    Q_OBJECT
public:
    explicit Tfmabout(AppContext &ctx, QWidget *parent = nullptr);
    MemoryPie *memoryPie() const { return pie_; }
    Marquee *notice() const { return notice_; }

private:
    Marquee *notice_ = nullptr;
    MemoryPie *pie_ = nullptr;
};
