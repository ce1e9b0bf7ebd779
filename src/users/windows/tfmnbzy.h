#pragma once

#include <QDialog>

#include "users/windows/modalrunner.h"

struct AppContext;
struct StaffMember;
class QTreeWidget;
class QTreeWidgetItem;
class Tfmbmlist;
class RightsTable;

// The staff list "内部职员", opened for one use from the main window.
class Tfmnbzy : public QDialog {
    Q_OBJECT
public:
    // departments is the shared department window; without one the list makes its own.
    explicit Tfmnbzy(AppContext &ctx, Tfmbmlist *departments = nullptr, QWidget *parent = nullptr);

    void setModalRunner(ModalRunner runner) { runModal_ = std::move(runner); }
    void refresh();

    void addMember();
    void editMember();
    void deleteMember();
    void editDepartments();

private:
    void fillLine(QTreeWidgetItem *line, const StaffMember &m);
    QTreeWidgetItem *selectedLine() const;

    AppContext &ctx_;
    Tfmbmlist *departments_;
    QTreeWidget *list_;
    RightsTable *rights_;
    ModalRunner runModal_ = execModal();
};
