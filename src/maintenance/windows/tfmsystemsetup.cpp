/*
 * Edits the system settings on one tab: company details and logo, backup folder, compression and
 * kept copies, and the receivable and payable reminder limits. The values are loaded into values_
 * when the window is built and written back by save, which every way of closing calls at most once
 * per window. The logo and its transparency are handled differently. They are written to the book
 * the moment they change, and showLogo redraws the picture from values_.
 */
#include "maintenance/windows/tfmsystemsetup.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "common/dialogs.h"
#include "maintenance/backup.h"
#include "masterdata/windows/amountedit.h"
#include "context/appcontext.h"
#include "uikit/buttons.h"
#include "uikit/guard.h"

namespace {
// Grey helper text placed beside a field.
QLabel *note(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("color: gray;"));
    return l;
}

// The colour of the bottom-left pixel counts as the background.
QPixmap transparentOf(const QPixmap &picture)
{
    // A null picture is returned unchanged, so no pixel is read from it.
    if (picture.isNull())
        return picture;
    QPixmap p = picture;
    const QImage image = p.toImage();
    // Masks every pixel that has the bottom-left pixel's colour. On a logo whose corner is white,
    // all white pixels turn transparent, including those inside the drawing.
    p.setMask(p.createMaskFromColor(image.pixelColor(0, image.height() - 1), Qt::MaskInColor));
    return p;
}
} // namespace

PicturePicker pictureDialog(QWidget *parent)
{
    // A QPointer, so a parent destroyed before the picker runs gives an unparented dialog rather
    // than a dangling pointer.
    QPointer<QWidget> owner(parent);
    return [owner] {
        return QFileDialog::getOpenFileName(
            owner, QStringLiteral("选择图片"), QString(),
            QStringLiteral("图片 (*.bmp *.jpg *.jpeg *.png *.gif);;所有文件 (*)"));
    };
}

