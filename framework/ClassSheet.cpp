/*
 * Builds the data-bound controls of a class sheet. TSubjectSheetHeader lays the class, subject and
 * year editors out on the panel's grid and sets ShownOnly edits beside the codes for their
 * descriptions. TBoundSpin works through its link in both directions: a field change is loaded
 * into the box, and a change in the box is offered to the link, which may refuse it.
 */
#include "ClassSheet.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "framework/FieldBinding.h"
#include "framework/LookCboDlg.h"
#include "platform/widgets/DBEdits.h"
#include "platform/widgets/Tag.h"

using qv::widgets::DBComboBox;
using qv::widgets::DBEdit;
using qv::widgets::FieldLink;
using qv::widgets::SetTag;

// Read-only stops typing, and the focus policy makes both Tab and mouse clicks pass the edit by.
DBEdit* ShownOnly(QWidget* parent, const char* field, const char* name) {
  auto* e = Named(Bound(new DBEdit(parent), field), name);
  e->setReadOnly(true);
  e->setFocusPolicy(Qt::NoFocus);
  SetTag(e, 99);
  return e;
}

TBoundSpin::TBoundSpin(int low, int high, QWidget* parent) : QSpinBox(parent), link_(new FieldLink(this)) {
  setRange(low, high);
  setSingleStep(1);
  link_->OnDataChange = [this] {
    // setValue emits valueChanged before it returns. The flag keeps the handler below from taking
    // the mere display of a record as an edit.
    loading_ = true;
    Field* f = link_->GetField();
    // A null field or an inactive link shows the low end; because loading_ is set, that number is
    // not written to the field.
    setValue(f && link_->Active() && !f->IsNull() ? f->AsInteger() : minimum());
    loading_ = false;
  };
  link_->OnUpdateData = [this] {
    if (Field* f = link_->GetField()) f->SetValue(value());
  };
  link_->OnStateChange = [this] { setReadOnly(!link_->CanModify()); };
  connect(this, &QSpinBox::valueChanged, this, [this] {
    // The link must agree to a change before it is marked as modified and committed.
    if (loading_ || !link_->GetField() || !link_->BeginChange()) return;
    link_->Modified = true;
    // When the commit is refused, the box is loaded from the field again so that it does not go on
    // showing a value the field did not take.
    if (!link_->Commit()) link_->OnDataChange();
  });
}

TSubjectSheetHeader::TSubjectSheetHeader(QWidget* panel, int codeWidth, int cdescWidth)
    : Panel(panel), Grid(new QGridLayout(panel)) {
  Class = Named(Bound(new DBComboBox(panel), "Class"), "cboClass");
  SetTag(Class, -1);
  ClassDesc = ShownOnly(panel, "ClassDesc", "edtCDesc");
  Label(QStringLiteral("Class"), Class, 0, 0);
  Grid->addWidget(Class, 0, 1);
  Grid->addWidget(ClassDesc, 0, 2, 1, 2);

  Subject = Named(Bound(new TLookupComboDlg(panel), "Subject"), "cboSubject");
  Subject->LookupField = QStringLiteral("Code");
  Subject->NotFoundLabel = QStringLiteral("Code");
  Subject->Caption = QStringLiteral("Lookup Subject");
  Subject->Selected = {{QStringLiteral("Code"), codeWidth, QStringLiteral("Code")},
                       {QStringLiteral("Description"), 35, QStringLiteral("Description")},
                       {QStringLiteral("CDesc"), cdescWidth, QStringLiteral("CDesc")}};
  Subject->Edit()->setMaxLength(6);
  // textEdited fires for the user's typing only, so the setText below does not call this handler
  // again. setText moves the cursor to the end, hence the saved position: typing b between A and C
  // gives ABC with the cursor still after the B.
  QObject::connect(Subject->Edit(), &QLineEdit::textEdited, Subject->Edit(), [e = Subject->Edit()](const QString& t) {
    if (t != t.toUpper()) {
      const int pos = e->cursorPosition();
      e->setText(t.toUpper());
      e->setCursorPosition(pos);
    }
  });
  SetTag(Subject, 1);
  SubjName = ShownOnly(panel, "SubjName", "edtSubjName");
  SubjCName = ShownOnly(panel, "SubjCName", "edtSubjCName");
  Label(QStringLiteral("Subject"), Subject, 1, 0);
  Grid->addWidget(Subject, 1, 1);
  Grid->addWidget(SubjName, 1, 2);
  Grid->addWidget(SubjCName, 1, 3);

  TestYear = Named(Bound(new DBEdit(panel), "TestYear"), "edtTestYear");
  TestYear->SetPicture(QStringLiteral("####"));
  TestYear->setMaxLength(4);
  SetTag(TestYear, 1);
  Label(QStringLiteral("Year"), TestYear, 2, 0);
  Grid->addWidget(TestYear, 2, 1);
  for (QWidget* w : std::initializer_list<QWidget*>{Class, Subject, TestYear}) w->setMaximumWidth(140);
  // Spare width goes to the name columns, two parts to column 2 and one to column 3, while the
  // code boxes stay at 140 pixels or less.
  Grid->setColumnStretch(2, 2);
  Grid->setColumnStretch(3, 1);
}

void TSubjectSheetHeader::Label(const QString& caption, QWidget* buddy, int row, int col) {
  auto* l = new QLabel(caption, Panel);
  l->setBuddy(buddy);
  Grid->addWidget(l, row, col);
}
