/*
 * Lays out the entry window for a teacher's reader sessions: date and activity join the base
 * form's key panel, and the grid lists the readers. The constructor builds the edits,
 * CreateDataModule makes the document and ties the edits and the activity lookup to it, and
 * SetupDetailGrid sets the columns.
 */
#include "kdRdMem.h"

#include <QGridLayout>
#include <QLabel>

#include "framework/FieldBinding.h"
#include "framework/LookCbo.h"
#include "framework/kvMainDm.h"
#include "platform/widgets/DBEdits.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/Tag.h"
#include "reading/kdRdMemDm.h"

using qv::widgets::SetTag;

TfrmRdMem::TfrmRdMem(TdmMain& main, QWidget* owner) : TfrmTeacherDoc(main, owner) {
  setObjectName(QStringLiteral("frmRdMem"));
  setWindowTitle(QStringLiteral("Reader Member Processing"));
  QGridLayout* g = KeyGrid();
  auto* dtpDocDate = Bound(new qv::widgets::DBDateEdit(Panel2), "Doc_Date");
  dtpDocDate->setObjectName(QStringLiteral("dtpDocDate"));
  SetTag(dtpDocDate, 1);
  // CreateDataModule uses this combo unchecked, so it must exist before that method runs.
  cboSubject = Bound(new TLookupCombo(Panel2), "Activity");
  cboSubject->setObjectName(QStringLiteral("cboSubject"));
  cboSubject->Caption = QStringLiteral("Lookup Activity");
  cboSubject->NotFoundLabel = QStringLiteral("Code");
  UpperCaseCode(cboSubject, 6);
  SetTag(cboSubject, 1);
  auto* lblDate = new QLabel(QStringLiteral("Date"), Panel2);
  lblDate->setBuddy(dtpDocDate);
  auto* lblActivity = new QLabel(QStringLiteral("Activity"), Panel2);
  lblActivity->setBuddy(cboSubject);
  // Date and activity take rows 1 and 2 of the key grid; row 0 is not touched here.
  g->addWidget(lblDate, 1, 0);
  g->addWidget(dtpDocDate, 1, 1);
  g->addWidget(lblActivity, 2, 0);
  g->addWidget(cboSubject, 2, 1);
  dtpDocDate->setMaximumWidth(160);
  cboSubject->setMaximumWidth(160);
  // The three columns are the document's key fields, the same ones its list query selects.
  dlgLookup->Selected = {{QStringLiteral("TCHID"), 12, QStringLiteral("Teacher ID")},
                         {QStringLiteral("DOC_DATE"), 10, QStringLiteral("Date")},
                         {QStringLiteral("ACTIVITY"), 10, QStringLiteral("Activity")}};
  FormCreate();
}

TfrmRdMem::~TfrmRdMem() = default;

void TfrmRdMem::CreateDataModule() {
  dm = new TdmRdMem(main_, this);
  SetDocument(dm);
  // Needs dm and its header source, so it follows the creation of the document.
  BindFields(this, dm->dsM);
  BindTeacher();
  // The activity table is opened or refreshed before the combo is pointed at it.
  main_.OpenOrRefresh({main_.tblActivity});
  cboSubject->SetLookupTable(main_.tblActivity);
  cboSubject->LookupField = QStringLiteral("Code");
  cboSubject->Selected = {{QStringLiteral("Code"), 10, QStringLiteral("Code")},
                          {QStringLiteral("Description"), 35, QStringLiteral("Description")},
                          {QStringLiteral("CDesc"), 10, QString()}};
}

void TfrmRdMem::SetupDetailGrid() {
  // The flag is false on the three columns to be typed, StuID, Listener and NumSess; the rest are
  // filled in for the user.
  SetStudentColumns({{QStringLiteral("ItemNo"), 6, QStringLiteral("No."), true},
                     {QStringLiteral("StuID"), 12, QStringLiteral("Student ID"), false},
                     {QStringLiteral("StuName"), 36, QStringLiteral("Student Name"), true},
                     {QStringLiteral("StuCName"), 10, QStringLiteral("Name"), true},
                     {QStringLiteral("Class"), 6, QStringLiteral("Class"), true},
                     {QStringLiteral("Listener"), 8, QStringLiteral("Listener"), false},
                     {QStringLiteral("NumSess"), 8, QStringLiteral("Session#"), false}},
                    5);
}
