#include "AuditSecrets.h"

#include <QList>
#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace AuditSecrets {

QString mask()
{
    return u"***"_s;
}

QStringList columnsOf(const QString &table)
{
    const QString name = table.toUpper();
    if (name == u"PERSONEL"_s)
        return {u"PAROLA"_s};
    if (name == u"SMSCONNECT"_s)
        return {u"SIFRE"_s};
    if (name == u"KOOPERATIF"_s)
        return {u"FAX"_s};
    return {};
}

namespace {

struct Token
{
    enum Kind { Word, Literal, Punct };
    Kind kind;
    int start;
    int length;
    QString text; // a word upper-cased (a quoted one as written), a punctuation mark as is
};

// Firebird's lexical forms as far as they matter here: words, "quoted" names, 'strings' with
// doubled quotes, q'{…}' strings, x'…' binary strings, numbers, comments and punctuation.
QList<Token> tokens(const QString &sql)
{
    QList<Token> out;
    const int n = int(sql.size());
    int i = 0;
    const auto at = [&](int k) { return k < n ? sql.at(k) : QChar(); };
    while (i < n) {
        const QChar c = sql.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c == u'-' && at(i + 1) == u'-') {
            while (i < n && sql.at(i) != u'\n')
                ++i;
        } else if (c == u'/' && at(i + 1) == u'*') {
            const int end = int(sql.indexOf(u"*/"_s, i + 2));
            i = end < 0 ? n : end + 2;
        } else if (c == u'\'') {
            int k = i + 1;
            while (k < n) {
                if (sql.at(k) == u'\'') {
                    if (at(k + 1) == u'\'') {
                        k += 2;
                        continue;
                    }
                    break;
                }
                ++k;
            }
            const int end = std::min(k + 1, n);
            out.append({Token::Literal, i, end - i, {}});
            i = end;
        } else if ((c == u'q' || c == u'Q') && at(i + 1) == u'\'' && i + 2 < n) {
            const QChar open = sql.at(i + 2);
            const QString pairs = u"({[<"_s, closes = u")}]>"_s;
            const qsizetype p = pairs.indexOf(open);
            const QChar close = p >= 0 ? closes.at(p) : open;
            int k = i + 3;
            while (k < n && !(sql.at(k) == close && at(k + 1) == u'\''))
                ++k;
            const int end = std::min(k + 2, n);
            out.append({Token::Literal, i, end - i, {}});
            i = end;
        } else if (c == u'"') {
            const int end = int(sql.indexOf(u'"', i + 1));
            const int stop = end < 0 ? n : end + 1;
            out.append({Token::Word, i, stop - i, sql.mid(i + 1, stop - i - 2)});
            i = stop;
        } else if (c.isDigit() || (c == u'.' && at(i + 1).isDigit())) {
            int k = i;
            while (k < n && (sql.at(k).isLetterOrNumber() || sql.at(k) == u'.'))
                ++k;
            out.append({Token::Literal, i, k - i, {}});
            i = k;
        } else if (c.isLetter() || c == u'_') {
            int k = i;
            while (k < n && (sql.at(k).isLetterOrNumber() || sql.at(k) == u'_' || sql.at(k) == u'$'))
                ++k;
            // x'…': the quote that follows makes it a binary string, read as one literal.
            if (k == i + 1 && (c == u'x' || c == u'X') && at(k) == u'\'') {
                ++i;
                continue;
            }
            out.append({Token::Word, i, k - i, sql.mid(i, k - i).toUpper()});
            i = k;
        } else {
            out.append({Token::Punct, i, 1, QString(c)});
            ++i;
        }
    }
    return out;
}

bool isPunct(const QList<Token> &t, int i, QChar mark)
{
    return i >= 0 && i < t.size() && t[i].kind == Token::Punct && t[i].text == QString(mark);
}

bool isWord(const QList<Token> &t, int i, const QString &word)
{
    return i >= 0 && i < t.size() && t[i].kind == Token::Word && t[i].text == word;
}

