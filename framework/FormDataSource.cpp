/*
 * Passes a data source's signals on to a form's callbacks while linked, and settles a pending edit
 * before the form goes on. SetLinked makes and drops the connections, and SetDataSource carries
 * the linked state over to the new source.
 */
#include "FormDataSource.h"

#include <QWidget>

#include "platform/widgets/MsgDlg.h"
#include "FormFuc.h"
#include "platform/core/Errors.h"

TFormDataSource::TFormDataSource(QObject* owner) : QObject(owner) {}

TFormDataSource::~TFormDataSource() { SetLinked(false); }

void TFormDataSource::SetDataSource(DataSource* source) {
  if (source == source_) return;
  const bool wasLinked = linked_;
  SetLinked(false);
  source_ = source;
  if (wasLinked) SetLinked(true);
}

void TFormDataSource::SetLinked(bool value) {
  if (value == linked_) return;
  for (const auto& c : conns_) disconnect(c);
  conns_.clear();
  // Without a source the link stays off, so a source set later needs its own SetLinked(true).
  linked_ = value && source_;
  if (linked_) connectSource();
}

void TFormDataSource::connectSource() {
  // The data source runs its own handlers first, then signals: the form listens after them.
  conns_ << connect(source_, &DataSource::StateChanged, this, [this] {
    // The callback is looked up at each signal, so it may be assigned after linking.
    if (OnStateChange && source_) OnStateChange(*source_);
  });
  conns_ << connect(source_, &DataSource::DataChanged, this, [this](Field* f) {
    if (OnDataChange && source_) OnDataChange(*source_, f);
  });
  conns_ << connect(source_, &DataSource::UpdateData, this, [this] {
    if (OnUpdateData && source_) OnUpdateData(*source_);
  });
  // A source that dies first leaves the relay unlinked; a replacement must be linked again.
  conns_ << connect(source_, &QObject::destroyed, this, [this] {
    conns_.clear();
    linked_ = false;
  });
}

int TFormDataSource::ConfirmSaveChanges(QWidget* form) {
  Dataset* ds = DataSet();
  if (!ds || !ds->IsEditing()) return 0;
  if (form) BringFormToFront(form);
  const QString caption = form ? form->windowTitle() : QString();
  const auto answer = MessageDlg(TMsgKind::Confirmation, caption + QStringLiteral(": Save changes ?"),
                                 QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  // An exception from Post leaves here too, so the caller gets no answer.
  if (answer == QMessageBox::Yes) ds->Post();
  else if (answer == QMessageBox::No) ds->Cancel();
  else Abort();
  return answer;
}

