#pragma once
// TdmBatchDoc, the data module of a batch-entry document: one header row naming the document (a
// class, a year, a test ...) and one detail row per student, held in two in-memory client
// datasets, linked by a TTrxList, loaded from and written back to the database in one
// transaction each. Every document kind (mark sheets, comments, fees, reading records ...) is the
// same module configured by a small descriptor, TBatchDocDef:
//
//   TBatchDocDef def;
//   def.HeaderTable = "StuCome";            // empty: a detail-only kind (the header is in memory)
//   def.DetailTable = "StuComeD";
//   def.KeyFields = {"Class", "SmesYear", "SmesNo"};
//   def.KeyTitles = {"Class", "SmesYear", "Smes#"};          // the progress lines
//   def.KeyCaption = "Class, Year, Smester#";                 // "... must have value ! "
//   def.ListSQL = "SELECT CLASS,SMESYEAR,SMESNO FROM StuCome ORDER BY CLASS,SMESYEAR,SMESNO";
//   def.NewHeader = [](TdmBatchDoc& dm, Dataset& h) { ... defaults ... };
//   def.NewDetail = [](TdmBatchDoc& dm, Dataset& d, const TBatchStudent& s) { ... defaults ... };
//   auto* dm = new TdmBatchDoc(def, connection, owner);
//
// Module kinds derive from TdmBatchDoc only to add their own rules (field validators, lookups);
// the load, generate, post and unpost operations are the ones here.
//
// The operations, with the pattern's names:
//   RetrieveDocument   loads the document at the document list's current row (one transaction);
//                      "Unable to retrieve record !" on failure.
// A refusal throws EQuorvelError with the message to show (the window's guard shows it); the
// module opens no message box or progress window (long work reports through OnProgress).
//   PrepareEdit        header AfterEdit: rescans the link and opens the audit entry "E" (the hook
//                      may refuse).
//   PostDocument       header BeforePost: in one transaction, the stored rows of an edited
//                      document are deleted and the header and every detail row inserted.
//   UnpostDocument     header BeforeDelete: deletes the stored rows in one transaction.
//   DeleteDocumentRows the two DELETE statements, in their own transaction or the caller's.
//   GenerateDetail     adds a row for every active student of the class without a stored row;
//                      every row takes its student's seat number when no other row of the
//                      document holds it, else the class list's number of the student (those
//                      without a seat of their own after the highest seat, by code), else the
//                      number after the highest (the class list and stored rows read in one
//                      read-only transaction).
//   KeyIncomplete      whether a header key field is empty; RequireKey refuses it with
//                      "<KeyCaption> must have value ! ".
//   SetKeyExists       "Record already exists ! " when set.
//
// Two users on one document: when a document is loaded, a fingerprint of its stored rows is
// kept; saving an edited document, or deleting it, first reads the stored rows again inside the
// save's transaction, and when they changed since the load (another user saved or deleted it)
// the save is refused with DocChangedMessage and nothing is written. Two saves at the same moment
// are refused the same way: the one whose write meets the other's (the database's update
// conflict, deadlock or lock wait, recognised by its status code) shows DocChangedMessage, never
// the database's own text. A new document whose key another user stored meanwhile is refused
// with "Record already exists ! ".
//
// Checks of the kind: the class-level check (RequireClassRights for the module's Session, its kind
// fixed or read from a header field) before an edit or a delete, then the kind's Guard before an
// edit, a delete and a post (a post's inside the save's transaction, before anything is written
// or reported); either throws to refuse.
//
// Audit (a kind with Audit.Type set): putting a stored document into edit opens an "E" entry of
// the module's TrxLog; while it is open a row that goes into edit adds its "Old" image, a row
// posted its "New" image (rows added, changed, or renumbered by the generation) and a row removed
// its "Old" image; the entry is written inside the post's transaction, with the rows. A delete
// writes a "D" entry with the header's "Old" image inside the delete's transaction. A cancel drops
// the entry; a failed post keeps it as it is, so the next try writes each image once.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

#include "Session.h"
#include "TrxList.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataset.h"

class DbConnection;
class EDatabaseError;
class TdmBatchDoc;
struct SqlStatement;
class TTrxLog;

// What a long operation (post, unpost, generate) reports while it runs: its caption and first
// line at the start, then a status line and a percentage per step, and Finished at its end. The
// window shows it (a progress window, the busy cursor); the module shows nothing itself.
struct TBatchProgress {
  QString Caption, Line, Status;
  int Percent = 0;
  bool Finished = false;
};
using TBatchProgressFn = std::function<void(const TBatchProgress&)>;
using TBatchStepFn = std::function<void(const QString& status, int percent)>;

