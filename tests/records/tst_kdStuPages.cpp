// The pages of the student window on a real school: every field of the Detail page (the
// particulars and each inner page), the List page and the parent panel is there and bound to its
// column; the code fields are the shared lookups with their descriptions and the "Code ... Not
// Found !" check; browsing enables only what may be used while browsing and starts no edit; the
// parent panel only shows a parent while the student is browsed and saves a complete parent while
// it is edited; a photo chosen before the key waits for it; the window fits a 1366x768 screen.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTest>
#include <optional>

#include "framework/LookCbo.h"
#include "framework/LookCboDlg.h"
#include "framework/PhotoBox.h"
#include "platform/widgets/DBEdits.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBNavigator.h"
#include "records/PrtFields.h"
#include "records/kdStu.h"
#include "tests/records/RecordsTestSupport.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/TestSupport.h"

using namespace qv::widgets;

namespace {

// The inner page of a tab widget by its caption.
QWidget* PageByTitle(QTabWidget* pages, const QString& title) {
  // Captions are matched exactly and the first match wins. A caption that no tab carries gives
  // null, which the callers either check themselves or hand to Child(), which accepts a null
  // parent.
  for (int i = 0; i < pages->count(); ++i)
    if (pages->tabText(i) == title) return pages->widget(i);
  return nullptr;
}

// The fields of a grid's columns ("CODE\t12\tStudent ID" -> "CODE").
QStringList GridFields(const DBGrid* grid) {
  QStringList out;
  // The result keeps the order of the grid's columns, and upper case makes the comparison
  // independent of how the column list spells a field. An entry without a tab counts as a field
  // name as a whole.
  for (const QString& c : grid->Selected()) out << c.section(u'\t', 0, 0).toUpper();
  return out;
}

// Everything on the window that the user can give the focus to.
QList<QWidget*> Focusable(QWidget* root) {
  QList<QWidget*> out;
  // isVisible() is true only when every parent is shown too, so controls on a tab page that is not
  // in front are left out. A caller that wants the controls of an inner page has to make that page
  // current first.
  for (QWidget* w : root->findChildren<QWidget*>())
    if (w->focusPolicy() != Qt::NoFocus && w->isEnabled() && w->isVisible() && !qobject_cast<QTabBar*>(w)) out << w;
  return out;
}

// Types into a control as the user would, then leaves it.
void Type(QWidget* w, const QString& text) {
  // A plain line edit is typed into directly, a lookup combo through the line edit inside it. Any
  // other control leaves `line` null and fails the check; a failed check in a helper returns from
  // the helper only, so the calling test runs on although it is already marked as failed.
  QLineEdit* line = qobject_cast<QLineEdit*>(w);
  if (auto* l = qobject_cast<TLookupComboDlg*>(w)) line = l->Edit();
  QVERIFY2(line, qPrintable(w->objectName()));
  line->setFocus();
  // With the old text selected the first key replaces it, so typing 99 over a stored 01 gives 99
  // and not a mix of both.
  line->selectAll();
  QTest::keyClicks(line, text);
}

// Chooses the list item storing `value`, as a click in the list would.
void Choose(DBComboBox* c, const QString& code) {
  int at = -1;
  // An item matches when its whole text is the code or when the code follows the last tab, as in
  // "BAPA\tF" for F. The loop does not stop at a match, so of several matching items the last one
  // is chosen.
  for (int i = 0; i < c->count(); ++i)
    if (c->itemText(i) == code || c->itemText(i).endsWith(u'\t' + code)) at = i;
  QVERIFY2(at >= 0, qPrintable(c->objectName() + u' ' + code));
  c->setCurrentIndex(at);
  // Qt emits activated() only for a choice made by the user, not for setCurrentIndex(). Without
  // emitting it here, whatever listens for the user's choice would not run and the bound column
  // could keep its old value.
  Q_EMIT c->activated(at);
}

}  // namespace

// One school database serves the whole run. The code tables are filled once in initTestCase(),
// while init() puts back the same parent and two students before each test, so a test may change
// or add rows without the next one noticing. Tests that need a window open their own, apart from
// the binding table, which shares one.
class tst_kdStuPages : public QObject {
  Q_OBJECT
  recordstest::School school_;
  // Lives from init() to cleanup(), so each test, and each row of a data-driven test, starts with
  // no recorded messages.
  std::optional<qvtest::MessageRecorder> msgs_;
  // Opened by the first row of pagesBindTheirColumns() and kept for the later ones, since building
  // the window for each of the many rows would be slow. init() drops it as soon as another test
  // function starts. It works on school_.main, so it must be gone before the school is closed.
  std::unique_ptr<TfrmStu> bindForm_;  // one window for every row of the binding table

