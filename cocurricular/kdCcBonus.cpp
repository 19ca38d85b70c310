/*
 * Lists the students of one class in a memory table, lets the user edit the bonus in the grid and
 * writes the bonuses back to the Student table. Generate fills the table through Students, and
 * Post reads it back row by row and passes the list to PostBonuses. The Changed flag ties the
 * steps together: a posted grid row sets it, while Generate, Post and a change of class clear it,
 * and closing the window asks when it is set. Post is enabled only while generated rows are
 * listed, so a class must be generated before anything can be written.
 */
#include "kdCcBonus.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

#include "framework/LookCbo.h"
#include "framework/ProgressDlg.h"
#include "framework/kvMainDm.h"
#include "platform/data/DataSource.h"
#include "platform/data/Dataset.h"
#include "platform/db/Connection.h"
#include "platform/widgets/BusyCursor.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBNavigator.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/MsgDlg.h"
#include "platform/widgets/PictureMask.h"
#include "platform/widgets/Tag.h"
#include "framework/kvStdFuc.h"

using namespace qv::widgets;

// The SELECT columns are read by position into TStudentBonus, so the column list and the field
// order of the struct must change together. A NULL group drops the student just as an empty one
// does, because NULL <> '' is not true in SQL.
QList<TfrmCcBonus::TStudentBonus> TfrmCcBonus::Students(DbConnection& db, const QString& cls) {
  QList<TStudentBonus> out;
  QSqlQuery q = db.Execute(QStringLiteral("SELECT Code, Name, CName, Sex, Class, SeqNo, ExBonus FROM Student "
                                          "WHERE QDate IS NULL AND GYear=0 "
                                          "AND ExC1<>'' AND ExC2<>'' AND ExC3<>'' "
                                          "AND Class=? ORDER BY Class, SeqNo"),
                           {cls});
  while (q.next())
    out.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                q.value(4).toString(), q.value(5).toInt(), q.value(6).toInt()});
  return out;
}

// Updates each row by student code inside one transaction. The right is checked before the test
// for an empty list, so a login without it is refused even when there is nothing to write.
void TfrmCcBonus::PostBonuses(DbConnection& db, const TSessionInfo& session, const QList<TStudentBonus>& rows,
                              const std::function<void(int, const TStudentBonus&)>& progress) {
  RequireProcessRight(db, session, QStringLiteral("frmCcBonus"));
  if (rows.isEmpty()) return;
  // Commit is reached only after the last update. An exception on the way leaves the function
  // without it, and the guard then ends the transaction with nothing written.
  TransactionGuard tx(db);
  int done = 0;
  for (const TStudentBonus& r : rows) {
    // Called before the update with the number of rows already written, so the first row reports 0
    // and the last of 40 reports 39.
    if (progress) progress(done, r);
    db.ExecuteNonQuery(QStringLiteral("UPDATE Student SET ExBonus=? WHERE Code=?"), {r.Bonus, r.Code});
    ++done;
  }
  tx.Commit();
}

