#pragma once
// The report layout store.
//
// Layouts live in the school database: RB_FOLDER holds one folder per report window (NAME = the
// window's caption, PARENT_ID 0, HIDE 1), RB_ITEM one row per layout (ITEM_TYPE 1, NAME, the
// layout's JSON in TEMPLATE, MODIFIED as a day number, ITEM_SIZE, HIDE 1, ITEM_GROUP -1 for what
// the chooser saves). Identifiers come from the database's generators. A layout is found by its
// folder and name; a name beginning with "*" is a factory layout, which only the service user may
// save over.
#include <QByteArray>
#include <QString>
#include <QStringList>

class DbConnection;

// Longest folder and layout names the store takes.
inline constexpr int RbNameLength = 60;

// The folder named exactly Name at the top level, or -1.
int RbFindFolder(DbConnection& db, const QString& name);
// The same, the name compared without regard to case.
int RbFindFolderNoCase(DbConnection& db, const QString& name);
// The folder, created (PARENT_ID 0, HIDE 1) when missing.
int RbFolderFor(DbConnection& db, const QString& name);
// The names of the folder's layouts, ordered by name.
QStringList RbLayoutNames(DbConnection& db, int folderId);
// The ITEM_ID of the folder's layout of that name (exact, or without regard to case), or -1.
int RbFindItem(DbConnection& db, int folderId, const QString& name, bool ignoreCase = false);
QByteArray RbItemTemplate(DbConnection& db, int itemId);
// Stores a layout under a name: the folder's layout of that name (exact) takes the template,
// otherwise a new row is added. MODIFIED becomes now, HIDE 1; itemGroup is written when not 0.
// Answers the ITEM_ID.
int RbStoreLayout(DbConnection& db, int folderId, const QString& name, const QByteArray& templ, int itemGroup = -1);
// Replaces the template of a stored layout (its identifier and name stay).
void RbReplaceTemplate(DbConnection& db, int itemId, const QByteArray& templ);
void RbDeleteItem(DbConnection& db, int itemId);
