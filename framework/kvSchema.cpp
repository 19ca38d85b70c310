#include "kvSchema.h"

std::unique_ptr<TDBStructure> MakeTableDef(const TSchemaTable& table) {
  auto def = std::make_unique<TDBStructure>(QString::fromLatin1(table.Name));
  for (const TSchemaField& f : table.Fields)
    def->AddField(QString::fromLatin1(f.Name), f.Type, f.Size, f.Required);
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

void DefineProgramTables(TDBTableList& list) {
  for (const TSchemaTable& t : SchemaTables().first(ProgramTableCount)) list.Add(MakeTableDef(t));
}

void AddSystemTables(TDBTableList& list) {
  static const char* const kSystemTables[] = {"Company",  "Users",    "UserRights", "UsrGrp",   "UsrGrpRights",
                                              "TrxLog",   "RB_Folder", "RB_Item",   "RB_Table", "RB_Field",
                                              "RB_Join",  "RB_User",  "DocNoLck"};
  for (const char* name : kSystemTables) {
    const QString n = QString::fromLatin1(name);
    if (list.IndexOf(n) >= 0) continue;
    if (const TSchemaTable* t = FindSchemaTable(n)) list.Add(MakeTableDef(*t));
  }
}
