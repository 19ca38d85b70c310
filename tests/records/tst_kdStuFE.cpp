// The student window as a clerk types in it: the search, typing in the Fast Edit grid (the edit
// it begins, its audit row, the post when the grid is left), the code columns' lookups and
// translated titles, "Quit Year" and "Transfer Class Date" by login, a sibling out of reach, the
// keys and checks of the Support and Dependent grids, and the focus jumps of the Detail page.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <memory>
#include <optional>

#include "framework/LookCboDlg.h"
#include "framework/LookDlg.h"
#include "framework/SysMems.h"
#include "framework/Translat.h"
#include "framework/kvMainDm.h"
#include "platform/widgets/DBEdits.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBNavigator.h"
#include "platform/widgets/DataLink.h"
#include "records/kdStu.h"
#include "tests/framework/FrmTestSupport.h"
#include "tests/records/RecordsTestSupport.h"
#include "tests/support/Clerk.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestRegistry.h"

using namespace qv::widgets;

namespace {

using qvtest::clerk::TypeCell;

// Whether the grid's cell in the current row and the column of `field` may be typed in.
bool CellEditable(DBGrid* grid, const QString& field) {
  const int col = grid->Model()->ColumnOf(field);
  const int row = std::max(0, grid->DataSet()->CurrentRow());
  return col >= 0 && (grid->Model()->flags(grid->Model()->index(row, col)) & Qt::ItemIsEditable);
}

}  // namespace

class tst_kdStuFE : public QObject {
  Q_OBJECT
  recordstest::School school_;
  std::optional<qvtest::MessageRecorder> msgs_;

