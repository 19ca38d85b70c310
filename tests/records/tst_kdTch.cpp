// The teacher window, offscreen, on a real embedded school: reached under its menu name, the
// status switch with its search list, filter and total, a new teacher through the navigator
// with his login account, the inner pages that stay usable while browsing, the lookup-code
// check on leaving a combo, and the security check that leaves a teacher his own record only.
#include <QGroupBox>
#include <QPushButton>
#include <QImage>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTest>
#include <memory>
#include <optional>

#include "framework/FormFuc.h"
#include "framework/LookCboDlg.h"
#include "framework/SysMems.h"
#include "framework/kvMainDm.h"
#include "framework/kvSchema.h"
#include "platform/data/SqlDataset.h"
#include "platform/widgets/DBEdits.h"
#include "platform/widgets/DBNavigator.h"
#include "records/RecordsForms.h"
#include "framework/PhotoBox.h"
#include "records/kdTch.h"
#include "records/kdTchDm.h"
#include "platform/data/Errors.h"
#include "records/TchLsData.h"
#include "records/kdTchLs.h"
#include "platform/data/Dataset.h"
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include "framework/RbRepIO.h"
#include "platform/report/DatasetPipeline.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/ReportRenderer.h"
#include <QListWidget>
#include "shell/FormRegistry.h"
#include "tests/framework/tst_SchemaSupport.h"
#include "tests/support/FbTestDb.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/TestSupport.h"

using namespace qv::widgets;

class tst_kdTch : public QObject {
  Q_OBJECT
  std::optional<qvtest::TestSysMem> sysmem_;
  std::unique_ptr<qvtest::FbTestDb> testDb_;
  std::unique_ptr<TdmMain> dm_;
  std::optional<qvtest::MessageRecorder> msgs_;

  void exec(const QString& sql) { dm_->db->ExecuteNonQuery(sql); }
  int count(const QString& sql) { return dm_->db->Scalar(sql).toInt(); }
  std::unique_ptr<TfrmTch> openForm() {
    FormFactory make = FindFormClass(QStringLiteral("frmTch"), *dm_);
    if (!make) return {};
    std::unique_ptr<TfrmTch> f(qobject_cast<TfrmTch*>(make(nullptr)));
    f->setAttribute(Qt::WA_DeleteOnClose, false);
    f->show();
    return f;
  }

