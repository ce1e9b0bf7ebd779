/*
 * Works on the manual as a folder of HTML files, with no widgets: it locates the folder, reads the
 * contents list from the index page, reduces pages to visible text, searches that text and maps
 * window names to pages. All of it uses regular expressions over raw file text, so only the simple
 * markup these pages use is understood. contents() and search() both rely on plainText(); search()
 * also takes its page order from contents() and each hit's title from pageTitle(). The window
 * table is a function-local static built on first use.
 */
#include "help/manual.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace Manual {

namespace {
// A file that cannot be opened reads as empty, which callers take as no page; bytes are decoded as
// UTF-8.
QString readText(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// Keys are window class or object names, values a page with an optional #anchor; several windows
// share some pages.
const QHash<QString, QString> &windowPages()
{
    static const QHash<QString, QString> pages = {
        {QStringLiteral("Tmainform"), QStringLiteral("main.html")},
        {QStringLiteral("Tfmcy"), QStringLiteral("main.html#reminder")},
        {QStringLiteral("Tfmlogin"), QStringLiteral("start.html#login")},
        {QStringLiteral("Tfmsetdate"), QStringLiteral("start.html#date")},
        {QStringLiteral("Tfmwizzard"), QStringLiteral("opening.html")},
        {QStringLiteral("Tfm3ask"), QStringLiteral("vouchers.html#post")},
        {QStringLiteral("Tfmqtsr"), QStringLiteral("income.html")},
        {QStringLiteral("Tfmxjfyd"), QStringLiteral("cashexpense.html")},
        {QStringLiteral("Tfmybfy"), QStringLiteral("partnerpayment.html")},
        {QStringLiteral("Tfmtxzz"), QStringLiteral("transfer.html")},
        {QStringLiteral("Tfmzh"), QStringLiteral("transfer.html#accounts")},
        {QStringLiteral("Tfmcg"), QStringLiteral("drafts.html")},
        {QStringLiteral("Tfmdjtype"), QStringLiteral("drafts.html")},
        {QStringLiteral("Tfmwldw"), QStringLiteral("partners.html")},
        {QStringLiteral("Tfminputwldw"), QStringLiteral("partners.html#details")},
        {QStringLiteral("Tfmwldwsearch"), QStringLiteral("search.html#partners")},
        {QStringLiteral("Tfmjbqtsr"), QStringLiteral("subjects.html")},
        {QStringLiteral("Tfmgxfy"), QStringLiteral("subjects.html")},
        {QStringLiteral("Tfm2input"), QStringLiteral("subjects.html#add")},
        {QStringLiteral("Tfmnbzy"), QStringLiteral("staff.html")},
        {QStringLiteral("Tfmmember"), QStringLiteral("staff.html#rights")},
        {QStringLiteral("Tfmbm"), QStringLiteral("staff.html#departments")},
        {QStringLiteral("Tfmbmlist"), QStringLiteral("staff.html#departments")},
        {QStringLiteral("Tfmchgpw"), QStringLiteral("staff.html#password")},
        {QStringLiteral("Tfmlock"), QStringLiteral("staff.html#lock")},
        {QStringLiteral("Tfmpwver"), QStringLiteral("staff.html#lock")},
        {QStringLiteral("Tfmyuejie"), QStringLiteral("monthend.html")},
        {QStringLiteral("Tfmnj"), QStringLiteral("yearend.html")},
        {QStringLiteral("Tfmstats_xjlsz"), QStringLiteral("ledger.html")},
        {QStringLiteral("Tfmadv_xjlsz"), QStringLiteral("ledger.html#find")},
        {QStringLiteral("Tfmstats_wlfx"), QStringLiteral("reconciliation.html")},
        {QStringLiteral("Tfmstats_wlfx_mx"), QStringLiteral("reconciliation.html#detail")},
        {QStringLiteral("Tfmstatsing"), QStringLiteral("reconciliation.html")},
        {QStringLiteral("Tfmstats_xjrj"), QStringLiteral("cashjournal.html")},
        {QStringLiteral("Tfmstats_syb_mx"), QStringLiteral("cashjournal.html#detail")},
        {QStringLiteral("Tfmprtsetup"), QStringLiteral("printing.html#setup")},
        {QStringLiteral("Tfmeditprtsm"), QStringLiteral("printing.html#setup")},
        {QStringLiteral("Tfmprintview"), QStringLiteral("printing.html#preview")},
        {QStringLiteral("Tfmdatabackup"), QStringLiteral("backup.html")},
        {QStringLiteral("Tfmbackup"), QStringLiteral("backup.html#close")},
        {QStringLiteral("Tfmseldir"), QStringLiteral("settings.html#backup")},
        {QStringLiteral("Tfmdataopt"), QStringLiteral("maintenance.html")},
        {QStringLiteral("Tfmrecreate"), QStringLiteral("maintenance.html#rebuild")},
        {QStringLiteral("Tfmsystemsetup"), QStringLiteral("settings.html")},
        {QStringLiteral("Tfmupdate"), QStringLiteral("update.html")},
        {QStringLiteral("Tfmgg"), QStringLiteral("update.html#news")},
        {QStringLiteral("Tfmwnl"), QStringLiteral("accessories.html#calendar")},
        {QStringLiteral("Tfmabout"), QStringLiteral("accessories.html#about")},
        {QStringLiteral("Tfmmsg"), QStringLiteral("messages.html")},
        {QStringLiteral("Tfmczrz"), QStringLiteral("auditlog.html")},
        {QStringLiteral("Tfmyhdz"), QStringLiteral("bankrecon.html")},
        {QStringLiteral("Tfmyhdzdr"), QStringLiteral("bankrecon.html#import")},
        {QStringLiteral("Tfmyetjb"), QStringLiteral("bankrecon.html#adjust")},
        {QStringLiteral("Tfmselmsg"), QStringLiteral("messages.html")},
    };
    return pages;
}
} // namespace

// cleanPath folds the "..": a program folder /opt/x/bin gives /opt/x/bin/manual, then
// /opt/x/share/dunvell/manual.
QStringList folders(const QString &programFolder)
{
    const QDir program(programFolder);
    return {QDir::cleanPath(program.filePath(QStringLiteral("manual"))),
            QDir::cleanPath(program.filePath(QStringLiteral("../share/dunvell/manual")))};
}

QString findFolder(const QString &programFolder)
{
    for (const QString &folder : folders(programFolder)) {
        // A folder counts only when IndexPage is a regular file in it; an existing folder without
        // it is passed over.
        if (QFileInfo(QDir(folder).filePath(IndexPage)).isFile())
            return folder;
    }
    return {};
}

// Tries <title>, then the first <h1>, each with the shortest match and its inner tags and entities
// stripped; a capture that is blank after simplification falls through, so <title>
// </title><h1>Income</h1> gives Income, and the file name is the last resort.
QString pageTitle(const QString &htmlText, const QString &file)
{
    static const QRegularExpression title(QStringLiteral("<title>(.*?)</title>"),
                                          QRegularExpression::CaseInsensitiveOption
                                              | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression heading(QStringLiteral("<h1[^>]*>(.*?)</h1>"),
                                            QRegularExpression::CaseInsensitiveOption
                                                | QRegularExpression::DotMatchesEverythingOption);
    for (const auto *re : {&title, &heading}) {
        const auto m = re->match(htmlText);
        if (m.hasMatch()) {
            const QString text = plainText(m.captured(1)).simplified();
            if (!text.isEmpty())
                return text;
        }
    }
    return file;
}

QString plainText(const QString &htmlText)
{
    // Order matters: script, style and title blocks go whole before other tags, else their content
    // would remain as text; each remaining tag becomes one space so words on either side stay
    // apart.
    static const QRegularExpression hidden(QStringLiteral("<(script|style|title)[^>]*>.*?</\\1>"),
                                           QRegularExpression::CaseInsensitiveOption
                                               | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    // Hex (&#x41;), decimal (&#65;) or named; unknown names and numbers that do not parse are
    // copied as written.
    static const QRegularExpression entity(QStringLiteral("&(#x[0-9a-fA-F]+|#[0-9]+|[a-zA-Z]+);"));
    static const QHash<QString, QString> named = {
        {QStringLiteral("nbsp"), QStringLiteral(" ")},  {QStringLiteral("amp"), QStringLiteral("&")},
        {QStringLiteral("lt"), QStringLiteral("<")},    {QStringLiteral("gt"), QStringLiteral(">")},
        {QStringLiteral("quot"), QStringLiteral("\"")}, {QStringLiteral("apos"), QStringLiteral("'")},
        {QStringLiteral("yen"), QStringLiteral("¥")},   {QStringLiteral("hellip"), QStringLiteral("…")},
    };
    QString text = htmlText;
    text.remove(hidden);
    text.replace(tag, QStringLiteral(" "));
    QString out;
    qsizetype last = 0;
    // Entities are decoded in one pass over the tag-free text, so a decoded &lt; is never taken
    // for a tag.
    auto it = entity.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        // Text between the previous entity and this one, unchanged.
        out += QStringView(text).mid(last, m.capturedStart() - last);
        const QString name = m.captured(1);
        if (name.startsWith(u'#')) {
            bool ok = false;
            const uint code = name.startsWith(QStringLiteral("#x"), Qt::CaseInsensitive)
                                  ? name.mid(2).toUInt(&ok, 16)
                                  : name.mid(1).toUInt(&ok, 10);
            // A parsed number becomes that one code point: &#65; and &#x41; both give A.
            out += ok ? QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1) : m.captured(0);
        } else {
            out += named.value(name, m.captured(0));
        }
        last = m.capturedEnd();
    }
    // The tail after the last entity, or the whole text when there was none.
    out += QStringView(text).mid(last);
    return out;
}

QList<Page> contents(const QString &folder)
{
    const QString index = readText(QDir(folder).filePath(IndexPage));
    // Only links inside a <ul> or <ol> whose opening tag carries class="toc" count; the
    // backreference ends each list at a closing tag of its own kind.
    static const QRegularExpression list(QStringLiteral("<(ul|ol)[^>]*class=\"toc\"[^>]*>(.*?)</\\1>"),
                                         QRegularExpression::CaseInsensitiveOption
                                             | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression link(
        QStringLiteral("<a\\s+[^>]*href=\"([^\"#]+)(#[^\"]*)?\"[^>]*>(.*?)</a>"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    QList<Page> pages;
    QSet<QString> seen;
    auto lists = list.globalMatch(index);
    while (lists.hasNext()) {
        auto links = link.globalMatch(lists.next().captured(2));
        while (links.hasNext()) {
            const auto m = links.next();
            // The href up to any #, so two anchors into one page name the same file.
            const QString file = m.captured(1);
            // The first link to a file wins with its text as title; later links to it, whatever
            // their anchor or text, are dropped.
            if (seen.contains(file))
                continue;
            seen.insert(file);
            pages.append({file, plainText(m.captured(3)).simplified()});
        }
    }
    return pages;
}

QList<Hit> search(const QString &folder, const QString &words)
{
    // Whitespace is collapsed and the words split on blanks; no words means no hits.
    const QStringList terms = words.simplified().split(u' ', Qt::SkipEmptyParts);
    if (terms.isEmpty())
        return {};
    // Contents order first, then any other page by name.
    QStringList files;
    for (const Page &p : contents(folder))
        files << p.file;
    // The index page goes first, ahead of the contents pages.
    files.prepend(IndexPage);
    const QStringList all = QDir(folder).entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
    // Then every other .html file in name order, each only if not listed yet.
    for (const QString &f : all) {
        if (!files.contains(f))
            files << f;
    }
    QList<Hit> hits;
    for (const QString &file : files) {
        const QString html = readText(QDir(folder).filePath(file));
        // Empty or unreadable files are skipped.
        if (html.isEmpty())
            continue;
        const QString text = plainText(html).simplified();
        int count = 0;
        bool everyWord = true;
        // Every word must occur, ignoring case, and the count sums them all: "cash month" found 3
        // and 2 times gives 5, while a page lacking "month" is dropped.
        for (const QString &term : terms) {
            const int n = text.count(term, Qt::CaseInsensitive);
            if (n == 0) {
                everyWord = false;
                break;
            }
            count += n;
        }
        if (!everyWord)
            continue;
        // The excerpt starts 12 characters before the first word's first occurrence and runs 40: a
        // match at 30 gives characters 18 to 57 with a leading ellipsis, a match at 5 starts at 0
        // without one.
        const int at = text.indexOf(terms.first(), 0, Qt::CaseInsensitive);
        const int from = qMax(0, at - 12);
        QString excerpt = text.mid(from, 40);
        if (from > 0)
            excerpt.prepend(QStringLiteral("…"));
        hits.append({file, pageTitle(html, file), count, excerpt});
    }
    // Stable, so pages with equal counts keep the order built above.
    std::stable_sort(hits.begin(), hits.end(), [](const Hit &a, const Hit &b) { return a.count > b.count; });
    return hits;
}

QString pageForWindow(const QString &name)
{
    // Exact, case-sensitive lookup; empty for an unknown name.
    return windowPages().value(name);
}

QString pageForWindow(const QStringList &names)
{
    // The first name, in the order given, that has a page wins.
    for (const QString &name : names) {
        const QString page = pageForWindow(name);
        if (!page.isEmpty())
            return page;
    }
    return {};
}

QStringList knownWindows()
{
    QStringList names = windowPages().keys();
    // Sorted because QHash keys come in no fixed order.
    names.sort();
    return names;
}

} // namespace Manual