  DbConnection& db() { return *school_.main->db; }
  void exec(const QString& sql, const QVariantList& params = {}) { db().ExecuteNonQuery(sql, params); }
  QVariant scalar(const QString& sql, const QVariantList& params = {}) { return db().Scalar(sql, params); }
  // The session is set before the window is built, so the window starts with the user that init()
  // logged in. The unique_ptr owns the window, so WA_DeleteOnClose must stay off: closing the
  // window would otherwise delete it a second time. It is shown because the tests depend on
  // isVisible() and on focus, which a hidden window does not give.
  std::unique_ptr<TfrmStu> openForm() {
    school_.main->Session = SysMem->Session();
    auto f = std::make_unique<TfrmStu>(*school_.main);
    f->setAttribute(Qt::WA_DeleteOnClose, false);
    f->resize(1366, 700);
    f->show();
    return f;
  }
  // The search goes through all levels below `parent` and takes a control by its object name.
  // Several names occur twice in the window, such as edtIncome, cboState and cboRace on the
  // student's side and in the parent panel, so for these the page or panel has to be passed and
  // not the window. A null parent or an unknown name gives a warning and null, which lets calls be
  // nested.
  template <class T = QWidget>
  static T* Child(const QObject* parent, const QString& name) {
    T* w = parent ? parent->findChild<T*>(name) : nullptr;
    if (!w) qWarning("no control %s", qPrintable(name));
    return w;
  }
  static QWidget* Panel(const TfrmStu& f) { return Child(&f, QStringLiteral("gbParent")); }
  // Writes a real, tiny JPEG, so that the photo box has a picture it can load, and returns the
  // path for use in the same expression.
  static QString Jpeg(const QString& path, Qt::GlobalColor colour) {
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(colour);
    img.save(path, "JPG");
    return path;
  }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(school_.Create(QStringLiteral("stupages.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    // The tests count on these exact rows. Two states let a change from 01 to 14 show a new
    // description, and one activity group each of type U and type S lets the uniform lookup be
    // seen to leave exactly one. A row added to ExClass with type U would break that count.
    for (const char* sql :
         {"INSERT INTO SysConfig (SecuChk, TESSSTU) VALUES (0, 0)",
          "INSERT INTO Class (Code, CDesc, ClassStd, ClassPos, FormTch, Closed) VALUES ('3A', 'Tiga A', '3', 1, 'T1', 0)",
          "INSERT INTO Class (Code, CDesc, ClassStd, ClassPos, FormTch, Closed) VALUES ('4A', 'Empat A', '4', 1, 'T1', 0)",
          "INSERT INTO State (Code, Description) VALUES ('01', 'JOHOR')",
          "INSERT INTO State (Code, Description) VALUES ('14', 'KUALA LUMPUR')",
          "INSERT INTO Country (Code, Description) VALUES ('MYS', 'MALAYSIA')",
          "INSERT INTO Occup (Code, Description) VALUES ('GURU', 'PENDIDIK')",
          "INSERT INTO Sickness (Code, Description) VALUES ('0000', 'SIHAT')",
          "INSERT INTO JobType (Code, Description) VALUES ('DR', 'DOKTOR')",
          "INSERT INTO Duty (Code, Description, CDesc) VALUES ('KD', 'KETUA DARJAH', 'KETUA')",
          "INSERT INTO SecdrSch (Code, Description) VALUES ('SMK1', 'SMK SATU')",
          "INSERT INTO ExClass (Code, Description, ExType) VALUES ('PK', 'PENGAKAP', 'U')",
          "INSERT INTO ExClass (Code, Description, ExType) VALUES ('BOLA', 'BOLA SEPAK', 'S')",
          "INSERT INTO Nation (Nation, SMM) VALUES ('WARGANEGARA', '1')",
          "INSERT INTO Relation (Code, Description) VALUES ('F', 'BAPA')",
          "INSERT INTO PStatus (Code, Description) VALUES ('01', 'HIDUP')",
          "INSERT INTO Race (Code, Description) VALUES ('C', 'CINA')",
          "INSERT INTO Religion (Code, Description) VALUES ('B', 'BUDDHA')",
          "INSERT INTO GuardSta (Code, Description) VALUES ('B', 'BAPA')"})
      exec(QString::fromLatin1(sql));
  }
  void cleanupTestCase() {
    // The shared window is still open here when pagesBindTheirColumns() was the last or the only
    // test run, because no later init() has dropped it.
    bindForm_.reset();
    recordstest::CloseSchool(school_);
  }
  void init() {
    // init() also runs before every data row, so the shared window survives only while the rows of
    // the binding table are running.
    if (QLatin1String(QTest::currentTestFunction()) != QLatin1String("pagesBindTheirColumns")) bindForm_.reset();
    msgs_.emplace();
    recordstest::LogInSupervisor(school_);
    // Photos are stored below this folder. Removing it means that a test which looks for picture
    // files finds only those it made itself.
    QDir(SysMem->DataPath).removeRecursively();
    recordstest::ClearStudents(school_);
    // The home state (01) and the employer's state (14) differ on purpose of the checks: a
    // description field bound to the wrong one of the two would show JOHOR instead of KUALA
    // LUMPUR.
    exec(QStringLiteral("INSERT INTO Parent (IcNo, Name, CName, State, Country, Occup, EpState) "
                        "VALUES ('P1', 'AH KOW', 'KOW', '01', 'MYS', 'GURU', '14')"));
    // A1 has the stored parent P1 as his father, so the father's button shows an existing parent
    // for him.
    exec(QStringLiteral("INSERT INTO Student (Code, Name, CName, Sex, Class, SeqNo, GYear, PrintSel, FIcNo, State, Country, Race, "
                        "Religion, Nation, BCert) VALUES ('A1', 'LIM', 'LIM', 'M', '3A', 1, 0, 0, 'P1', '01', 'MYS', 'C', 'B', "
                        "'WARGANEGARA', 'BC1')"));
    // A2 has no father, so the same button starts a new parent for her while she is edited. Both
    // students are in 3A, which gives the class list its two rows.
    exec(QStringLiteral("INSERT INTO Student (Code, Name, Sex, Class, SeqNo, GYear, PrintSel, Race, Religion, Nation, BCert) "
                        "VALUES ('A2', 'TAN', 'F', '3A', 2, 0, 0, 'C', 'B', 'WARGANEGARA', 'BC2')"));
  }
  void cleanup() { msgs_.reset(); }

  // Every field of the Detail page, its inner pages and the parent panel, by the container it is
  // shown in: the control is there and bound to its column (of the student, or of the parent).
  void pagesBindTheirColumns_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("field");
    // The page is part of the row's name because a control name alone is not unique:
    // "Detail/cboRace" and "Parent/cboRace" are two different controls bound to two different
    // tables.
    auto row = [](const QString& page, const QString& control, const QString& field) {
      QTest::newRow(qPrintable(page + u'/' + control)) << page << control << field;
    };
    // The particulars above the inner pages.
    for (auto [c, fld] : {std::pair{"edtCODE", "CODE"}, {"edtNAME", "NAME"}, {"edtCNAME", "CNAME"}, {"cboSex", "SEX"},
                          {"edtICNO", "ICNO"}, {"edtBCERT", "BCERT"}, {"edtBDATE", "BDATE"}, {"cboRace", "RACE"},
                          {"cboReligion", "RELIGION"}, {"cboNatnalty", "NATION"}, {"edtBAREA", "BAREA"}, {"edtSEQNO", "SEQNO"},
                          {"edtBCENRLNO", "BCENRLNO"}, {"edtREGNO", "REGNO"}, {"cboCountry", "COUNTRY"},
                          {"edtCountryDesc", "CountryDesc"}})
      row("Detail", c, fld);
    // In these lists only the first entry names std::pair; the element type is deduced from it and
    // the other entries are converted to it. When a list is reordered, the entry that comes first
    // has to carry the type.
    for (auto [c, fld] : {std::pair{"edtHADDR1", "HADDR1"}, {"edtHADDR2", "HADDR2"}, {"edtHADDR3", "HADDR3"}, {"edtHTEL", "HTEL"},
                          {"edtPOSCOD", "POSCOD"}, {"edtDISTRICT", "DISTRICT"}, {"cboState", "STATE"}, {"edtStateDesc", "StateDesc"},
                          {"edtUSERNAME", "USERNAME"}, {"edtPassword", "USERPSWD"}})
      row("Contact Info.", c, fld);
    for (auto [c, fld] : {std::pair{"cboHealth", "HEALTHREM"}, {"edtSickDesc", "SickDesc"}, {"edtDISTCEKM", "DISTCEKM"},
                          {"cboTransport", "TRANSPORT"}, {"cboHosType", "HOS_TYPE"}, {"edtHOS_NAME", "HOS_NAME"},
                          {"edtHOS_ADDR", "HOS_ADDR"}, {"chkOKU", "OKU"}, {"edtOKUCARD", "OKUCARD"}, {"cboOKUCat", "OKUCAT"},
                          {"cboBloodType", "BLOODTYPE"}, {"cboBehaviour", "BEHAVIOUR"}, {"cboCareer", "JOBTYPE"},
                          {"edtCareerDesc", "CareerDesc"}, {"edtCHILDNO", "CHILDNO"}, {"chkYATIM", "YATIM"}})
      row("Personal Info.", c, fld);
    for (auto [c, fld] : {std::pair{"cboFather", "FICNO"}, {"edtFName", "FName"}, {"edtFCName", "FCName"}, {"cboMother", "MICNO"},
                          {"edtMName", "MName"}, {"edtMCName", "MCName"}, {"cboGuardian", "GICNO"}, {"edtGName", "GName"},
                          {"edtGCName", "GCName"}, {"cboGuardType", "GUARDTYPE"}, {"edtIncome", "INCOME"}})
      row("Family Info.", c, fld);
    for (auto [c, fld] : {std::pair{"edtREGDATE", "REGDATE"}, {"edtREGSTD", "REGSTD"}, {"cboNewClass", "NEWCLASS"},
                          {"cboSGroup", "SGROUP"}, {"edtTFFROM", "TFFROM"}, {"DUTY1", "DUTY1"}, {"edtDutyD1", "DutyD1"},
                          {"DUTY2", "DUTY2"}, {"edtDutyD2", "DutyD2"}, {"DUTY3", "DUTY3"}, {"edtDutyD3", "DutyD3"},
                          {"edtQDATE", "QDATE"}, {"edtQUITTO", "QUITTO"}, {"edtQREM", "QREM"}, {"edtOLDCODE", "OLDCODE"},
                          {"edtTDate", "TDATE"}, {"edtGYear", "GYEAR"}, {"cboSecSch", "SECDRSCH"}, {"edtSecSchDesc", "SecSchDesc"},
                          {"edtRESULTGRP", "RESULTGRP"}, {"chkLIB", "LIB"}})
      row("School Info.", c, fld);
    for (auto [c, fld] : {std::pair{"edtUPSRYEAR", "UPSRYEAR"}, {"edtUPSRNO", "UPSRNO"}, {"cboUPSRKOD", "UPSRKOD"},
                          {"edtUPSRB2", "UPSRB2"}, {"edtUPSRB1", "UPSRB1"}, {"edtUPSRC2", "UPSRC2"}, {"edtUPSRC1", "UPSRC1"},
                          {"edtUPSRE", "UPSRE"}, {"edtUPSRE1", "UPSRE1"}, {"edtUPSRM", "UPSRM"}, {"edtUPSRS", "UPSRS"},
                          {"edtUPSRP", "UPSRP"}, {"edtUPSRSP", "UPSRSP"}, {"edtM4GRED4", "M4GRED4"}, {"edtM1GRED4", "M1GRED4"},
                          {"edtM4GRED5", "M4GRED5"}, {"edtM1GRED5", "M1GRED5"}, {"edtM4GRED6", "M4GRED6"}, {"edtM1GRED6", "M1GRED6"}})
      row("UPSR Info.", c, fld);
    // Each of the five activities has a code and a description beside it: i = 1 expects cboExC1 on
    // EXC1 and edtExC1Desc on ExC1Desc, ten rows in all.
    for (int i = 1; i <= 5; ++i) {
      row("Co-Curriculum", QStringLiteral("cboExC%1").arg(i), QStringLiteral("EXC%1").arg(i));
      row("Co-Curriculum", QStringLiteral("edtExC%1Desc").arg(i), QStringLiteral("ExC%1Desc").arg(i));
    }
    for (auto [c, fld] : {std::pair{"chkUNIFTAL", "UNIFTAL"}, {"chkSOCITAL", "SOCITAL"}, {"chkSPORTAL", "SPORTAL"},
                          {"edtUNIFINT", "UNIFINT"}, {"edtSOCIINT", "SOCIINT"}, {"edtSPORINT", "SPORINT"}, {"EXC1P", "EXC1P"},
                          {"EXC2P", "EXC2P"}, {"EXC3P", "EXC3P"}, {"EXC1C", "EXC1C"}, {"EXC2C", "EXC2C"}, {"EXC3C", "EXC3C"},
                          {"EXC1A", "EXC1A"}, {"EXC2A", "EXC2A"}, {"EXC3A", "EXC3A"}, {"DUTYC1", "DUTYC1"}, {"edtDutyCD1", "DutyCD1"},
                          {"DUTYC2", "DUTYC2"}, {"edtDutyCD2", "DutyCD2"}})
      row("Co-Curriculum", c, fld);
    for (auto [c, fld] : {std::pair{"memExRem1Ud", "EXREM1UD"}, {"memExRem1", "EXREM1"}, {"memExRemUd", "EXREMUD"}, {"memExRem", "EXREM"}})
      row("Honour Report Card", c, fld);
    for (auto [c, fld] : {std::pair{"memRemark", "REMARK"}, {"memExRemM", "EXREMM"}, {"memCCRem", "CCREM"}}) row("Honour/Remarks", c, fld);
    // The parent panel: its particulars, then its two pages of fields.
    for (auto [c, fld] : {std::pair{"edtIcNo", "ICNO"}, {"edtRefNo", "REFNO"}, {"edtName", "NAME"}, {"edtCName", "CNAME"},
                          {"cboRelation", "RELATION"}, {"cboNation", "NATION"}, {"edtNaCert", "NACERT"}, {"edtOldIC", "OLDIC"},
                          {"cboOccup", "OCCUP"}, {"edtOccupDesc", "OccupDesc"}, {"edtOccupLD", "OCCUPLD"}, {"edtIncome", "INCOME"},
                          {"cboStatus", "PSTATUS"}, {"edtTanggn", "TANGGN"}, {"cboRace", "RACE"}, {"cboReligion", "RELIGION"}})
      row("Parent", c, fld);
    // The part after "Parent/" is the caption of a page inside the parent panel. The student's
    // side has a "Contact Info." page as well, so the prefix decides which tab widget is searched
    // and which data source is expected.
    for (auto [c, fld] : {std::pair{"edtAddr1", "ADDR1"}, {"edtAddr2", "ADDR2"}, {"edtAddr3", "ADDR3"}, {"edtPosCod", "POSCOD"},
                          {"edtDistrict", "DISTRICT"}, {"cboState", "STATE"}, {"edtStateDesc", "StateDesc"}, {"edtHPhone", "HPHONE"},
                          {"edtHTel", "HTEL"}, {"cboCountry", "COUNTRY"}, {"edtCountryDesc", "CountryDesc"}})
      row("Parent/Contact Info.", c, fld);
    for (auto [c, fld] : {std::pair{"edtEpName", "EPNAME"}, {"edtEpAddr1", "EPADDR1"}, {"edtEpAddr2", "EPADDR2"},
                          {"edtEpAddr3", "EPADDR3"}, {"edtEpPosCod", "EPPOSCOD"}, {"edtEpDistrict", "EPDISTRICT"},
                          {"cboEpState", "EPSTATE"}, {"edtEpStateDesc", "EPStateDesc"}, {"edtOTel", "OTEL"},
                          {"edtIncTaxNo", "INCTAXNO"}})
      row("Parent/Employer Info.", c, fld);
  }
  // Finds the container from the page name first and then looks for the control only inside it, so
  // a control that was moved to another page fails even when its binding is right. The expected
  // data source is the student's unless the page belongs to the parent panel.
  void pagesBindTheirColumns() {
    QFETCH(QString, page);
    QFETCH(QString, control);
    QFETCH(QString, field);
    if (!bindForm_) bindForm_ = openForm();
    TfrmStu* f = bindForm_.get();
    const TdmStu& dm = f->Data();
    auto* inner = Child<QTabWidget>(f, QStringLiteral("PageControl2"));
    auto* parentPages = Child<QTabWidget>(Panel(*f), QStringLiteral("pcParent"));
    QWidget* container = nullptr;
    DataSource* source = dm.dsStu;
    if (page == u"Detail") {
      container = Child(f, QStringLiteral("Panel2"));
    } else if (page == u"Parent") {
      container = Child(Panel(*f), QStringLiteral("pnlParent"));
      source = dm.dsParent;
    } else if (page.startsWith(u"Parent/")) {
      // "Parent/" has 7 characters, so "Parent/Contact Info." leaves "Contact Info.".
      container = PageByTitle(parentPages, page.mid(7));
      source = dm.dsParent;
      parentPages->setCurrentWidget(container);
    } else {
      container = PageByTitle(inner, page);
      inner->setCurrentWidget(container);
    }
    QVERIFY2(container, qPrintable(page));
    QWidget* w = Child(container, control);
    QVERIFY(w);
    // A data-bound control is both a widget and a DataAware, two unrelated bases as far as the
    // pointer type tells, so the step from one to the other needs dynamic_cast. It gives null for
    // a control that is not data-bound.
    auto* aware = dynamic_cast<DataAware*>(w);
    QVERIFY2(aware, qPrintable(control));
    QCOMPARE(aware->Link().DataField().toUpper(), field.toUpper());
    // The field name alone would not be enough: STATE, RACE and INCOME exist for the student and
    // for the parent, and only the data source tells them apart.
    QCOMPARE(aware->Link().GetDataSource(), source);
    QVERIFY2(aware->Link().GetField(), qPrintable(field));  // a column (or description) of the table
    // Looking at the page starts nothing.
    QCOMPARE(dm.tblStu->State(), DataSetState::Browse);
    QCOMPARE(dm.tblParent->State(), DataSetState::Browse);
  }

  // The grids of the window: the List page, the side list, the library page and the parent's students.
  void gridsShowTheirColumns() {
    auto f = openForm();
    QCOMPARE(GridFields(Child<DBGrid>(f.get(), QStringLiteral("grdList"))), (QStringList{"CODE", "NAME", "SEX", "CNAME"}));
    QCOMPARE(GridFields(Child<DBGrid>(f.get(), QStringLiteral("grdStuList"))), (QStringList{"SEQNO", "CNAME"}));
    QCOMPARE(GridFields(Child<DBGrid>(f.get(), QStringLiteral("grdLibrary"))),
             (QStringList{"BOOKID", "NAME", "DATEOUT", "EXPDATE", "DATERET", "PENALTY", "PAYMENT"}));
    auto* parentPages = Child<QTabWidget>(Panel(*f), QStringLiteral("pcParent"));
    QWidget* students = PageByTitle(parentPages, QStringLiteral("Student Info."));
    QVERIFY(students);
    QCOMPARE(GridFields(Child<DBGrid>(students, QStringLiteral("grdStu"))), (QStringList{"CODE", "NAME", "CNAME", "SEX", "CLASS", "QDATE"}));
    // The List page shows the class's students.
    f->PageControl1->setCurrentWidget(f->tsList);
    // A1 and A2, the two students of class 3A.
    QCOMPARE(Child<DBGrid>(f.get(), QStringLiteral("grdList"))->model()->rowCount(), 2);
    QCOMPARE(f->Data().tblStu->State(), DataSetState::Browse);
  }

  // The parent fields name every column of PARENT.
  void parentFieldsCoverTheParentTable() {
    auto f = openForm();
    QStringList columns;
    // Only the table's own columns are collected. Description fields such as OccupDesc are of
    // another kind and belong to the lookup tables.
    for (int i = 0; i < f->Data().tblParent->FieldCount(); ++i)
      if (f->Data().tblParent->Fields(i).Kind() == FieldKind::Data) columns << f->Data().tblParent->Fields(i).FieldName().toUpper();
    QStringList bound;
    for (const QString& c : TParentFields::BoundColumns()) bound << c.toUpper();
    // The check goes one way: a table column without a control fails, while the bound list may
    // hold more names than the table, such as descriptions.
    for (const QString& c : columns) QVERIFY2(bound.contains(c), qPrintable(c));
    // A new column in PARENT changes this number, and it also needs an entry in the expected
    // values of newParentFromPanelIsComplete(), which holds the same 33 columns.
    QCOMPARE(columns.size(), 33);
  }

  // The code fields: the description of the stored code beside it; a code the table lacks is
  // refused with "Code <code> Not Found !" and the row is not saved.
  void lookupsShowDescriptionsAndCheckCodes() {
    auto f = openForm();
    QVERIFY(f->Data().tblStu->Locate(QStringLiteral("CODE"), QStringLiteral("A1")));
    QCOMPARE(Child<QLineEdit>(f.get(), QStringLiteral("edtCountryDesc"))->text(), QStringLiteral("MALAYSIA"));
    auto* inner = Child<QTabWidget>(f.get(), QStringLiteral("PageControl2"));
    QWidget* contact = PageByTitle(inner, QStringLiteral("Contact Info."));
    QCOMPARE(Child<QLineEdit>(contact, QStringLiteral("edtStateDesc"))->text(), QStringLiteral("JOHOR"));
    auto* state = Child<TLookupCombo>(contact, QStringLiteral("cboState"));
    QCOMPARE(state->Text(), QStringLiteral("01"));
    QVERIFY(f->DBNavigator1->BtnClick(NavBtn::nbEdit));
    // The contact page is disabled while browsing, so the edit has to be started before the page
    // is brought to the front and typed into.
    inner->setCurrentWidget(contact);
    Type(state, QStringLiteral("99"));
    QVERIFY(!f->DBNavigator1->BtnClick(NavBtn::nbPost));
    QCOMPARE(msgs_->errors, QStringList{QStringLiteral("Code 99 Not Found !")});
    // The refused post leaves the student in edit, so the code can be corrected and posted again
    // without starting a new edit. That is what the next steps do with 14.
    QVERIFY(f->Data().tblStu->IsEditing());
    Type(state, QStringLiteral("14"));
    const bool posted = f->DBNavigator1->BtnClick(NavBtn::nbPost);
    QVERIFY2(posted, qPrintable(msgs_->Texts.join(u'|') + u'|' + state->Text()));
    QCOMPARE(scalar(QStringLiteral("SELECT State FROM Student WHERE Code='A1'")).toString(), QStringLiteral("14"));
    QCOMPARE(Child<QLineEdit>(contact, QStringLiteral("edtStateDesc"))->text(), QStringLiteral("KUALA LUMPUR"));
    // The uniform row offers only uniform groups.
    auto* exc1 = Child<TLookupCombo>(f.get(), QStringLiteral("cboExC1"));
    QVERIFY(exc1->OnBeforeDropDown);
    // Called directly instead of opening the list. The handler narrows the activity table itself,
    // so the result is read from the table: of PK (type U) and BOLA (type S) only PK is left.
    exc1->OnBeforeDropDown();
    QCOMPARE(f->Data().tblExClass->RecordCount(), 1);
    QCOMPARE(f->Data().tblExClass->FieldValue(QStringLiteral("CODE")).toString(), QStringLiteral("PK"));
  }

  // While browsing only the pages that show information are usable, the guardian type, the parent
  // income and the co-curriculum panel are not, and giving any control the focus starts no edit.
  // Editing enables them; cancelling disables them again.
  void browseVersusEdit() {
    auto f = openForm();
    const TdmStu& dm = f->Data();
    auto* inner = Child<QTabWidget>(f.get(), QStringLiteral("PageControl2"));
    QWidget* coCurr = Child(f.get(), QStringLiteral("pnlCoCurr"));
    QWidget* guardType = Child(f.get(), QStringLiteral("cboGuardType"));
    QWidget* income = Child(PageByTitle(inner, QStringLiteral("Family Info.")), QStringLiteral("edtIncome"));
    for (int i = 0; i < inner->count(); ++i) {
      const QString title = inner->tabText(i);
      const bool usable = title == u"Family Info." || title == u"Co-Curriculum" || title == u"Honour/Remarks" ||
                          title == u"Library Info." || title == u"Honour Report Card";
      // Compared for equality, so a page that is usable but should not be fails just as a missing
      // one does.
      QCOMPARE(inner->isTabEnabled(i), usable);
      if (!usable) continue;
      // Focusable() lists visible controls only, so each page is brought to the front before its
      // controls are collected.
      inner->setCurrentIndex(i);
      for (QWidget* w : Focusable(inner->widget(i))) {
        w->setFocus();
        // Lets everything queued by the change of focus run, so an edit started late would still
        // be seen by the state check after the loop.
        QCoreApplication::processEvents();
      }
    }
    QVERIFY(!coCurr->isEnabled() && !guardType->isEnabled() && !income->isEnabled());
    for (QWidget* w : Focusable(f->Panel2)) w->setFocus();
    QCoreApplication::processEvents();
    QCOMPARE(dm.tblStu->State(), DataSetState::Browse);
    // Counts the whole log table, so this holds only as long as nothing run before this point in
    // the test or its setup leaves a row there.
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM TrxLog")).toInt(), 0);

    QVERIFY(f->DBNavigator1->BtnClick(NavBtn::nbEdit));
    QVERIFY(coCurr->isEnabled() && guardType->isEnabled() && income->isEnabled());
    for (int i = 0; i < inner->count(); ++i) QVERIFY2(inner->isTabEnabled(i), qPrintable(inner->tabText(i)));
    QVERIFY(f->DBNavigator1->BtnClick(NavBtn::nbCancel));
    QVERIFY(!coCurr->isEnabled() && !guardType->isEnabled() && !income->isEnabled());
    QVERIFY(msgs_->errors.isEmpty());
  }

  // While the student is browsed, "Details" shows the stored parent and nothing in the panel
  // takes input; "Close" asks nothing.
  void parentPanelReadOnlyWhileBrowsing() {
    auto f = openForm();
    const TdmStu& dm = f->Data();
    QVERIFY(dm.tblStu->Locate(QStringLiteral("CODE"), QStringLiteral("A1")));
    QCOMPARE(Child<QLineEdit>(f.get(), QStringLiteral("edtFCName"))->text(), QStringLiteral("KOW"));
    QTest::mouseClick(Child<QPushButton>(f.get(), QStringLiteral("bBtnFather")), Qt::LeftButton);
    QWidget* panel = Panel(*f);
    QVERIFY(panel->isVisible());
    QCOMPARE(dm.tblParent->FieldValue(QStringLiteral("ICNO")).toString(), QStringLiteral("P1"));
    QCOMPARE(dm.tblParent->State(), DataSetState::Browse);
    QCOMPARE(Child<QLineEdit>(panel, QStringLiteral("edtOccupDesc"))->text(), QStringLiteral("PENDIDIK"));
    QCOMPARE(Child<QLineEdit>(panel, QStringLiteral("edtEpStateDesc"))->text(), QStringLiteral("KUALA LUMPUR"));
    // Each data-bound control must be either disabled or a read-only line edit; a combo or check
    // box has no such second way and has to be disabled. Controls without a binding, such as the
    // Close button, are skipped.
    for (QWidget* w : panel->findChildren<QWidget*>()) {
      if (!dynamic_cast<DataAware*>(w)) continue;
      QVERIFY2(!w->isEnabled() || (qobject_cast<QLineEdit*>(w) && qobject_cast<QLineEdit*>(w)->isReadOnly()), qPrintable(w->objectName()));
    }
    QVERIFY(Child(panel, QStringLiteral("grdStu"))->isEnabled());
    QTest::keyClicks(Child(panel, QStringLiteral("edtName")), QStringLiteral("X"));
    QCOMPARE(dm.tblParent->State(), DataSetState::Browse);
    // The student's pages are locked while the panel is open and come back when it closes, so the
    // student cannot be changed behind the panel.
    QVERIFY(!f->PageControl1->isEnabled());
    QTest::mouseClick(Child<QPushButton>(panel, QStringLiteral("bBtnClose")), Qt::LeftButton);
    QVERIFY(!panel->isVisible());
    QVERIFY(f->PageControl1->isEnabled());
    QVERIFY(msgs_->Texts.isEmpty());
    QCOMPARE(scalar(QStringLiteral("SELECT Name FROM Parent WHERE IcNo='P1'")).toString(), QStringLiteral("AH KOW"));
  }

  // A father added from the student window, typed into the panel's controls, lands with every
  // column in PARENT and in the student's Father I/C; his photo, chosen before his IC was typed,
  // is stored under the IC once he is saved.
  void newParentFromPanelIsComplete() {
    auto f = openForm();
    const TdmStu& dm = f->Data();
    QVERIFY(dm.tblStu->Locate(QStringLiteral("CODE"), QStringLiteral("A2")));
    // The edit comes first because the mode of the student decides how the panel opens: for a
    // student being edited who has no father it starts a new parent, while during browsing it only
    // shows one.
    QVERIFY(f->DBNavigator1->BtnClick(NavBtn::nbEdit));
    f->bBtnFatherClick();
    QWidget* panel = Panel(*f);
    QVERIFY(panel->isVisible());
    QCOMPARE(dm.tblParent->State(), DataSetState::Insert);
    auto* photo = Child<TPhotoBox>(panel, QStringLiteral("imgPrt"));
    const QString picture = Jpeg(school_.folder.filePath(QStringLiteral("father.jpg")), Qt::blue);
    // Takes the place of the file dialog. The lambda holds `picture` by reference, so the string
    // has to stay alive for as long as ChangePhoto() may be called.
    photo->ChoosePicture = [&] { return picture; };
    QVERIFY(photo->ChangePhoto());  // no IC yet: kept
    // A photo stored at once with the IC still empty would land under the name ".jpg".
    QVERIFY(!QDir(SysMem->DataPath).exists(QStringLiteral("Image/.jpg")));

    // Nearly every value is different, so two controls with swapped columns show up as a wrong
    // value in the comparison further down. Coded fields hold codes that initTestCase() has put in
    // their tables.
    const QList<std::pair<const char*, const char*>> typed{
        {"edtIcNo", "750101011234"}, {"edtRefNo", "R7"}, {"edtName", "TAN AH BENG"}, {"edtCName", "BENG"},
        {"edtNaCert", "N123"}, {"edtOldIC", "A123456"}, {"cboOccup", "GURU"}, {"edtOccupLD", "GURU BESAR"},
        {"edtIncome", "3500"}, {"edtTanggn", "4"}, {"edtAddr1", "1 JALAN SATU"}, {"edtAddr2", "TAMAN DUA"},
        {"edtAddr3", "KAMPUNG TIGA"}, {"edtPosCod", "81300"}, {"edtDistrict", "SKUDAI"}, {"cboState", "01"},
        {"edtHPhone", "012-3456789"}, {"edtHTel", "07-5556666"}, {"cboCountry", "MYS"}, {"edtEpName", "SK TAMAN"},
        {"edtEpAddr1", "JALAN SEKOLAH"}, {"edtEpAddr2", "PETI 9"}, {"edtEpAddr3", "BANDAR"}, {"edtEpPosCod", "50000"},
        {"edtEpDistrict", "KL"}, {"cboEpState", "14"}, {"edtOTel", "03-1112222"}, {"edtIncTaxNo", "SG123"}};
    auto* pages = Child<QTabWidget>(panel, QStringLiteral("pcParent"));
    for (const auto& [name, value] : typed) {
      QWidget* w = Child(panel, QString::fromLatin1(name));
      QVERIFY(w);
      // A control on a page behind the current one cannot take the focus, so its page is brought
      // to the front. For controls above the pages, such as edtIcNo, no page is an ancestor and
      // the current page stays.
      for (int i = 0; i < pages->count(); ++i)
        if (pages->widget(i)->isAncestorOf(w)) pages->setCurrentIndex(i);
      QVERIFY2(w->isEnabled(), name);
      Type(w, QString::fromLatin1(value));
    }
    Choose(Child<DBComboBox>(panel, QStringLiteral("cboRelation")), QStringLiteral("F"));
    Choose(Child<DBComboBox>(panel, QStringLiteral("cboNation")), QStringLiteral("WARGANEGARA"));
    Choose(Child<DBComboBox>(panel, QStringLiteral("cboStatus")), QStringLiteral("01"));
    Choose(Child<DBComboBox>(panel, QStringLiteral("cboRace")), QStringLiteral("C"));
    Choose(Child<DBComboBox>(panel, QStringLiteral("cboReligion")), QStringLiteral("B"));
    QTest::mouseClick(Child<QPushButton>(panel, QStringLiteral("bBtnClose")), Qt::LeftButton);
    QVERIFY2(msgs_->errors.isEmpty(), qPrintable(msgs_->errors.join(u'|')));
    QCOMPARE(msgs_->others, QStringList{QStringLiteral("Save Changes ?")});
    QVERIFY(!panel->isVisible());
    // Closing the panel saves the parent and puts his IC in the student's row, which is still
    // being edited; the post that follows writes it to the Student table.
    QCOMPARE(dm.tblStu->FieldValue(QStringLiteral("FICNO")).toString(), QStringLiteral("750101011234"));
    QVERIFY(f->DBNavigator1->BtnClick(NavBtn::nbPost));

    QSqlQuery q = db().Execute(QStringLiteral("SELECT * FROM Parent WHERE IcNo='750101011234'"));
    QVERIFY(q.next());
    const QHash<QString, QString> expected{
        {"ICNO", "750101011234"}, {"REFNO", "R7"}, {"NAME", "TAN AH BENG"}, {"CNAME", "BENG"}, {"RELATION", "F"},
        {"RACE", "C"}, {"RELIGION", "B"}, {"NATION", "WARGANEGARA"}, {"COUNTRY", "MYS"}, {"NACERT", "N123"},
        {"PSTATUS", "01"}, {"TANGGN", "4"}, {"OLDIC", "A123456"}, {"OCCUP", "GURU"}, {"OCCUPLD", "GURU BESAR"},
        {"INCOME", "3500"}, {"ADDR1", "1 JALAN SATU"}, {"ADDR2", "TAMAN DUA"}, {"ADDR3", "KAMPUNG TIGA"},
        {"POSCOD", "81300"}, {"DISTRICT", "SKUDAI"}, {"STATE", "01"}, {"HTEL", "07-5556666"}, {"OTEL", "03-1112222"},
        {"HPHONE", "012-3456789"}, {"EPNAME", "SK TAMAN"}, {"EPADDR1", "JALAN SEKOLAH"}, {"EPADDR2", "PETI 9"},
        {"EPADDR3", "BANDAR"}, {"EPPOSCOD", "50000"}, {"EPDISTRICT", "KL"}, {"EPSTATE", "14"}, {"INCTAXNO", "SG123"}};
    // Equal counts make sure that no column of PARENT goes unchecked when the table grows.
    QCOMPARE(q.record().count(), expected.size());
    for (int i = 0; i < q.record().count(); ++i) {
      const QString column = q.record().fieldName(i).toUpper();
      // Blanks at the ends are dropped so that a padded column compares equal, and INCOME is
      // compared as a number, so 3500.00 reads as 3500. The column name is put into both sides of
      // the comparison so that a failure says which column it was.
      QString value = q.value(i).toString().trimmed();
      if (column == u"INCOME") value = QString::number(q.value(i).toDouble());
      QCOMPARE(column + u'=' + value, column + u'=' + expected.value(column));
    }
    QCOMPARE(scalar(QStringLiteral("SELECT FIcNo FROM Student WHERE Code='A2'")).toString(), QStringLiteral("750101011234"));
    QVERIFY(QFile::exists(QDir(SysMem->DataPath).filePath(QStringLiteral("Image/750101011234.jpg"))));
    QVERIFY(!QFile::exists(QDir(SysMem->DataPath).filePath(QStringLiteral("Image/.jpg"))));
  }

  // A new student's photo chosen before his ID is typed is shown, waits for the ID and is stored
  // under it when the student is saved; a cancelled new student leaves no file behind.
  void photoBeforeTheKey() {
    auto f = openForm();
    const TdmStu& dm = f->Data();
    auto* photo = Child<TPhotoBox>(f.get(), QStringLiteral("imgStu"));
    const QString picture = Jpeg(school_.folder.filePath(QStringLiteral("child.jpg")), Qt::green);
    photo->ChoosePicture = [&] { return picture; };
    const QDir images(QDir(SysMem->DataPath).filePath(QStringLiteral("Image")));

    // The first round is cancelled: the chosen picture is only remembered by its path, and
    // cancelling forgets it. The image folder may not exist at all by then, as init() removed the
    // data folder, so a missing folder counts as empty.
    QVERIFY(f->DBNavigator1->BtnClick(NavBtn::nbInsert));
    QVERIFY(photo->ChangePhoto());
    QVERIFY(!photo->pixmap().isNull());
    QCOMPARE(photo->PendingPhoto(), picture);
    QVERIFY(f->DBNavigator1->BtnClick(NavBtn::nbCancel));
    QVERIFY(photo->PendingPhoto().isEmpty());
    QVERIFY(!images.exists() || images.entryList(QDir::Files).isEmpty());

    QVERIFY(f->DBNavigator1->BtnClick(NavBtn::nbInsert));
    QVERIFY(photo->ChangePhoto());
    Type(Child(f.get(), QStringLiteral("edtCODE")), QStringLiteral("A9"));
    Dataset* s = dm.tblStu;
    // These are set on the dataset and not typed, so the checks made on leaving a control do not
    // come into play. The post below must still go through without an error.
    for (const char* fld : {"NAME", "SEX", "RACE", "RELIGION", "NATION", "BCERT"}) s->FieldByName(QString::fromLatin1(fld)).SetValue(QStringLiteral("M"));
    QVERIFY(f->DBNavigator1->BtnClick(NavBtn::nbPost));
    QVERIFY2(msgs_->errors.isEmpty(), qPrintable(msgs_->errors.join(u'|')));
    // Exactly one file, which also shows that the cancelled student before left nothing behind.
    QCOMPARE(images.entryList(QDir::Files), QStringList{QStringLiteral("A9.jpg")});
    QVERIFY(!photo->pixmap().isNull());
  }

  // The window fits a 1366x768 screen: what does not fit scrolls.
  void fitsTheScreen() {
    auto f = openForm();
    // With the panel open, its controls count towards the smallest size too.
    f->bBtnFatherClick();  // the panel of the current student's stored father
    // The layout's own minimum and a minimum set by hand both limit how far the window can shrink,
    // so the larger is taken for each direction: 900x650 and 1000x600 give 1000x650.
    const QSize least = f->minimumSizeHint().expandedTo(f->minimumSize());
    // 700 is the height openForm() gives the window, 68 pixels less than the screen, which leaves
    // room for the title bar and a task bar.
    QVERIFY2(least.height() <= 700, qPrintable(QString::number(least.height())));
    QVERIFY2(least.width() <= 1366, qPrintable(QString::number(least.width())));
  }
};

// The class with Q_OBJECT is declared in a .cpp file, so the generated moc code has to be included
// after it; without that include the class does not link.
QV_REGISTER_TEST(tst_kdStuPages)
#include "tst_kdStuPages.moc"
