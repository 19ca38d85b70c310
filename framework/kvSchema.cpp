/*
 * Turns the constant schema tables into structure definitions and into the rule for money columns.
 * Both list fillers build through MakeTableDef, DefineProgramTables by position and
 * AddSystemTables by name. AddSystemTables skips names already listed, so it belongs after the
 * program's tables.
 */
#include "kvSchema.h"

#include <QSet>
#include <utility>

#include "platform/data/Money.h"

std::unique_ptr<TDBStructure> MakeTableDef(const TSchemaTable& table) {
  auto def = std::make_unique<TDBStructure>(QString::fromLatin1(table.Name));
  for (const TSchemaField& f : table.Fields)
    def->AddField(QString::fromLatin1(f.Name), f.Type, f.Size, f.Required);
  // A table with an empty key, such as Company, gets no primary index.
  if (table.Key && *table.Key) def->AddIndex(QString(), QString::fromLatin1(table.Key), ixPrimary);
  for (const TSchemaIndex& ix : table.Indexes)
    def->AddIndex(QString::fromLatin1(ix.Name), QString::fromLatin1(ix.Fields), ix.Options);
  return def;
}

const TSchemaTable* FindSchemaTable(const QString& name) {
  for (const TSchemaTable& t : SchemaTables())
    if (name.compare(QLatin1String(t.Name), Qt::CaseInsensitive) == 0) return &t;
  return nullptr;
}

void UseSchemaMoneyColumns() {
  // Built once; being static, it outlives this call and the rule below needs no capture.
  static const auto columns = [] {
    QSet<QString> money, tableMoney, otherFloat;  // upper case: "COLUMN", "TABLE.COLUMN"
    for (const TSchemaTable& t : SchemaTables())
      for (const TSchemaField& f : t.Fields) {
        const QString column = QString::fromLatin1(f.Name).toUpper();
        if (f.Type == FieldType::Currency) {
          money.insert(column);
          tableMoney.insert(QString::fromLatin1(t.Name).toUpper() + u'.' + column);
        } else if (IsFloatType(f.Type)) {
          // Only floating-point fields veto a name: Course.Fees is Currency and StuFee.Fees is
          // text, so FEES alone still counts as money.
          otherFloat.insert(column);
        }
      }
    return std::pair{tableMoney, money - otherFloat};
  }();
  SetMoneyColumnRule([](const QString& table, const QString& column) {
    const QString c = column.trimmed().toUpper();
    const QString t = table.trimmed().toUpper();
    // A known table decides alone, so StuFee.Fees is not money; an unknown name falls through to
    // the column-only set.
    if (!t.isEmpty() && FindSchemaTable(t)) return columns.first.contains(t + u'.' + c);
    return columns.second.contains(c);
  });
}

void DefineProgramTables(TDBTableList& list) {
  for (const TSchemaTable& t : SchemaTables().first(ProgramTableCount)) list.Add(MakeTableDef(t));
}

void AddSystemTables(TDBTableList& list) {
  static const char* const kSystemTables[] = {"Company",  "Users",    "UserRights", "UsrGrp",   "UsrGrpRights",
                                              "TrxLog",   "RB_Folder", "RB_Item",   "RB_Table", "RB_Field",
                                              "RB_Join",  "RB_User",  "DocNoLck", "RB_Factory"};
  for (const char* name : kSystemTables) {
    const QString n = QString::fromLatin1(name);
    // Keeps the list's own definition and makes a repeated call harmless.
    if (list.IndexOf(n) >= 0) continue;
    if (const TSchemaTable* t = FindSchemaTable(n)) list.Add(MakeTableDef(*t));
  }
}
