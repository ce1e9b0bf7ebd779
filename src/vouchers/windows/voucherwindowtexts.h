#pragma once

#include <QString>

// Captions and messages of the voucher and drafts windows.
namespace VoucherTexts {
inline const QString DateLabel = QStringLiteral("录单日期：");
inline const QString NumberLabel = QStringLiteral("单据编号：");
inline const QString HandlerLabel = QStringLiteral("经手人：");
inline const QString RemarkLabel = QStringLiteral("说明：");
inline const QString SummaryLabel = QStringLiteral("摘要：");
inline const QString TotalLabel = QStringLiteral("合计金额：");
inline const QString OkAndPrint = QStringLiteral("确定时并且打印单据");
inline const QString BrowseInfo = QStringLiteral("(PageUp/PageDown：浏览单据)");
// After the reversal status, when it came while the voucher was shown.
inline const QString ReversedElsewhere = QStringLiteral("（刚在其他电脑或窗口冲销）");
inline const QString ChooseSubject = QStringLiteral("选择科目");
inline const QString DeleteLine = QStringLiteral("删除");
inline const QString MenuDelete = QStringLiteral("删除<&D>");
inline const QString MenuChooseAccount = QStringLiteral("选择帐户<&S>");

inline const QString GroupNotPartner = QStringLiteral("不能选择一个分类做为往来单位。");
inline const QString DeleteLineQuestion = QStringLiteral("确定要删除此条记录吗?");
inline const QString CloseQuestion = QStringLiteral("确定要关闭单据吗?");
// Voucher printing is not part of this build yet.
inline const QString PrintNotAvailable = QStringLiteral("单据打印功能尚未提供，本单据未打印。");
} // namespace VoucherTexts
