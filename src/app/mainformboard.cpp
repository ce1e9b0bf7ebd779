/*
 * Builds the function board and fills in its pictures and text. The board holds a second menu bar,
 * a three-by-two grid of tiles with the home area below it, and a right-hand column of headings,
 * links, two search fields, the logo and the company name. Every tile, link, search field and
 * board menu entry only calls trigger() with its key, so what a control does comes from the
 * actions registered for that key. The controls are named through objectNameOf, so applyRights,
 * showOpeningLink and setInterface can find them by name; buildBoard must therefore run before any
 * of those.
 */
#include "app/mainform.h"

#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "home/startup.h"
#include "store/datamodule.h"
#include "store/settings.h"
#include "uikit/guard.h"

// The function board: tiles, links, search fields, the banner, logo and company name.

namespace {
// Filled into makeLink's style sheet as rgb(16,37,127) through the three arg() calls.
const QColor LinkBlue(16, 37, 127);
}

// Parents the button to board_, so buildBoard must have created board_ first; the caller places
// the button in a layout, and setInterface supplies its icon later.
QToolButton *Tmainform::addTile(const QString &key, const QString &text)
{
    auto *b = new QToolButton(board_);
    b->setObjectName(objectNameOf(key));
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setIconSize(QSize(64, 64));
    b->setAutoRaise(true);
    // The dynamic "tile" property lets a style sheet pick out tiles with a property selector;
    // makeLink and the headings use "link" and "heading" the same way.
    b->setProperty("tile", true);
    b->setCursor(Qt::PointingHandCursor);
    // The key is captured by value, and the form is the context object, so the connection ends
    // when the form is destroyed.
    connect(b, &QToolButton::clicked, this, [this, key] { trigger(key); });
    return b;
}

QPushButton *Tmainform::makeLink(const QString &key, const QString &text)
{
    auto *b = new QPushButton(text, board_);
    b->setObjectName(objectNameOf(key));
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    // With NoFocus the link is left out of the tab order, and a click does not take keyboard focus
    // away from the field being typed in.
    b->setFocusPolicy(Qt::NoFocus);
    b->setProperty("link", true);
    // Dark blue while enabled, grey when the right is missing.
    b->setStyleSheet(QStringLiteral("QPushButton { border: none; text-decoration: underline;"
                                    " color: rgb(%1,%2,%3); background: transparent; }"
                                    "QPushButton:disabled { color: gray; }")
                         .arg(LinkBlue.red())
                         .arg(LinkBlue.green())
                         .arg(LinkBlue.blue()));
    connect(b, &QPushButton::clicked, this, [this, key] { trigger(key); });
    return b;
}

// Fills one row of grid with the label in column 0, the edit in column 1 and the button in column
// 2. Enter in the edit and a click on the button both trigger the same key. The edit is returned
// so the caller can keep it.
QLineEdit *Tmainform::searchField(const QString &key, const QString &editName, const QString &buttonName,
                                  QGridLayout *grid, int row, const QString &label)
{
    auto *edit = new QLineEdit(board_);
    edit->setObjectName(editName);
    // Codes are stored in capitals; typed letters become capitals.
    connect(edit, &QLineEdit::textChanged, edit, [edit](const QString &text) {
        // setText below emits textChanged again, but on that second pass upper equals text, so the
        // lambda stops after one round.
        const QString upper = text.toUpper();
        if (upper != text) {
            // setText moves the cursor to the end, so its place is saved first: typing "a" after
            // "AB" in "ABC" gives "ABaC" with the cursor at 3, which becomes "ABAC" with the
            // cursor put back at 3.
            const int pos = edit->cursorPosition();
            edit->setText(upper);
            edit->setCursorPosition(pos);
        }
    });
    connect(edit, &QLineEdit::returnPressed, this, [this, key] { trigger(key); });
    auto *button = new QPushButton(QStringLiteral("搜索"), board_);
    button->setObjectName(buttonName);
    connect(button, &QPushButton::clicked, this, [this, key] { trigger(key); });
    grid->addWidget(new QLabel(label, board_), row, 0);
    grid->addWidget(edit, row, 1);
    grid->addWidget(button, row, 2);
    return edit;
}

