// Comparing the program's definition of a table with the one read from the database: the
// fields (a difference needs a restructure) and the keys and indexes (made where missing).
#include <QSqlQuery>
#include <algorithm>

#include "DBStructureCompare.h"
#include "DBStructureInternal.h"
#include "DBStructureRecovery.h"
#include "DBStructureUi.h"
#include "platform/db/Connection.h"

using namespace dbstructure;

bool StructureDiffers(const TDBStructure& newDef, const TDBStructure& oldDef) {
  // Equal counts are also what allows the loop to index both lists with the same i.
  if (newDef.FieldDefs.size() != oldDef.FieldDefs.size()) return true;
  for (std::size_t i = 0; i < newDef.FieldDefs.size(); ++i) {
    const TFieldDef& n = newDef.FieldDefs[i];
    const TFieldDef& o = oldDef.FieldDefs[i];
    // Fields are compared by position, so the same columns in another order count as a difference.
    if (n.Name.compare(o.Name, Qt::CaseInsensitive) != 0) return true;
    const TTypeFamily fam = TypeFamily(o.DataType);
    // Other gathers unrelated types, so two of them match only when the types are identical;
    // elsewhere an equal family is enough.
    const bool typesMatch = n.DataType == o.DataType || (fam != TTypeFamily::Other && fam == TypeFamily(n.DataType));
    if (!typesMatch) return true;
    if ((n.DataType == FieldType::String || n.DataType == FieldType::FixedChar) && n.Size != o.Size) return true;
  }
  return false;
}

namespace {
// "a, b" and "A;B" both become "A;B". The order is kept, so "B;A" is a different index.
QString NormalizedFields(const QString& fields) { return SplitFields(fields.toUpper()).join(u';'); }
}  // namespace

std::vector<TIndexDef> MissingIndexes(const TDBStructure& newDef, const TDBStructure& oldDef) {
  std::vector<TIndexDef> out;
  // Bits outside this mask are ignored: a definition with 0x0A (unique, case-insensitive) masks to
  // 0x02 and matches a plain unique index in the database.
  constexpr int kCompared = ixUnique | ixDescending;
  for (const TIndexDef& ix : newDef.IndexDefs) {
    const QString fields = NormalizedFields(ix.Fields);
    const TIndexDef* found = nullptr;
    if (ix.IsPrimary()) {
      // The key is matched on its fields alone, so a different constraint name does not cause a
      // rebuild.
      found = oldDef.PrimaryKey();
      if (found && NormalizedFields(found->Fields) == fields) continue;
    } else {
      const QString name = newDef.IndexName(ix).toUpper();
      for (const TIndexDef& o : oldDef.IndexDefs)
        if (!o.IsPrimary() && o.PhysicalName.toUpper() == name) found = &o;
      if (found && NormalizedFields(found->Fields) == fields && (found->Options & kCompared) == (ix.Options & kCompared))
        continue;
    }
    TIndexDef want = ix;
    // A differing one is dropped under the name the database knows it by.
    want.PhysicalName = found ? found->PhysicalName : QString();
    out.push_back(want);
  }
  return out;
}

QStringList CreateMissingIndexes(const TDBStructure& newDef, DbConnection& connection, const TDBStructure& oldDef) {
  QStringList failed;
  for (const TIndexDef& ix : MissingIndexes(newDef, oldDef)) {
    // Two copies are needed: ix keeps the database's name for the drop, while fresh has none, so
    // the new index gets the name the definition derives.
    TIndexDef fresh = ix;
    fresh.PhysicalName.clear();
    // Drop and creation share one try: a failed drop skips the creation and gives a single line.
    // If only the creation fails, the old index is already gone.
    try {
      // An empty name means the database had no counterpart, so there is nothing to drop.
      if (!ix.PhysicalName.isEmpty()) {
        if (ix.IsPrimary())
          connection.ExecuteNonQuery(QStringLiteral("ALTER TABLE ") + newDef.TableName + QStringLiteral(" DROP CONSTRAINT ") +
                                     ix.PhysicalName);
        else
          connection.ExecuteNonQuery(QStringLiteral("DROP INDEX ") + ix.PhysicalName);
      }
      connection.ExecuteNonQuery(ix.IsPrimary() ? newDef.AddPrimaryKeySQL(fresh) : newDef.CreateIndexSQL(fresh));
    } catch (const EDatabaseError& e) {
      failed << QStringLiteral("%1: %2 could not be made (%3)")
                    .arg(newDef.TableName, ix.IsPrimary() ? QStringLiteral("the key") : newDef.IndexName(fresh), e.Message());
    }
  }
  return failed;
}
