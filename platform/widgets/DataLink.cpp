#include "DataLink.h"

#include <QApplication>
#include <QWidget>

#include "platform/widgets/MsgDlg.h"

namespace qv::widgets {

void ReportCurrentException() {
  try {
    throw;
  } catch (const EAbort&) {
  } catch (const ERightsError& e) {
    MessageDlg(TMsgKind::Information, e.Message());
  } catch (const EQuorvelError& e) {
    // One sentence; what a developer needs (the database's text, the statement) in the details.
    SetMessageDetails(e.Details());
    try {
      MessageDlg(TMsgKind::Error, e.Message());
    } catch (...) {
      SetMessageDetails({});
      throw;
    }
    SetMessageDetails({});
  } catch (const std::exception& e) {
    MessageDlg(TMsgKind::Error, QString::fromLocal8Bit(e.what()));
  }
}

bool Guarded(const std::function<void()>& action) {
  try {
    action();
    return true;
  } catch (...) {
    ReportCurrentException();
    return false;
  }
}

FieldLink::FieldLink(QWidget* control) : QObject(control), control_(control) {}

void FieldLink::SetDataSource(DataSource* source) {
  if (source_ == source) return;
  source_ = source;
  bind();
}

void FieldLink::SetDataField(const QString& name) {
  fieldName_ = name;
  bind();
}

Field* FieldLink::GetField() const {
  Dataset* ds = DataSet();
  if (!ds || fieldName_.isEmpty()) return nullptr;
  return ds->FindField(fieldName_);
}

bool FieldLink::CanModify() const {
  Dataset* ds = DataSet();
  Field* f = GetField();
  return ds && f && ds->Active() && !ds->ReadOnly() && !f->ReadOnly && f->IsDataField() &&
         (!source_ || source_->AutoEdit || ds->IsEditing());
}

bool FieldLink::Edit() {
  Dataset* ds = DataSet();
  if (!ds || !ds->Active()) return false;
  if (ds->IsEditing()) return true;
  // The control keeps what the user just typed or chose while the dataset goes into edit, and
  // the focus: a window that sends it elsewhere when a row begins (its key field, say) would
  // have the next keystrokes land in another field.
  QPointer<QWidget> typing = QApplication::focusWidget();
  if (typing && typing != control_ && !control_->isAncestorOf(typing)) typing = nullptr;
  writing_ = true;
  const bool ok = Guarded([&] { ds->Edit(); });
  writing_ = false;
  if (ok && typing && QApplication::focusWidget() != typing && typing->isEnabled() && typing->isVisible())
    typing->setFocus(Qt::OtherFocusReason);
  return ok && ds->IsEditing();
}

bool FieldLink::Commit() {
  if (!Modified || !OnUpdateData || !GetField()) return true;
  if (Unchanged && Unchanged()) {
    Modified = false;
    return true;
  }
  writing_ = true;
  const bool ok = Guarded([&] {
    if (!Editing()) DataSet()->Edit();
    OnUpdateData();
  });
  writing_ = false;
  if (ok) {
    Modified = false;
    reload();
  }
  return ok;
}

void FieldLink::reload() {
  if (writing_) return;
  Modified = false;
  if (OnDataChange) OnDataChange();
}

void FieldLink::bind() {
  for (const auto& c : conns_) disconnect(c);
  conns_.clear();
  if (source_) {
    conns_ << connect(source_, &DataSource::DataChanged, this, [this](Field* f) {
      if (!f || f == GetField()) reload();
    });
    conns_ << connect(source_, &DataSource::StateChanged, this, [this] {
      if (!Editing()) Modified = false;
      if (OnStateChange) OnStateChange();
      reload();
    });
    conns_ << connect(source_, &DataSource::UpdateData, this, [this] {
      // Before a post: the pending text reaches the field (a refusal throws to the post).
      if (Modified && Unchanged && Unchanged()) Modified = false;
      if (Modified && OnUpdateData && GetField()) {
        writing_ = true;
        try {
          OnUpdateData();
        } catch (...) {
          writing_ = false;
          throw;
        }
        writing_ = false;
        Modified = false;
      }
    });
    if (Dataset* ds = DataSet())
      conns_ << connect(ds, &Dataset::FocusControlRequested, this, [this](Field* f) {
        if (f && f == GetField() && control_->isEnabled()) control_->setFocus(Qt::OtherFocusReason);
      });
  }
  if (OnStateChange) OnStateChange();
  reload();
}

}  // namespace qv::widgets
