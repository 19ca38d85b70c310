#pragma once
// TdmStdSub: the per-standard settings of the results. Eleven tables, each showing the rows of
// one standard at a time (SetStandard; the fitness bands also of one fitness test, SetSegakTest):
// the subjects of a standard and how each is assessed (StdSubj), its tests with their weights and
// closed flags (TestFile), the grade bands of marks, TP levels and co-curricular marks (GradeTbl,
// TPGradeTbl, GrdTblCc), the result defaults with the bit mask of counted tests and rankings
// (ResultDef), the reading-programme settings and rewards (NilamDef, NilamRew, Nilam2020Rew), the
// head-count settings (HeadCDef) and the fitness bands (SegakGrd).
//
// The module seeds the default rows of a new school when it is made (a table with no row at all
// gets its rows; all in one transaction), checks what is typed (field validators, which a grid
// edit and a post both run), keeps the shared copies of the same tables in TdmMain current after
// every post and delete, renumbers the seat numbers of a standard by its sort order, and copies
// one standard's settings to the others ("Generate ALL"; each operation one transaction, the
// source values read from the shared copy of the source standard).
//
// The settings windows of the marks, head-count, reading and fitness modules make their own
// instance. A refused rule throws EQuorvelError with the user's message; the module shows
// nothing. Long work reports through OnProgress.
#include <QList>
#include <QObject>
#include <QString>

#include "framework/DataModule.h"
#include "framework/WhereUsed.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataset.h"

class TdmMain;

class TdmStdSub : public TDataModule {
  Q_OBJECT
 public:
  // Opens the shared copies and the module's tables, and seeds the tables that hold no row.
  explicit TdmStdSub(TdmMain& main, QObject* owner = nullptr);
  ~TdmStdSub() override;

  // Key fields (Tag 1) can be typed only in a new row.
  SqlTable* tblStd = nullptr;  // STDSUBJ by Standard;Subject, with SubjDesc and SubjCDesc from the subject table
  DataSource* dsStd = nullptr;
  SqlTable* tblTest = nullptr;  // TESTFILE by Standard;TestNo
  DataSource* dsTest = nullptr;
  SqlTable* tblGrade = nullptr;  // GRADETBL by Standard;Grade
  DataSource* dsGrade = nullptr;
  SqlTable* tblTPGrade = nullptr;  // TPGRADETBL by Standard;Grade
  DataSource* dsTPGrade = nullptr;
  SqlTable* tblGradeCc = nullptr;  // GRDTBLCC by Standard;Grade
  DataSource* dsGradeCc = nullptr;
  SqlTable* tblResult = nullptr;  // RESULTDEF by Standard
  DataSource* dsResult = nullptr;
  SqlTable* tblNilam = nullptr;  // NILAMDEF by Standard
  DataSource* dsNilam = nullptr;
  SqlTable* tblNilamRew = nullptr;  // NILAMREW by Standard;Prize
  DataSource* dsNilamRew = nullptr;
  SqlTable* tblNilam2020Rew = nullptr;  // NILAM2020REW by Standard;Prize
  DataSource* dsNilam2020 = nullptr;
  SqlTable* tblHeadCDef = nullptr;  // HEADCDEF by Standard
  DataSource* dsHeadCDef = nullptr;
  SqlTable* tblSegkG = nullptr;  // SEGAKGRD by SG_Typ;Standard;Grade
  DataSource* dsSegkG = nullptr;

  // Told how far a re-sort or a "Generate ALL" has got (the window may show it).
  TProgressFn OnProgress;

  // The eleven tables, in the order above, and the TdmMain copy each one keeps current.
  QList<SqlTable*> SettingsTables() const;
  SqlTable* SharedCopy(const SqlTable* table) const;

  // Shows the rows of one standard ("1" to "6") in every table; until the first call they show
  // every standard's rows.
  void SetStandard(const QString& standard);
  QString Standard() const { return standard_; }
  // Shows the fitness bands of one fitness test ("NTB", "TKT", "RTS", "JKM", "SKR").
  void SetSegakTest(const QString& sgTyp);
  QString SegakTest() const { return segakTest_; }