// One student of the class list a document is generated from.
// The print of one stored row of a document, for the fingerprint of its rows: the row's tag, then
// each column's name and value as text, hashed piece by piece in order with two keys of their own.
class TBatchRowPrint {
 public:
  struct Piece {
    quint64 A = 0, B = 0;
  };
  static Piece HashOf(QStringView text) {
    return {quint64(qHash(text, size_t(0x9e3779b97f4a7c15ULL))), quint64(qHash(text, size_t(0xc2b2ae3d27d4eb4fULL)))};
  }
  explicit TBatchRowPrint(QChar tag) { Add(QStringView(&tag, 1)); }
  void Add(QStringView text) { Add(HashOf(text)); }
  // A column's value: a number by its value (a whole number alike from an integer or a floating
  // column), a text as it stands, anything else by its text; NULL apart from every text.
  void AddValue(const QVariant& v);
  void Add(const Piece& p) {
    // An odd factor: each step is one-to-one, and the order of the pieces counts.
    sum_.A = (sum_.A ^ p.A) * 0x100000001b3ULL + 0x7f4a7c15ULL;
    sum_.B = (sum_.B ^ p.B) * 0xff51afd7ed558ccdULL + 0x27d4eb4fULL;
  }
  const Piece& Hash() const { return sum_; }

 private:
  Piece sum_;
};

// The fingerprint of a document's rows: their prints added up (the database's order does not
// count) beside their number; empty when there is no row.
class TBatchPrints {
 public:
  void Add(const TBatchRowPrint& row) {
    a_ += row.Hash().A;
    b_ += row.Hash().B;
    ++count_;
  }
  QByteArray Bytes() const {
    if (count_ == 0) return {};
    const quint64 v[3] = {a_, b_, count_};
    return QByteArray(reinterpret_cast<const char*>(v), sizeof v);
  }

 private:
  quint64 a_ = 0, b_ = 0, count_ = 0;
};

struct TBatchStudent {
  QString Code, Name, CName, Class, Sex;
  int SeqNo = 0;
};

// What the kind's Guard is asked before.
enum class TBatchDocAction { Edit, Delete, Post };

// The audit trail of a kind: the TrxLog columns of its entries. Type empty: no audit.
struct TBatchDocAudit {
  QString Remark;  // "Mark Sheet Entry"
  QString Source;  // "SA"
  QString Type;    // "SAM"
  // The document number and card of an entry, from the header row ("2016/3", "4A/BM").
  std::function<QString(const TdmBatchDoc&)> DocNo, CardID;
  bool On() const { return !Type.isEmpty(); }
};

// Work on a system outside the school database that goes with a save or a delete (a remote
// database, the portal). The kind's Outside hook makes it inside the save's or the delete's
// transaction, after a save's rows are written and before a delete's rows go; what it does there
// may throw to refuse (the school database's transaction is rolled back and the object, if any,
// destroyed without Commit, which must undo its own work). Right after the school database's
// commit the base calls Commit: a failure there cannot undo that commit, so the base keeps its
// message (OutsideFailure) and throws it once the header's post or delete has completed.
class TBatchDocOutside {
 public:
  virtual ~TBatchDocOutside() = default;
  virtual void Commit() = 0;
};

struct TBatchDocDef {
  QString HeaderTable;  // empty: detail-only kind
  QString DetailTable;
  QStringList KeyFields;  // the document key: header fields, also columns of the detail table
  QStringList KeyTitles;  // titles of the key in progress lines (default: the field names)
  QString KeyCaption;     // the fields named in the KeyIncomplete message
  QStringList RequiredFields;  // header fields outside the key that KeyIncomplete also requires
  QString ListSQL;        // the document list: at least the key columns, ordered by the key
  QString LinkKeyFields = QStringLiteral("ItemNo");  // TrxList.KeyFields
  QString LinkItemNoField;                           // TrxList.ItemNoFieldName
  QString ItemNoField = QStringLiteral("ItemNo");    // the detail's order (and seat number)
  // The columns the stored rows are read in, when the item number is not stored (a screen
  // counter the kind numbers at load): empty, the item number.
  QString LoadOrder;
  QString ItemTotalFields, MasterTotalFields;        // TrxList totals (";" lists)
  bool DoNotPostIfNoDetail = true;
  // Generation from the class list: the header field holding the class and the detail field
  // holding the student code (empty ClassField: the kind does not generate).
  QString ClassField = QStringLiteral("Class");
  QString StudentField = QStringLiteral("StuID");
  // The class-level security check before an edit or delete (RequireClassRights with this kind,
  // for the module's Session); off: no check.
  bool CheckClassRights = true;
  QString ClassRightsKind;
  // A header field whose value is the kind of the class check (the mark sheet's Subject); when
  // set it replaces ClassRightsKind.
  QString ClassRightsKindField;
  // The kind's own refusals before an edit, a delete (before anything is deleted) and a post
  // (before anything is written, also for a new document): throws to refuse.
  std::function<void(TdmBatchDoc&, TBatchDocAction)> Guard;
  TBatchDocAudit Audit;

