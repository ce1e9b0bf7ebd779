/*
 * Reads and writes the voucher print settings and extra print lines, and turns a voucher into a
 * banded report for printing. loadFacts gathers the company name, phone and address together with
 * both stored parts. build uses only those facts and the voucher, so a settings change reaches a
 * print only through a fresh loadFacts. Each save runs in one transaction together with its audit
 * record.
 */
#include "vouchers/voucherprint.h"

#include "audit/audit.h"
#include "common/amounts.h"
#include "store/database.h"
#include "store/settings.h"

VoucherPrintSettings VoucherPrint::loadSettings(const Database &db)
{
    const Row r = db.selectOne(QStringLiteral("select * from customer_prtset"));
    VoucherPrintSettings s;
    // A book without a settings row prints with the defaults of VoucherPrintSettings.
    if (r.isNull())
        return s;
    s.number = r.flag(QStringLiteral("prt_dj"));
    s.date = r.flag(QStringLiteral("prt_rq"));
    s.partner = r.flag(QStringLiteral("prt_wldw"));
    s.handler = r.flag(QStringLiteral("prt_jsr"));
    s.address = r.flag(QStringLiteral("prt_dz"));
    s.phone = r.flag(QStringLiteral("prt_dh"));
    s.extra = r.flag(QStringLiteral("prt_sm"));
    s.paperWidth = r.number(QStringLiteral("paperwidth"));
    s.paperHeight = r.number(QStringLiteral("paperheight"));
    s.top = int(r.integer(QStringLiteral("paper_topm")));
    s.left = int(r.integer(QStringLiteral("paper_leftm")));
    s.right = int(r.integer(QStringLiteral("paper_rightm")));
    s.bottom = int(r.integer(QStringLiteral("paper_bottomm")));
    return s;
}

void VoucherPrint::saveSettings(Database &db, const VoucherPrintSettings &s)
{
    db.transaction([&] {
        // A book without the row would otherwise keep nothing.
        if (db.selectOne(QStringLiteral("select count(*) as n from customer_prtset"))
                .integer(QStringLiteral("n"))
            == 0)
            db.exec(QStringLiteral("insert into customer_prtset(prt_dj) values(1)"));
        const QList<std::pair<const char *, bool>> flags{
            {"prt_dj", s.number},  {"prt_rq", s.date},  {"prt_wldw", s.partner}, {"prt_jsr", s.handler},
            {"prt_dz", s.address}, {"prt_dh", s.phone}, {"prt_sm", s.extra}};
        // These updates have no where clause, so they write every row of the table; each flag is
        // stored as 1 for on and 0 for off.
        for (const auto &[column, on] : flags)
            db.exec(QStringLiteral("update customer_prtset set %1=?").arg(QLatin1String(column)),
                    {on ? 1 : 0});
        db.exec(QStringLiteral("update customer_prtset set paperwidth=?,paperheight=?,paper_topm=?,"
                               "paper_bottomm=?,paper_leftm=?,paper_rightm=?"),
                {s.paperWidth, s.paperHeight, s.top, s.bottom, s.left, s.right});
        // The audit entry records only the paper size, e.g. "纸张 210×297".
        Audit::record(db, Audit::Kind::Setting, QStringLiteral("单据打印设置"),
                      QStringLiteral("纸张 %1×%2").arg(s.paperWidth).arg(s.paperHeight));
    });
}

QStringList VoucherPrint::loadExtraLines(const Database &db)
{
    QStringList out;
    for (const Row &r : db.select(QStringLiteral("select cont from customer_prtsm order by rowid")))
        out << r.text(QStringLiteral("cont"));
    return out;
}

void VoucherPrint::saveExtraLines(Database &db, const QStringList &lines)
{
    db.transaction([&] {
        // The old lines are deleted first and the given list is inserted in order, so rowid order
        // in loadExtraLines gives them back as saved; an empty list leaves none.
        db.exec(QStringLiteral("delete from customer_prtsm"));
        for (const QString &l : lines)
            db.exec(QStringLiteral("insert into customer_prtsm(cont) values(?)"), {l});
        Audit::record(db, Audit::Kind::Setting, QStringLiteral("单据打印说明"), lines.join(u'/'));
    });
}

VoucherPrintFacts VoucherPrint::loadFacts(const Database &db)
{
    VoucherPrintFacts f;
    // CompanyInfo takes a mutable book; here only its values are read.
    CompanyInfo info(const_cast<Database &>(db));
    f.companyName = info.value(CompanyInfo::Name);
    f.phone = info.value(CompanyInfo::Phone);
    f.address = info.value(CompanyInfo::Address);
    f.settings = loadSettings(db);
    f.extraLines = loadExtraLines(db);
    return f;
}

