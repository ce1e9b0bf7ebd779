#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The user manual: HTML pages in a folder beside the program (or where it is
// installed), its contents, a word search over the pages and the page that
// explains each window. No widgets here.
namespace Manual {

inline const QString IndexPage = QStringLiteral("index.html");

// Where the manual may be, in the order tried: <programFolder>/manual,
// <programFolder>/../share/dunvell/manual.
QStringList folders(const QString &programFolder);
// The first of folders() that holds the index page, or empty.
QString findFolder(const QString &programFolder);

struct Page {
    QString file; // e.g. "income.html"
    QString title;
};

// The contents as the index page lists them: every link of its list marked
// class="toc", in order, without repeats.
QList<Page> contents(const QString &folder);

// A page's title (its <title>, else its first heading, else the file name).
QString pageTitle(const QString &htmlText, const QString &file);
// The visible text of a page: tags, scripts and styles gone, entities decoded.
QString plainText(const QString &htmlText);

struct Hit {
    QString file;
    QString title;
    int count = 0;   // occurrences of all the words together
    QString excerpt; // a few words around the first occurrence
};
// Pages that hold every blank-separated word (case ignored), the most
// occurrences first, then in contents order.
QList<Hit> search(const QString &folder, const QString &words);

// The page that explains a window, by its class name or objectName
// ("Tfmqtsr" -> "income.html"), empty when none does. Several names may be
// given (the object name, then the class and its base classes); the first
// known one wins.
QString pageForWindow(const QString &name);
QString pageForWindow(const QStringList &names);
// Every window name that has a page (for checks that each page exists).
QStringList knownWindows();

} // namespace Manual