TfrmCcBonus::TfrmCcBonus(TdmMain& main, QWidget* owner) : Tfrm(owner), main_(main) {
  setObjectName(QStringLiteral("frmCcBonus"));
  setWindowTitle(QStringLiteral("Edit Co-Curriculum Bonus"));
  SetPosition(TPosition::poScreenCenter);
  resize(820, 520);

  // The class table is opened before the lookup box below is attached to it.
  if (main_.db && main_.db->Connected()) Guarded([this] { main_.OpenOrRefresh({main_.tblClass}); });
  cboClass = new TLookupCombo(this);
  cboClass->setObjectName(QStringLiteral("cboClass"));
  cboClass->SetLookupTable(main_.tblClass);
  cboClass->LookupField = QStringLiteral("Code");
  cboClass->Caption = QStringLiteral("Lookup Class");
  cboClass->Selected = {{QStringLiteral("Code"), 6, QStringLiteral("Code")},
                        {QStringLiteral("Description"), 30, QStringLiteral("Description")}};
  cboClass->UnboundDisplayLabel = QStringLiteral("Class");
  cboClass->NotFoundLabel = QStringLiteral("Class");
  cboClass->Validation = false;  // the window's own check on leaving (cboClassExit)
  cboClass->Edit()->setValidator(new PictureValidator(QStringLiteral("*!"), cboClass->Edit()));
  cboClass->Edit()->setMaxLength(2);
  // The filter lets eventFilter see the box lose focus, which is when the class is checked.
  cboClass->Edit()->installEventFilter(this);

  tblStuCc = new MemDataset(this);
  tblStuCc->setObjectName(QStringLiteral("tblStuCc"));
  // btnGenClick appends its values by position, so these fields must keep the order code, name,
  // Chinese name, sex, class, seat and bonus.
  tblStuCc->AddField(QStringLiteral("CODE"), FieldType::String, 10, true);
  tblStuCc->AddField(QStringLiteral("NAME"), FieldType::String, 70);
  tblStuCc->AddField(QStringLiteral("CNAME"), FieldType::String, 12);
  tblStuCc->AddField(QStringLiteral("SEX"), FieldType::String, 1);
  tblStuCc->AddField(QStringLiteral("CLASS"), FieldType::String, 2);
  tblStuCc->AddField(QStringLiteral("SEQNO"), FieldType::Integer);
  tblStuCc->AddField(QStringLiteral("BONUS"), FieldType::Smallint);
  tblStuCc->CreateDataSet();
  // This is the one place that sets Changed, so an edit counts once its row is posted, not while
  // it is still being typed.
  tblStuCc->BeforePost = [this](Dataset&) { Changed = true; };
  dsStuCc = new DataSource(tblStuCc, this);

  grdDetail = new DBGrid(this);
  grdDetail->setObjectName(QStringLiteral("grdDetail"));
  grdDetail->EnterMovesCells = true;
  grdDetail->AllowInsert = false;
  grdDetail->AllowDelete = false;
  SetTag(grdDetail, 99);
  grdDetail->SetDataSource(dsStuCc);
  // The first six columns are read-only and only BONUS can be edited.
  grdDetail->SetColumns({{QStringLiteral("CODE"), 12, QStringLiteral("Student ID"), true},
                         {QStringLiteral("NAME"), 40, QStringLiteral("Name"), true},
                         {QStringLiteral("CNAME"), 12, QStringLiteral("(Chinese)"), true},
                         {QStringLiteral("SEX"), 1, QStringLiteral("Sex"), true},
                         {QStringLiteral("CLASS"), 5, QStringLiteral("Class"), true},
                         {QStringLiteral("SEQNO"), 4, QStringLiteral("Seq#"), true},
                         {QStringLiteral("BONUS"), 5, QStringLiteral("Bonus")}});
  // Matches the six read-only columns, so BONUS is the first one that scrolls. Adding a column
  // before it means changing this number too.
  grdDetail->SetFixedCols(6);

  DBNavigator2 = new DBNavigator(this);
  DBNavigator2->setObjectName(QStringLiteral("DBNavigator2"));
  DBNavigator2->SetVisibleButtons({NavBtn::nbFirst, NavBtn::nbPrior, NavBtn::nbNext, NavBtn::nbLast});
  DBNavigator2->SetDataSource(dsStuCc);
  btnGen = new QPushButton(QStringLiteral("&Generate"), this);
  btnGen->setObjectName(QStringLiteral("btnGen"));
  btnPost = new QPushButton(QStringLiteral("&Post"), this);
  btnPost->setObjectName(QStringLiteral("btnPost"));
  btnPost->setEnabled(false);
  sBtnClose = new QPushButton(QStringLiteral("Close"), this);
  sBtnClose->setObjectName(QStringLiteral("sBtnClose"));

  auto* top = new QHBoxLayout;
  auto* label = new QLabel(QStringLiteral("Class"), this);
  label->setBuddy(cboClass->Edit());
  top->addWidget(label);
  top->addWidget(cboClass);
  top->addWidget(btnGen);
  top->addWidget(btnPost);
  top->addStretch();
  top->addWidget(DBNavigator2);
  top->addWidget(sBtnClose);
  auto* root = new QVBoxLayout(this);
  root->addLayout(top);
  root->addWidget(grdDetail, 1);

  // textEdited fires only for typing by the user. A class picked from the lookup arrives through
  // the Changed signal below, so both are needed to drop the old list.
  connect(cboClass->Edit(), &QLineEdit::textEdited, this, [this] { cboClassChange(); });
  connect(cboClass, &TLookupComboDlg::Changed, this, [this] { cboClassChange(); });
  connect(btnGen, &QPushButton::clicked, this, [this] { Guarded([this] { btnGenClick(); }); });
  connect(btnPost, &QPushButton::clicked, this, [this] { Guarded([this] { btnPostClick(); }); });
  connect(sBtnClose, &QPushButton::clicked, this, &QWidget::close);
}

TfrmCcBonus::~TfrmCcBonus() = default;

// Runs the class check when the class box loses focus. Returning false does not swallow the event:
// Qt still delivers it to the box, and cboClassExit has by then asked for the focus back.
bool TfrmCcBonus::eventFilter(QObject* watched, QEvent* e) {
  if (watched == cboClass->Edit() && e->type() == QEvent::FocusOut && !cboClassExit())
    return false;
  return Tfrm::QWidget::eventFilter(watched, e);
}

