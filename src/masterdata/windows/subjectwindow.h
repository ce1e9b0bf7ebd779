#pragma once

#include <QDialog>
#include <optional>

#include "masterdata/subjects.h"
#include "context/pickers.h"

struct AppContext;
class QPlainTextEdit;
class QTreeWidget;
class QTreeWidgetItem;

// The income and expense subjects windows share this design. Management mode
// keeps the subtree below the window's root; picking mode hands a leaf back.
class SubjectWindow : public QDialog {
    Q_OBJECT
public:
    SubjectWindow(AppContext &ctx, const SubjectKind &kind, QWidget *parent = nullptr);

    void setPicking(bool picking) { picking_ = picking; }
    bool isPicking() const { return picking_; }

    // Rebuilds the tree from the table, fully expanded; runs on every show.
    void loadTree();
    bool selectId(int id);

    void addChild();
    void renameSelected();
    void deleteSelected();
    // "确定" and, in picking mode, a double click.
    void confirm();

    // After OK: the selected node's text and id, or nothing.
    std::optional<PickedNode> pickedNode() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QTreeWidgetItem *selected() const;
    std::optional<SubjectSelection> selection() const;
    void refreshRemark();

    AppContext &ctx_;
    const SubjectKind &kind_;
    bool picking_ = false;
    QTreeWidget *tree_;
    QPlainTextEdit *remark_;
};

// "其他收入": the income subjects below 其它收入 (39).
class Tfmjbqtsr : public SubjectWindow {
    Q_OBJECT
public:
    explicit Tfmjbqtsr(AppContext &ctx, QWidget *parent = nullptr)
        : SubjectWindow(ctx, SubjectKind::income(), parent)
    {
        setObjectName(QStringLiteral("Tfmjbqtsr"));
    }
};

// "费用支出": the expense subjects below 费用支出 (47).
class Tfmgxfy : public SubjectWindow {
    Q_OBJECT
public:
    explicit Tfmgxfy(AppContext &ctx, QWidget *parent = nullptr)
        : SubjectWindow(ctx, SubjectKind::expense(), parent)
    {
        setObjectName(QStringLiteral("Tfmgxfy"));
    }
};