  // Hooks of the kind (all optional).
  std::function<void(TdmBatchDoc&)> DefineFields;  // extra (display) fields, Tag 99
  std::function<void(TdmBatchDoc&, Dataset& header)> NewHeader;
  std::function<void(TdmBatchDoc&, Dataset& detail, const TBatchStudent& student)> NewDetail;
  // Once per generation, inside its transaction before the first new row (may throw to refuse).
  std::function<void(TdmBatchDoc&)> BeforeGenerate;
  std::function<void(TdmBatchDoc&, Dataset& header)> AfterLoadHeader;  // display fields
  std::function<void(TdmBatchDoc&, Dataset& detail)> AfterLoadDetail;  // per row, before its post
  // Extra checks before the post (false refuses, after the kind's own message).
  std::function<bool(TdmBatchDoc&)> BeforePostDocument;
  std::function<bool(TdmBatchDoc&)> PrepareEdit;  // default: true
  // The kind's own detail generation (a kind whose rows are not students), run by GenerateDetail
  // in place of the generation from the class list.
  std::function<void(TdmBatchDoc&)> GenerateDetail;
  // The students the document is generated from, in seat order (default: the class's active
  // students of the header's class, read by the connection's kept read).
  std::function<QList<TBatchStudent>(TdmBatchDoc&)> ClassList;
  // Whether a detail row is written when the document is saved (default: every row); a row left
  // out stays in the document in memory.
  std::function<bool(TdmBatchDoc&, const Dataset& detail)> StoreDetail;
  // A loaded document is completed from the class list (GenerateDetail) before it is shown, a row
  // of a former student numbered 0 (a header without rows: "without detail" only for no roll).
  bool GenerateOnLoad = false;
  // The kind's own check of a key field of a new document, after the blank check (throws to
  // refuse).
  std::function<void(TdmBatchDoc&, Field&)> ValidateKey;
  // The outside work of a save (TBatchDocAction::Post) or a delete (Delete); none: nullptr.
  std::function<std::unique_ptr<TBatchDocOutside>(TdmBatchDoc&, TBatchDocAction)> Outside;
};

class TdmBatchDoc : public QObject {
  Q_OBJECT
 public:
  // The connection is the open school's, given by the window (none: "No school database is open.").
  TdmBatchDoc(TBatchDocDef def, DbConnection* connection, QObject* owner = nullptr);
  ~TdmBatchDoc() override;

  static QString DocChangedMessage();

  const TBatchDocDef& Def() const { return def_; }
  DbConnection* Connection() const { return conn_; }
  bool IsDetailOnly() const { return def_.HeaderTable.isEmpty(); }

  TIBClientDataSet* tblM = nullptr;  // header
  TIBClientDataSet* tblD = nullptr;  // detail rows
  DataSource* dsM = nullptr;
  DataSource* dsD = nullptr;
  TTrxList* TrxList = nullptr;
  SqlQuery* sqlLookup = nullptr;  // the document list
  DataSource* dsLookup = nullptr;
  SqlQuery* sqlStu = nullptr;     // a class's active students, for the kind's own use
  TTrxLog* TrxLog = nullptr;      // the audit trail (Def().Audit); on the module's connection

  bool Loading() const { return loading_; }
  bool Edited() const { return edited_; }
  // Whether the key of the new document, as last validated, names a stored document: read when
  // first asked after the key changed (the entry of the rows, the save, the rows' generation).
  bool KeyFound() const;
  bool KeyExists() const { return keyExists_; }
  int SortOrder() const { return sortOrder_; }
  // The fingerprint of the stored document taken at load (empty: none stored).
  QByteArray LoadedFingerprint() const { return fingerprint_; }
  // The last load found a stored header without detail rows (the window says so; the header is
  // shown, and may be edited, regenerated and saved, or deleted).
  bool LoadedWithoutDetail() const { return noDetail_; }
  // An "E" audit entry is open (a stored document in edit, for a kind with audit).
  bool AuditOpen() const { return auditOpen_; }
  // The message of the last outside work that failed after the school database's commit (empty:
  // none); the header's post or delete throws it once and clears it.
  QString OutsideFailure() const { return outsideFailure_; }