// board_ is assigned first because addTile, makeLink and searchField all parent their controls to
// it. This method also sets homeArea_, logo_, companyLabel_, voucherEdit_ and partnerEdit_, which
// applyRights and the setters use later.
QWidget *Tmainform::buildBoard()
{
    board_ = new QFrame(this);
    board_->setObjectName(QStringLiteral("board"));
    auto *boardLayout = new QVBoxLayout(board_);
    boardLayout->setContentsMargins(0, 0, 0, 0);

    // Being non-native, this bar stays inside the board instead of joining a platform-wide menu
    // bar. Its entries go through addEntry like the main menus, so applyRights gates them by
    // object name too.
    auto *bar = new QMenuBar(board_);
    bar->setObjectName(QStringLiteral("menubar2"));
    bar->setNativeMenuBar(false);
    QMenu *basic = bar->addMenu(QStringLiteral("基本信息"));
    basic->setObjectName(QStringLiteral("menu_basic"));
    addEntry(basic, QStringLiteral("menu.partners"), QStringLiteral("往来单位"));
    addEntry(basic, QStringLiteral("menu.staff"), QStringLiteral("内部职员"));
    addEntry(basic, QStringLiteral("menu.incomesubjects"), QStringLiteral("收入科目"));
    addEntry(basic, QStringLiteral("menu.expensesubjects"), QStringLiteral("支出科目"));
    addEntry(basic, QStringLiteral("menu.bankaccounts"), QStringLiteral("银行帐户"));
    QMenu *business = bar->addMenu(QStringLiteral("业务处理"));
    business->setObjectName(QStringLiteral("menu_business"));
    addEntry(business, QStringLiteral("menu.income"), QStringLiteral("收入单"));
    addEntry(business, QStringLiteral("menu.cashexpense"), QStringLiteral("现金支出"));
    addEntry(business, QStringLiteral("menu.partnerpayment"), QStringLiteral("往来支出"));
    addEntry(business, QStringLiteral("menu.transfer"), QStringLiteral("提现转帐"));
    business->addSeparator();
    addEntry(business, QStringLiteral("menu.monthend"), QStringLiteral("月结算"));
    addEntry(business, QStringLiteral("menu.yearend"), QStringLiteral("年结算"));
    business->addSeparator();
    addEntry(business, QStringLiteral("menu.drafts"), QStringLiteral("草稿"));
    addEntry(business, QStringLiteral("menu.reminder"), QStringLiteral("应收应付提醒"));
    QMenu *reports = bar->addMenu(QStringLiteral("统计与报表"));
    reports->setObjectName(QStringLiteral("menu_reports"));
    addEntry(reports, QStringLiteral("menu.reconciliation"), QStringLiteral("往来对帐"));
    addEntry(reports, QStringLiteral("menu.ledger"), QStringLiteral("钱流明细帐"));
    addEntry(reports, QStringLiteral("menu.closings"), QStringLiteral("结算报表"));
    addEntry(reports, QStringLiteral("menu.bankrecon"), QStringLiteral("银行对帐"));
    boardLayout->addWidget(bar);

    auto *body = new QHBoxLayout;
    body->setContentsMargins(16, 16, 16, 16);
    body->setSpacing(24);

    // Tiles, three in a row.
    auto *tilesBox = new QFrame(board_);
    tilesBox->setObjectName(QStringLiteral("pnl_tiles"));
    auto *tiles = new QGridLayout(tilesBox);
    tiles->setSpacing(18);
    // Keys are Latin-1 and captions go through fromUtf8. Index i lands at row i / 3 and column i %
    // 3, so "tile.partners" at i = 3 sits at row 1, column 0.
    const std::pair<const char *, const char *> tileDefs[] = {
        {"tile.income", "收入单"},     {"tile.cashexpense", "现金支出"}, {"tile.partnerpayment", "往来支出"},
        {"tile.partners", "往来单位"}, {"tile.staff", "内部职员"},       {"tile.drafts", "草稿"}};
    int i = 0;
    for (const auto &[key, text] : tileDefs) {
        QToolButton *t = addTile(QLatin1String(key), QString::fromUtf8(text));
        tiles->addWidget(t, i / 3, i % 3);
        ++i;
    }
    // Below the tiles: the home overview, filled in by its wiring.
    auto *left = new QVBoxLayout;
    // The tiles stay at the top, while the home area has stretch 1 and takes the remaining height.
    // The left column is added with stretch 1, so it takes the spare width and the side column
    // keeps its natural width.
    left->addWidget(tilesBox, 0, Qt::AlignTop);
    homeArea_ = new QWidget(board_);
    homeArea_->setObjectName(QStringLiteral("pnl_home"));
    auto *homeLayout = new QVBoxLayout(homeArea_);
    homeLayout->setContentsMargins(0, 0, 0, 0);
    left->addWidget(homeArea_, 1);
    body->addLayout(left, 1);

    // The right-hand column: opening link, reports, search, company.
    auto *side = new QVBoxLayout;
    side->setSpacing(10);
    // showOpeningLink finds this heading and the link below by object name and shows or hides them
    // together.
    auto *openingBanner = new QLabel(QStringLiteral("期初建帐向导"), board_);
    openingBanner->setObjectName(QStringLiteral("lbl_opening_banner"));
    openingBanner->setProperty("heading", true);
    side->addWidget(openingBanner);
    side->addWidget(makeLink(QStringLiteral("link.opening"), QStringLiteral("期初建帐")), 0, Qt::AlignLeft);

    auto *reportsHeading = new QLabel(QStringLiteral("统计与报表"), board_);
    reportsHeading->setObjectName(QStringLiteral("lbl_reports"));
    reportsHeading->setProperty("heading", true);
    side->addWidget(reportsHeading);
    side->addWidget(makeLink(QStringLiteral("link.reconciliation"), QStringLiteral("往来对帐")), 0,
                    Qt::AlignLeft);
    side->addWidget(makeLink(QStringLiteral("link.ledger"), QStringLiteral("钱流明细帐")), 0, Qt::AlignLeft);

    auto *searchBox = new QFrame(board_);
    searchBox->setObjectName(QStringLiteral("grp_search"));
    auto *grid = new QGridLayout(searchBox);
    voucherEdit_ = searchField(QStringLiteral("search.voucher"), QStringLiteral("edit_djbh"),
                               QStringLiteral("btn_search_djbh"), grid, 0, QStringLiteral("单据编号"));
    partnerEdit_ = searchField(QStringLiteral("search.partner"), QStringLiteral("edit_wldwbh"),
                               QStringLiteral("btn_search_wldwbh"), grid, 1, QStringLiteral("往来单位编号"));
    // The detailed-search link sits in row 2 under the two edits, aligned right in the edit
    // column.
    grid->addWidget(makeLink(QStringLiteral("link.search"), QStringLiteral("详细搜索")), 2, 1,
                    Qt::AlignRight);
    side->addWidget(searchBox);
    // The stretch pushes the logo and the company name to the bottom of the column.
    side->addStretch();

    logo_ = new QLabel(board_);
    logo_->setObjectName(QStringLiteral("img_logo"));
    // setInterface and reloadLogo scale pictures into this fixed box, keeping their proportions: a
    // 500×100 picture becomes 125×25.
    logo_->setFixedSize(125, 55);
    logo_->setAlignment(Qt::AlignCenter);
    companyLabel_ = new QLabel(board_);
    companyLabel_->setObjectName(QStringLiteral("lbl_company"));
    companyLabel_->setWordWrap(true);
    // The column keeps its width whatever the name; a word too long to wrap
    // is cut at the edge.
    companyLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    side->addWidget(logo_, 0, Qt::AlignLeft);
    side->addWidget(companyLabel_);
    body->addLayout(side);

    boardLayout->addLayout(body, 1);
    return board_;
}

