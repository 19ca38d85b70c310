#pragma once
// SQL text and record functions: literals in the one form every statement of the system uses.
// Values normally reach SQL as bound parameters; these builders serve where SQL text is needed.
#include <QDate>
#include <QDateTime>
#include <QString>

// 'mm/dd/yyyy' in single quotes; "NULL" for no date.
QString DateToSQL(const QDate& d);
QString DateToSQL(const QDateTime& d);
// 'mm/dd/yyyy hh:mm:ss' (24-hour clock) in single quotes; "NULL" for no date.
QString DateTimeToSQL(const QDateTime& d);
// A text literal: single quotes, inner quotes doubled.
QString QuotedSQL(const QString& s);
// A memo literal: like text; with the server generation "6" it is cut to 32000 characters and
// wrapped in f_StrBlob(...).
QString MemoToSQL(const QString& s);
