#pragma once

#include <QTableWidget>

struct AppContext;

// The staff window's rights table: the rights added to the book since it
// was delivered, one row each, ticked for the selected staff member. A tick
// is saved at once.
class RightsTable : public QTableWidget {
    Q_OBJECT
public:
    explicit RightsTable(AppContext &ctx, QWidget *parent = nullptr);
    // The member whose rights are shown; the super user has them all.
    void showMember(const QString &staffNo);

private:
    AppContext &ctx_;
    QString staffNo_;
    bool filling_ = false;
};
