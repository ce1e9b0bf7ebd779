#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;

// 选择单据: a check list of voucher types for the ledger's search. Every item
// starts unchecked; the caller reads the checked ones after OK.
class Tfmdjtype : public QDialog {
    Q_OBJECT
public:
    explicit Tfmdjtype(QWidget *parent = nullptr);

    static const QStringList &items();
    QStringList checkedItems() const;
    void setChecked(const QString &item, bool checked);

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QListWidget *list_ = nullptr;
};
