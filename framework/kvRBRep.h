#pragma once
// TrepRbRep, the base of every report window.
//
// The window has a criteria group (gbCriteria, the report window's own controls) above the
// printer panel (gbPrnSetup: the chosen layout's name, printer, paper, "Save setting",
// "Landscape", "Print to file", "Text mode") and the buttons Setup, Preview, Print and Close. It
// owns the report component ppReport, through which the layout chosen from the layout store is
// rendered, and the one-row dataset of report variables tblRepVar (pipeline "plRepVar") every
// layout may print: Company_ROC, Company_Name, Company_CName, Company_Addr1..4, Company_Tel,
// Company_Fax, Rep_Title and the school's picture Company_Photo.
//
// How a report window is written:
//
//   class TrepXxxLs : public TrepRbRep {
//    public:
//     TrepXxxLs(TdmMain& main, QWidget* owner = nullptr) : TrepRbRep(owner) {
//       setObjectName("repXxxLs");                 // the form name: rights, keys, Rb_User
//       SetConnection(main.db);                     // the school the window was made on
//       setWindowTitle("Xxx Listing");              // the layout folder and the report title
//       ... criteria controls into CriteriaLayout() (a grid inside gbCriteria) ...
//       sqlMaster = new SqlQuery(this);  sqlMaster->SetConnection(main.db);
//       plMaster = std::make_unique<DatasetPipeline>("plMaster", sqlMaster);
//       AddPipeline(plMaster.get());                // what the layouts read, by name
//       AddReportVariable("Rep_Range", FieldType::String, 100);   // before FormCreate
//       FormCreate();                               // last: loads settings and the layout
//     }
//     void btnPrintClick(QAbstractButton* sender) override {
//       ... check the criteria, open the queries, fill work tables ...
//       SetReportVariable("Rep_Range", ...);
//       SetPrintDialog(false);                      // print to the printer chosen here
//       TrepRbRep::btnPrintClick(sender);           // preview or print, by the button
//     }
//   };
//
// The report key (ReportKey) is "<form name>-<caption>" (or "<form name>-<text of cboRepType>"
// when the window has a combo of that name); a window whose choices change the report re-keys
// with SetReportID. Per key the window remembers, in the registry store's "Printer Setup"
// section, "<printer>;<paper>;LandScape|Portrait", and in table Rb_User the user's layout.
// Layouts are kept in the folder named like the window's caption (FolderName). Without a stored
// choice the layout DefaultLayoutName gives for the key is loaded, else the one named like the
// folder, else the first.
#include <QHash>

#include "framework/ClassLimit.h"
#include <QMap>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "RbReport.h"
#include "kvFrm.h"
#include "platform/data/FieldType.h"

class DbConnection;
class MemDataset;
class QAbstractButton;
class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QGroupBox;
class QLabel;
class QPushButton;
class SqlQuery;
namespace qv::report {
class DatasetPipeline;
class ReportPipeline;
}

class TrepRbRep : public Tfrm {
  Q_OBJECT
 public:
  explicit TrepRbRep(QWidget* owner = nullptr);
  ~TrepRbRep() override;

  // ---- components
  QFrame* Panel1 = nullptr;
  QPushButton *btnSetup = nullptr, *btnPreview = nullptr, *btnPrint = nullptr, *btnClose = nullptr;
  QGroupBox* gbPrnSetup = nullptr;
  QLabel *lblRepFmt = nullptr, *lblRepFmtName = nullptr;
  QComboBox *cboPrinter = nullptr, *cboPaper = nullptr;
  QCheckBox *chkSave = nullptr, *chkLandscape = nullptr, *chkPrnToFile = nullptr, *chkTextMode = nullptr;
  QGroupBox* gbCriteria = nullptr;
  QGridLayout* CriteriaLayout() const { return criteria_; }
  TRbReport ppReport;
  MemDataset* tblRepVar = nullptr;

  // ---- state
  // The database of the report (the main connection unless the window sets another).
  DbConnection* Connection() const override;
  void SetConnection(DbConnection* connection) { connection_ = connection; }
  QString ReportKey;
  QString FolderName;
  int ReportRights = 0;
  // Whether the user may print this report at all (MayPrintReport of the form, read when the
  // window is made). Without it Preview, Print, Print to file and Text mode, the preview's and the
  // designer's printing all refuse with "You have no rights to print record !" before any data
  // is gathered, as a record window's print button does.
  bool MayPrint() const { return printRight_; }

