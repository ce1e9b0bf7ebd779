/*
 * Shows a news page in a non-modal dialog that stays on top. The constructor builds a fixed-size
 * text browser and a close button. load() shows a placeholder text and starts one asynchronous GET
 * on the dialog's own network access manager. When the reply finishes, it replaces the text with
 * the page or an error message and emits pageLoaded with the outcome.
 */
#include "online/windows/tfmgg.h"

#include <QHBoxLayout>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QStringDecoder>
#include <QTextDocument>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "online/onlineconfig.h"

Tfmgg::Tfmgg(QUrl page, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint),
      page_(std::move(page)), nam_(new QNetworkAccessManager(this))
{
    setObjectName(QStringLiteral("Tfmgg"));
    setWindowTitle(QStringLiteral("最新消息"));
    setModal(false);
    browser_ = new QTextBrowser(this);
    browser_->setObjectName(QStringLiteral("wb_gg"));
    // The browser has a fixed size, and setFixedSize(sizeHint()) below then locks the dialog to
    // what the layout needs around it.
    browser_->setFixedSize(540, 433);
    // Links leave for the desktop's browser; nothing else is fetched.
    browser_->setOpenLinks(false);
    browser_->setOpenExternalLinks(true);
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("btn_close"));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(browser_);
    layout->addLayout(buttons);
    setFixedSize(sizeHint());
}

void Tfmgg::load()
{
    browser_->clear(); // about:blank
    // An invalid address also emits pageLoaded(false), so a caller waiting on the signal hears
    // back in this case too.
    if (!page_.isValid()) {
        browser_->setHtml(QStringLiteral("<p>没有设置更新服务器的地址，无法读取最新消息。</p>"));
        emit pageLoaded(false);
        return;
    }
    browser_->setHtml(QStringLiteral("<p>正在读取最新消息，请稍侯...</p>"));
    // Relative links on the page lead to the maker's site.
    browser_->document()->setBaseUrl(page_);
    QNetworkRequest request(page_);
    request.setTransferTimeout(Online::ReadTimeoutMs);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // The reply is parented to the manager, which the dialog owns.
    QNetworkReply *reply = nam_->get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        // deleteLater keeps the reply readable for the rest of this slot.
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Status 0, meaning no HTTP status, counts as success.
        const bool ok = reply->error() == QNetworkReply::NoError && status < 400;
        if (ok) {
            const QByteArray body = reply->readAll();
            // The page says its own encoding (older pages are in GBK).
            QStringDecoder decoder = QStringDecoder::decoderForHtml(body);
            // Falls back to UTF-8 when the page yields no usable decoder.
            browser_->setHtml(decoder.isValid() ? QString(decoder(body)) : QString::fromUtf8(body));
        } else {
            browser_->setHtml(QStringLiteral("<p>无法读取最新消息，请检查网络连接后再试。</p>"));
        }
        emit pageLoaded(ok);
    });
}
