#pragma once

#include <QDialog>
#include <QUrl>

class QNetworkAccessManager;
class QTextBrowser;

// 最新消息: the maker's news page in a small window that stays on top. The
// page is read with the window's own network access and shown as rich text.
class Tfmgg : public QDialog {
    Q_OBJECT
public:
    Tfmgg(QUrl page, QWidget *parent = nullptr);
    QTextBrowser *browser() const { return browser_; }
    // Starts reading the page (about:blank first, then the page).
    void load();

signals:
    void pageLoaded(bool ok);

private:
    QUrl page_;
    QTextBrowser *browser_;
    QNetworkAccessManager *nam_;
};
