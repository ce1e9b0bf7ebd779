/*
 * A frameless, always-on-top splash showing a picture above a progress line. When the picture is
 * empty, the application title is shown instead. setProgress updates the line and progress() reads
 * it back.
 */
#include "app/splash.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

#include "home/startup.h"

Tfmsplash::Tfmsplash(const QPixmap &picture, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Tfmsplash"));
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_StyledBackground);
    auto *image = new QLabel(this);
    image->setObjectName(QStringLiteral("img_splash"));
    image->setAlignment(Qt::AlignCenter);
    if (!picture.isNull())
        image->setPixmap(picture);
    else
        image->setText(Startup::AppTitle);
    text_ = new QLabel(this);
    text_->setObjectName(QStringLiteral("lbl_splash"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 8);
    layout->addWidget(image, 1);
    layout->addWidget(text_);
    // The size is at least 360 by 200, or the layout's size hint if that is larger.
    setFixedSize(sizeHint().expandedTo(QSize(360, 200)));
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

void Tfmsplash::setProgress(const QString &text)
{
    text_->setText(text);
    // repaint() and processEvents() make the text appear during blocking start-up work. Excluding
    // user input keeps clicks from being handled meanwhile.
    repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QString Tfmsplash::progress() const
{
    return text_->text();
}
