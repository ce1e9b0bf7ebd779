/*
 * Builds the controls every voucher kind shares, in one pass from top to bottom. A header grid
 * holds the date, the number with its fetch button, an optional partner picker beside the handler
 * box, and the remark and summary fields. Below it come the kind's own grid from createGrid, then
 * a row with the total, the kind's line buttons and, for partner kinds only, the account box and
 * paid amount. A bottom row holds the post-and-print box, the browse hint, the reversal label and
 * button, and OK, Print and Close, followed by the grid's context menu and the PageUp/PageDown
 * shortcuts. kind_ must already be set, because hasPartner() and the labels read it.
 */
#include "vouchers/windows/voucherwindow.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/dialogs.h"
#include "context/appcontext.h"
#include "context/pickers.h"
#include "store/database.h"
#include "store/settings.h"
#include "uikit/amountvalidator.h"
#include "uikit/guard.h"
#include "vouchers/vouchernumbers.h"
#include "vouchers/windows/entrygrid.h"
#include "vouchers/windows/voucherbrowse.h"
#include "vouchers/windows/voucherprinting.h"
#include "vouchers/windows/voucherwindowtexts.h"

// The controls every kind of voucher window shares, laid out once.

QPushButton *VoucherWindow::makeButton(const QString &name, const QString &caption)
{
    auto *button = new QPushButton(caption, this);
    button->setObjectName(name);
    // Only btnOk_ is made the default button later, so Enter never fires whichever other button
    // happens to have focus.
    button->setAutoDefault(false);
    return button;
}

