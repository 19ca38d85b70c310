#pragma once
// Filter expressions of the dataset layer and the value comparison every ordering, range,
// locate and filter uses.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

// Compares two values: null before everything, numbers by value, dates and times by time,
// anything else as text (case-insensitive on request).
int CompareValues(const QVariant& a, const QVariant& b, bool caseInsensitive = false);

// The names of a ";" list of field names ("Class; StuID"), blanks trimmed, empty names dropped.
QStringList SplitFieldNames(const QString& names);

struct FilterNode;
// Parses "Class='5A' AND (GYear=0 OR Name LIKE 'A%') AND NOT QDate IS NULL".
// Throws EDatasetError on a malformed expression.
std::shared_ptr<FilterNode> ParseFilter(const QString& text);
// Evaluates with the field values that `value` answers by name (throws when a name is unknown).
bool EvalFilter(const FilterNode& node, const std::function<QVariant(const QString&)>& value);
