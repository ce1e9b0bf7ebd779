#pragma once

#include <QString>
#include <QStringList>

#include "reportengine/reportlayout.h"
#include "store/money.h"
#include "vouchers/voucher.h"

class Database;

// The one row of `customer_prtset`.
struct VoucherPrintSettings {
    bool number = true;  // prt_dj  "单据编号"
    bool date = true;    // prt_rq  "日期"
    bool partner = true; // prt_wldw "购买单位"
    bool handler = true; // prt_jsr "经手人"
    bool address = true; // prt_dz  "地址"
    bool phone = true;   // prt_dh  "电话"
    bool extra = false;  // prt_sm  "保修条款及说明"
    double paperWidth = 210;
    double paperHeight = 140;
    int top = 10, left = 10, right = 10, bottom = 10;
};

// What the printout shows besides the voucher.
struct VoucherPrintFacts {
    QString companyName;
    QString phone;
    QString address;
    VoucherPrintSettings settings;
    QStringList extraLines; // customer_prtsm in table order
};

namespace VoucherPrint {
// The printed page is always 125 × 160 mm.
inline constexpr double PageWidthMm = 125;
inline constexpr double PageHeightMm = 160;

VoucherPrintSettings loadSettings(const Database &db);
// Options, paper size and margins in one transaction.
void saveSettings(Database &db, const VoucherPrintSettings &s);
QStringList loadExtraLines(const Database &db);
// Replaces every extra line, in one transaction.
void saveExtraLines(Database &db, const QStringList &lines);
VoucherPrintFacts loadFacts(const Database &db);

// The voucher's form: title, the pieces line, the table with "【合计】",
// the capitals line, the amount line, address/telephone and extra lines.
// dateText is the date field's text; total the grid total.
BandedReport build(const Voucher &v, const QString &dateText, Money total, const VoucherPrintFacts &facts);
} // namespace VoucherPrint