// Lays out the controls shared by every kind; called once by each
// constructor after its grid can be created.
void VoucherWindow::build()
{
    // Constructing the layout with this installs it on the dialog, so all nested layouts and
    // widgets below end up owned by the window.
    auto *outer = new QVBoxLayout(this);
    auto *header = new QGridLayout;
    outer->addLayout(header);
    // Both field columns share the width, so every kind lines up alike.
    header->setColumnStretch(1, 1);
    header->setColumnStretch(3, 1);
    // Together the two field columns need at least 560 pixels before labels, which fits inside the
    // 760 width set at the end.
    header->setColumnMinimumWidth(1, 280);
    header->setColumnMinimumWidth(3, 280);

    editDate_ = new QDateEdit(this);
    editDate_->setObjectName(QStringLiteral("edit_date"));
    // A fixed display format, so the date reads the same whatever the system locale is.
    editDate_->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    editDate_->setCalendarPopup(true);
    header->addWidget(new QLabel(VoucherTexts::DateLabel, this), 0, 0);
    header->addWidget(editDate_, 0, 1);

    editNo_ = new QLineEdit(this);
    editNo_->setObjectName(QStringLiteral("edit_no"));
    btnNo_ = new QToolButton(this);
    btnNo_->setObjectName(QStringLiteral("btn_no"));
    btnNo_->setText(QStringLiteral("…"));
    auto *noRow = new QHBoxLayout;
    noRow->addWidget(editNo_);
    noRow->addWidget(btnNo_);
    header->addWidget(new QLabel(VoucherTexts::NumberLabel, this), 0, 2);
    header->addLayout(noRow, 0, 3);
    // The button asks for a new number; the line edit itself stays editable for a typed one.
    connect(btnNo_, &QToolButton::clicked, this, &VoucherWindow::fetchNextNumber);
    // Typed numbers show as posting will keep them.
    connect(editNo_, &QLineEdit::textEdited, this, [this](const QString &text) {
        // textEdited fires only for user edits, not for the setText below, so this normalisation
        // cannot loop.
        const QString shown = VoucherNumbers::asTyped(text);
        if (shown != text) {
            const int pos = editNo_->cursorPosition();
            editNo_->setText(shown);
            // The normalised text can be shorter than what was typed, so the cursor is clamped;
            // for example, position 7 in a 5-character result becomes 5.
            editNo_->setCursorPosition(qMin(pos, int(shown.size())));
        }
    });

    // Row 0 holds date and number; the partner and handler share row 1.
    int row = 1;
    if (hasPartner()) {
        editPartner_ = new QLineEdit(this);
        editPartner_->setObjectName(QStringLiteral("edit_ghdw"));
        // The partner cannot be typed and changes only through choosePartner, while the window's
        // eventFilter receives this field's events.
        editPartner_->setReadOnly(true);
        editPartner_->installEventFilter(this);
        btnPartner_ = new QToolButton(this);
        btnPartner_->setObjectName(QStringLiteral("btn_ghdw"));
        btnPartner_->setText(QStringLiteral("…"));
        connect(btnPartner_, &QToolButton::clicked, this, &VoucherWindow::choosePartner);
        auto *partnerRow = new QHBoxLayout;
        partnerRow->addWidget(editPartner_);
        partnerRow->addWidget(btnPartner_);
        header->addWidget(new QLabel(VoucherKinds::partnerLabel(kind_), this), row, 0);
        header->addLayout(partnerRow, row, 1);
    }
    handlers_ = new QComboBox(this);
    handlers_->setObjectName(QStringLiteral("cbe_jsr"));
    handlers_->setMinimumWidth(200);
    // With a partner, the handler takes the right-hand label and field pair; without one it moves
    // to the left pair, so row 1 is never half empty.
    header->addWidget(new QLabel(VoucherTexts::HandlerLabel, this), row, hasPartner() ? 2 : 0);
    header->addWidget(handlers_, row, hasPartner() ? 3 : 1);
    ++row;

    editRemark_ = new QLineEdit(this);
    editRemark_->setObjectName(QStringLiteral("edit_sm"));
    header->addWidget(new QLabel(VoucherTexts::RemarkLabel, this), row, 0);
    // Remark and summary each span the three columns after their label.
    header->addWidget(editRemark_, row, 1, 1, 3);
    ++row;
    editSummary_ = new QLineEdit(this);
    editSummary_->setObjectName(QStringLiteral("edit_zy"));
    header->addWidget(new QLabel(VoucherTexts::SummaryLabel, this), row, 0);
    header->addWidget(editSummary_, row, 1, 1, 3);

    // build runs from the kind's own constructor, so this virtual call reaches that kind's grid.
    // Stretch 1 then gives the grid all the spare height.
    grid_ = createGrid();
    grid_->setObjectName(VoucherKinds::info(kind_).gridName);
    outer->addWidget(grid_, 1);

    auto *middle = new QHBoxLayout;
    outer->addLayout(middle);
    totalLabel_ = new QLabel(VoucherTexts::TotalLabel, this);
    totalLabel_->setObjectName(QStringLiteral("Label2"));
    totalLabel_->setMinimumWidth(180);
    totalLabel_->setStyleSheet(QStringLiteral("QLabel { color: #1b3a7a; font-weight: bold; }"));
    middle->addWidget(totalLabel_);
    middle->addStretch(1);
    // The kind's line buttons sit between the stretch and the account fields, so they stay to the
    // right of the total.
    addLineButtons(middle);
    if (hasPartner()) {
        // accounts_ and editPaid_ are created only for partner kinds and stay null otherwise, so
        // any code using them has to check first.
        accounts_ = new QComboBox(this);
        accounts_->setObjectName(QStringLiteral("cbe_jhd_zh"));
        middle->addWidget(new QLabel(VoucherKinds::accountLabel(kind_), this));
        middle->addWidget(accounts_);
        editPaid_ = new QLineEdit(this);
        editPaid_->setObjectName(QStringLiteral("edit_fkje"));
        // No more whole digits than an amount holds, so typed digits never
        // turn into 0.00 when the field is left.
        editPaid_->setValidator(new AmountValidator(QStringLiteral("[0-9]{0,13}(\\.[0-9]*)?"), editPaid_));
        // Only user typing sets paidTyped_; programmatic setText calls from setTotal fire
        // textChanged but not textEdited.
        connect(editPaid_, &QLineEdit::textEdited, this, [this] { paidTyped_ = true; });
        // textChanged covers both typed and programmatic changes, so the summary hint always
        // tracks the amount shown.
        connect(editPaid_, &QLineEdit::textChanged, this, [this] { refreshSummaryHint(); });
        connect(editPaid_, &QLineEdit::editingFinished, this, [this] {
            // Text that does not parse falls back to a default Money. Either way the field is
            // rewritten in the two-decimal form.
            const auto amount = Money::parse(editPaid_->text());
            editPaid_->setText(amount.value_or(Money()).toTwoDecimals());
        });
        middle->addWidget(new QLabel(VoucherKinds::amountLabel(kind_) + QStringLiteral("："), this));
        middle->addWidget(editPaid_);
    }

    auto *bottom = new QHBoxLayout;
    outer->addLayout(bottom);
    okAndPrint_ = new QCheckBox(VoucherTexts::OkAndPrint, this);
    okAndPrint_->setObjectName(QStringLiteral("cb_okandprint"));
    // clicked, unlike toggled, fires only on user clicks, so a programmatic setChecked during
    // loading never rewrites the stored setting.
    connect(okAndPrint_, &QCheckBox::clicked, this, [this](bool checked) {
        if (savesPrintSetting())
            guarded(*ctx_.dialogs, [&] {
                Settings(ctx_.db()).set(QStringLiteral("okandprint"),
                                        checked ? QStringLiteral("1") : QStringLiteral("0"));
            });
    });
    bottom->addWidget(okAndPrint_);
    // The browse hint is not created for transfers, so browseInfo_ stays null there.
    if (kind_ != VoucherKind::Transfer) {
        browseInfo_ = new QLabel(VoucherTexts::BrowseInfo, this);
        browseInfo_->setObjectName(QStringLiteral("lbl_browinfo"));
        browseInfo_->hide();
        bottom->addWidget(browseInfo_);
    }
    // Hidden until a reversal status has to be shown.
    reversalInfo_ = new QLabel(this);
    reversalInfo_->setObjectName(QStringLiteral("lbl_hr"));
    reversalInfo_->setStyleSheet(QStringLiteral("color:#d00000;font-weight:bold;"));
    reversalInfo_->hide();
    bottom->addWidget(reversalInfo_);
    bottom->addStretch(1);
    btnReverse_ = makeButton(QStringLiteral("btn_hczx"), QStringLiteral("红字冲销"));
    // Hidden here; the reverse command appears only for a posted voucher shown with the right.
    btnReverse_->hide();
    bottom->addWidget(btnReverse_);
    connect(btnReverse_, &QPushButton::clicked, this, &VoucherWindow::reverseAction);
    btnOk_ = makeButton(QStringLiteral("sButton6"), QStringLiteral("确定"));
    btnPrint_ = makeButton(QStringLiteral("sButton1"), QStringLiteral("打印"));
    btnClose_ = makeButton(QStringLiteral("sButton2"), QStringLiteral("关闭"));
    // The only default button, so Enter posts the voucher when no field handles it.
    btnOk_->setDefault(true);
    bottom->addWidget(btnOk_);
    bottom->addWidget(btnPrint_);
    bottom->addWidget(btnClose_);
    connect(btnOk_, &QPushButton::clicked, this, &VoucherWindow::okAction);
    connect(btnPrint_, &QPushButton::clicked, this, &VoucherWindow::printAction);
    // Close goes through reject, so it asks the same confirmation as Esc.
    connect(btnClose_, &QPushButton::clicked, this, &VoucherWindow::reject);

    popup_ = new QMenu(this);
    popup_->setObjectName(QStringLiteral("popupmnu_jhd"));
    connect(grid_, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // Editing commands never appear on a posted voucher. The position arrives in viewport
        // coordinates, which is why the viewport maps it to the screen.
        if (!isReadOnly())
            popup_->popup(grid_->viewport()->mapToGlobal(pos));
    });

    // Window-wide shortcuts, so paging works whichever field has focus.
    auto *pageUp = new QShortcut(QKeySequence(Qt::Key_PageUp), this);
    auto *pageDown = new QShortcut(QKeySequence(Qt::Key_PageDown), this);
    connect(pageUp, &QShortcut::activated, this, [this] { browse(false); });
    connect(pageDown, &QShortcut::activated, this, [this] { browse(true); });

    // Fixes the width at 760 and takes the height the finished layout asks for.
    resize(760, sizeHint().height());
}