  void SetKeyExists(bool value);
  void SetSortOrder(int value) { sortOrder_ = value; }
  // Replaces the document list's text (the teacher-limited list) and opens it again; the values
  // bind to the parameters :P0, :P1 ... of the text (the user code, never pasted into it).
  void SetListSQL(const QString& sql, const QVariantList& params = {});
  void RetrieveDocument();
  bool PrepareEdit();
  void UnpostDocument();
  void PostDocument();
  void DeleteDocumentRows(bool ownTransaction, int& total, int& step, const TBatchStepFn& status = {});
  void GenerateDetail();
  // While GenerateDetail adds rows (from BeforeGenerate on): the students of the class list who
  // get one (neither stored nor in the document), in seat order; empty otherwise.
  const QList<TBatchStudent>& Newcomers() const { return newcomers_; }
  bool KeyIncomplete() const;
  void RequireKey() const;

  // The key's description in progress lines: "Class: 4A SmesYear: 2024 Smes#: 1".
  QString KeyText() const;
  // The key values of the header row, in KeyFields order.
  QVariantList KeyValues() const;
  // The fingerprint of the stored rows of the header's key, read now on the module's connection.
  QByteArray StoredFingerprint() const;

  // Told the progress of the long operations (none: nothing is told).
  TBatchProgressFn OnProgress;
  // The login the class check works for: the window copies its main data module's session
  // (TdmMain::Session) here before the first edit. Empty: no user, refused where the check applies.
  TSessionInfo Session;

 private:
  void defineDatasets();
  void wireHandlers();
  QString keyWhere(const QString& alias = {}) const;
  void checkNotStale();
  [[noreturn]] void rethrowSaveError(const EDatabaseError& e) const;
  void fillStudentNames(const QString& name, const QString& cname, const QString& sex);
  struct TPrintColumn {
    QString Name;                  // upper case
    TBatchRowPrint::Piece PrefixHash;  // its part of a row's text before the value, hashed
    FieldType Type;
    bool Defaulted;  // a default or a computed value: what a row that leaves it out stores is unknown
  };
  // The columns of a table and where the last INSERT text written to it names each (-1: left out).
  struct TPrintTable {
    QList<TPrintColumn> Columns;
    QString Sql;
    std::vector<qsizetype> At;
    bool Complete = false;  // every column the text names is one of Columns
  };
  bool printWritten(QChar tag, TPrintTable& table, const SqlStatement& st, TBatchPrints& rows);
  QHash<QString, TBatchStudent> readDocumentStudents(const QVariantList& key) const;
  void keyValidate(Field& f);
  void guard(TBatchDocAction action);
  void classRights();
  void addImage(const QString& table, const QString& status, const Dataset& ds);
  void closeAudit();
  void commitOutside(std::unique_ptr<TBatchDocOutside>& outside);
  void reportOutside();
  QList<TBatchStudent> classList(const QString& cls);
  // Renumbers the rows in memory and gives the numbers of the newcomers' rows (in their order).
  QList<int> assignItemNumbers(const QHash<QString, int>& seats, const QList<TBatchStudent>& newcomers);

  TBatchDocDef def_;
  QPointer<DbConnection> conn_;
  bool loading_ = false;
  bool generating_ = false;  // rows being generated take their names from the class list
  QList<TBatchStudent> newcomers_;
  bool edited_ = false;
  // The key fields of the new document were validated and make a whole key: whether it is stored
  // is read when KeyFound is asked (the key typed field by field is read once, as a whole).
  bool keyToCheck_ = false;
  bool keyExists_ = false;
  // The key last looked up for the new document and whether it was stored: the same key
  // validated again (the post validates every field) is answered without reading it again.
  mutable QVariantList checkedKey_;
  mutable bool checkedFound_ = false;
  // Looks the document's key up unless it was the last one looked up; whether it is stored.
  bool keyStored(const QVariantList& key) const;
  int sortOrder_ = 1;
  QByteArray fingerprint_;
  // The columns of the header and detail tables in the order "SELECT *" gives them, noted at a
  // load: a save's fingerprint is made from its rows as written when each reads back as written.
  TPrintTable headerPrint_, detailPrint_;
  bool noDetail_ = false;
  bool auditOpen_ = false;
  QString outsideFailure_;
};
