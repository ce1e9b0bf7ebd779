#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class Database;
class QRandomGenerator;

// The seven fields of the staff edit window.
struct StaffMember {
    QString name;        // 职员姓名
    QString number;      // 职员编号
    QString phone;       // 联系电话
    QString department;  // 部门
    QString address;     // 联系地址
    QString bankAccount; // 银行帐号
    QString remark;      // 备注
};

// Staff members (who are also the users) and departments.
class StaffStore {
public:
    static constexpr int NumberLength = 5;

    explicit StaffStore(Database &db) : db_(db) {}

    // Every member except the super user, in the order the engine returns them.
    QList<StaffMember> members() const;
    StaffMember member(const QString &number) const;
    // Without regard to letter case; except: a number (exactly as stored) that does not count.
    bool numberTaken(const QString &number, const QString &except = QString()) const;
    // Why the edit window may not close with these fields, or empty when it
    // may. originalNumber is the number the window was opened with (empty on add).
    QString checkMember(const StaffMember &m, const QString &originalNumber) const;
    // Five digits from 0 to 8 that no member has yet.
    QString randomNumber(QRandomGenerator &random) const;
    QString randomNumber() const;

    // Inserts the member with the default password and a rights row with the
    // table's defaults; a new department name joins the department list.
    void add(const StaffMember &m);
    // Rewrites the member opened with originalNumber; the department list stays
    // as it is and the rights row follows a changed number.
    void update(const QString &originalNumber, const StaffMember &m);
    // Deletes the member and its rights row; the super user cannot be deleted.
    void remove(const QString &number);

    QStringList departments() const;
    bool departmentExists(const QString &name) const;
    // Empty, or the refusal message.
    QString checkNewDepartment(const QString &name) const;
    QString checkRenamedDepartment(const QString &oldName, const QString &newName) const;
    void addDepartment(const QString &name);
    // The department and every member's department text, together.
    void renameDepartment(const QString &oldName, const QString &newName);
    void deleteDepartment(const QString &name);

private:
    Database &db_;
};
