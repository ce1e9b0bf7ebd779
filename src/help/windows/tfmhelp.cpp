/*
 * A top-level window with a contents tree and a search tab beside a QTextBrowser showing pages
 * from one manual folder, fixed at construction. Each tree item and search result keeps its page
 * in Qt::UserRole, and clicking or activating it calls showPage(). Whenever the browser's source
 * changes, by links, history or showPage(), syncContents() selects the matching tree item. The
 * back and forward buttons follow the browser's history, and usable_ is told after each
 * WindowBlocked event.
 */
#include "help/windows/tfmhelp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "help/manual.h"
#include "uikit/buttons.h"
#include "uikit/staysusable.h"

Tfmhelp::Tfmhelp(QString manualFolder, QWidget *parent)
    : QWidget(parent, Qt::Window), folder_(std::move(manualFolder)), usable_(new StaysUsable(this))
{
    setObjectName(QStringLiteral("Tfmhelp"));
    setWindowTitle(QStringLiteral("帮助文档"));

    auto *back = makeButton(this, "btn_back", QStringLiteral("后退"));
    auto *forward = makeButton(this, "btn_forward", QStringLiteral("前进"));
    auto *home = makeButton(this, "btn_home", QStringLiteral("目录首页"));
    auto *close = makeButton(this, "btn_close", QStringLiteral("关闭"));
    auto *bar = new QHBoxLayout;
    for (QPushButton *b : {back, forward, home})
        bar->addWidget(b);
    bar->addStretch();
    bar->addWidget(close);

    contents_ = new QTreeWidget(this);
    contents_->setObjectName(QStringLiteral("tv_contents"));
    contents_->setHeaderHidden(true);
    contents_->setRootIsDecorated(false);

    searchEdit_ = new QLineEdit(this);
    searchEdit_->setObjectName(QStringLiteral("edit_search"));
    searchEdit_->setPlaceholderText(QStringLiteral("输入要查找的词"));
    auto *go = makeButton(this, "btn_search", QStringLiteral("搜索"));
    results_ = new QListWidget(this);
    results_->setObjectName(QStringLiteral("lv_results"));
    results_->setWordWrap(true);
    auto *searchPage = new QWidget(this);
    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(searchEdit_);
    searchRow->addWidget(go);
    auto *searchLayout = new QVBoxLayout(searchPage);
    searchLayout->setContentsMargins(0, 0, 0, 0);
    searchLayout->addLayout(searchRow);
    searchLayout->addWidget(results_);

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("pc_help"));
    tabs_->addTab(contents_, QStringLiteral("目录"));
    tabs_->addTab(searchPage, QStringLiteral("搜索"));

    browser_ = new QTextBrowser(this);
    browser_->setObjectName(QStringLiteral("browser"));
    browser_->setOpenExternalLinks(true);
    // Relative image and link names in the pages resolve against the manual folder.
    browser_->setSearchPaths({folder_});
    // The text browser does not follow <link rel="stylesheet">; the pages' look comes from here.
    QFile css(QDir(folder_).filePath(QStringLiteral("manual.css")));
    if (css.open(QIODevice::ReadOnly))
        browser_->document()->setDefaultStyleSheet(QString::fromUtf8(css.readAll()));

    auto *split = new QSplitter(this);
    split->addWidget(tabs_);
    split->addWidget(browser_);
    // Only the browser grows with the window; 220 and 640 are the starting widths.
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setSizes({220, 640});

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(split);
    resize(900, 640);

    connect(back, &QPushButton::clicked, browser_, &QTextBrowser::backward);
    connect(forward, &QPushButton::clicked, browser_, &QTextBrowser::forward);
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QWidget::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward, &QWidget::setEnabled);
    // Disabled until the browser reports history to move through.
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(home, &QPushButton::clicked, this, [this] { showPage(Manual::IndexPage); });
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    // Click and activation both open the item's page.
    connect(contents_, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item) { showPage(item->data(0, Qt::UserRole).toString()); });
    connect(contents_, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem *item) { showPage(item->data(0, Qt::UserRole).toString()); });
    connect(go, &QPushButton::clicked, this, [this] { search(searchEdit_->text()); });
    connect(searchEdit_, &QLineEdit::returnPressed, this, [this] { search(searchEdit_->text()); });
    auto open = [this](QListWidgetItem *item) {
        // The "nothing found" line has no UserRole data, so choosing it does nothing.
        if (item && !item->data(Qt::UserRole).toString().isEmpty())
            showPage(item->data(Qt::UserRole).toString());
    };
    connect(results_, &QListWidget::itemClicked, this, open);
    connect(results_, &QListWidget::itemActivated, this, open);
    connect(browser_, &QTextBrowser::sourceChanged, this,
            [this](const QUrl &url) { syncContents(QDir(folder_).relativeFilePath(url.toLocalFile())); });

    fillContents();
}

