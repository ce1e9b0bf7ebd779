#pragma once

#include <QUrl>
#include <QWidget>

class QLineEdit;
class QListWidget;
class QTabWidget;
class QTextBrowser;
class QTreeWidget;
class StaysUsable;

// The help window "帮助文档": the manual's contents and a word search on the
// left, the page on the right. Not modal; it stays usable while a modal
// window is open, so that F1 there can show its page.
class Tfmhelp : public QWidget {
    Q_OBJECT
public:
    explicit Tfmhelp(QString manualFolder, QWidget *parent = nullptr);

    QString manualFolder() const { return folder_; }
    // A page of the manual ("income.html" or "ledger.html#find"); false when
    // the manual has no such page (the index is shown instead).
    bool showPage(const QString &page);
    // The page shown, relative to the manual folder, without its anchor.
    QString currentPage() const;
    // Runs the search as the search tab does; the number of pages found.
    int search(const QString &words);

    QTextBrowser *browser() const { return browser_; }
    QTreeWidget *contentsList() const { return contents_; }
    QListWidget *results() const { return results_; }

protected:
    bool event(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void fillContents();
    void syncContents(const QString &page);

    QString folder_;
    StaysUsable *usable_;
    QTabWidget *tabs_ = nullptr;
    QTreeWidget *contents_ = nullptr;
    QLineEdit *searchEdit_ = nullptr;
    QListWidget *results_ = nullptr;
    QTextBrowser *browser_ = nullptr;
};
