#pragma once

#include <QDialog>

#include "users/windows/modalrunner.h"

struct AppContext;
class QListWidget;
class Tfmbm;

// The department window "部门编辑", created once and reused.
class Tfmbmlist : public QDialog {
    Q_OBJECT
public:
    // nameDialog is the shared single-name dialog; without one the window makes its own.
    explicit Tfmbmlist(AppContext &ctx, Tfmbm *nameDialog = nullptr, QWidget *parent = nullptr);

    void setModalRunner(ModalRunner runner) { runModal_ = std::move(runner); }
    void refresh();

    void addDepartment();
    void editDepartment();
    void deleteDepartment();

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool askName(const QString &current, QString &name);

    AppContext &ctx_;
    Tfmbm *nameDialog_;
    QListWidget *list_;
    ModalRunner runModal_ = execModal();
};