  // Class-level security. For a user whom the class check limits (SYSCONFIG.SECUCHK 1, neither
  // supervisor nor service user) the classes he may print: those whose form teacher he is;
  // nothing when he is not limited.
  std::optional<QStringList> PrintableClasses() const;
  // The same as a limit a data builder takes: the pupils, counts and sums a report of this window
  // may hold are of these classes alone.
  TClassLimit ClassLimit() const;
  // The window's class choices: each "Class" code range, and each class box by its name
  // (cboFromClass/cboToClass, cboStaClass/cboEndClass, cboClass/cboClass2, as a range when both
  // are there). For a limited user they offer only his classes (the boxes' lists, the search
  // dialogs' rows), its "Student ID" and "Parent I/C" ranges (their lists and search dialogs) only
  // his pupils and their parents, and "Multi Selection", which picks students of any class, is
  // off; a class of
  // another teacher typed into a box is refused as the box is left, with the print's words, and
  // the box goes back to his class. Done when the window is first shown.
  void LimitClassChoices();
  // Below the buttons, before anything is gathered and again before anything is output: for a
  // limited user every class a choice names, and every class on file inside a chosen range, must
  // be his, else "You have no right to print class <code> !" and nothing prints.
  bool CheckClassChoices();
  // "You have no right to print class <code> !": the one refusal of a class the user may not
  // print, as its box is left and as the report is printed.
  static QString NoClassRightMessage(const QString& code) {
    return QStringLiteral("You have no right to print class ") + code + QStringLiteral(" !");
  }
  // Said when Cancel of the wait window stopped the gathering of a report's data.
  static inline const QString& ReportStoppedMessage = TRbReport::StoppedMessage;
  QMap<QString, QString> DeviceMap;  // file extension -> output device
  int ItemId = -1;                   // the chosen layout's ITEM_ID
  int LayoutPaperWidth = 0, LayoutPaperHeight = 0;  // the layout's own size, for "Custom" paper

  // ---- what report windows call
  // The last step of a report window's constructor: report variables, printers, rights, folder,
  // key, and the stored settings and layout.
  void FormCreate();
  // Report variables beyond the base ones (before FormCreate), and their values (after).
  void AddReportVariable(const QString& name, FieldType type, int size = 0);
  void SetReportVariable(const QString& name, const QVariant& value);
  QVariant ReportVariable(const QString& name) const;
  // A pipeline the layouts read (not owned; found by its name). Its rows pass the class check's
  // limit (MayReadRow) wherever they print.
  void AddPipeline(qv::report::ReportPipeline* pipeline);

  // Whose the rows of a pipeline are, for the class check's limit on what a user reads: a row of
  // a class (its class code), of a pupil (the pupil's code: the pupil's class), of a parent (the
  // parent's IC number: a parent of a pupil of the class), or of nobody limited (teachers, code
  // tables). Without a word from the window the column names say it: a "Class" column makes a
  // row of that class, else a "StuID" column a pupil's, else "Code" beside "FormTch" a class's
  // own row; any other row is nobody's.
  enum class TRowOwner { Class, Pupil, Parent, Nobody };
  void SetRowOwner(const qv::report::ReportPipeline* pipeline, TRowOwner owner, const QString& column);
  // Whether the user may read the row the pipeline stands on: always, unless the class check
  // limits him; then only a row of his classes, of a pupil of his classes, or of a parent of
  // one. A limit that cannot be read (the database failed) lets no owned row through.
  bool MayReadRow(const qv::report::ReportPipeline& pipeline) const;
  // Whether the user may read a pupil (by code) or a parent (by IC number): always unless the
  // class check limits him; then only a pupil of his classes, or a parent of one. The search
  // dialogs and code lists of the window's criteria offer no other.
  bool MayReadPupil(const QString& code) const;
  bool MayReadParent(const QString& icNo) const;

