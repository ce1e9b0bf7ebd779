#pragma once

#include <QFrame>
#include <functional>

class ChangeWatch;
class QPushButton;
struct AppContext;

// A slim bar above a window's figures: hidden until the book changes (at
// another desk, or in another window here) after the window read them; then
// it says so beside a "刷新" button that reads them again.
class RefreshOffer : public QFrame {
    Q_OBJECT
public:
    static constexpr int DefaultIntervalMs = 5000;
    static inline const QString Text =
        QStringLiteral("帐本已被修改（其他电脑或本机的其他窗口），显示的内容可能已经过时。");

    // reload reads the window's figures again, keeping what the user chose.
    // intervalMs <= 0: the book is looked at only when check() is called.
    RefreshOffer(AppContext &ctx, std::function<void()> reload, QWidget *parent,
                 int intervalMs = DefaultIntervalMs);

    // The window is about to read its figures by itself: what changed until
    // now will be in them. Called before reading, so a change made meanwhile
    // is still offered.
    void reloading();
    // Looks at the book now (the timer's call).
    void check();
    // The bar is up.
    bool isOffered() const { return !isHidden(); }
    QPushButton *button() const { return button_; }

private:
    std::function<void()> reload_;
    ChangeWatch *watch_;
    QPushButton *button_;
};
