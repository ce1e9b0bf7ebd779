/*
 * Builds the print-setup dialog: seven check boxes choose which voucher pieces print, and six
 * numeric fields hold the paper size and margins. load copies a VoucherPrintSettings from the
 * database into the widgets, settings reads the widgets back into one, and save writes that
 * struct. The OK button closes the dialog only when save succeeds. The edit button opens the
 * extra-lines editor modally on the same context. Each database call runs inside guarded, whose
 * boolean result decides whether the caller goes on.
 */
#include "vouchers/windows/tfmprtsetup.h"

#include <QCheckBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "context/appcontext.h"
#include "uikit/buttons.h"
#include "uikit/guard.h"
#include "vouchers/windows/tfmeditprtsm.h"

namespace {
// The box is parented to the dialog, so Qt deletes it with the dialog.
QCheckBox *box(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QCheckBox(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}
// The validator is reparented to the line edit, so it dies with the edit. Each call therefore
// needs its own new validator.
QLineEdit *field(QWidget *parent, const char *name, QValidator *v)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    v->setParent(e);
    e->setValidator(v);
    // The field's width is capped at 80 pixels, so it stays beside its millimetre label.
    e->setMaximumWidth(80);
    return e;
}
} // namespace

Tfmprtsetup::Tfmprtsetup(AppContext &ctx, QWidget *parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("Tfmprtsetup"));
    setWindowTitle(QStringLiteral("单据打印管理"));
    number_ = box(this, "cb_dj", QStringLiteral("单据编号"));
    date_ = box(this, "cb_rq", QStringLiteral("日期"));
    partner_ = box(this, "cb_wldw", QStringLiteral("购买单位"));
    address_ = box(this, "cb_dz", QStringLiteral("地址"));
    phone_ = box(this, "cb_dh", QStringLiteral("电话"));
    handler_ = box(this, "cb_jsr", QStringLiteral("经手人"));
    extra_ = box(this, "cb_sm", QStringLiteral("保修条款及说明"));
    // Each call makes a fresh validator because field takes ownership of it. Standard notation
    // refuses exponent forms, and the range allows at most 9999 with two decimals.
    auto paper = [] {
        auto *v = new QDoubleValidator(0, 9999, 2);
        v->setNotation(QDoubleValidator::StandardNotation);
        return v;
    };
    // Margins are whole millimetres within the 125 × 160 page.
    width_ = field(this, "edit_width", paper());
    height_ = field(this, "edit_height", paper());
    // The top and bottom margins accept 0–60, and the left and right margins accept 0–50.
    top_ = field(this, "edit_topm", new QIntValidator(0, 60));
    left_ = field(this, "edit_leftm", new QIntValidator(0, 50));
    right_ = field(this, "edit_rightm", new QIntValidator(0, 50));
    bottom_ = field(this, "edit_bottomm", new QIntValidator(0, 60));

    auto *pieces = new QGroupBox(QStringLiteral("打印内容"), this);
    auto *grid = new QGridLayout(pieces);
    // Row is i / 3 and column is i % 3. The seven boxes fill rows 0 and 1, and extra_ (index 6)
    // lands at row 2, column 0. The edit button at (2, 1) therefore sits beside the box it belongs
    // to.
    const QList<QCheckBox *> boxes{number_, date_, partner_, address_, phone_, handler_, extra_};
    for (int i = 0; i < boxes.size(); ++i)
        grid->addWidget(boxes[i], i / 3, i % 3);
    auto *edit = makeButton(this, "btn_edit", QStringLiteral("编辑..."));
    grid->addWidget(edit, 2, 1);
    connect(edit, &QPushButton::clicked, this, &Tfmprtsetup::editExtraLines);

    auto *paperBox = new QGroupBox(QStringLiteral("纸张"), this);
    auto *form = new QFormLayout(paperBox);
    auto mm = [this](QLineEdit *e) {
        auto *row = new QHBoxLayout;
        row->addWidget(e);
        row->addWidget(new QLabel(QStringLiteral("毫米"), this));
        row->addStretch();
        return row;
    };
    form->addRow(QStringLiteral("纸张宽度："), mm(width_));
    form->addRow(QStringLiteral("纸张高度："), mm(height_));
    form->addRow(QStringLiteral("顶部边距："), mm(top_));
    form->addRow(QStringLiteral("左侧边距："), mm(left_));
    form->addRow(QStringLiteral("右侧边距："), mm(right_));
    form->addRow(QStringLiteral("底部边距："), mm(bottom_));

    auto *ok = makeButton(this, "btn_ok", QStringLiteral("确定"), true);
    auto *close = makeButton(this, "btn_close", QStringLiteral("关闭"));
    ok->setDefault(true);
    // accept runs only when save returns true. A failed save keeps the window open with the
    // entered values.
    connect(ok, &QPushButton::clicked, this, [this] {
        if (save())
            accept();
    });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pieces);
    layout->addWidget(paperBox);
    layout->addLayout(buttons);
    // load runs last because it writes into every widget created above.
    load();
}

void Tfmprtsetup::load()
{
    VoucherPrintSettings s;
    // When loading fails, the boxes stay unchecked and the edits stay empty, as constructed.
    if (!guarded(*ctx_.dialogs, [&] { s = VoucherPrint::loadSettings(ctx_.db()); }))
        return;
    number_->setChecked(s.number);
    date_->setChecked(s.date);
    partner_->setChecked(s.partner);
    address_->setChecked(s.address);
    phone_->setChecked(s.phone);
    handler_->setChecked(s.handler);
    extra_->setChecked(s.extra);
    // The paper size is shown with two decimals to match the validator, e.g. 125 becomes "125.00".
    width_->setText(QString::number(s.paperWidth, 'f', 2));
    height_->setText(QString::number(s.paperHeight, 'f', 2));
    top_->setText(QString::number(s.top));
    left_->setText(QString::number(s.left));
    right_->setText(QString::number(s.right));
    bottom_->setText(QString::number(s.bottom));
}

VoucherPrintSettings Tfmprtsetup::settings() const
{
    VoucherPrintSettings s;
    s.number = number_->isChecked();
    s.date = date_->isChecked();
    s.partner = partner_->isChecked();
    s.address = address_->isChecked();
    s.phone = phone_->isChecked();
    s.handler = handler_->isChecked();
    s.extra = extra_->isChecked();
    // The validators let only numbers in; an emptied field counts as 0.
    s.paperWidth = width_->text().toDouble();
    s.paperHeight = height_->text().toDouble();
    s.top = top_->text().toInt();
    s.left = left_->text().toInt();
    s.right = right_->text().toInt();
    s.bottom = bottom_->text().toInt();
    return s;
}

bool Tfmprtsetup::save()
{
    // The widgets are read before the guarded call. save returns guarded's result unchanged.
    const VoucherPrintSettings s = settings();
    return guarded(*ctx_.dialogs, [&] { VoucherPrint::saveSettings(ctx_.db(), s); });
}

void Tfmprtsetup::editExtraLines()
{
    // The editor runs modally on the stack. Nothing from it is read back into this dialog's
    // fields.
    Tfmeditprtsm editor(ctx_, this);
    editor.exec();
}
