#include "vouchers/windows/voucherprinting.h"

#include "common/dialogs.h"
#include "uikit/reportoutput.h"
#include "context/appcontext.h"
#include "uikit/guard.h"
#include "vouchers/voucherprint.h"

// Maps the three-button prompt to a Choice. The first button saves a PDF, the second prints, and
// anything else prints nothing.
VoucherPrinting::Choice VoucherPrinting::ask(AppContext &ctx)
{
    ThreeAskPrompt p;
    p.caption = QStringLiteral("提示");
    p.first = QStringLiteral("保存为PDF");
    p.second = QStringLiteral("打印");
    p.third = QStringLiteral("不打印");
    p.printButtonVisible = true;
    p.lines = {QStringLiteral("请选择打印操作："),
               QString(),
               QStringLiteral(" 单据打印管理 - 进入单据打印管理进行打印设置。"),
               QStringLiteral(" 打印         - 打印单据。"),
               QStringLiteral(" 保存为PDF    - 把单据保存为PDF文件。"),
               QStringLiteral(" 不打印       - 放弃打印，重新返回单据操作。")};
    switch (ctx.dialogs->threeAsk(p)) {
    case Dialogs::First: return Choice::Pdf;
    case Dialogs::Second: return Choice::Print;
    default: return Choice::None;
    }
}

bool VoucherPrinting::print(AppContext &ctx, const Voucher &v, const QString &dateText, Money total,
                            bool fromPosting, QWidget *parent)
{
    // A print requested by posting skips the prompt and goes straight to Print.
    const Choice choice = fromPosting ? Choice::Print : ask(ctx);
    if (choice == Choice::None)
        return false;
    ReportDocument doc;
    // The document is built from the voucher and the stored facts. If that fails, nothing is
    // output and the result is false.
    if (!guarded(*ctx.dialogs, [&] {
            doc = layoutReport(VoucherPrint::build(v, dateText, total, VoucherPrint::loadFacts(ctx.db())));
        }))
        return false;
    // Pdf always saves a file. Print goes through printOrPdf.
    if (choice == Choice::Pdf)
        return ReportOutput::savePdf(doc, *ctx.dialogs, parent);
    return ReportOutput::printOrPdf(doc, *ctx.dialogs, parent);
}
