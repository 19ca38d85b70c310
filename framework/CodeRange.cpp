/*
 * Runs a From and To pair of code boxes, from filling them to checking what was entered. Codes
 * arrive through LoadCodes or SetCodes, pass the optional filter and preset the range. The picker
 * button opens a search dialog under the same filter and puts its result in the From box. Leaving
 * a box can trigger the check of its code, while the range as a whole is checked only when
 * Validate is called.
 */
#include "CodeRange.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>

#include "platform/widgets/MsgDlg.h"
#include "General.h"
#include "platform/core/Errors.h"
#include "platform/data/FilterExpr.h"
#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"
#include "platform/widgets/DataLink.h"

TCodeRange::TCodeRange(const QString& caption, QWidget* parent, int maxLength, const QString& fromName,
                       const QString& toName)
    : QWidget(parent), caption_(caption), maxLength_(maxLength) {
  from_ = new TCodeCombo(this, fromName, maxLength);
  to_ = new TCodeCombo(this, toName, maxLength);
  layout_ = new QHBoxLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->addWidget(from_, 1);
  layout_->addWidget(new QLabel(QStringLiteral("To"), this));
  layout_->addWidget(to_, 1);
  // Both boxes are connected from the start, but the check stays idle until SetExistsCheck turns
  // it on.
  for (TCodeCombo* box : {from_, to_})
    connect(box->lineEdit(), &QLineEdit::editingFinished, this, [this, box] {
      if (checkExists_) CheckExists(box);
    });
}

void TCodeRange::LoadCodes(DbConnection& db, const QString& sql, const QVariantList& params) {
  QStringList codes;
  QSqlQuery q = db.Execute(sql, params);
  while (q.next()) codes << q.value(0).toString();
  SetCodes(codes);
}

void TCodeRange::SetCodes(const QStringList& codes) {
  const QStringList given = codes;  // may be codes_ itself
  codes_.clear();
  // The filter sees the trimmed code, while the list keeps the code as it was given.
  for (const QString& c : given)
    if (!allowed_ || allowed_(c.trimmed())) codes_ << c;
  for (TCodeCombo* box : {from_, to_}) {
    box->clear();
    box->addItems(codes_);
  }
  // Refilling the boxes discards the range the user had entered; an empty list leaves both boxes
  // empty.
  Reset();
}

void TCodeRange::SetCodeFilter(std::function<bool(const QString&)> allowed) {
  allowed_ = std::move(allowed);
  // Filters the codes already loaded and so resets the range too. Codes dropped here are gone from
  // codes_, so a wider filter set later shows them only after a new SetCodes or LoadCodes.
  if (allowed_ && !codes_.isEmpty()) SetCodes(codes_);
}

void TCodeRange::SetRange(const QString& from, const QString& to) {
  from_->SetCode(from);
  to_->SetCode(to);
}

void TCodeRange::InsertAfterFrom(QWidget* w) {
  w->setParent(this);
  // Index 1 is the place right after the From box; a second widget inserted this way lands before
  // the first.
  layout_->insertWidget(1, w);
}

QString TCodeRange::RangeError(const QVariant& from, const QVariant& to, const QString& caption) {
  return CodeRangeError(from, to, caption);
}

void TCodeRange::Validate() const {
  if (const QString e = RangeError(); !e.isEmpty()) throw EQuorvelError(e);
}

void TCodeRange::SetExistsCheck(const QString& prefix, std::function<bool(const QString&)> exists) {
  notFoundPrefix_ = prefix;
  exists_ = std::move(exists);
  checkExists_ = true;
}

bool TCodeRange::CheckExists(TCodeCombo* box) {
  const QString code = box->Code();
  // A disabled box passes like an empty one, so a criterion that is switched off raises no
  // message.
  if (code.isEmpty() || !box->isEnabled()) return true;
  // Without a function of its own the check searches the box's list; MatchFixedString compares the
  // whole text and ignores case.
  const bool found = exists_ ? exists_(code) : box->findText(code, Qt::MatchFixedString) >= 0;
  if (found) return true;
  ShowError(notFoundPrefix_ + u' ' + code + QStringLiteral(" Not Found !"));
  box->setFocus();
  return false;
}

void TCodeRange::SetPicker(std::function<DbConnection*()> connection, const QString& sql,
                           const QList<TLookupColumn>& columns, const QString& dialogCaption) {
  // The connection is asked for at each click and not kept, so the picker may be set up before a
  // connection exists.
  pickConnection_ = std::move(connection);
  pickSql_ = sql;
  pickColumns_ = columns;
  pickCaption_ = dialogCaption;
  // A later call replaces the query, columns and caption but keeps the one button and its click
  // handler.
  if (btnPick_) return;
  btnPick_ = new QPushButton(QStringLiteral("..."), this);
  btnPick_->setObjectName(QStringLiteral("btnPick"));
  btnPick_->setMaximumWidth(30);
  InsertAfterFrom(btnPick_);
  connect(btnPick_, &QPushButton::clicked, this, [this] { qv::widgets::Guarded([this] { pick(); }); });
}

void TCodeRange::SetMultiPick(bool on) {
  multiPick_ = on;
  // 32767 is QLineEdit's default limit. With a width of 10, a joined pick such as two codes of 6
  // characters (13 with the comma) would otherwise be cut off.
  picked_.clear();
  // The From box shows the whole pick, longer than one code.
  from_->lineEdit()->setMaxLength(on || maxLength_ <= 0 ? 32767 : maxLength_);
}

void TCodeRange::pick() {
  DbConnection* db = pickConnection_ ? pickConnection_() : nullptr;
  if (!db || !db->Connected()) return;
  SqlQuery q;
  q.SetConnection(db);
  q.SetSQL(pickSql_);
  if (allowed_) {
    // The filter takes its own copy of the function and tests the first column, the one that is
    // returned as the code. It is set before Open so that the dialog starts with the allowed rows
    // only.
    q.OnFilterRecord = [allowed = allowed_](Dataset& row) {
      return row.FieldCount() > 0 && allowed(row.Fields(0).AsString().trimmed());
    };
    q.SetFiltered(true);
  }
  q.Open();
  TLookupDialogOptions opts;
  opts.Selected = pickColumns_;
  opts.Caption = pickCaption_;
  opts.MultiSelect = multiPick_;
  QVariantList values;
  QStringList names;
  QList<QVariantList> rows;
  // A dialog closed without a choice leaves the From box and the earlier pick as they were.
  if (!ShowLookupDialog(&q, opts, values, names, &rows)) return;
  if (!multiPick_) {
    from_->SetCode(values.value(0).toString());
    return;
  }
  QStringList codes;
  for (const QVariantList& row : rows) codes << row.value(0).toString();
  ClosePicker(codes);
}

// Takes the codes as a plain list, so the result of a pick can be applied without opening the
// dialog. In single mode the first code is used, and an empty list clears the From box.
void TCodeRange::ClosePicker(const QStringList& codes) {
  if (!multiPick_) {
    from_->SetCode(codes.value(0));
    return;
  }
  // Picked() holds the separate codes; the From box then holds the joined text, so From() returns
  // "A1,A2" rather than one code.
  picked_ = codes;
  from_->SetCode(codes.join(u','));
}
