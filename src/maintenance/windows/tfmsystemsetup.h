#pragma once

#include <QDialog>
#include <QPixmap>
#include <functional>

#include "maintenance/systemsettings.h"
#include "maintenance/windows/tfmseldir.h"

struct AppContext;
class AmountEdit;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

// Asks for a picture file; empty when cancelled.
using PicturePicker = std::function<QString()>;
PicturePicker pictureDialog(QWidget *parent);

// The settings window "系统设置" with its one page "基本设置":
//   公司信息     edit_coname, edit_dz, edit_tel, img_logo with btn_logo "更换",
//                cb_trans "过滤底色"
//   数据备份     edit_backupfile (no typing) with btn_backupfile, cb_compress,
//                sp_keep (dated backups kept)
//   应收应付款提醒 edit_ysksx, edit_yfksx
//   btn_ok "确定"
// Every way of closing saves; values() then holds what was stored.
class Tfmsystemsetup : public QDialog {
    Q_OBJECT
public:
    Tfmsystemsetup(AppContext &ctx, const QString &dataFolder, FolderChooser chooser,
                   PicturePicker pickPicture, const QPixmap &currentLogo, QWidget *parent = nullptr);

    void chooseFolder();
    void changeLogo();
    void toggleTransparency(bool transparent);
    // Stores everything once; every way of closing comes here.
    void save();
    bool isSaved() const { return saved_; }
    const SystemSettings &values() const { return values_; }

    void accept() override;
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void showLogo();

    AppContext &ctx_;
    QString dataFolder_;
    FolderChooser chooser_;
    PicturePicker pickPicture_;
    QPixmap currentLogo_;
    SystemSettings values_;
    QLineEdit *name_;
    QLineEdit *address_;
    QLineEdit *phone_;
    QLabel *logo_;
    QCheckBox *transparent_;
    QLineEdit *folder_;
    QComboBox *compress_;
    QSpinBox *keep_;
    AmountEdit *receivable_;
    AmountEdit *payable_;
    bool attempted_ = false;
    bool saved_ = false;
};
