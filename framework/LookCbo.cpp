#include "LookCbo.h"

#include "platform/data/SqlDataset.h"

TLookupCombo::TLookupCombo(QWidget* parent) : TLookupComboDlg(parent) {
  connect(edit_, &QLineEdit::editingFinished, this, [this] {
    // An unbound edit emptied while it holds a row shows that row's code again.
    if (!link_->GetField() && edit_->text().isEmpty() && HasRecord()) {
      edit_->setText(LookupFieldValue(LookupField).toString());
      unchecked_ = false;
    }
  });
}

void TLookupCombo::ReopenLookupTable() {
  // Only a dataset read from the database can be read again; an in-memory one is its own data.
  if (!qobject_cast<SqlDataset*>(table_.data())) return;
  QStringList names;
  QVariantList values;
  if (table_->Active() && !table_->IsEmpty()) {
    names = table_->FieldNames();
    for (int i = 0; i < table_->FieldCount(); ++i) values << table_->Fields(i).Value();
  }
  table_->Close();
  table_->Open();
  if (!names.isEmpty()) LocateByKeyValues(*table_, names.join(u';'), values);
}

void TLookupCombo::BeforeDropDown() {
  if (OnBeforeDropDown) OnBeforeDropDown();
  if (RefreshLookupTable) ReopenLookupTable();
}
