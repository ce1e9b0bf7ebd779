/*
 * Translates the SQL this program writes for SQLite into PostgreSQL's by rewriting the text with
 * regular expressions, without parsing it, and supplies the SQL that differs between the two
 * engines. adapt() sends a statement down one of four paths: CREATE TABLE goes through
 * pgCreateTable(), ALTER TABLE ... ADD gets only pgTypes(), a BEGIN with a mode becomes plain
 * BEGIN, and any other statement gets the word rewrites and then nameSubqueries(). statements()
 * splits scripts, keeping whole the $f$ bodies that serverFunctions() and resyncKeys() contain.
 */
#include "store/dialect.h"

#include <QRegularExpression>

namespace {
using RE = QRegularExpression;
constexpr auto CI = QRegularExpression::CaseInsensitiveOption;

// SQLite's column types as PostgreSQL spells them. Text compares by bytes,
// as SQLite's BINARY does, whatever the server's locale.
QString pgTypes(QString s)
{
    // The word boundaries leave names that only contain a type word untouched: text_note and
    // integers stay as they are, because no boundary falls between two word characters.
    static const RE integer(QStringLiteral("\\bINTEGER\\b"), CI);
    static const RE real(QStringLiteral("\\bREAL\\b"), CI);
    static const RE text(QStringLiteral("\\bTEXT\\b"), CI);
    s.replace(integer, QStringLiteral("bigint"));
    s.replace(real, QStringLiteral("double precision"));
    s.replace(text, QStringLiteral("text COLLATE \"C\""));
    return s;
}

QString pgCreateTable(const QString &sql)
{
    // CREATE TABLE ... AS SELECT takes its columns from the query, so it passes through with no
    // type rewrite and no rowid.
    static const RE asSelect(QStringLiteral("^\\s*CREATE\\s+TABLE\\s+[^(]*\\bAS\\b"), CI);
    if (asSelect.match(sql).hasMatch())
        return sql;
    static const RE key(QStringLiteral("\\bINTEGER\\s+PRIMARY\\s+KEY(\\s+AUTOINCREMENT)?\\b"), CI);
    QString s = sql;
    const bool hasKey = s.contains(key);
    // This must run before pgTypes(). Otherwise the key's INTEGER would already read bigint, and
    // the key pattern would no longer match.
    s.replace(key, QStringLiteral("bigserial PRIMARY KEY"));
    s = pgTypes(s);
    if (!hasKey) {
        // SQLite's rowid: the order rows were written in.
        const qsizetype close = s.lastIndexOf(u')');
        // The last ')' is taken as the end of the column list, and -1 or 0 inserts nothing.
        // Example: CREATE TABLE t (a TEXT, b REAL) becomes CREATE TABLE t (a text COLLATE "C", b
        // double precision, rowid bigserial).
        if (close > 0)
            s.insert(close, QStringLiteral(", rowid bigserial"));
    }
    return s;
}
// PostgreSQL 15 wants a name for every subquery in FROM; SQLite does not.
QString nameSubqueries(const QString &sql)
{
    static const RE fromParen(QStringLiteral("\\b(from|join)\\s*\\(\\s*select\\b"), CI);
    // Matches when the text after the closing parenthesis already starts with a name, with or
    // without AS, and that name is not a keyword that continues the query. Example: from (select
    // 1) t is left as it is, while from (select 1) where x = 1 gets as sub1.
    static const RE named(QStringLiteral("^\\s*(as\\s+)?(?!(where|group|order|limit|union|join|left|inner|on|"
                                         "having|except|intersect)\\b)[\\w\"]+"),
                          CI);
    QString s = sql;
    int n = 0;
    qsizetype from = 0;
    for (;;) {
        const QRegularExpressionMatch m = fromParen.match(s, from);
        if (!m.hasMatch())
            break;
        // The parenthesis that closes the subquery, outside quotes.
        qsizetype i = s.indexOf(u'(', m.capturedStart());
        // Depth counts from the subquery's own '(' so that nested parentheses are passed over.
        // Single quotes toggle a flag so that parentheses inside literals are not counted.
        int depth = 0;
        bool quoted = false;
        for (; i < s.size(); ++i) {
            const QChar c = s[i];
            if (c == u'\'')
                quoted = !quoted;
            else if (!quoted && c == u'(')
                ++depth;
            else if (!quoted && c == u')' && --depth == 0)
                break;
        }
        if (i >= s.size())
            break;
        const QString rest = s.mid(i + 1);
        if (!named.match(rest).hasMatch())
            s.insert(i + 1, QStringLiteral(" as sub%1").arg(++n));
        // Resuming one character past this match finds the subqueries nested inside this one next.
        // Names are inserted after this point, so the positions before it stay valid.
        from = m.capturedStart() + 1;
    }
    return s;
}
} // namespace