  // While the result row is edited, sets or clears one bit (0..25) of its DefTest; in any other
  // state nothing changes. Bits: 0-5 tests 1-6 in semester 1, 6-11 in semester 2, 12-17 in the
  // year; 18/19 class/standard ranking of semester 1, 20/21 of semester 2, 22/23 of the year;
  // 24/25 test ranking by class/by standard.
  void SetDefTestBit(int bit, bool state);
  // Opens a closed test and closes an open one (the current test row).
  void ToggleTestClosed();
  // Renumbers the seat numbers of the standard of the current result row by its sort order (its
  // MainOrder and ByGender, edited or stored) and posts the row, all in one transaction: the
  // current students of each open class first, then those who quit. Only a supervisor or the
  // service user may (ERightsError). True when every class was numbered; an error leaves every
  // number as it was and the row in edit.
  bool ResortStudents();

  // "Generate ALL": the current standard's settings copied into other standards, each operation
  // one transaction (an error leaves every table as it was). Nothing happens when the current
  // standard has no row in the table. The rows of the target standards are made where missing.
  void GenerateAllTests();           // tests 1-8 of every standard: description, percent; all opened
  void GenerateAllGrades();          // grade bands A-F of the standards above
  void GenerateAllTPGrades();        // TP bands A-F of the standards above
  void GenerateAllCcGrades();        // co-curricular bands A-E of the standards above
  void GenerateAllResultDef();       // result defaults (not PassGrd, MainOrder, ByGender) upwards
  void GenerateAllSortOrder();       // MainOrder, ByGender of this standard and those above, re-sorted
  void GenerateAllNilamDef();        // reading settings upwards
  void GenerateAllNilamRewards(const QString& kind);  // "J" book ranges, else mark ranges
  void GenerateAllNilam2020Rewards();
  void GenerateAllHeadCountDef();    // head-count settings upwards (not UseCurY, CanEdit, the baseline)
  void GenerateAllSegakGrades();     // fitness bands of the chosen test upwards

  // Handlers (bound by the constructor).
  void DataModuleCreate();
  bool tblStdFilterRecord(Dataset& ds) const;
  bool tblSegkGFilterRecord(Dataset& ds) const;
  void tblStdNewRecord(Dataset& ds);
  void tblSegkGNewRecord(Dataset& ds);
  void tblStdBeforePost(Dataset& ds);
  void dsStdStateChange(DataSource& source);
  void tblStdSUBJECTValidate(Field& f);
  void tblStdSUBTYPEValidate(Field& f);
  void tblStdCALCValidate(Field& f);
  void tblStdTOPSUBJValidate(Field& f);
  void KeyValidate(Field& f);  // TESTNO, GRADE, PRIZE of the keyed tables
  void tblResultPASSLEVValidate(Field& f);
  void tblResultPASSLEVTPValidate(Field& f);
  void tblHeadCDefRateValidate(Field& f, const QString& group);
  void tblHeadCDefCountChange(Field& f, const QString& group);
  void tblHeadCDefUSECURYChange(Field& f);

 private:
  struct TGenerateHooks;
  void Seed();
  void Refilter(SqlTable* table);
  void RefreshShared(const SqlTable* table);
  void RequireSortRight() const;
  void Progress(int percent, const QString& text) const;
  // The frame of every "Generate ALL" operation, driven by its row of the operations table; the
  // hooks add an operation's own steps.
  void Generate(const QString& operation, const TGenerateHooks& hooks);
  // A new row of a table with its key values (fields "STANDARD" and the rest of the key).
  void AppendKeyed(SqlTable& table, const QStringList& keyFields, const QVariantList& keyValues);
  void AppendMissingFBands();

  TdmMain& main_;
  QString standard_;
  QString segakTest_;
  QList<SqlTable*> tables_;
  QList<SqlTable*> shared_;
};
