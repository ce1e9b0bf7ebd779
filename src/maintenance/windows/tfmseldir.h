#pragma once

#include <QDialog>
#include <functional>

class QFileSystemModel;
class QTreeView;

// The folder chooser "浏览文件夹": "选择目录：" over the tree of folders
// (tv_dir), btn_ok "确定", btn_cancel "取消"; Escape cancels.
class Tfmseldir : public QDialog {
    Q_OBJECT
public:
    explicit Tfmseldir(const QString &start = QString(), QWidget *parent = nullptr);
    void setFolder(const QString &folder);
    // The selected folder, empty when none.
    QString folder() const;

private:
    QFileSystemModel *model_;
    QTreeView *tree_;
};

// Asks for a folder, starting at start; empty when cancelled. Windows take one
// of these so that tests can answer it.
using FolderChooser = std::function<QString(const QString &start)>;
FolderChooser folderChooserWindow(QWidget *parent);
