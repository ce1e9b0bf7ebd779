/*
 * A modal folder tree over the whole file system. The model lists only folders and drives, the
 * tree shows just their names, and setFolder selects and reveals a start folder.
 * folderChooserWindow wraps the window as a FolderChooser that returns the selected path on OK and
 * an empty string on cancel.
 */
#include "maintenance/windows/tfmseldir.h"

#include <QDir>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "uikit/buttons.h"

Tfmseldir::Tfmseldir(const QString &start, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Tfmseldir"));
    setWindowTitle(QStringLiteral("浏览文件夹"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    model_ = new QFileSystemModel(this);
    // Files are filtered out and the dot entries dropped, so every row is a folder or a drive.
    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    model_->setRootPath(QDir::rootPath());
    tree_ = new QTreeView(this);
    tree_->setObjectName(QStringLiteral("tv_dir"));
    tree_->setModel(model_);
    tree_->setRootIndex(model_->index(QDir::rootPath()));
    for (int c = 1; c < model_->columnCount(); ++c)
        tree_->hideColumn(c);
    tree_->header()->hide();
    // Double-clicking expands a folder rather than choosing it; choosing takes OK.
    connect(tree_, &QTreeView::doubleClicked, tree_, &QTreeView::expand);
    // Folders arrive in the background; keep the chosen one in view.
    connect(model_, &QFileSystemModel::directoryLoaded, this,
            [this] { tree_->scrollTo(tree_->currentIndex(), QAbstractItemView::PositionAtCenter); });

    QPushButton *ok = makeButton(this, "btn_ok", QStringLiteral("确定"), true);
    QPushButton *cancel = makeButton(this, "btn_cancel", QStringLiteral("取消"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("选择目录："), this));
    layout->addWidget(tree_, 1);
    layout->addLayout(row);
    resize(360, 420);
    setFolder(start.isEmpty() ? QDir::homePath() : start);
}

void Tfmseldir::setFolder(const QString &folder)
{
    // The nearest folder that still exists.
    QString f = folder.trimmed().isEmpty() ? QString() : QDir::cleanPath(folder);
    // Climbs to the nearest existing ancestor: for a missing C:/a/b/c where C:/a exists, the loop
    // ends at C:/a. A path whose parent is itself ends the climb with nothing, and the home folder
    // is used.
    while (!f.isEmpty() && !QFileInfo(f).isDir()) {
        const QString up = QFileInfo(f).path();
        f = up == f ? QString() : up;
    }
    if (f.isEmpty())
        f = QDir::homePath();
    const QModelIndex index = model_->index(QDir::cleanPath(f));
    tree_->setCurrentIndex(index);
    tree_->scrollTo(index, QAbstractItemView::PositionAtCenter);
    tree_->expand(index);
    tree_->setFocus();
}

QString Tfmseldir::folder() const
{
    const QModelIndex index = tree_->currentIndex();
    // With nothing selected the answer is empty, which folderChooserWindow hands back the same way
    // as a cancel.
    return index.isValid() ? model_->filePath(index) : QString();
}

FolderChooser folderChooserWindow(QWidget *parent)
{
    QPointer<QWidget> owner(parent);
    return [owner](const QString &start) {
        Tfmseldir window(start, owner);
        if (window.exec() != QDialog::Accepted)
            return QString();
        return window.folder();
    };
}