QString Dialect::adapt(Engine engine, const QString &sql)
{
    if (engine == Engine::Sqlite)
        return sql;
    static const RE createTable(QStringLiteral("^\\s*CREATE\\s+TABLE\\b"), CI);
    static const RE alterAdd(QStringLiteral("^\\s*ALTER\\s+TABLE\\s+\\S+\\s+ADD\\b"), CI);
    // Only a BEGIN that carries a mode and has nothing after it is reduced to plain BEGIN.
    static const RE begin(QStringLiteral("^\\s*BEGIN\\s+(IMMEDIATE|EXCLUSIVE|DEFERRED)\\s*$"), CI);
    // Widens cast(... as integer) to bigint, so results keep SQLite's 64-bit integer range.
    static const RE castInteger(QStringLiteral("\\bas\\s+integer\\s*\\)"), CI);
    if (createTable.match(sql).hasMatch())
        return pgCreateTable(sql);
    if (alterAdd.match(sql).hasMatch())
        return pgTypes(sql);
    if (begin.match(sql).hasMatch())
        return QStringLiteral("BEGIN");
    // SQLite's planner hints; PostgreSQL plans by itself.
    static const RE hint(QStringLiteral("\\s+(not\\s+indexed|indexed\\s+by\\s+\\w+)\\b"), CI);
    // PostgreSQL's round() of a double takes halves to even; SQLite's away
    // from zero, and amounts become fen through it.
    static const RE round(QStringLiteral("(?<![\\w.])round\\s*\\("), CI);
    // SQLite's LIKE folds ASCII letters; ILIKE under the "C" collation folds
    // exactly those.
    static const RE like(QStringLiteral("(?<![\\w.])like\\b"), CI);
    QString s = sql;
    s.replace(castInteger, QStringLiteral("as bigint)"));
    s.replace(hint, QString());
    // The lookbehind leaves round( alone after a letter, digit, underscore or dot, so
    // pg_catalog.round( is not rewritten. The same lookbehind keeps ilike from becoming iilike.
    s.replace(round, QStringLiteral("round_away("));
    s.replace(like, QStringLiteral("ilike"));
    return nameSubqueries(s);
}

QStringList Dialect::statements(const QString &script)
{
    QStringList out;
    QString current;
    // Semicolons split statements only in Plain, never inside a single-quoted literal or a $f$ ...
    // $f$ body.
    enum { Plain, Quoted, Dollar } state = Plain;
    for (qsizetype i = 0; i < script.size(); ++i) {
        const QChar c = script[i];
        if (state == Plain) {
            // A -- comment outside quotes is dropped up to its line end and replaced by a newline,
            // so the words on either side stay apart.
            if (c == u'-' && i + 1 < script.size() && script[i + 1] == u'-') {
                while (i < script.size() && script[i] != u'\n')
                    ++i;
                current += u'\n';
                continue;
            }
            // Empty pieces, such as those between ;; or after a trailing semicolon, are dropped.
            if (c == u';') {
                if (!current.trimmed().isEmpty())
                    out << current.trimmed();
                current.clear();
                continue;
            }
            if (c == u'\'')
                state = Quoted;
            else if (c == u'$' && script.mid(i, 3) == u"$f$") {
                state = Dollar;
                current += QStringLiteral("$f$");
                i += 2;
                continue;
            }
        } else if (state == Quoted) {
            if (c == u'\'')
                state = Plain; // a doubled quote reopens at once
        } else if (c == u'$' && script.mid(i, 3) == u"$f$") {
            state = Plain;
            current += QStringLiteral("$f$");
            i += 2;
            continue;
        }
        current += c;
    }
    if (!current.trimmed().isEmpty())
        out << current.trimmed();
    return out;
}

QString Dialect::serverFunctions()
{
    // datevalue: the first digit group, a separator (the non-digit run after
    // it, or "-") and two more groups of at most 2 digits; NULL otherwise.
    // fensum: each value rounded to the fen half away from zero, as SQLite's
    // round() does, summed in 64-bit integers. round_away: SQLite's round():
    // with digits, of the value's 15 significant digits.
    return QStringLiteral(R"sql(
CREATE OR REPLACE FUNCTION datevalue(t text) RETURNS bigint
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $f$
DECLARE
    s text := btrim(t, E' \t\r\n');
    sep text;
    m text[];
    y int; mo int; d int;
BEGIN
    sep := (regexp_match(s, '^[0-9]+([^0-9]+)[0-9]'))[1];
    IF sep IS NULL THEN
        RETURN NULL;
    END IF;
    m := regexp_match(replace(s, sep, '-'), '^([0-9]{1,4})-([0-9]{1,2})-([0-9]{1,2})$');
    IF m IS NULL THEN
        RETURN NULL;
    END IF;
    y := m[1]::int; mo := m[2]::int; d := m[3]::int;
    IF y < 1 OR mo < 1 OR mo > 12 OR d < 1
       OR d > extract(day FROM make_date(y, mo, 1) + interval '1 month - 1 day') THEN
        RETURN NULL;
    END IF;
    RETURN make_date(y, mo, d) - date '1899-12-30';
END
$f$;
CREATE OR REPLACE FUNCTION fensum_step(s bigint, x double precision) RETURNS bigint
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $f$
    SELECT s + trunc(x * 100 + CASE WHEN x < 0 THEN -0.5 ELSE 0.5 END)::bigint
$f$;
CREATE OR REPLACE AGGREGATE fensum(double precision) (
    SFUNC = fensum_step, STYPE = bigint, INITCOND = '0', PARALLEL = SAFE);
CREATE OR REPLACE FUNCTION round_away(x double precision) RETURNS double precision
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $f$
    SELECT trunc(x + CASE WHEN x < 0 THEN -0.5 ELSE 0.5 END)
$f$;
CREATE OR REPLACE FUNCTION round_away(x double precision, digits integer) RETURNS double precision
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $f$
    SELECT pg_catalog.round(x::numeric, greatest(digits, 0))::double precision
$f$;
CREATE OR REPLACE FUNCTION instr(haystack text, needle text) RETURNS integer
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $f$ SELECT strpos(haystack, needle) $f$;
)sql");
}

