#include "ImportTable.h"

#include "DisplayFormats.h"

#include <cmath>

using namespace Qt::StringLiterals;

QString ImportCell::asLine() const
{
    switch (kind) {
    case Kind::Empty:
        return {};
    case Kind::Text: {
        QString line = text;
        line.replace(u"\r\n"_s, u" "_s).replace(u'\r', u' ').replace(u'\n', u' ');
        return line;
    }
    case Kind::Number:
        // Integral values up to 2^53 are exact in a double: a card or identity number stays
        // whole. Anything else keeps its fraction, so a whole-number box refuses it.
        if (std::isfinite(number) && std::floor(number) == number && std::fabs(number) < 9.0e15)
            return QString::number(qint64(number));
        return QString::number(number, 'g', 17);
    case Kind::Date:
        return DisplayFormats::date(date);
    }
    return {};
}

QString importCellLine(const ImportTable &table, qsizetype row, qsizetype column)
{
    if (row < 0 || row >= table.size() || column < 0 || column >= table.at(row).size())
        return {};
    return table.at(row).at(column).asLine();
}

QString importColumnName(int column)
{
    QString name;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        name.prepend(QChar(u'A' + (n - 1) % 26));
    return name;
}