 private Q_SLOTS:
  void initTestCase() {
    sysmem_.emplace();
    SysMem->WorkDate = QDate::currentDate();
    SysMem->DataPath = sysmem_->drive.path();
    testDb_ = qvtest::FbTestDb::Create(qvtest::FbTestDb::Mode::Embedded, QStringLiteral("tchform.fdb"));
    QVERIFY2(testDb_, qPrintable(qvtest::FbTestDb::SkipReason()));
    dm_ = std::make_unique<TdmMain>();
    dmMain = dm_.get();
    testDb_->Configure(*dm_->db);
    QV_GUARD(dm_->db->Connect());
    for (const char* t : {"Teacher", "Users", "UserRights", "SysConfig", "Class", "ClassD", "ExClass", "Subject",
                          "BkTrx", "Book", "Race", "Religion", "Nation", "State", "TchSess", "TchPos", "TscJob",
                          "TccJob", "HemJob", "TrxLog"})
      QV_GUARD(CreateTableFromStructure(*MakeTableDef(*FindSchemaTable(QString::fromLatin1(t))), *dm_->db));
    exec(QStringLiteral("INSERT INTO SysConfig (SecuChk, TESSTCH) VALUES (0, 0)"));
    exec(QStringLiteral("INSERT INTO Race (Code, Description) VALUES ('M', 'Melayu')"));
    exec(QStringLiteral("INSERT INTO Race (Code, Description) VALUES ('C', 'Cina')"));
    exec(QStringLiteral("INSERT INTO State (Code, Description) VALUES ('01', 'Johor')"));
    SetMainConnectionProvider([this] { return dm_->db; });
    RegisterRecordsForms();
  }
  void cleanupTestCase() {
    SetMainConnectionProvider({});
    dm_.reset();
    testDb_.reset();
    sysmem_.reset();
  }
  void init() {
    msgs_.emplace();
    SysMem->UserCode = QStringLiteral("SUP");
    SysMem->Supervisor = true;
    SysMem->ServiceUser = false;
    for (const char* t : {"Teacher", "Users", "UserRights"}) exec(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
    exec(QStringLiteral("UPDATE SysConfig SET SecuChk = 0"));
    exec(QStringLiteral("INSERT INTO Teacher (Code, Name, Sex, IcNo, RegDate) VALUES ('T01', 'Ahmad', 'M', '1', '2020-01-10')"));
    exec(QStringLiteral("INSERT INTO Teacher (Code, Name, Sex, IcNo, RegDate) VALUES ('T02', 'Bakar', 'M', '2', '2020-01-10')"));
    exec(QStringLiteral("INSERT INTO Teacher (Code, Name, Sex, IcNo, RegDate, QDate) "
                        "VALUES ('T03', 'Chong', 'M', '3', '2020-01-10', '2023-12-31')"));
  }
  void cleanup() { msgs_.reset(); }

  void statusSwitchAndNewTeacher() {
    auto f = openForm();
    QVERIFY2(f, "frmTch is not registered");
    QCOMPARE(f->Rights, AllRights);
    QVERIFY(!f->rgStatus->isHidden());
    QVERIFY(f->rbCurrent->isChecked());
    QCOMPARE(f->dm->tblTch->RecordCount(), 2);
    QCOMPARE(f->edtTotal->text(), QStringLiteral("2"));
    QVERIFY(f->cboRace->findText(QStringLiteral("Melayu\tM")) >= 0);
    f->rbQuit->setChecked(true);
    QCOMPARE(f->dm->tblTch->RecordCount(), 1);
    QCOMPARE(f->dm->tblTch->FieldValue(QStringLiteral("CODE")).toString(), QStringLiteral("T03"));
    QCOMPARE(f->edtTotal->text(), QStringLiteral("1"));
    QVERIFY(f->dm->sqlLookup->SQL().contains(QStringLiteral("QDate is not null")));
    f->rbCurrent->setChecked(true);
    QCOMPARE(f->dm->tblTch->RecordCount(), 2);

    // Browsing: only the information pages are usable.
    f->PageControl1->setCurrentWidget(f->tsDetail);
    QVERIFY(!f->tsContact->isEnabled());
    QVERIFY(f->tsClass->isEnabled() && f->tsLibrary->isEnabled() && f->tsRemark->isEnabled());

    // A new teacher through the navigator.
    QVERIFY(f->DBNavigator1->BtnClick(NavBtn::nbInsert));
    QVERIFY(f->edtCode->isEnabled());
    QVERIFY(f->tsContact->isEnabled());
    Dataset* t = f->dm->tblTch;
    t->FieldByName(QStringLiteral("CODE")).SetValue(QStringLiteral("T09"));
    t->FieldByName(QStringLiteral("NAME")).SetValue(QStringLiteral("Siti"));
    t->FieldByName(QStringLiteral("SEX")).SetValue(QStringLiteral("F"));
    t->FieldByName(QStringLiteral("ICNO")).SetValue(QStringLiteral("9"));
    // A code its lookup table does not hold is refused on leaving the combo.
    f->cboState->SetText(QStringLiteral("99"));
    QVERIFY(!f->cboNationExit(f->cboState));
    QCOMPARE(msgs_->errors.last(), QStringLiteral("Code 99 Not Found !"));
    f->cboState->SetText(QStringLiteral("01"));
    QVERIFY(f->cboNationExit(f->cboState));
    QVERIFY(f->DBNavigator1->BtnClick(NavBtn::nbPost));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Teacher WHERE Code = 'T09'")), 1);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Users WHERE Code = 'T09'")), 1);
    QCOMPARE(f->edtTotal->text(), QStringLiteral("3"));
    QVERIFY(!f->edtCode->isEnabled());
  }

  void photoSavedAtOnce() {
    auto f = openForm();
    QVERIFY(f);
    QVERIFY(f->dm->tblTch->Locate(QStringLiteral("CODE"), QStringLiteral("T01")));
    const QString src = sysmem_->drive.filePath(QStringLiteral("pick.jpg"));
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(Qt::red);
    QVERIFY(img.save(src, "JPG"));
    auto* box = f->findChild<TPhotoBox*>(QStringLiteral("imgTch"));
    QVERIFY(box);
    box->ChoosePicture = [src] { return src; };
    QVERIFY(!box->ChangePhoto());  // browsing: nothing
    QVERIFY(!QFile::exists(TdmTch::PhotoFileName(QStringLiteral("T01"))));
    f->dm->tblTch->Edit();
    QVERIFY(box->ChangePhoto());
    QVERIFY(QFile::exists(TdmTch::PhotoFileName(QStringLiteral("T01"))));
    f->dm->tblTch->Cancel();
    QVERIFY(QFile::exists(TdmTch::PhotoFileName(QStringLiteral("T01"))));
  }

  void ownRecordOnlyUnderSecurityCheck() {
    exec(QStringLiteral("UPDATE SysConfig SET SecuChk = 1"));
    exec(QStringLiteral("INSERT INTO UserRights (Code, FormName, Rights) VALUES ('T02', 'FRMTCH', 2)"));
    SysMem->Supervisor = false;
    SysMem->UserCode = QStringLiteral("T02");
    auto f = openForm();
    QVERIFY(f);
    QVERIFY(f->rgStatus->isHidden());
    QCOMPARE(f->dm->tblTch->RecordCount(), 1);
    QCOMPARE(f->dm->tblTch->FieldValue(QStringLiteral("CODE")).toString(), QStringLiteral("T02"));
    QVERIFY(!f->DBNavigator1->BtnClick(NavBtn::nbInsert));  // no add right
  }

  // The teacher listing: headmasters only at first; the work table with descriptions, L/P and
  // the position order; a multi selection needs a choice.
  void teacherListing() {
    exec(QStringLiteral("DELETE FROM TchPos"));
    exec(QStringLiteral("INSERT INTO TchPos (Code, Description, OrdNum) VALUES ('GB', 'Guru Besar', 1)"));
    exec(QStringLiteral("INSERT INTO TchPos (Code, Description, OrdNum) VALUES ('GK', 'Guru Kanan', 2)"));
    exec(QStringLiteral("UPDATE Teacher SET TchType = 'T', PosTitle = 'GK', Sex = 'F', State = '01', Race = 'C' WHERE Code = 'T01'"));
    exec(QStringLiteral("UPDATE Teacher SET TchType = 'G', PosTitle = 'GB' WHERE Code = 'T02'"));
    QVERIFY(FormClassRegistered(QStringLiteral("repTchLs")));
    TrepTchLs r(*dm_);
    QCOMPARE(r.findChild<QListWidget*>("lstType")->item(0)->checkState(), Qt::Checked);
    for (int i = 1; i < r.findChild<QListWidget*>("lstType")->count(); ++i) QCOMPARE(r.findChild<QListWidget*>("lstType")->item(i)->checkState(), Qt::Unchecked);
    QCOMPARE(r.findChild<QComboBox*>("cboFromCode")->currentText(), QStringLiteral("T01"));
    QCOMPARE(r.findChild<QComboBox*>("cboToCode")->currentText(), QStringLiteral("T03"));
    // The builder, without the window: the window's default criteria, every value bound.
    TTchLsCriteria c = r.Criteria();
    QVariantMap params;
    QCOMPARE(TTchLsData::MasterSQL(c, &params),
             QStringLiteral("SELECT * FROM Teacher WHERE Code BETWEEN :sFromCode AND :sToCode AND TchType IN (:sType0) "
                            "AND QDate is null Order by Code"));
    QCOMPARE(params.value(QStringLiteral("sType0")).toString(), QStringLiteral("G"));
    TTchLsData data(dm_->db, dm_.get());
    QV_GUARD(data.Build(c));
    MemDataset& w = *data.Master();
    QCOMPARE(w.RecordCount(), 1);
    QCOMPARE(w.FieldValue(QStringLiteral("CODE")).toString(), QStringLiteral("T02"));
    // Teachers of every type, by position.
    c.Types = QStringList{QStringLiteral("G"), QStringLiteral("T")};
    c.OrderBy = TTchLsCriteria::Order::Position;
    QV_GUARD(data.Build(c));
    QCOMPARE(w.RecordCount(), 2);
    QCOMPARE(w.FieldValue(QStringLiteral("CODE")).toString(), QStringLiteral("T02"));
    w.Next();
    QCOMPARE(w.FieldValue(QStringLiteral("CODE")).toString(), QStringLiteral("T01"));
    QCOMPARE(w.FieldValue(QStringLiteral("SEX")).toString(), QStringLiteral("P"));
    QCOMPARE(w.FieldValue(QStringLiteral("STATE")).toString(), QStringLiteral("Johor"));
    QCOMPARE(w.FieldValue(QStringLiteral("RACE")).toString(), QStringLiteral("Cina"));
    QCOMPARE(w.FieldValue(QStringLiteral("POSITION")).toInt(), 2);
    // The range check.
    c.FromCode = QStringLiteral("T03");
    c.ToCode = QStringLiteral("T01");
    try {
      data.Build(c);
      QFAIL("an inverted range was built");
    } catch (const EQuorvelError& e) {
      QCOMPARE(e.Message(), QStringLiteral("Invalid Range For Teacher ID"));
    }
    // Multi selection: the chosen codes, bound; none chosen stops with a message.
    r.findChild<QCheckBox*>("chkMulti")->click();
    QVERIFY(!r.findChild<QComboBox*>("cboStatus")->isEnabled() && !r.findChild<QListWidget*>("lstType")->isEnabled());
    r.btnPrintClick(r.btnPreview);
    QCOMPARE(msgs_->errors.last(), QStringLiteral("No Record to print !!!"));
    r.findChild<QListWidget*>("lstMulti")->item(1)->setSelected(true);
    c = r.Criteria();
    QCOMPARE(TTchLsData::MasterSQL(c, &params), QStringLiteral("SELECT * FROM Teacher WHERE Code IN (:sCode0) Order by Code"));
    QCOMPARE(params.value(QStringLiteral("sCode0")).toString(), QStringLiteral("T02"));
    QV_GUARD(data.Build(c));
    QCOMPARE(w.RecordCount(), 1);
    // The factory layouts are there and render the work table.
    QFile layouts(QStringLiteral(":/reports/TeacherListing.json"));
    QVERIFY(layouts.open(QIODevice::ReadOnly));
    QString error;
    const auto entries = ParseLayoutFile(layouts.readAll(), &error);
    QVERIFY2(entries, qPrintable(error));
    QCOMPARE(entries->size(), 2);
    qv::report::DatasetPipeline master(QStringLiteral("plMaster"), data.Master());
    qv::report::DatasetPipeline vars(QStringLiteral("plRepVar"), r.tblRepVar);
    for (const TRbLayoutEntry& e : *entries) {
      QCOMPARE(e.Folder, QStringLiteral("Teacher Listing"));
      auto layout = qv::report::ReportLayout::fromJsonBytes(e.Template, &error);
      QVERIFY2(layout, qPrintable(error));
      qv::report::ReportRenderer renderer(*layout);
      renderer.addPipeline(&master);
      renderer.addPipeline(&vars);
      qv::report::RenderedReport doc;
      QVERIFY2(renderer.render(doc), qPrintable(renderer.error()));
      QVERIFY(!doc.pages.isEmpty());
    }
  }
};

QV_REGISTER_TEST(tst_kdTch)
#include "tst_kdTch.moc"