void Tfmhelp::fillContents()
{
    contents_->clear();
    // The index entry always comes first, then the contents in order; an unreadable index leaves
    // only this entry.
    auto *start = new QTreeWidgetItem(contents_, {QStringLiteral("目录首页")});
    start->setData(0, Qt::UserRole, Manual::IndexPage);
    for (const Manual::Page &page : Manual::contents(folder_)) {
        auto *item = new QTreeWidgetItem(contents_, {page.title});
        item->setData(0, Qt::UserRole, page.file);
    }
}

void Tfmhelp::syncContents(const QString &page)
{
    for (int i = 0; i < contents_->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = contents_->topLevelItem(i);
        if (item->data(0, Qt::UserRole).toString() == page) {
            contents_->setCurrentItem(item);
            return;
        }
    }
    // A page not in the list leaves nothing selected.
    contents_->clearSelection();
}

bool Tfmhelp::showPage(const QString &page)
{
    // Splits at the first #: "ledger.html#find" gives ledger.html and find; an empty file part
    // means the index.
    const QString file = page.section(u'#', 0, 0);
    const QString anchor = page.section(u'#', 1);
    const QString path = QDir(folder_).filePath(file.isEmpty() ? Manual::IndexPage : file);
    const bool found = QFileInfo(path).isFile();
    // A missing file shows the index instead, drops the anchor and makes the result false.
    QUrl url = QUrl::fromLocalFile(found ? path : QDir(folder_).filePath(Manual::IndexPage));
    if (found && !anchor.isEmpty())
        url.setFragment(anchor);
    browser_->setSource(url);
    if (found && !anchor.isEmpty())
        browser_->scrollToAnchor(anchor);
    return found;
}

QString Tfmhelp::currentPage() const
{
    // Relative to the folder and without anchor; empty before any page was set.
    const QString path = browser_->source().toLocalFile();
    if (path.isEmpty())
        return {};
    return QDir(folder_).relativeFilePath(path);
}

int Tfmhelp::search(const QString &words)
{
    // Switches to the search tab and puts the words in the edit, so a call from code looks the
    // same as typing them.
    tabs_->setCurrentIndex(1);
    searchEdit_->setText(words);
    results_->clear();
    const QList<Manual::Hit> hits = Manual::search(folder_, words);
    for (const Manual::Hit &hit : hits) {
        auto *item = new QListWidgetItem(hit.title + u'\n' + hit.excerpt, results_);
        item->setData(Qt::UserRole, hit.file);
        item->setToolTip(hit.title);
    }
    if (hits.isEmpty() && !words.simplified().isEmpty())
        new QListWidgetItem(QStringLiteral("没有找到包含“%1”的页面").arg(words.simplified()), results_);
    // With hits, the first is selected and shown; the return value counts hits only, not the
    // "nothing found" line.
    if (!hits.isEmpty()) {
        results_->setCurrentRow(0);
        showPage(hits.first().file);
        // The first place where the word stands, as a reader expects.
        browser_->find(words.simplified().section(u' ', 0, 0));
    }
    return int(hits.size());
}

bool Tfmhelp::event(QEvent *e)
{
    if (e->type() == QEvent::WindowBlocked) {
        // The base handler runs first and its result is returned after usable_ is told.
        const bool handled = QWidget::event(e);
        usable_->windowBlocked();
        return handled;
    }
    return QWidget::event(e);
}

void Tfmhelp::keyPressEvent(QKeyEvent *e)
{
    // Escape closes the window; every other key goes to QWidget.
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}
