#pragma once
// The code tables kept by the code-table data modules (TdmTbl, TdmCcTbl) and their windows: one
// definition per table names its dataset and data source, the table with its key and order, the
// field rules, the places a code may still be used (checked before a delete), the kind word of
// the refusal, the main data module's copy re-read after a post or delete, and the window that
// edits it (form name, caption, listing table, grid columns and their editors).
//
// Table and column names of the in-use checks come only from here; the code itself is bound.
#include <QList>
#include <QString>
#include <QStringList>

class SqlTable;
class TdmMain;

// Which data module holds a table.
enum class TCodeModule { Tbl, CcTbl };

// A place a code may be used: rows of `table` whose column (any of `columns`, tested in order)
// equals the code.
struct TCodeUse {
  const char* table;
  QStringList columns;
};

// How a grid column is edited.
enum class TColEditor {
  Text,          // free text (a code column: upper case, read-only on a stored row)
  Check,         // check box storing 1 / 0
  Time,          // time of day, shown "hh:mm am/pm"
  Items,         // drop-down list of "Text=Value" items (`items`)
  LookupStudent, // "Lookup Student" over the current students
  LookupTeacher, // "Lookup Teacher" over the serving teachers
  LookupStage,   // lookup combo over EXSTAGE
  LookupContest  // lookup combo over EXCONTEST
};

struct TCodeColumn {
  const char* field;
  int width;
  const char* title;
  TColEditor editor = TColEditor::Text;
  QStringList items{};  // TColEditor::Items: "Text=Value"
  int maxLength = 0;    // typed characters (0: the field's size)
  const char* mask = nullptr;  // picture mask of what may be typed (nullptr: a code column takes
                               // upper-case letters, digits and / - _ \ . ; others anything)
};

struct TCodeTableDef {
  TCodeModule module;
  const char* dataset;  // "tblRace"
  const char* source;   // "dsRace"
  const char* table;    // "RACE"
  const char* order;    // index field names ("Code")
  QStringList keys;     // key fields: read-only on a stored row
  const char* description;  // the field checked for blank (nullptr: none)
  QStringList blankChecks;  // further fields checked for blank
  bool uniqueKey = true;    // a new key must not be stored yet
  bool validateOnPost = true;
  QList<TCodeUse> uses{};   // in-use checks, in order
  const char* kind = "";    // kind word of the refusal
  SqlTable* TdmMain::*copy = nullptr;  // the main module's copy re-read after post and delete
  // The window (nullptr form: no window of its own).
  const char* form = nullptr;     // "frmTblRace"
  const char* caption = nullptr;  // "Race Maintenance"
  const char* listing = nullptr;  // listing table ("Race"; nullptr: no listing)
  QList<TCodeColumn> columns{};
};

// Every code table of both modules, TdmTbl's first.
const QList<TCodeTableDef>& CodeTableDefs();
// The definition of a dataset ("tblRace") or of a window ("frmTblRace"); nullptr when unknown.
const TCodeTableDef* FindCodeTableDef(const QString& datasetOrForm);
// "Cannot Delete ! <kind> code <code> already in used."
QString CodeInUseMessage(const QString& kind, const QString& code);
