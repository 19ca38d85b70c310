#pragma once
// The SQL literal of a value typed as text, by the field type it is meant for: text quoted,
// numbers and dates read from their text ("dd/mm/yyyy") and written as SQL literals, "Null" for
// an empty non-text value. For SQL text that must hold a literal; values otherwise go in bound.
#include <QString>

#include "platform/data/FieldType.h"

QString TextToSQLLiteral(const QString& s, FieldType type);