Tfmsystemsetup::Tfmsystemsetup(AppContext &ctx, const QString &dataFolder, FolderChooser chooser,
                               PicturePicker pickPicture, const QPixmap &currentLogo, QWidget *parent)
    : QDialog(parent), ctx_(ctx), dataFolder_(dataFolder), chooser_(std::move(chooser)),
      pickPicture_(std::move(pickPicture)), currentLogo_(currentLogo)
{
    setObjectName(QStringLiteral("Tfmsystemsetup"));
    setWindowTitle(QStringLiteral("系统设置"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // Settings are read before any field is built, since each field takes its starting value from
    // values_.
    guarded(*ctx_.dialogs, [this] { values_ = SystemSettings::load(ctx_.db()); });

    auto *tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("pc_setup"));
    auto *page = new QWidget(tabs);
    tabs->addTab(page, QStringLiteral("基本设置"));

    // 公司信息
    auto *company = new QGroupBox(QStringLiteral("公司信息"), page);
    name_ = new QLineEdit(values_.companyName, company);
    name_->setObjectName(QStringLiteral("edit_coname"));
    address_ = new QLineEdit(values_.address, company);
    address_->setObjectName(QStringLiteral("edit_dz"));
    phone_ = new QLineEdit(values_.phone, company);
    phone_->setObjectName(QStringLiteral("edit_tel"));
    logo_ = new QLabel(company);
    logo_->setObjectName(QStringLiteral("img_logo"));
    logo_->setFixedSize(125, 55);
    logo_->setAlignment(Qt::AlignCenter);
    logo_->setFrameShape(QFrame::StyledPanel);
    QPushButton *logoButton = makeButton(company, "btn_logo", QStringLiteral("更换"));
    transparent_ = new QCheckBox(QStringLiteral("过滤底色"), company);
    transparent_->setObjectName(QStringLiteral("cb_trans"));
    transparent_->setChecked(values_.logoTransparent);
    connect(logoButton, &QPushButton::clicked, this, &Tfmsystemsetup::changeLogo);
    connect(transparent_, &QCheckBox::clicked, this, &Tfmsystemsetup::toggleTransparency);
    auto *cg = new QGridLayout(company);
    cg->addWidget(new QLabel(QStringLiteral("公司名称："), company), 0, 0);
    cg->addWidget(name_, 0, 1);
    cg->addWidget(new QLabel(QStringLiteral("公司地址："), company), 1, 0);
    cg->addWidget(address_, 1, 1);
    cg->addWidget(new QLabel(QStringLiteral("电话："), company), 2, 0);
    cg->addWidget(phone_, 2, 1);
    auto *logoColumn = new QVBoxLayout;
    logoColumn->addWidget(logo_);
    logoColumn->addWidget(note(QStringLiteral("(宽:125  高:55)"), company));
    auto *logoButtons = new QHBoxLayout;
    logoButtons->addWidget(logoButton);
    logoButtons->addWidget(transparent_);
    logoColumn->addLayout(logoButtons);
    cg->addLayout(logoColumn, 0, 2, 3, 1);

    // 数据备份
    auto *backup = new QGroupBox(QStringLiteral("数据备份"), page);
    folder_ = new QLineEdit(values_.backupPath, backup);
    folder_->setObjectName(QStringLiteral("edit_backupfile"));
    // Read-only: the folder changes only through the chooser, which adds the trailing separator.
    folder_->setReadOnly(true);
    QPushButton *folderButton = makeButton(backup, "btn_backupfile", QStringLiteral("..."));
    folderButton->setFixedWidth(32);
    connect(folderButton, &QPushButton::clicked, this, &Tfmsystemsetup::chooseFolder);
    compress_ = new QComboBox(backup);
    compress_->setObjectName(QStringLiteral("cb_compress"));
    compress_->addItems(
        {QStringLiteral("不压缩"), QStringLiteral("最低"), QStringLiteral("标准"), QStringLiteral("最高")});
    // The four entries give indices 0 to 3, from no compression to the highest.
    compress_->setCurrentIndex(values_.compressChoice);
    keep_ = new QSpinBox(backup);
    keep_->setObjectName(QStringLiteral("sp_keep"));
    // With 0 only backup.bak is kept; higher counts keep that many dated copies, up to 99.
    keep_->setRange(0, 99);
    keep_->setValue(values_.keptBackups);
    auto *bg = new QGridLayout(backup);
    bg->addWidget(new QLabel(QStringLiteral("备份路径："), backup), 0, 0);
    auto *folderRow = new QHBoxLayout;
    folderRow->setSpacing(0);
    folderRow->addWidget(folder_);
    folderRow->addWidget(folderButton);
    bg->addLayout(folderRow, 0, 1, 1, 2);
    bg->addWidget(new QLabel(QStringLiteral("压缩比例："), backup), 1, 0);
    bg->addWidget(compress_, 1, 1);
    bg->addWidget(note(QStringLiteral("(比例越高，速度越慢)"), backup), 1, 2);
    bg->addWidget(new QLabel(QStringLiteral("保留备份："), backup), 2, 0);
    bg->addWidget(keep_, 2, 1);
    bg->addWidget(note(QStringLiteral("份 (按日期另存，0 表示只保留backup.bak)"), backup), 2, 2);

    // 应收应付款提醒
    auto *limits = new QGroupBox(QStringLiteral("应收应付款提醒"), page);
    receivable_ = new AmountEdit(limits);
    receivable_->setObjectName(QStringLiteral("edit_ysksx"));
    payable_ = new AmountEdit(limits);
    payable_->setObjectName(QStringLiteral("edit_yfksx"));
    for (AmountEdit *e : {receivable_, payable_})
        // A limit below zero would list every partner.
        e->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral(R"(\d{0,10}(\.\d{0,2})?)")), e));
    receivable_->setAmount(values_.receivableLimit);
    payable_->setAmount(values_.payableLimit);
    auto *lg = new QGridLayout(limits);
    lg->addWidget(new QLabel(QStringLiteral("应收款上限："), limits), 0, 0);
    lg->addWidget(receivable_, 0, 1);
    lg->addWidget(note(QStringLiteral("启用此功能会减慢运行速度。"), limits), 0, 2);
    lg->addWidget(new QLabel(QStringLiteral("应付款上限："), limits), 1, 0);
    lg->addWidget(payable_, 1, 1);
    lg->addWidget(note(QStringLiteral("0 表示不提醒。"), limits), 1, 2);

    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->addWidget(company);
    pageLayout->addWidget(backup);
    pageLayout->addWidget(limits);
    pageLayout->addStretch();

    QPushButton *ok = makeButton(this, "btn_ok", QStringLiteral("确定"), true);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &Tfmsystemsetup::accept);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addLayout(row);
    setMinimumWidth(560);
    // Drawn last, once logo_ has its fixed 125 by 55 size to scale into.
    showLogo();
}

