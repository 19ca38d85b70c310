/*
 * Turns typed text into a SQL literal by parsing it according to the field type and handing the
 * value to the matching text builder of SqlFuc.
 */
#include "SqlLiteral.h"

#include "General.h"
#include "SqlFuc.h"

QString TextToSQLLiteral(const QString& s, FieldType type) {
  // Empty text of a text type goes on to the switch, so a String gives an empty quoted literal and
  // not Null.
  if (s.isEmpty() && !IsTextType(type)) return QStringLiteral("Null");
  switch (type) {
    case FieldType::String: case FieldType::FixedChar: case FieldType::WideString:
      return QuotedSQL(s);
    case FieldType::Smallint: case FieldType::Integer: case FieldType::Word:
    case FieldType::Boolean: case FieldType::AutoInc: case FieldType::Largeint:
      return QString::number(StrToInt(s));
    case FieldType::Float: case FieldType::Currency: case FieldType::BCD: case FieldType::FMTBcd:
      return FloatToStrGeneral(StrToFloat(s));
    case FieldType::Date:
      return DateToSQL(StrToDate(s));
    case FieldType::DateTime:
      return DateTimeToSQL(StrToDateTime(s));
    case FieldType::Memo: case FieldType::FmtMemo:
      return MemoToSQL(s);
    default:
      return QStringLiteral("Unknow Type");
  }
}
