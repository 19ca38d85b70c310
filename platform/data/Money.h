#pragma once
// Money in the dataset layer. Money shows one way everywhere: thousands grouped, two decimals
// ("3,500.50"), and is edited as a plain number ("3500.5"). A money field is a number
// field whose DisplayFormat is MoneyFormat(): the program tells the dataset layer once, from its
// schema, which stored columns hold money, and every field made for such a column (a query's
// columns, a client dataset's, the schema's own fields) gets that format, so its edits, grid
// cells and printed reports show it as money. A work table's money field is given it by hand.
#include <QString>
#include <functional>

class Field;

QString MoneyFormat();

// The table is empty when the database does not tell it (an expression, a column of a view).
using MoneyColumnRule = std::function<bool(const QString& table, const QString& column)>;
void SetMoneyColumnRule(MoneyColumnRule rule);
bool IsMoneyColumn(const QString& table, const QString& column);

// The format a number field shows in (its DisplayFormat); empty for other fields.
QString NumberFormat(const Field& field);
