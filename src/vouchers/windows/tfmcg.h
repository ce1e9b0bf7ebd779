#pragma once

#include <QDialog>
#include <QList>

class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QTableWidget;
struct AppContext;

// 草稿: lists the drafts, opens one in its voucher window and deletes them.
// Created once at start-up and shown again each time.
class Tfmcg : public QDialog {
    Q_OBJECT
public:
    // The kind filter's entries; the main window's drafts tile selects
    // ExpenseDrafts, the fifth.
    enum FilterEntry { All = 0, ExpenseDrafts = 4 };

    explicit Tfmcg(AppContext &context, QWidget *parent = nullptr);

    void setKindFilter(int entry);
    int kindFilter() const;

    // Reads the drafts again into the grid and the counts.
    void refresh();
    int selectedIndex() const { return selected_; }
    void setSelectedIndex(int index);
    QList<qint64> keys() const { return keys_; }

    // Commands.
    void openSelected();
    void deleteSelected();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showRow(int row, const QString &date, const QString &type, const QString &summary);

    AppContext &ctx_;
    QTableWidget *grid_ = nullptr;
    QLabel *count_ = nullptr;
    QComboBox *filter_ = nullptr;
    QMenu *popup_ = nullptr;
    QList<qint64> keys_;
    int selected_ = 0;
};
