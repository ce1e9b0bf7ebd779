#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "store/money.h"

// One line of a bank statement as the book keeps it.
struct StatementLine {
    QDate date;
    Money amount;                 // money in positive, out negative
    std::optional<Money> balance; // the bank's balance after the line
    QString counterparty;
    QString reference;
    QString summary;
    // The same line; what duplicate detection compares.
    QString fingerprint() const;
};

// Which column holds what. Columns are 0-based; -1 is "none".
struct ColumnMapping {
    int headerRow = 0; // the row holding the headings; data starts below it
    int date = -1;
    int amount = -1; // a signed amount column ...
    int in = -1;     // ... or separate money-in and money-out columns
    int out = -1;
    int balance = -1;
    int counterparty = -1;
    int reference = -1;
    int summary = -1;
    // A single amount column where out is positive and in negative.
    bool outPositive = false;

    bool isComplete() const { return date >= 0 && (amount >= 0 || (in >= 0 || out >= 0)); }
    QString toText() const;
    static std::optional<ColumnMapping> fromText(const QString &text);
    bool operator==(const ColumnMapping &) const = default;

    // Guessed from the headings of the first rows (the row with the most
    // known headings becomes the heading row).
    static ColumnMapping guess(const QList<QStringList> &rows);
};

// A data row read through a mapping; error is set when it cannot be read.
struct MappedRow {
    int sourceRow = 0; // index in the file's rows
    StatementLine line;
    QString error;
};

namespace StatementParsing {
// Reads "2026-11-03", "2026/11/3", "20261103", "2026年11月3日", "2026.11.03",
// with or without a time after it.
QDate parseDate(const QString &text);
// Reads "1,234.50", "¥-20", "(20.00)", "+3.5"; nothing for empty or bad text.
std::optional<Money> parseAmount(const QString &text);
// Every data row below the heading row.
QList<MappedRow> apply(const QList<QStringList> &rows, const ColumnMapping &m);
} // namespace StatementParsing
