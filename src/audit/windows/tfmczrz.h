/*
 * Declares a dialog over the audit log whose date-range, user, kind and text widgets back
 * filter(). query, exportList and checkChain are its public actions, and entries() exposes the
 * entries_ list it holds.
 */
#pragma once

#include <QDialog>

#include "audit/auditlog.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTableWidget;
struct AppContext;

// "操作日志": the operation log with its filters, export and chain check.
class Tfmczrz : public QDialog {
    Q_OBJECT
public:
    explicit Tfmczrz(AppContext &ctx, QWidget *parent = nullptr);

    void query();
    void exportList();
    void checkChain();
    AuditLog::Filter filter() const;
    const QList<AuditLog::Entry> &entries() const { return entries_; }

private:
    AppContext &ctx_;
    QDateEdit *from_ = nullptr;
    QDateEdit *to_ = nullptr;
    QComboBox *user_ = nullptr;
    QComboBox *kind_ = nullptr;
    QLineEdit *text_ = nullptr;
    QTableWidget *list_ = nullptr;
    QLabel *count_ = nullptr;
    QList<AuditLog::Entry> entries_;
};
