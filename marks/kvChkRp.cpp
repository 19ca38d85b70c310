/*
 * Feeds a list of text lines to the report through callbacks that share one cursor, pos_.
 * ShowErrorLogReport hands the lines over, and printing rewinds the cursor before the base class
 * prints.
 */
#include "kvChkRp.h"

#include <QGroupBox>
#include <QPushButton>

#include "platform/report/Pipeline.h"

TrepChkRp::TrepChkRp(QStringList lines, QWidget* owner) : TrepRbRep(owner), lines_(std::move(lines)) {
  setObjectName(QStringLiteral("repChkRp"));
  setWindowTitle(QStringLiteral("Data Integrity Check Error Log"));
  // The callbacks give the field names, rewind, step to the next line and read a field. The cursor
  // rests at -1, so the first step lands on 0, read as LinNo 1 with lines_[0].
  plErrLog_ = std::make_unique<qv::report::CallbackPipeline>(
      QStringLiteral("plErrLog"),
      qv::report::CallbackPipeline::Callbacks{
          [] { return QStringList{QStringLiteral("LinNo"), QStringLiteral("Description")}; },
          [this] { pos_ = -1; },
          [this] { return ++pos_ < lines_.size(); },
          [this](int c) -> QVariant {
            // A read before the first step or past the last line yields an empty value instead of
            // indexing outside the list.
            if (pos_ < 0 || pos_ >= lines_.size()) return {};
            return c == 0 ? QVariant(pos_ + 1) : c == 1 ? QVariant(lines_[pos_]) : QVariant();
          }});
  AddPipeline(plErrLog_.get());
  FormCreate();
  // The lines are the criteria, and the layout is the factory's: neither is chosen here.
  gbCriteria->hide();
  btnSetup->hide();
}

TrepChkRp::~TrepChkRp() = default;

void TrepChkRp::btnPrintClick(QAbstractButton* sender) {
  pos_ = -1;
  SetReportVariable(QStringLiteral("Rep_Title"), windowTitle());
  SetPrintDialog(false);  // to the printer chosen in the window
  TrepRbRep::btnPrintClick(sender);
}

void ShowErrorLogReport(const QStringList& lines, QWidget* owner) {
  const QString name = QStringLiteral("repChkRp");
  // A window already open gets the new lines here, since the factory below passes them only to a
  // window it creates.
  if (auto* open = qobject_cast<TrepChkRp*>(FindFormByName(name))) open->SetLines(lines);
  ShowFormModal(owner, [&](QWidget* parent) -> QWidget* { return new TrepChkRp(lines, parent); }, name);
}
