#pragma once

#include <QWidget>

class QLabel;

// The start-up splash: borderless, centred, a picture and one line of text
// (lbl_splash) that the start-up writes its progress on.
class Tfmsplash : public QWidget {
    Q_OBJECT
public:
    explicit Tfmsplash(const QPixmap &picture, QWidget *parent = nullptr);
    // Shows the text at once, without waiting for the event loop.
    void setProgress(const QString &text);
    QString progress() const;

private:
    QLabel *text_;
};
