/*
 * Finds, creates, reads, writes and deletes the rows of RB_Folder and RB_Item, the tables that
 * hold report layouts. A caller first turns a folder name into its ID, and then uses that ID to
 * list layouts, to find one by name or to store one. Reading, replacing and deleting work on the
 * item ID alone. The lookups answer -1 when no row matches. No state is kept here: each call goes
 * to the database through the connection passed in.
 */
#include "RbStore.h"

#include <QDateTime>
#include <QSqlQuery>

#include "RbReport.h"
#include "platform/db/Connection.h"

// Names longer than the store's columns are never stored; comparing them would fail in the
// database, so they are cut (folders, which are created under the cut name) or not found.
int RbFindFolder(DbConnection& db, const QString& fullName) {
  const QString name = fullName.left(RbNameLength);
  // Only folders at the top level (Parent_ID 0) count; among duplicates the lowest ID wins, so
  // repeated calls agree.
  const QVariant v = db.Scalar(QStringLiteral("SELECT Folder_ID FROM RB_Folder WHERE Name = ? AND Parent_ID = 0 ORDER BY Folder_ID"),
                               {name});
  return v.isNull() ? -1 : v.toInt();
}

int RbFindFolderNoCase(DbConnection& db, const QString& fullName) {
  const QString name = fullName.left(RbNameLength);
  // Unlike RbFindFolder this searches nested folders too; sorting by Parent_ID puts a top-level
  // match before a nested one.
  const QVariant v = db.Scalar(
      QStringLiteral("SELECT Folder_ID FROM RB_Folder WHERE UPPER(Name) = UPPER(CAST(? AS VARCHAR(60))) "
                     "ORDER BY Parent_ID, Folder_ID"),
      {name});
  return v.isNull() ? -1 : v.toInt();
}

int RbFolderFor(DbConnection& db, const QString& name) {
  int id = RbFindFolder(db, name);
  if (id >= 0) return id;
  db.ExecuteNonQuery(QStringLiteral("INSERT INTO RB_Folder (Name, Parent_ID, Hide) VALUES (?, 0, 1)"), {name.left(RbNameLength)});
  // The insert hands back no ID, so the new row is looked up by name; -1 if it still cannot be
  // found.
  id = RbFindFolder(db, name);
  return id;
}

QStringList RbLayoutNames(DbConnection& db, int folderId) {
  QStringList out;
  QSqlQuery q = db.Execute(QStringLiteral("SELECT Name FROM RB_Item WHERE Folder_ID = ? AND Item_Type = 1 ORDER BY Name"),
                           {folderId});
  while (q.next()) out << q.value(0).toString();
  return out;
}

int RbFindItem(DbConnection& db, int folderId, const QString& name, bool ignoreCase) {
  if (name.isEmpty() || name.size() > RbNameLength) return -1;
  const QString sql =
      ignoreCase ? QStringLiteral("SELECT Item_ID FROM RB_Item WHERE Folder_ID = ? AND Item_Type = 1 AND "
                                  "UPPER(Name) = UPPER(CAST(? AS VARCHAR(60))) ORDER BY Item_ID")
                 : QStringLiteral("SELECT Item_ID FROM RB_Item WHERE Folder_ID = ? AND Item_Type = 1 AND Name = ? ORDER BY Item_ID");
  const QVariant v = db.Scalar(sql, {folderId, name});
  return v.isNull() ? -1 : v.toInt();
}

QByteArray RbItemTemplate(DbConnection& db, int itemId) {
  // An item that does not exist gives an empty array, the same as an empty template.
  return db.Scalar(QStringLiteral("SELECT Template FROM RB_Item WHERE Item_ID = ?"), {itemId}).toByteArray();
}

int RbStoreLayout(DbConnection& db, int folderId, const QString& name, const QByteArray& templ, int itemGroup) {
  // Days since 30/12/1899 with the time as the fraction: noon on 1/1/1900 is 2.5.
  const double now = DateTimeToDayNumber(QDateTime::currentDateTime());
  const int existing = RbFindItem(db, folderId, name);
  if (existing >= 0) {
    // Group 0 means none given: an existing item then keeps its Item_Group and Hide, while a new
    // one gets a NULL group.
    if (itemGroup != 0)
      db.ExecuteNonQuery(QStringLiteral("UPDATE RB_Item SET Template = ?, Item_Size = ?, Modified = ?, Hide = 1, "
                                        "Item_Group = ? WHERE Item_ID = ?"),
                         {templ, int(templ.size()), now, itemGroup, existing});
    else
      RbReplaceTemplate(db, existing, templ);
    return existing;
  }
  db.ExecuteNonQuery(QStringLiteral("INSERT INTO RB_Item (Folder_ID, Item_Type, Name, Modified, Item_Size, Template, "
                                    "Hide, Item_Group) VALUES (?, 1, ?, ?, ?, ?, 1, ?)"),
                     {folderId, name, now, int(templ.size()), templ, itemGroup != 0 ? QVariant(itemGroup) : QVariant()});
  return RbFindItem(db, folderId, name);
}

void RbReplaceTemplate(DbConnection& db, int itemId, const QByteArray& templ) {
  // Item_Size is the template's length in bytes, so both change in one statement and cannot
  // disagree.
  db.ExecuteNonQuery(QStringLiteral("UPDATE RB_Item SET Template = ?, Item_Size = ?, Modified = ? WHERE Item_ID = ?"),
                     {templ, int(templ.size()), DateTimeToDayNumber(QDateTime::currentDateTime()), itemId});
}

void RbDeleteItem(DbConnection& db, int itemId) {
  db.ExecuteNonQuery(QStringLiteral("DELETE FROM RB_Item WHERE Item_ID = ?"), {itemId});
}