void Tfmsystemsetup::showLogo()
{
    // Falls back to the picture passed in when no company logo is set, the file is gone or the
    // file does not load.
    QPixmap picture = currentLogo_;
    const QString file = CompanyLogo::path(dataFolder_, values_.logoExt);
    if (!values_.logoExt.isEmpty() && QFileInfo::exists(file)) {
        const QPixmap company(file);
        if (!company.isNull())
            picture = company;
    }
    if (values_.logoTransparent)
        picture = transparentOf(picture);
    // Scaled to the label keeping its aspect ratio, so a 250 by 55 picture becomes 125 by 27.
    logo_->setPixmap(picture.isNull()
                         ? picture
                         : picture.scaled(logo_->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void Tfmsystemsetup::chooseFolder()
{
    // The window is disabled while the chooser is open and enabled again whatever the chooser
    // returns.
    setEnabled(false);
    const QString chosen = chooser_ ? chooser_(folder_->text()) : QString();
    setEnabled(true);
    if (!chosen.isEmpty())
        folder_->setText(Backup::withSeparator(chosen));
}

void Tfmsystemsetup::changeLogo()
{
    const QString file = pickPicture_ ? pickPicture_() : QString();
    if (file.isEmpty())
        return;
    guarded(*ctx_.dialogs, [&] {
        QString error;
        // A failed change shows its error and leaves values_ and the picture as they were.
        if (!CompanyLogo::change(ctx_.db(), dataFolder_, file, &error)) {
            ctx_.dialogs->message(error);
            return;
        }
        // The stored extension is lower-cased with a leading dot: Logo.PNG gives .png, which
        // showLogo passes to CompanyLogo::path.
        values_.logoExt = QStringLiteral(".") + QFileInfo(file).suffix().toLower();
        showLogo();
    });
}

void Tfmsystemsetup::toggleTransparency(bool transparent)
{
    // Written to the book at once, like the logo, rather than waiting for save.
    guarded(*ctx_.dialogs, [&] { CompanyLogo::setTransparent(ctx_.db(), transparent); });
    values_.logoTransparent = transparent;
    showLogo();
}

void Tfmsystemsetup::save()
{
    // closeEvent calls QDialog::closeEvent, which rejects a visible dialog, and reject calls save
    // again. attempted_ keeps that second call, and any later one, from writing twice.
    if (attempted_)
        return;
    attempted_ = true;
    values_.companyName = name_->text();
    values_.address = address_->text();
    values_.phone = phone_->text();
    values_.backupPath = folder_->text();
    values_.compressChoice = compress_->currentIndex();
    values_.keptBackups = keep_->value();
    values_.receivableLimit = receivable_->amount();
    values_.payableLimit = payable_->amount();
    // saved_ records whether the write went through. A failed write is not repeated, because
    // attempted_ is already set.
    saved_ = guarded(*ctx_.dialogs, [this] { values_.save(ctx_.db()); });
}

void Tfmsystemsetup::accept()
{
    save();
    QDialog::accept();
}

void Tfmsystemsetup::reject()
{
    save();
    QDialog::reject();
}

void Tfmsystemsetup::closeEvent(QCloseEvent *event)
{
    save();
    QDialog::closeEvent(event);
}
