/*
 * Declares the preview dialog. It keeps its own copy of the report document and shows it page by
 * page. Zoom and page navigation act on the embedded preview widget, while printing and PDF saving
 * hand that same document to ReportOutput.
 */
#pragma once

#include <QDialog>

#include "reportengine/reportlayout.h"

class Dialogs;
class QComboBox;
class QLineEdit;
class QPrintPreviewWidget;
class QPrinter;

// The print preview "打印预览": zoom choice, page buttons, page field,
// "打印", "保存为PDF", "关闭".
class Tfmprintview : public QDialog {
    Q_OBJECT
public:
    // Values follow the zoom box's item order, so a box index passes straight to setZoom.
    enum Zoom { WholePage, PageWidth, FullSize };

    Tfmprintview(ReportDocument doc, Dialogs &dialogs, QWidget *parent = nullptr);
    ~Tfmprintview() override;

    const ReportDocument &document() const { return doc_; }
    int currentPage() const;
    int pageCount() const { return int(doc_.pages.size()); }
    void setZoom(int choice);
    void firstPage();
    void previousPage();
    void nextPage();
    void lastPage();
    void goToTypedPage();
    void printAction();
    void pdfAction();

private:
    void goTo(int page);
    void paint(QPrinter *printer);

    ReportDocument doc_;
    Dialogs &dialogs_;
    QPrinter *printer_ = nullptr;
    QPrintPreviewWidget *view_ = nullptr;
    QComboBox *zoom_ = nullptr;
    QLineEdit *page_ = nullptr;
};