// The listed rows belong to the class generated before, so they are dropped as soon as the class
// text changes; otherwise Post could write rows of a class no longer shown. Edits not yet posted
// go with them, without a question.
void TfrmCcBonus::cboClassChange() {
  // An open edit is cancelled first, so the table is in browse state when it is emptied.
  if (tblStuCc->IsEditing()) tblStuCc->Cancel();
  tblStuCc->EmptyDataSet();
  btnPost->setEnabled(false);
  Changed = false;
}

// An empty box passes, so the user can leave the field or close the window without choosing a
// class. Without a connection nothing can be looked up and the text passes as well.
bool TfrmCcBonus::cboClassExit() {
  const QString text = cboClass->Text().trimmed();
  if (text.isEmpty() || !main_.db || !main_.db->Connected()) return true;
  if (main_.db->Scalar(QStringLiteral("SELECT COUNT(*) FROM Class WHERE Code=?"), {text}).toInt() > 0) return true;
  ShowError(QStringLiteral("Class ") + text + QStringLiteral(" Not Found !"));
  cboClass->Edit()->setFocus();
  return false;
}

// Reads the class afresh from the database, so generating again replaces edits in the grid that
// were not posted with the stored bonuses.
void TfrmCcBonus::btnGenClick() {
  if (tblStuCc->IsEditing()) tblStuCc->Cancel();
  const QList<TStudentBonus> rows = Students(*main_.db, cboClass->Text().trimmed());
  // The grid is detached while the rows are replaced, so it does not follow each append.
  tblStuCc->DisableControls();
  tblStuCc->EmptyDataSet();
  for (const TStudentBonus& r : rows)
    tblStuCc->AppendRecord({r.Code, r.Name, r.CName, r.Sex, r.Class, r.SeqNo, r.Bonus});
  tblStuCc->First();
  tblStuCc->EnableControls();
  // A class with no matching students leaves Post disabled.
  btnPost->setEnabled(!rows.isEmpty());
  grdDetail->setFocus();
  // Cleared last, so whatever the fill set through BeforePost does not count as an edit by the
  // user.
  Changed = false;
}

void TfrmCcBonus::btnPostClick() {
  // The order matters: the text in the open cell goes to the record first, then the record is
  // posted. Reading the rows before both steps would miss the last bonus typed.
  grdDetail->CommitEditor();
  tblStuCc->CheckBrowseMode();  // a pending grid edit
  QList<TStudentBonus> rows;
  // Only code, class and bonus are carried over. PostBonuses needs the code and bonus, the
  // progress label the code and class, and the other fields stay empty.
  for (tblStuCc->First(); !tblStuCc->Eof(); tblStuCc->Next())
    rows.append({tblStuCc->FieldValue(QStringLiteral("CODE")).toString(), {}, {}, {},
                 tblStuCc->FieldValue(QStringLiteral("CLASS")).toString(), 0,
                 tblStuCc->FieldValue(QStringLiteral("BONUS")).toInt()});
  tblStuCc->First();
  {
    BusyCursor busy;
    TProgressDlg progress(this);
    progress.SetCaption(QStringLiteral("Post Co-Curriculum Bonus"));
    progress.SetLabel1(QStringLiteral("Updating......"));
    progress.Show();
    PostBonuses(*main_.db, main_.Session, rows, [&](int done, const TStudentBonus& r) {
      progress.SetLabel2(QStringLiteral("Class: ") + r.Class + QStringLiteral(", Student ID: ") + r.Code);
      // Integer percentage of the rows already written: 3 of 40 gives 300 / 40 = 7. The callback
      // runs only for an existing row, so the size is never zero here.
      progress.SetProgress(done * 100 / int(rows.size()));
    });
  }
  // Reached only when PostBonuses returned normally. After an error the rows, the enabled button
  // and Changed stay as they were, and the user can post again.
  tblStuCc->EmptyDataSet();
  btnPost->setEnabled(false);
  Changed = false;
}

void TfrmCcBonus::closeEvent(QCloseEvent* e) {
  // A row still being edited is posted first, so that BeforePost sets Changed and the question
  // below covers that row too.
  if (tblStuCc->IsEditing()) Guarded([this] { tblStuCc->Post(); });
  if (Changed && !AskYesNo(QStringLiteral("Changes have been made, exit anyway without post ?"))) {
    // Ignoring the event keeps the window open with its rows untouched.
    e->ignore();
    return;
  }
  Tfrm::closeEvent(e);
}