// The tokens from `from` to the end of the expression it begins: up to a comma, a closing
// parenthesis or a semicolon at its own depth, or a word that ends an expression.
int expressionEnd(const QList<Token> &t, int from)
{
    static const QSet<QString> enders{u"WHERE"_s, u"AND"_s,   u"OR"_s,       u"RETURNING"_s,
                                      u"ORDER"_s, u"GROUP"_s, u"ROWS"_s,     u"PLAN"_s,
                                      u"THEN"_s,  u"ELSE"_s,  u"END"_s,      u"WHEN"_s,
                                      u"INTO"_s,  u"FROM"_s,  u"MATCHING"_s, u"DO"_s};
    int depth = 0;
    int i = from;
    for (; i < t.size(); ++i) {
        // CASE … END nests like parentheses: its WHEN, THEN, ELSE and END are its own.
        if (isPunct(t, i, u'(') || isWord(t, i, u"CASE"_s))
            ++depth;
        else if (isPunct(t, i, u')') || (depth > 0 && isWord(t, i, u"END"_s))) {
            if (depth == 0)
                break;
            --depth;
        } else if (depth == 0
                   && (isPunct(t, i, u',') || isPunct(t, i, u';')
                       || (t[i].kind == Token::Word && enders.contains(t[i].text))))
            break;
    }
    return i;
}

// The closing parenthesis of the one opened at `open`, or -1.
int closing(const QList<Token> &t, int open)
{
    int depth = 0;
    for (int i = open; i < t.size(); ++i) {
        if (isPunct(t, i, u'('))
            ++depth;
        else if (isPunct(t, i, u')') && --depth == 0)
            return i;
    }
    return -1;
}

// The start of each element of the list in the parentheses at `open`, and its end past the last.
QList<int> elementStarts(const QList<Token> &t, int open, int close)
{
    QList<int> starts{open + 1};
    int depth = 0;
    for (int i = open + 1; i < close; ++i) {
        if (isPunct(t, i, u'('))
            ++depth;
        else if (isPunct(t, i, u')'))
            --depth;
        else if (depth == 0 && isPunct(t, i, u','))
            starts.append(i + 1);
    }
    starts.append(close + 1);
    return starts;
}

void maskLiterals(const QList<Token> &t, int from, int to, QList<bool> &masked)
{
    for (int i = from; i < to && i < t.size(); ++i)
        if (t[i].kind == Token::Literal)
            masked[i] = true;
}

} // namespace

QString maskStatement(const QString &sql)
{
    const QList<Token> t = tokens(sql);
    QSet<QString> secret{u"PAROLA"_s, u"SIFRE"_s};
    // FAX is a fax number on PERSONEL, and the e-mail password only where KOOPERATIF is named.
    for (const Token &token : t)
        if (token.kind == Token::Word)
            for (const QString &column : columnsOf(token.text))
                secret.insert(column);

    QList<bool> masked(t.size(), false);
    bool everything = false;
    for (int i = 0; i < t.size(); ++i) {
        // INSERT INTO T VALUES / SELECT: the values stand by the table's column order.
        if (isWord(t, i, u"INTO"_s) && i + 1 < t.size() && t[i + 1].kind == Token::Word
            && !columnsOf(t[i + 1].text).isEmpty() && !isPunct(t, i + 2, u'('))
            everything = true;
        if (t[i].kind != Token::Word || !secret.contains(t[i].text))
            continue;
        if (isPunct(t, i + 1, u'=')) {
            maskLiterals(t, i + 2, expressionEnd(t, i + 2), masked);
            continue;
        }
        // A column list: find its parentheses and the VALUES list that follows them.
        int open = i;
        int depth = 0;
        while (open >= 0) {
            if (isPunct(t, open, u')'))
                ++depth;
            else if (isPunct(t, open, u'(')) {
                if (depth == 0)
                    break;
                --depth;
            }
            --open;
        }
        const int close = open >= 0 ? closing(t, open) : -1;
        if (close < 0 || !isWord(t, close + 1, u"VALUES"_s) || !isPunct(t, close + 2, u'(')) {
            everything = true;
            continue;
        }
        const QList<int> columns = elementStarts(t, open, close);
        const int place = int(std::upper_bound(columns.begin(), columns.end(), i) - columns.begin())
                          - 1;
        const int valuesClose = closing(t, close + 2);
        const QList<int> values = elementStarts(t, close + 2,
                                                valuesClose < 0 ? int(t.size()) : valuesClose);
        if (valuesClose < 0 || values.size() != columns.size()) {
            everything = true;
            continue;
        }
        maskLiterals(t, values[place], values[place + 1] - 1, masked);
    }
    if (everything)
        maskLiterals(t, 0, int(t.size()), masked);

    QString out = sql;
    for (int i = int(t.size()) - 1; i >= 0; --i)
        if (masked[i] && t[i].kind == Token::Literal)
            out.replace(t[i].start, t[i].length, u"'"_s + mask() + u"'"_s);
    return out;
}

} // namespace AuditSecrets