  void SetReportID(const QString& key);
  // The layout a key loads when the user has chosen none: the caption or type of a
  // "<form name>-<caption>" key, the order or type of a "<caption> - <choice>" key, and the whole
  // key otherwise (a key that is a report type's text alone).
  static QString DefaultLayoutName(const QString& key, const QString& formName);
  int SelectReportFormat(const QString& layoutName, bool showDialog);
  void LoadSettings();
  void SaveSettings();
  // The report engine's own print dialog. Loading a layout takes the layout's choice; a report
  // window that prints to the printer and paper chosen on it switches the dialog off
  // (SetPrintDialog(false)) before the base print. The preview offers it from its print button
  // whatever the switch says, and leaves it off when closed.
  void SetPrintDialog(bool ask) { ppReport.ShowPrintDialog = ask; }
  bool PrintDialog() const { return ppReport.ShowPrintDialog; }
  // Preview (sender btnPreview) or print: to a file, raw text to the printer, or the printer.
  // The report's date of printing is ReportPrintDate, which an empty Print_Date then holds.
  void PrintReport(QAbstractButton* sender);
  // The date a report prints as printed on: the window's print date (the report variable
  // Print_Date) when it holds one, else the work date.
  QDate ReportPrintDate() const;
  // The handler of both Preview and Print. A report window prepares its data, then calls this.
  virtual void btnPrintClick(QAbstractButton* sender);

  // ---- printer panel handlers
  void cboPrinterChange();
  void cboPaperChange();
  void chkLandscapeClick();
  void btnSetupClick();

  // ---- print to file
  // The file types of the save dialog, "ASCII Text (*.txt)" ..., and the extension of one.
  static QStringList SaveFileTypes();
  static QString SaveTypeExtension(int typeIndex);
  // The file name with its extension replaced by ext ("a.txt", "pdf" -> "a.pdf").
  static QString ForceExtension(const QString& fileName, const QString& ext);
  // The type a file is written as: with the type box left at its first entry (ASCII Text), the
  // typed extension of one of the other types ("a.pdf", "b.xls") chooses that type; otherwise
  // the box's type.
  static int SaveTypeFor(const QString& fileName, int typeIndex);
  // Replaces the save dialog (tests, scripted runs): sets the file and the chosen type's index,
  // false for Cancel.
  std::function<bool(QString& file, int& typeIndex)> SaveDialogHook;
  // The raw file of the last "Text mode" print (its name: caption without blanks + MMddhhmm.rep).
  QString LastTextModeFile;
  // Replaces sending the text-mode file to the printer (tests).
  std::function<void(const QString& printer, const QString& title, const QString& file)> RawPrintHook;

 protected:
  // Gathers the report's data behind the wait window with the busy cursor: `gather` opens the
  // queries and fills the work tables. A database error is shown; an empty `master` afterwards
  // shows "No record to print !". True when there is something to print.
  bool GatherReportData(const std::function<void()>& gather, Dataset* master);
  void closeEvent(QCloseEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  class TClassBoxGuard;
  TClassBoxGuard* classGuard_ = nullptr;  // owned as a child
  struct TClassChoice {
    QWidget* From = nullptr;
    QWidget* To = nullptr;  // none: one class
  };
  QList<TClassChoice> classChoices() const;
  // What the limited user may read: his classes, their pupils and the pupils' parents; none
  // when he is not limited. Read again before every print.
  struct TReadLimit {
    QSet<QString> Classes, Pupils, Parents;
  };
  mutable std::optional<TReadLimit> readLimit_;
  mutable bool readLimitKnown_ = false;
  void refreshReadLimit() const;
  struct TOwnerColumn {
    TRowOwner Owner;
    QString Column;
  };
  QHash<const qv::report::ReportPipeline*, TOwnerColumn> rowOwners_;
  TOwnerColumn ownerOf(const qv::report::ReportPipeline& pipeline) const;
  // Whether the report's main pipeline holds a row the user may read.
  bool mainHasReadableRow() const;
  bool classesLimited_ = false;
  SqlQuery* limitedClasses_ = nullptr;  // the search dialogs' rows for a limited user
  // A Preview or Print pressed: refused at once without the print right, else btnPrintClick.
  void printPressed(QAbstractButton* sender);
  bool printRight_ = false;
  void fillRepVar();
  void selectPrinter(const QString& name);
  void selectPaper(const QString& name);
  QString formName() const;
  DbConnection* connection_ = nullptr;
  QGridLayout* criteria_ = nullptr;
  std::unique_ptr<qv::report::DatasetPipeline> plRepVar_;
  bool created_ = false;
};
