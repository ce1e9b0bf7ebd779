#pragma once

#include <QWidget>

class QLabel;
class QHBoxLayout;
class QToolButton;

// The main window's own title bar: drag to move, double-click to toggle
// maximised, and the minimise / maximise-restore / close buttons
// (btn_min, btn_max, btn_close). Other widgets go into toolArea().
class TitleBar : public QWidget {
    Q_OBJECT
public:
    explicit TitleBar(QWidget *window);
    QHBoxLayout *toolArea() const { return tools_; }
    QLabel *titleLabel() const { return title_; }
    // Follows the window's state with the maximise button's picture.
    void updateMaximiseButton();

signals:
    void closeRequested();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void toggleMaximised();

    QWidget *window_;
    QLabel *title_;
    QHBoxLayout *tools_;
    QToolButton *max_;
    QPoint dragOffset_;
    bool dragging_ = false;
};