  DbConnection& db() { return *school_.main->db; }
  void exec(const QString& sql, const QVariantList& params = {}) { db().ExecuteNonQuery(sql, params); }
  int count(const QString& sql, const QVariantList& params = {}) { return db().Scalar(sql, params).toInt(); }
  QString text(const QString& sql, const QVariantList& params = {}) { return db().Scalar(sql, params).toString(); }
  std::unique_ptr<TfrmStu> openForm() {
    school_.main->Session = SysMem->Session();
    auto f = std::make_unique<TfrmStu>(*school_.main);
    f->setAttribute(Qt::WA_DeleteOnClose, false);
    f->show();
    QApplication::setActiveWindow(f.get());
    return f;
  }
  template <class T = QWidget>
  static T* Child(const TfrmStu& f, const char* name) {
    T* w = qvtest::Child<T>(&f, name);
    if (!w) qFatal("no control %s", name);
    return w;
  }
  static DBGrid* FastEdit(const TfrmStu& f) { return Child<DBGrid>(f, "grdFastEdit"); }
  // The focusable control bound to a field of the student (or, with parent, of the parent).
  static QWidget* ControlOf(const TfrmStu& f, const QString& field, bool parent = false) {
    DataSource* source = parent ? f.Data().dsParent : f.Data().dsStu;
    for (QWidget* w : f.findChildren<QWidget*>()) {
      auto* d = dynamic_cast<DataAware*>(w);
      if (d && d->Link().GetDataSource() == source && d->Link().DataField().compare(field, Qt::CaseInsensitive) == 0 &&
          (w->focusPolicy() != Qt::NoFocus || qobject_cast<TLookupComboDlg*>(w)))
        return w;
    }
    return nullptr;
  }
  static bool HasFocus(QWidget* w) {
    QWidget* f = QApplication::focusWidget();
    return w && f && (f == w || w->isAncestorOf(f));
  }
  // The Fast Edit page with column set `tag`, on student `code`, in the column of `field`.
  void showFastEdit(TfrmStu& f, int tag, const QString& code, const QString& field) {
    f.PageControl1->setCurrentWidget(Child(f, "tsFastEdit"));
    f.mniPersonalClick(tag);
    QVERIFY(f.Data().tblStu->Locate(QStringLiteral("CODE"), code));
    FastEdit(f)->SetSelectedField(field);
  }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(school_.Create(QStringLiteral("stufe.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    recordstest::AddStudentClasses(school_);
    exec(QStringLiteral("INSERT INTO State (Code, Description) VALUES ('01', 'JOHOR')"));
    exec(QStringLiteral("INSERT INTO SecdrSch (Code, Description) VALUES ('SMK1', 'SMK SATU')"));
    exec(QStringLiteral("INSERT INTO ExClass (Code, Description, ExType) VALUES ('PK', 'PENGAKAP', 'U')"));
    exec(QStringLiteral("INSERT INTO SuppTbl (Code, Description) VALUES ('RMT', 'RANCANGAN MAKANAN')"));
    exec(QStringLiteral("INSERT INTO SuppTbl (Code, Description) VALUES ('BUKU', 'PINJAMAN BUKU')"));
    exec(QStringLiteral("INSERT INTO Nation (Nation, SMM) VALUES ('WARGANEGARA', '1')"));
    exec(QStringLiteral("INSERT INTO Nation (Nation, SMM) VALUES ('BUKAN', '2')"));
    exec(QStringLiteral("INSERT INTO HosType (Code, Description, SMM) VALUES ('A', 'ASRAMA', 'A5')"));
    exec(QStringLiteral("INSERT INTO HosType (Code, Description, SMM) VALUES ('B', 'BIASA', 'A1')"));
  }
  void cleanupTestCase() { recordstest::CloseSchool(school_); }
  void init() {
    msgs_.emplace();
    recordstest::BeginStudentCase(school_, {"SuppTrx", "DepdTrx", "UserRights"});
    const QList<QStringList> rows{{"A1", "ZUL", "M", "3A"}, {"A2", "ALI", "M", "3A"}, {"B1", "CHAN", "F", "3B"}};
    int seq = 1;
    for (const auto& r : rows)
      exec(QStringLiteral("INSERT INTO Student (Code, Name, Sex, Class, SeqNo, GYear, PrintSel, Race, Religion, Nation, BCert, "
                          "GuardType, OKU) VALUES (?, ?, ?, ?, ?, 0, 0, 'C', 'B', 'WARGANEGARA', 'BC', 'B', 0)"),
           {r[0], r[1], r[2], r[3], seq++});
  }
  void cleanup() { msgs_.reset(); }

  // The search finds a student of another class (the supervisor's search spans every class):
  // the window moves to that class, on that student.
  void studentSearch() {
    auto f = openForm();
    QCOMPARE(Child<QComboBox>(*f, "cboKelas")->currentText(), QStringLiteral("3A"));
    QStringList columns;
    qvtest::OnNextModal([&](QWidget* w) {
      auto* dlg = qobject_cast<TfrmLookupDlg*>(w);
      if (!dlg) return;
      for (int c = 0; c < dlg->grdLookup->ColumnCount(); ++c) columns << dlg->grdLookup->ColumnTitle(c);
      QVERIFY(dlg->DataSet()->Locate(QStringLiteral("Code"), QStringLiteral("B1")));
      dlg->Ok();
    });
    QTest::mouseClick(f->sBtnSearch, Qt::LeftButton);
    QCOMPARE(columns, (QStringList{"Code", "Name-(B.Mal)", "Name-(B.Cina)", "Class"}));
    QCOMPARE(Child<QComboBox>(*f, "cboKelas")->currentText(), QStringLiteral("3B"));
    QCOMPARE(f->Data().ChosenClass(), QStringLiteral("3B"));
    QCOMPARE(f->Data().tblStu->FieldValue(QStringLiteral("CODE")).toString(), QStringLiteral("B1"));
    QCOMPARE(f->Data().tblStu->RecordCount(), 1);
    // Cancelling the search leaves the window where it was.
    qvtest::OnNextModal([](QWidget* w) {
      if (auto* dlg = qobject_cast<QDialog*>(w)) dlg->reject();
    });
    QTest::mouseClick(f->sBtnSearch, Qt::LeftButton);
    QCOMPARE(Child<QComboBox>(*f, "cboKelas")->currentText(), QStringLiteral("3B"));
    QVERIFY(msgs_->Texts.isEmpty());
  }

  // Typing in the Fast Edit grid begins the edit of the student (with its audit entry); leaving
  // the grid posts the student and writes the audit row; the Fast Edit tab stays meanwhile.
  void fastEditTyping() {
    auto f = openForm();
    showFastEdit(*f, 0, QStringLiteral("A2"), QStringLiteral("HADDR1"));
    TypeCell(FastEdit(*f), QStringLiteral("jalan satu"));
    QCOMPARE(f->Data().tblStu->State(), DataSetState::Edit);
    QVERIFY(f->Data().EditLogging());
    QVERIFY(f->PageControl1->isTabVisible(f->PageControl1->indexOf(Child(*f, "tsFastEdit"))));
    QVERIFY(FastEdit(*f)->isEnabled());
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Student WHERE HAddr1 IS NOT NULL")), 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TrxLog")), 0);
    Child(*f, "cboKelas")->setFocus();  // leaves the grid
    QCOMPARE(f->Data().tblStu->State(), DataSetState::Browse);
    QCOMPARE(text(QStringLiteral("SELECT HAddr1 FROM Student WHERE Code='A2'")), QStringLiteral("JALAN SATU"));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TrxLog WHERE LogType='E' AND CardID='A2' AND DocNo='3A/2'")), 1);
    QVERIFY2(msgs_->Texts.isEmpty(), qPrintable(msgs_->Texts.join(u'|')));
  }

  // Every code column is typed through the lookup over its code table: an unknown code is
  // refused with "Code <code> Not Found !" and the cell keeps its value (no edit is begun); a
  // known one is stored.
  void fastEditCodeLookups_data() {
    QTest::addColumn<int>("set");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("known");
    QTest::newRow("Contact: state") << 0 << "STATE" << "01";
    QTest::newRow("Secondary School") << 14 << "SECDRSCH" << "SMK1";
    QTest::newRow("Co-Curriculum: uniform") << 6 << "EXC1" << "PK";
    QTest::newRow("Next Year Class") << 10 << "NEWCLASS" << "3B";
  }
  void fastEditCodeLookups() {
    QFETCH(int, set);
    QFETCH(QString, field);
    QFETCH(QString, known);
    auto f = openForm();
    showFastEdit(*f, set, QStringLiteral("A1"), field);
    QVERIFY(qobject_cast<const DBGrid*>(FastEdit(*f))->CellEditorOf(field));
    TypeCell(FastEdit(*f), QStringLiteral("zz"));
    QCOMPARE(msgs_->errors, QStringList{QStringLiteral("Code ZZ Not Found !")});
    QCOMPARE(f->Data().tblStu->State(), DataSetState::Browse);
    QVERIFY(f->Data().tblStu->FieldByName(field).IsNull());
    QVERIFY(f->Data().tblStu->Locate(QStringLiteral("CODE"), QStringLiteral("A1")));
    QCoreApplication::processEvents();
    QVERIFY(FastEdit(*f)->viewport()->isAncestorOf(QApplication::focusWidget()));  // kept to be mended
    TypeCell(FastEdit(*f), known.toLower());  // (Enter in a set's last column posts, moving on)
    Child(*f, "cboKelas")->setFocus();
    QCOMPARE(f->Data().tblStu->State(), DataSetState::Browse);
    QCOMPARE(text(QStringLiteral("SELECT ") + field + QStringLiteral(" FROM Student WHERE Code='A1'")), known);
    QCOMPARE(msgs_->errors.size(), 1);
  }

  // A pupil moved to another class on the "Class" set: the bar beside the class chosen still
  // describes that class, not the pupil's new one.
  void fastEditClassMove() {
    exec(QStringLiteral("INSERT INTO Student (Code, Name, Sex, Class, SeqNo, GYear, PrintSel, Race, Religion, Nation, BCert, "
                        "GuardType, OKU) VALUES ('A3', 'BEE', 'F', '3A', 3, 0, 0, 'C', 'B', 'WARGANEGARA', 'BC', 'B', 0)"));
    auto f = openForm();
    auto* desc = Child<QLineEdit>(*f, "edtCDesc");
    const QString classDesc = text(QStringLiteral("SELECT CDesc FROM Class WHERE Code='3A'"));
    QCOMPARE(desc->text(), classDesc);
    showFastEdit(*f, 11, QStringLiteral("A1"), QStringLiteral("CLASS"));
    TypeCell(FastEdit(*f), QStringLiteral("3b"));
    QVERIFY2(msgs_->errors.isEmpty(), qPrintable(msgs_->errors.join(u'|')));
    QCOMPARE(text(QStringLiteral("SELECT Class FROM Student WHERE Code='A1'")), QStringLiteral("3B"));
    // The cursor goes on to the pupil who followed him, in the grid as in the record.
    QApplication::processEvents();
    QCOMPARE(f->Data().tblStu->FieldValue(QStringLiteral("CODE")).toString(), QStringLiteral("A2"));
    DBGrid* grid = FastEdit(*f);
    QCOMPARE(grid->model()->index(grid->currentIndex().row(), 0).data().toString(), QStringLiteral("A2"));
    // The next class typed there moves that pupil, and the cursor goes on to the last.
    TypeCell(grid, QStringLiteral("3b"));
    QApplication::processEvents();
    QCOMPARE(text(QStringLiteral("SELECT Class FROM Student WHERE Code='A2'")), QStringLiteral("3B"));
    QCOMPARE(text(QStringLiteral("SELECT Class FROM Student WHERE Code='A3'")), QStringLiteral("3A"));
    QCOMPARE(f->Data().tblStu->FieldValue(QStringLiteral("CODE")).toString(), QStringLiteral("A3"));
    QCOMPARE(Child<QComboBox>(*f, "cboKelas")->currentText(), QStringLiteral("3A"));
    QCOMPARE(desc->text(), classDesc);
    // Back on the pupil moved, still listed until the list is read again.
    QVERIFY(f->Data().tblStu->Locate(QStringLiteral("CODE"), QStringLiteral("A1")));
    QCOMPARE(desc->text(), classDesc);
  }

  // The flags of the sets are check boxes storing 1 and 0; the fixed lists store their letter.
  void fastEditCheckBoxesAndLists() {
    auto f = openForm();
    DBGrid* g = FastEdit(*f);
    for (const char* b : {"YATIM", "OKU", "UNIFTAL", "SOCITAL", "SPORTAL", "PRINTSEL", "LIB"}) {
      QVERIFY2(g->IsCheckBoxField(QString::fromLatin1(b)), b);
      QCOMPARE(g->CheckBoxValuesOf(QString::fromLatin1(b)), (QPair<QVariant, QVariant>(1, 0)));
    }
    QCOMPARE(g->ComboMapOf(QStringLiteral("BEHAVIOUR")).at(1), (QPair<QString, QString>("Amat Baik", "A")));
    QCOMPARE(g->ComboMapOf(QStringLiteral("UPSRKOD")).at(2), (QPair<QString, QString>("021 & 022", "2")));
  }

  // The column titles are in the language of the interface, as every caption.
  void fastEditTitlesTranslated() {
    TTranslator tr(nullptr, QDir(school_.folder.path()).filePath(QStringLiteral("stufe.dic")));
    tr.MutableRows() = {TDictionaryRow{{"Student ID", "", "ID Murid"}}, TDictionaryRow{{"Address 1", "", "Alamat 1"}},
                        TDictionaryRow{{"Secondary School", "", "Sekolah Menengah"}}};
    tr.SetLanguageID(TTranslator::Malay);
    {
      auto f = openForm();
      f->PageControl1->setCurrentWidget(Child(*f, "tsFastEdit"));
      QCOMPARE(FastEdit(*f)->ColumnTitle(0), QStringLiteral("ID Murid"));
      QCOMPARE(FastEdit(*f)->ColumnTitle(3), QStringLiteral("Alamat 1"));
      QCOMPARE(FastEdit(*f)->ColumnTitle(4), QStringLiteral("Address 2"));  // not in the dictionary
      f->mniPersonalClick(14);
      QCOMPARE(FastEdit(*f)->ColumnTitle(3), QStringLiteral("Sekolah Menengah"));
      f->mniPersonalClick(0);
      QCOMPARE(FastEdit(*f)->ColumnTitle(3), QStringLiteral("Alamat 1"));
    }
    tr.SetLanguageID(TTranslator::English);
  }

  // "Quit Year" shows for the supervisor always, for a teacher under the class check in January
  // only, otherwise never; "Transfer Class Date", a date edit, may be changed by the supervisor
  // only, also while a student is edited.
  void quitYearAndTransferDate_data() {
    QTest::addColumn<bool>("supervisor");
    QTest::addColumn<int>("secuChk");
    QTest::addColumn<int>("month");
    QTest::addColumn<bool>("quitYear");
    QTest::addColumn<bool>("transferDate");
    QTest::newRow("supervisor") << true << 1 << 3 << true << true;
    QTest::newRow("teacher, class check, January") << false << 1 << 1 << true << false;
    QTest::newRow("teacher, class check, March") << false << 1 << 3 << false << false;
    QTest::newRow("teacher, no class check, January") << false << 0 << 1 << false << false;
  }
  void quitYearAndTransferDate() {
    QFETCH(bool, supervisor);
    QFETCH(int, secuChk);
    QFETCH(int, month);
    QFETCH(bool, quitYear);
    QFETCH(bool, transferDate);
    exec(QStringLiteral("UPDATE SysConfig SET SecuChk=?"), {secuChk});
    SysMem->Supervisor = supervisor;
    SysMem->UserCode = supervisor ? QStringLiteral("SUP") : QStringLiteral("T1");
    SysMem->WorkDate = QDate(QDate::currentDate().year(), month, 15);
    if (!supervisor) exec(QStringLiteral("INSERT INTO UserRights (Code, FormName, Rights) VALUES ('T1', 'FRMSTU', 15)"));
    auto f = openForm();
    QCOMPARE(!Child(*f, "edtGYear")->isHidden(), quitYear);
    QCOMPARE(!Child(*f, "lblGYear")->isHidden(), quitYear);
    auto* tDate = Child(*f, "edtTDate");
    QVERIFY(qobject_cast<DBDateEdit*>(tDate));
    QVERIFY(f->DBNavigator1->BtnClick(NavBtn::nbEdit));
    QVERIFY(f->Data().tblStu->IsEditing());
    QCOMPARE(tDate->isEnabled(), transferDate);
    QCOMPARE(!Child(*f, "edtGYear")->isHidden(), quitYear);
    f->Data().tblStu->Cancel();
  }

  // A teacher limited to his class double-clicks a sister in another class in the parent
  // panel's list: "Record Not Found !", and the window stays on his class.
  void siblingOutOfReach() {
    exec(QStringLiteral("UPDATE SysConfig SET SecuChk=1"));
    SysMem->Supervisor = false;
    SysMem->UserCode = QStringLiteral("T1");
    exec(QStringLiteral("INSERT INTO Parent (IcNo, Name) VALUES ('G1', 'PAK MAT')"));
    exec(QStringLiteral("UPDATE Student SET GIcNo='G1' WHERE Code IN ('A1', 'B1')"));
    auto f = openForm();
    QVERIFY(f->Data().tblParent->Locate(QStringLiteral("ICNO"), QStringLiteral("G1")));
    QVERIFY(f->Data().sqlStu->Locate(QStringLiteral("CODE"), QStringLiteral("B1")));
    f->grdStuDblClick();
    QCOMPARE(msgs_->errors, QStringList{QStringLiteral("Record Not Found !")});
    QCOMPARE(Child<QComboBox>(*f, "cboKelas")->currentText(), QStringLiteral("3A"));
    QCOMPARE(f->Data().ChosenClass(), QStringLiteral("3A"));
  }

  // Fast Edit needs a class: without one the Detail page shows instead.
  void fastEditNeedsClass() {
    auto f = openForm();
    Child<QComboBox>(*f, "cboKelas")->setCurrentIndex(-1);
    f->PageControl1->setCurrentWidget(Child(*f, "tsFastEdit"));
    QCOMPARE(msgs_->others, QStringList{QStringLiteral("Fast Edit only allow when Class selected !")});
    QCOMPARE(f->PageControl1->currentWidget(), f->tsDetail);
    Child<QComboBox>(*f, "cboKelas")->setCurrentIndex(0);
    f->PageControl1->setCurrentWidget(Child(*f, "tsFastEdit"));
    QCOMPARE(f->PageControl1->currentWidget(), Child(*f, "tsFastEdit"));
    QCOMPARE(msgs_->others.size(), 1);
  }

  // The aid and dependant grids of a student being edited: the key of a stored row is fixed, the
  // key of a new row is typed; a key the student has already is refused with the module's
  // message (no database error), for every new row; the aid flags are check boxes.
  void supportAndDependentKeys_data() {
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("other");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("fresh");
    QTest::newRow("Support") << "grdSupport" << "SUPPID" << "SRP" << "RMT" << "BUKU";
    QTest::newRow("Dependent") << "grdDepend" << "DEPDIC" << "DEPDNAME" << "D1" << "D2";
  }
  void supportAndDependentKeys() {
    QFETCH(QString, grid);
    QFETCH(QString, key);
    QFETCH(QString, other);
    QFETCH(QString, stored);
    QFETCH(QString, fresh);
    exec(QStringLiteral("INSERT INTO SuppTrx (StuID, SuppID, SRP) VALUES ('A1', 'RMT', 1)"));
    exec(QStringLiteral("INSERT INTO DepdTrx (StuID, DepdIC, DepdName) VALUES ('A1', 'D1', 'ADIK')"));
    auto f = openForm();
    QVERIFY(f->Data().tblStu->Locate(QStringLiteral("CODE"), QStringLiteral("A1")));
    auto* g = Child<DBGrid>(*f, qPrintable(grid));
    Dataset* ds = g->DataSet();
    Child<QTabWidget>(*f, "PageControl2")->setCurrentWidget(g->parentWidget());
    QCOMPARE(ds->RecordCount(), 1);
    QVERIFY(!CellEditable(g, key));  // browsing
    QVERIFY(f->DBNavigator1->BtnClick(NavBtn::nbEdit));
    QVERIFY(g->Editing());
    QVERIFY(!CellEditable(g, key));  // a stored row, the student edited
    QVERIFY(CellEditable(g, other));
    if (grid == QLatin1String("grdSupport")) {
      for (const char* flag : {"SRP", "SR1", "SR2", "SR3", "SR4", "SR5", "SR6"}) QVERIFY2(g->IsCheckBoxField(QString::fromLatin1(flag)), flag);
      QVERIFY(g->CellEditorOf(key));  // the aid code through its lookup
    }
    const auto insertRow = [&] {
      g->setFocus();
      QTest::keyClick(g, Qt::Key_Insert);
      QCOMPARE(ds->State(), DataSetState::Insert);
      QVERIFY(CellEditable(g, key));  // the new row's key is typed
    };
    const auto typeKey = [&](const QString& value) {
      g->SetSelectedField(key);
      TypeCell(g, value.toLower());
    };
    insertRow();
    typeKey(stored);
    QCOMPARE(msgs_->errors, QStringList{QStringLiteral("Record Already Exist !")});
    QVERIFY(ds->FieldByName(key).IsNull());
    typeKey(fresh);
    QCOMPARE(ds->FieldByName(key).AsString(), fresh);
    QCOMPARE(msgs_->Texts.size(), 1);
    Child(*f, "cboKelas")->setFocus();  // leaves the grid: the row is posted
    QCOMPARE(ds->State(), DataSetState::Browse);
    QVERIFY(!CellEditable(g, key));
    // The next new row is checked as well, against both.
    insertRow();
    typeKey(stored);
    typeKey(fresh);
    QCOMPARE(msgs_->errors, QStringList(3, QStringLiteral("Record Already Exist !")));
    QVERIFY(ds->FieldByName(key).IsNull());
    ds->Cancel();
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ") + (grid == QLatin1String("grdSupport") ? QStringLiteral("SuppTrx") : QStringLiteral("DepdTrx"))), 2);
    f->Data().tblStu->Cancel();
  }

  // A new aid row whose post is refused (no code) keeps the focus in its grid.
  void supportRefusedPostKeepsFocus() {
    auto f = openForm();
    QVERIFY(f->Data().tblStu->Locate(QStringLiteral("CODE"), QStringLiteral("A1")));
    auto* g = Child<DBGrid>(*f, "grdSupport");
    Child<QTabWidget>(*f, "PageControl2")->setCurrentWidget(g->parentWidget());
    QVERIFY(f->DBNavigator1->BtnClick(NavBtn::nbEdit));
    g->setFocus();
    QTest::keyClick(g, Qt::Key_Insert);
    g->DataSet()->FieldByName(QStringLiteral("SRP")).SetValue(1);
    Child(*f, "cboKelas")->setFocus();
    QCOMPARE(msgs_->errors, QStringList{QStringLiteral("Code Cannot Be Blank !")});
    QCOMPARE(g->DataSet()->State(), DataSetState::Insert);
    QVERIFY(HasFocus(g));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SuppTrx")), 0);
    g->DataSet()->Cancel();
    f->Data().tblStu->Cancel();
  }

  // While a student is edited: leaving Nationality on a nation whose SMM is "2" goes to "Place of
  // Birth"; leaving Hostel Type on a type whose SMM is "A4" or above goes to OKU; leaving OKU
  // unchecked goes to "Career". Browsing, the focus goes where the user puts it.
  void focusJumps() {
    auto f = openForm();
    QVERIFY(f->Data().tblStu->Locate(QStringLiteral("CODE"), QStringLiteral("A1")));
    auto* pages = Child<QTabWidget>(*f, "PageControl2");
    QWidget* name = ControlOf(*f, QStringLiteral("NAME"));
    QWidget* nation = ControlOf(*f, QStringLiteral("NATION"));
    QWidget* birthPlace = ControlOf(*f, QStringLiteral("BAREA"));
    QWidget* hostel = ControlOf(*f, QStringLiteral("HOS_TYPE"));
    QWidget* oku = ControlOf(*f, QStringLiteral("OKU"));
    QWidget* career = ControlOf(*f, QStringLiteral("JOBTYPE"));
    QVERIFY(name && nation && birthPlace && hostel && oku && career);
    QVERIFY(f->DBNavigator1->BtnClick(NavBtn::nbEdit));
    Dataset* s = f->Data().tblStu;

    s->FieldByName(QStringLiteral("NATION")).SetValue(QStringLiteral("WARGANEGARA"));
    nation->setFocus();
    name->setFocus();
    QVERIFY(HasFocus(name));
    s->FieldByName(QStringLiteral("NATION")).SetValue(QStringLiteral("BUKAN"));
    nation->setFocus();
    name->setFocus();
    QVERIFY(HasFocus(birthPlace));

    for (int i = 0; i < pages->count(); ++i)
      if (pages->widget(i)->isAncestorOf(hostel)) pages->setCurrentIndex(i);
    s->FieldByName(QStringLiteral("HOS_TYPE")).SetValue(QStringLiteral("B"));
    hostel->setFocus();
    name->setFocus();
    QVERIFY(HasFocus(name));
    s->FieldByName(QStringLiteral("HOS_TYPE")).SetValue(QStringLiteral("A"));
    hostel->setFocus();
    name->setFocus();
    QVERIFY(HasFocus(oku));
    // OKU still unchecked: on to the career.
    name->setFocus();
    QVERIFY(HasFocus(career));
    s->FieldByName(QStringLiteral("OKU")).SetValue(1);
    oku->setFocus();
    name->setFocus();
    QVERIFY(HasFocus(name));

    // The parent's nationality, where the parent panel has it: to "Nationality Cert#".
    if (QWidget* pNation = ControlOf(*f, QStringLiteral("NATION"), true)) {
      QWidget* cert = ControlOf(*f, QStringLiteral("NACERT"), true);
      QVERIFY(cert);
      f->bBtnFatherClick();
      QCOMPARE(f->Data().tblParent->State(), DataSetState::Insert);
      f->Data().tblParent->FieldByName(QStringLiteral("NATION")).SetValue(QStringLiteral("BUKAN"));
      pNation->setFocus();
      ControlOf(*f, QStringLiteral("NAME"), true)->setFocus();
      QVERIFY(HasFocus(cert));
      f->Data().tblParent->Cancel();
    }
    s->Cancel();

    QVERIFY(msgs_->Texts.isEmpty());
  }
};

QV_REGISTER_TEST(tst_kdStuFE)
#include "tst_kdStuFE.moc"