// The archive logo is kept only if it loads; otherwise the previous archiveLogo_ stays. The logo
// goes on the label only while the label has no picture yet, so a company logo already shown by
// reloadLogo is not replaced. A call before buildBoard would dereference a null logo_.
void Tmainform::setInterface(const Startup::Interface &resources)
{
    QPixmap logo;
    if (logo.loadFromData(resources.picture(QStringLiteral("zevralogo2007.bmp"))))
        archiveLogo_ = logo;
    if (!archiveLogo_.isNull() && logo_->pixmap().isNull())
        logo_->setPixmap(archiveLogo_.scaled(logo_->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // Each tile's picture is looked up as its object name plus ".png", for example "tile.income"
    // becomes "tile_income.png". A picture that is missing or fails to load leaves that tile's
    // icon as it was.
    for (const QString &key : entryKeys()) {
        if (!key.startsWith(u"tile."))
            continue;
        const QString name = objectNameOf(key);
        QPixmap picture;
        if (!picture.loadFromData(resources.picture(name + QStringLiteral(".png"))))
            continue;
        // The greyed picture comes from the icon's disabled mode.
        if (auto *tile = findChild<QToolButton *>(name))
            tile->setIcon(QIcon(picture));
    }
}

// A null pixmap hides the label, so an empty banner does not take up space.
void Tmainform::setBanner(const QPixmap &banner)
{
    banner_->setPixmap(banner);
    banner_->setVisible(!banner.isNull());
}

// A name of up to 60 characters is shown whole. A 75-character name shows its first 59 characters
// plus "…", which is 60 characters in all. The tool tip always holds the full name, and the name
// is also stored in the state when there is one.
void Tmainform::setCompanyName(const QString &name)
{
    // A caption, not a document: a very long name is shortened here and read
    // whole in the tool tip.
    constexpr int Shown = 60;
    companyLabel_->setText(name.size() > Shown ? name.left(Shown - 1) + QChar(0x2026) : name);
    companyLabel_->setToolTip(name);
    if (ctx_.state)
        ctx_.state->companyName = name;
}

// Returns without a data module. Otherwise the picture starts as the archive logo and is replaced
// by "logo" plus logo_ext from the data folder when that extension is set, the file exists and it
// loads. With ".jpg" the file is <dataFolder>/logo.jpg, so the stored extension must carry its
// dot. A null result is set unscaled and leaves the label empty.
void Tmainform::reloadLogo()
{
    if (!ctx_.dm)
        return;
    guarded(*ctx_.dialogs, [this] {
        const Settings s(ctx_.db());
        const QString ext = s.text(QStringLiteral("logo_ext")).trimmed();
        const bool transparent = s.flag(QStringLiteral("logo_trans"));
        QPixmap picture = archiveLogo_;
        const QString file = QDir(ctx_.dm->dataFolder()).filePath(QStringLiteral("logo") + ext);
        if (!ext.isEmpty() && QFile::exists(file)) {
            QPixmap company(file);
            if (!company.isNull())
                picture = company;
        }
        if (transparent && !picture.isNull()) {
            // The colour of the bottom-left pixel counts as the background.
            const QImage image = picture.toImage();
            const QColor background = image.pixelColor(0, image.height() - 1);
            // MaskInColor makes every pixel of that colour transparent anywhere in the picture,
            // not only the area joined to the corner.
            picture.setMask(picture.createMaskFromColor(background, Qt::MaskInColor));
        }
        logo_->setPixmap(picture.isNull()
                             ? picture
                             : picture.scaled(logo_->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    });
}

// Both controls are found by the object names that buildBoard gave them.
void Tmainform::showOpeningLink(bool shown)
{
    findChild<QPushButton *>(QStringLiteral("lnk_opening"))->setVisible(shown);
    findChild<QLabel *>(QStringLiteral("lbl_opening_banner"))->setVisible(shown);
}
