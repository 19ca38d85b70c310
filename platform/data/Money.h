#pragma once
// Money in the dataset layer. Money shows one way everywhere: thousands grouped, two decimals
// ("3,500.50"), and is edited with its two decimals alone ("3500.50"). A money field is a field of
// type FieldType::Currency: the program tells the dataset layer once, from its schema, which
// stored columns hold money, and a floating-point column that the rule names is read as a money
// field by every query, so its edits, grid cells and printed reports show it as money.
#include <QString>
#include <functional>

class Field;

QString MoneyFormat();

// The table is empty when the database does not tell it (an expression, a column of a view).
using MoneyColumnRule = std::function<bool(const QString& table, const QString& column)>;
void SetMoneyColumnRule(MoneyColumnRule rule);
bool IsMoneyColumn(const QString& table, const QString& column);

// The format a number field shows in: its DisplayFormat, or money's for a money field without
// one; empty for other fields.
QString NumberFormat(const Field& field);
