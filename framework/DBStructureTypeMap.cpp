// The type map of the structure engine: field types to SQL types and back, and the type
// families the comparison works on.
#include "DBStructureInternal.h"

namespace dbstructure {

bool IsBlobType(FieldType t) {
  // These are the types that TypeFamily places in TextBlob and BinaryBlob; a new blob type has to
  // be added in both places.
  return t == FieldType::Memo || t == FieldType::FmtMemo || t == FieldType::Blob || t == FieldType::Graphic;
}

FieldType TypeFromSystemTables(int type, int subType, int scale) {
  switch (type) {
    // A negative scale means decimal places, so the same storage type gives a decimal field: type
    // 8 with scale -2 becomes BCD, with scale 0 Integer.
    case 7: return scale < 0 ? FieldType::BCD : FieldType::Smallint;
    case 8: return scale < 0 ? FieldType::BCD : FieldType::Integer;
    case 16: return scale < 0 ? FieldType::FMTBcd : FieldType::Largeint;
    case 10:
    case 11:
    case 27: return FieldType::Float;
    case 12: return FieldType::Date;
    case 13: return FieldType::Time;
    case 35: return FieldType::DateTime;
    case 14: return FieldType::FixedChar;
    case 37: return FieldType::String;
    case 23: return FieldType::Boolean;
    // The sub type matters only for blobs. FmtMemo and Graphic cannot be told apart from Memo and
    // Blob here, so they are read back as those two.
    case 261: return subType == 1 ? FieldType::Memo : FieldType::Blob;
    // LoadFromDatabase still lists a column of an unlisted type, as Unknown and with size 0.
    default: return FieldType::Unknown;
  }
}


}  // namespace dbstructure

QString TDBStructure::SQLType(FieldType type) {
  // Several field types share one SQL type, so reading a table back does not always give the type
  // it was defined with. Boolean is created as SmallInt and returns as Smallint, Currency returns
  // as Float, and Time returns as DateTime; TypeFamily puts each of these pairs in one family.
  switch (type) {
    case FieldType::String:
    case FieldType::WideString: return QStringLiteral("VarChar");
    case FieldType::FixedChar: return QStringLiteral("Char");
    case FieldType::Smallint:
    case FieldType::Boolean: return QStringLiteral("SmallInt");
    case FieldType::Integer:
    case FieldType::AutoInc:
    case FieldType::Largeint: return QStringLiteral("Integer");
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::BCD: return QStringLiteral("Double Precision");
    case FieldType::Date: return QStringLiteral("Date");
    case FieldType::Time:
    case FieldType::DateTime: return QStringLiteral("TimeStamp");
    case FieldType::Memo:
    case FieldType::FmtMemo: return QStringLiteral("BLOB SUB_TYPE 1");
    case FieldType::Blob:
    case FieldType::Graphic: return QStringLiteral("BLOB");
    // An empty string tells the caller that there is no column type for this field type.
    default: return {};
  }
}

bool TDBStructure::HasSizeClause(FieldType type) {
  // LoadFromDatabase keeps a column's length only for these types, so adding one here also changes
  // the sizes it reads back.
  return type == FieldType::String || type == FieldType::FixedChar || type == FieldType::WideString;
}

bool TDBStructure::HasDefaultZero(FieldType type) {
  // The list matches the Small, Integer and Float families of TypeFamily, so a new numeric type
  // belongs in both.
  switch (type) {
    case FieldType::Smallint:
    case FieldType::Boolean:
    case FieldType::Integer:
    case FieldType::AutoInc:
    case FieldType::Largeint:
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::BCD:
    case FieldType::FMTBcd: return true;
    default: return false;
  }
}

TTypeFamily TypeFamily(FieldType type) {
  // Types that differ only in the definition fall together here, while a change of storage kind
  // does not: String and WideString are both Text, but String and Memo are Text and TextBlob.
  switch (type) {
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::WideString: return TTypeFamily::Text;
    case FieldType::Smallint:
    case FieldType::Boolean: return TTypeFamily::Small;
    case FieldType::Integer:
    case FieldType::AutoInc:
    case FieldType::Largeint: return TTypeFamily::Integer;
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::BCD:
    case FieldType::FMTBcd: return TTypeFamily::Float;
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime: return TTypeFamily::DateTime;
    case FieldType::Memo:
    case FieldType::FmtMemo: return TTypeFamily::TextBlob;
    case FieldType::Blob:
    case FieldType::Graphic: return TTypeFamily::BinaryBlob;
    // Unknown ends up here, so two columns of different unlisted types share the family Other.
    default: return TTypeFamily::Other;
  }
}
