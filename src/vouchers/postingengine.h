#pragma once

#include <QDate>
#include <QString>
#include <functional>
#include <optional>

#include "common/dialogs.h"
#include "vouchers/voucher.h"

class Database;
struct AppContext;

// What the three-choice posting prompt answered.
enum class PostingChoice { Post, SaveDraft, Cancel };

// How an OK action ended. Stopped: a message was shown or a question was
// declined; nothing was written and the window stays open.
enum class OkOutcome { Posted, DraftSaved, Stopped };

struct OkResult {
    OkOutcome outcome = OkOutcome::Stopped;
    qint64 draftKey = 0;       // DraftSaved: the draft's `编号`
    qint64 postedKey = 0;      // Posted: the `customer_lc` row's `编号`
    bool firstPosting = false; // Posted: this posting set `createion` to "1"
    QString number;            // Posted: the number it was posted under
    bool renumbered = false;   // Posted: a generated number another desk took was replaced
};

// The OK action of every voucher window: the posting prompt, the checks in
// their order, then the draft or the posting. All writes of one posting run
// in one transaction. Every question goes through Dialogs.
class PostingEngine {
public:
    static inline const QString NumberTaken = QStringLiteral("单据编号已存在");
    static inline const QString NumbersUsedUp = QStringLiteral("这一天的单据编号已经用完");

    PostingEngine(Database &db, Dialogs &dialogs, QDate today, int dateGapDays = 3);
    explicit PostingEngine(const AppContext &context);

    // The "过帐提示" prompt and the meaning of its results.
    static ThreeAskPrompt postingPrompt();
    static PostingChoice choiceOf(int threeAskResult);

    // The whole OK action. draftKey: the `编号` of the draft the window was
    // opened with (an update when saving as a draft), nothing for a new one.
    // On Posted the voucher-posted flag is set; the window then sets its done
    // mark, prints when asked and closes; on DraftSaved it sets its done mark
    // and closes.
    OkResult ok(const Voucher &voucher, std::optional<qint64> draftKey = std::nullopt);
    // Posting without the prompt (steps after it: date, number and the
    // stored text's rules, checks, number freedom, dates (none before the
    // first open day of ClosedPeriod), first posting, mismatch, writes;
    // number and dates again under the write lock). A generated number
    // found taken is replaced by the next free one of its kind and day,
    // a typed one is refused. fromDraft: the
    // voucher was opened from that draft; posting the same lines a second
    // time then asks first.
    OkResult post(const Voucher &voucher, std::optional<qint64> fromDraft = std::nullopt);
    // Draft saving without the prompt (date, number and the stored text's
    // rules, then save).
    OkResult saveDraft(const Voucher &voucher, std::optional<qint64> draftKey);

    // The single steps, for windows and tests.
    bool checkInputs(const Voucher &voucher);
    bool checkDates(const QDate &voucherDate);
    bool numberIsFree(const QString &number);

    // Test hook: runs after every write statement of a posting (inside the
    // transaction); throwing from it rolls the whole posting back.
    std::function<void(int statementIndex)> afterWrite;

private:
    bool confirmFirstPosting(bool &firstPosting);
    bool confirmMismatch(const Voucher &voucher);
    bool confirmRepost(const Voucher &voucher);
    // The number to post under: the voucher's own when free, else for a
    // generated one the next free one of its kind and day. Throws
    // PostingRefused when there is none.
    QString freeNumber(const Voucher &voucher) const;
    // The same for a number known taken.
    QString replacementNumber(const Voucher &voucher) const;
    qint64 write(Voucher &voucher, bool firstPosting);

    Database &db_;
    Dialogs &dialogs_;
    QDate today_;
    int dateGapDays_;
};
