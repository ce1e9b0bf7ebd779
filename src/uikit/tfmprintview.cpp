/*
 * Shows a fixed ReportDocument in a preview window where the user can move between pages, change
 * the zoom, print or save a PDF. The preview widget asks for pages through paintRequested, and
 * paint() draws every page of the stored document on the printer it is handed. Navigation goes
 * through goTo, which keeps the widget and the page field in step. Printing and saving pass the
 * same document to ReportOutput, so both match what is previewed.
 */
#include "uikit/tfmprintview.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>
#include <QVBoxLayout>

#include "reportengine/reportpaint.h"
#include "uikit/reportoutput.h"
#include "uikit/buttons.h"

Tfmprintview::Tfmprintview(ReportDocument doc, Dialogs &dialogs, QWidget *parent)
    : QDialog(parent), doc_(std::move(doc)), dialogs_(dialogs)
{
    setObjectName(QStringLiteral("Tfmprintview"));
    setWindowTitle(QStringLiteral("打印预览"));

    // A printer object only to carry the pages; nothing is sent to it.
    printer_ = new QPrinter(QPrinter::HighResolution);
    printer_->setOutputFormat(QPrinter::PdfFormat);
    // Full page puts the painter's origin at the paper corner, so the report's positions are
    // measured from the edge of the sheet.
    printer_->setFullPage(true);
    printer_->setPageLayout(ReportPaint::pageLayout(doc_));
    view_ = new QPrintPreviewWidget(printer_, this);
    view_->setObjectName(QStringLiteral("ppViewer1"));
    connect(view_, &QPrintPreviewWidget::paintRequested, this, &Tfmprintview::paint);
    connect(view_, &QPrintPreviewWidget::previewChanged, this,
            [this] { page_->setText(QString::number(currentPage())); });

    zoom_ = new QComboBox(this);
    zoom_->setObjectName(QStringLiteral("cb_zoom"));
    zoom_->addItems({QStringLiteral("缩小以适应窗口"), QStringLiteral("缩小以宽度适应窗口"),
                     QStringLiteral("100%大小显示")});
    auto *first = makeButton(this, "btn_first", QStringLiteral("|<"));
    auto *prev = makeButton(this, "btn_prior", QStringLiteral("<"));
    page_ = new QLineEdit(QStringLiteral("1"), this);
    page_->setObjectName(QStringLiteral("edit_page"));
    page_->setValidator(new QIntValidator(1, 999999, page_));
    page_->setMaximumWidth(60);
    auto *next = makeButton(this, "btn_next", QStringLiteral(">"));
    auto *last = makeButton(this, "btn_last", QStringLiteral(">|"));
    auto *print = makeButton(this, "btn_print", QStringLiteral("打印"));
    auto *pdf = makeButton(this, "btn_pdf", QStringLiteral("保存为PDF"));
    auto *close = makeButton(this, "btn_close", QStringLiteral("关闭"));
    connect(zoom_, &QComboBox::currentIndexChanged, this, &Tfmprintview::setZoom);
    connect(first, &QPushButton::clicked, this, &Tfmprintview::firstPage);
    connect(prev, &QPushButton::clicked, this, &Tfmprintview::previousPage);
    connect(next, &QPushButton::clicked, this, &Tfmprintview::nextPage);
    connect(last, &QPushButton::clicked, this, &Tfmprintview::lastPage);
    connect(page_, &QLineEdit::returnPressed, this, &Tfmprintview::goToTypedPage);
    connect(print, &QPushButton::clicked, this, &Tfmprintview::printAction);
    connect(pdf, &QPushButton::clicked, this, &Tfmprintview::pdfAction);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto *bar = new QHBoxLayout;
    bar->addWidget(zoom_);
    bar->addSpacing(12);
    bar->addWidget(first);
    bar->addWidget(prev);
    bar->addWidget(page_);
    // The count is written once, because the document stays the same while the window lives.
    bar->addWidget(new QLabel(QStringLiteral("/ %1").arg(pageCount()), this));
    bar->addWidget(next);
    bar->addWidget(last);
    bar->addStretch();
    bar->addWidget(print);
    bar->addWidget(pdf);
    bar->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(view_, 1);

    // Changing the index already reaches setZoom through the signal. The direct call covers the
    // case where the index was already PageWidth.
    zoom_->setCurrentIndex(PageWidth);
    setZoom(PageWidth);
    if (QScreen *s = QGuiApplication::primaryScreen()) {
        const QRect area = s->availableGeometry();
        // Fills most of the available screen area, starting from its top-left corner.
        resize(area.width() - 30, area.height() - 25);
        move(area.topLeft());
    }
}

Tfmprintview::~Tfmprintview()
{
    // The view holds printer_, which is not a child of the dialog. QDialog's destructor removes
    // children only after this body, so the view is deleted here first to keep it from outliving
    // the printer.
    delete view_;
    view_ = nullptr;
    delete printer_;
}

void Tfmprintview::paint(QPrinter *printer)
{
    QPainter painter(printer);
    // paintPage receives the scale in dots per millimetre. For example, at 1200 dpi this is 1200 /
    // 25.4 ≈ 47.2.
    const double dotsPerMm = printer->resolution() / 25.4;
    for (int i = 0; i < doc_.pages.size(); ++i) {
        // A new sheet starts before every page except the first. An empty document draws nothing.
        if (i > 0)
            printer->newPage();
        ReportPaint::paintPage(painter, doc_.pages[i], dotsPerMm);
    }
}

int Tfmprintview::currentPage() const
{
    return view_->currentPage();
}

void Tfmprintview::setZoom(int choice)
{
    switch (choice) {
    case WholePage: view_->fitInView(); break;
    case PageWidth: view_->fitToWidth(); break;
    default:
        view_->setZoomMode(QPrintPreviewWidget::CustomZoom);
        view_->setZoomFactor(1.0);
        break;
    }
    // Keeps the box in step when setZoom is called directly. When it is reached through the box's
    // own signal the index already matches, so no second signal fires.
    if (zoom_->currentIndex() != choice)
        zoom_->setCurrentIndex(choice);
}

void Tfmprintview::goTo(int page)
{
    // With 3 pages, typing 500 gives 3 and typing 0 gives 1. max keeps the upper bound at 1 or
    // more, so clamp's range stays valid when there are no pages.
    page = std::clamp(page, 1, std::max(1, pageCount()));
    view_->setCurrentPage(page);
    page_->setText(QString::number(page));
}

void Tfmprintview::firstPage()
{
    goTo(1);
}

void Tfmprintview::previousPage()
{
    // Nothing happens on the first page. nextPage likewise stops at the last.
    if (currentPage() > 1)
        goTo(currentPage() - 1);
}

void Tfmprintview::nextPage()
{
    if (currentPage() < pageCount())
        goTo(currentPage() + 1);
}

void Tfmprintview::lastPage()
{
    goTo(pageCount());
}

void Tfmprintview::goToTypedPage()
{
    bool ok = false;
    // Moves only when the text reads as a number. goTo then clamps it into range.
    const int p = page_->text().toInt(&ok);
    if (ok)
        goTo(p);
}

void Tfmprintview::printAction()
{
    // The result is ignored: ReportOutput shows its own failures, and the preview stays open
    // either way.
    ReportOutput::printOrPdf(doc_, dialogs_, this);
}

void Tfmprintview::pdfAction()
{
    ReportOutput::savePdf(doc_, dialogs_, this);
}