QString Dialect::resyncKeys()
{
    // For each column in the current schema whose default draws from a sequence, the sequence is
    // set to one past the larger of the column's maximum and the last value it issued. Because the
    // setval flag is false, the next nextval returns exactly that value. Example: max key 40 and a
    // sequence called at 10 give greatest(40, 10) + 1 = 41.
    return QStringLiteral(R"sql(
DO $f$
DECLARE
    k record;
BEGIN
    FOR k IN SELECT table_name, column_name,
                    pg_get_serial_sequence(quote_ident(table_name), column_name) AS seq
             FROM information_schema.columns
             WHERE table_schema = current_schema() AND column_default LIKE 'nextval(%'
    LOOP
        EXECUTE format('SELECT setval(%L, greatest(coalesce((SELECT max(%I) FROM %I), 0),
                        (SELECT CASE WHEN is_called THEN last_value ELSE last_value - 1 END FROM %s)) + 1, false)',
                       k.seq, k.column_name, k.table_name, k.seq);
    END LOOP;
END
$f$)sql");
}

QString Dialect::tablesQuery(Engine engine)
{
    // SQLite's list leaves out its own sqlite_ tables. PostgreSQL's list keeps only the base
    // tables of the current schema, so views are not listed.
    return engine == Engine::Sqlite
               ? QStringLiteral(
                   "select name from sqlite_master where type='table' and name not like 'sqlite_%' "
                   "order by name")
               : QStringLiteral("select table_name as name from information_schema.tables "
                                "where table_schema=current_schema() and table_type='BASE TABLE' order by 1");
}

QString Dialect::hasTableQuery(Engine engine)
{
    // PostgreSQL compares with lower(?) because unquoted names are stored in lower case, so a name
    // bound in any case finds its table.
    return engine == Engine::Sqlite
               ? QStringLiteral("select 1 as n from sqlite_master where type='table' and name=?")
               : QStringLiteral("select 1 as n from information_schema.tables "
                                "where table_schema=current_schema() and table_name=lower(?)");
}

QString Dialect::columnsQuery(Engine engine)
{
    return engine == Engine::Sqlite
               ? QStringLiteral("select name from pragma_table_info(?) order by cid")
               : QStringLiteral("select column_name as name from information_schema.columns "
                                "where table_schema=current_schema() and table_name=lower(?) "
                                "and column_name<>'rowid' order by ordinal_position");
}

QString Dialect::noCase(Engine engine, const QString &expr)
{
    // lower() of byte-ordered ("C") text folds ASCII letters only, as NOCASE does.
    return engine == Engine::Sqlite ? expr + QStringLiteral(" collate nocase")
                                    : QStringLiteral("lower(") + expr + u')';
}

QString Dialect::sameText(Engine engine, const QString &column)
{
    return engine == Engine::Sqlite ? column + QStringLiteral("=? collate nocase")
                                    : QStringLiteral("lower(") + column + QStringLiteral(")=lower(?)");
}

QString Dialect::boundTexts(Engine engine)
{
    return engine == Engine::Sqlite ? QStringLiteral("select value from json_each(?)")
                                    : QStringLiteral("select json_array_elements_text(cast(? as json))");
}

QString Dialect::onlyDigits(Engine engine, const QString &expr)
{
    // glob '*[^0-9]*' matches text that has a non-digit anywhere, so its negation holds for digits
    // only. The empty string has no non-digit and passes on both engines.
    return engine == Engine::Sqlite ? expr + QStringLiteral(" not glob '*[^0-9]*'")
                                    : expr + QStringLiteral(" !~ '[^0-9]'");
}

QString Dialect::writeLock()
{
    // Any constant will do: advisory locks belong to one database, the book's.
    return QStringLiteral("select pg_advisory_xact_lock(5713026)");
}
