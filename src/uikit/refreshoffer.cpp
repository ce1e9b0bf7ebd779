/*
 * A bar that stays hidden until its ChangeWatch emits changed, then shows itself. Pressing its
 * button hides the bar, rebases the watch and calls the reload function. Windows that reload on
 * their own call reloading() first, so a change they have already read is not offered again.
 */
#include "uikit/refreshoffer.h"

#include <QHBoxLayout>
#include <QLabel>

#include "desks/changewatch.h"
#include "uikit/buttons.h"

RefreshOffer::RefreshOffer(AppContext &ctx, std::function<void()> reload, QWidget *parent, int intervalMs)
    : QFrame(parent), reload_(std::move(reload))
{
    setObjectName(QStringLiteral("refreshOffer"));
    setStyleSheet(QStringLiteral("#refreshOffer { background: #fff4c2; border: 1px solid #e0c060; }"));
    auto *text = new QLabel(Text, this);
    text->setObjectName(QStringLiteral("lbl_refreshoffer"));
    text->setWordWrap(true);
    button_ = makeButton(this, "btn_refreshoffer", QStringLiteral("刷新"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 2, 6, 2);
    row->addWidget(text, 1);
    row->addWidget(button_);
    hide();

    watch_ = new ChangeWatch(ChangeWatch::bookStamp(ctx), intervalMs, this);
    // Each changed signal only shows the bar; repeated signals keep it up.
    connect(watch_, &ChangeWatch::changed, this, &QWidget::show);
    connect(button_, &QPushButton::clicked, this, [this] {
        reloading();
        if (reload_)
            reload_();
    });
}

void RefreshOffer::reloading()
{
    // The watch is rebased before hiding, so only changes made after this point bring the bar
    // back.
    watch_->rebase();
    hide();
}

void RefreshOffer::check()
{
    watch_->check();
}