namespace {

// Matches the captions in the kind table; the trailing return only covers values outside the four
// kinds.
QString kindTitle(VoucherKind k)
{
    switch (k) {
    case VoucherKind::Income: return QStringLiteral("收入单");
    case VoucherKind::CashExpense: return QStringLiteral("现金支出单");
    case VoucherKind::PartnerPayment: return QStringLiteral("往来支出单");
    case VoucherKind::Transfer: return QStringLiteral("提现转帐");
    }
    return {};
}

QString firstColumnTitle(VoucherKind k)
{
    switch (k) {
    case VoucherKind::Income: return QStringLiteral("收入项目名称");
    case VoucherKind::Transfer: return QStringLiteral("收款帐户名称");
    default: return QStringLiteral("费用项目名称");
    }
}

} // namespace

BandedReport VoucherPrint::build(const Voucher &v, const QString &dateText, Money total,
                                 const VoucherPrintFacts &facts)
{
    const VoucherPrintSettings &s = facts.settings;
    const bool partnerKind = VoucherKinds::hasPartner(v.kind);

    // Each optional piece is empty when its switch is off, so the later joins need no further
    // checks; the leading spaces on date and number separate them from what precedes them.
    const QString address = s.address ? QStringLiteral("地址：") + facts.address : QString();
    const QString phone = s.phone ? QStringLiteral("电话：") + facts.phone : QString();
    const QString handler =
        s.handler ? QStringLiteral("经手人：") + v.handler + QStringLiteral("  ") : QString();
    const QString date = s.date ? QStringLiteral("  日期：") + dateText : QString();
    const QString number = s.number ? QStringLiteral("  单据编号：") + v.number : QString();
    const QString partner =
        partnerKind && s.partner ? VoucherKinds::partnerLabel(v.kind) + v.partnerName : QString();

    BandedReport r;
    r.title = facts.companyName + kindTitle(v.kind);
    // The file name is the title followed by "_" and the number; a voucher without a number gets
    // the bare title.
    r.fileName = r.title + (v.number.isEmpty() ? QString() : u'_' + v.number);
    r.pageMm = QSizeF(PageWidthMm, PageHeightMm);
    // Margins come from the settings, whereas the page size is always PageWidthMm by PageHeightMm.
    r.marginsMm = QMarginsF(s.left, s.top, s.right, s.bottom);
    r.lineMm = 5;
    ReportBandLine title;
    title.center = r.title;
    title.font = ReportFont::Title;
    r.reportHeader << title;
    ReportBandLine pieces;
    pieces.left = partner + date;
    r.reportHeader << pieces;
    // The number has a line of its own: beside a long partner name it was cut.
    if (!number.isEmpty()) {
        ReportBandLine numberLine;
        numberLine.left = number;
        r.reportHeader << numberLine;
    }

    // The form's widths 125, 30 and 45 share the printable width.
    r.columns = {{firstColumnTitle(v.kind), 125, Qt::AlignLeft},
                 {QStringLiteral("金额"), 30, Qt::AlignHCenter},
                 {QStringLiteral("备注"), 45, Qt::AlignHCenter}};
    // Only complete transfer lines and used voucher lines become rows; for a transfer, the
    // receiving account fills the first column.
    if (v.kind == VoucherKind::Transfer) {
        for (const TransferLine &l : v.transfers)
            if (l.isComplete())
                r.rows << ReportRow{{l.to, Amounts::displayText(l.amount), l.remark}};
    } else {
        for (const VoucherLine &l : v.lines)
            if (l.isUsed())
                r.rows << ReportRow{{l.subject, Amounts::displayText(l.amount), l.remark}};
    }
    // The total row shows the caller's total, not a sum of the printed rows.
    r.rows << ReportRow{{QStringLiteral("【合计】"), Amounts::display(total), QString()}};

    ReportBandLine capitals;
    capitals.left = QStringLiteral("合计金额大写：") + Amounts::capitals(total);
    r.summary << capitals;
    // Only partner kinds print the paid amount, which is parsed from its text and printed as 0
    // when it does not parse. The handler text rides on this line, so the handler switch has no
    // effect for the other kinds.
    if (partnerKind) {
        const Money paid = Amounts::parseEntered(v.paidAmount).value_or(Money());
        ReportBandLine amount;
        amount.left = VoucherKinds::amountLabel(v.kind) + QStringLiteral("：") + Amounts::display(paid)
                      + QStringLiteral(" 元(") + Amounts::capitals(paid) + QStringLiteral(")   ") + handler;
        r.summary << amount;
    }
    // Both pieces are joined by three spaces, or only the phone is shown when the address is off.
    if (!address.isEmpty() || !phone.isEmpty()) {
        ReportBandLine contact;
        contact.left = address.isEmpty() ? phone : address + QStringLiteral("   ") + phone;
        r.summary << contact;
    }
    // Extra lines print one per summary line, in their stored order.
    if (s.extra) {
        for (const QString &l : facts.extraLines) {
            ReportBandLine line;
            line.left = l;
            r.summary << line;
        }
    }
    return r;
}
