#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

#include "vouchers/voucher.h"

class Database;

// A row of the drafts window.
struct DraftEntry {
    qint64 key = 0;  // `编号`
    QString date;    // `日期` as stored
    QString type;    // `单据类型`
    QString summary; // `说明`
};

// Drafts: rows of `customer_cg` with `pro` "cg". Nothing is checked when a
// draft is saved; its number is checked only when it is posted. A draft
// belongs to whoever saved it (`author`, "编号-姓名"): others at other desks
// neither see, change nor delete it. Drafts from before authors are everyone's.
class DraftStore {
public:
    // author: the user at work; by default the one the operation log names.
    explicit DraftStore(Database &db);
    DraftStore(Database &db, QString author) : db_(db), author_(std::move(author)) {}

    // Gives `customer_cg` its author column when a book has none.
    static void ensureSchema(Database &db);

    // Inserts a new draft, or updates the draft with that key; returns the
    // draft's key. A key whose row is gone (or another's) is saved as a new
    // draft.
    qint64 save(const Voucher &voucher, std::optional<qint64> draftKey);
    void remove(qint64 key);
    // Drafts of the kinds the drafts window lists, in table order.
    QList<DraftEntry> list() const;
    std::optional<DraftEntry> entry(qint64 key) const;
    int countAll() const;
    int countListed() const;
    int count(VoucherKind kind) const;
    // "当前草稿总数：" + listed + "         全部草稿总数：" + all.
    static QString countCaption(int listed, int all);
    // The `单据类型` texts the drafts window lists.
    static QStringList listedTypes();

private:
    // The condition "visible to this author", and its bound values.
    QString mine() const;
    QVariantList mineParams() const;

    Database &db_;
    QString author_;
};

// Texts of the drafts window.
namespace DraftMessages {
inline const QString NothingToOpen = QStringLiteral("没有草稿可以调出");
inline const QString NothingToDelete = QStringLiteral("没有草稿可以删除");
inline const QString SelectOne = QStringLiteral("请选择一张草稿");
inline const QString ConfirmDelete = QStringLiteral("删除后将不能恢复，是否继续？");
inline const QString PostedDeleteDraft = QStringLiteral("单据已过帐，是否删除草稿？");
} // namespace DraftMessages
