#pragma once
// TCodeRange, the "From .. To" code range of the report criteria: two code boxes (TCodeCombo,
// named cboFromCode and cboToCode unless told otherwise) with "To" between them, filled with the
// codes on file and preset to the first and last, and the range check every report makes before
// it gathers its data:
//
//   range_ = new TCodeRange(QStringLiteral("Student ID"), gbCriteria, 10);
//   range_->SetCodes(codes);                   // offered in both boxes, From = first, To = last
//   grid->addWidget(new QLabel(range_->Caption()), 0, 0);
//   grid->addWidget(range_, 0, 1);
//   ...
//   range_->Validate();                        // throws the range's fault as EQuorvelError
//
// A box left with a code that is not on file may be refused at once ("Code X Not Found !",
// SetExistsCheck). The boxes are upper case as they are typed.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <functional>

#include "CodeCombo.h"
#include "LookDlg.h"

class DbConnection;
class QHBoxLayout;
class QLabel;
class QPushButton;

class TCodeRange : public QWidget {
  Q_OBJECT
 public:
  explicit TCodeRange(const QString& caption, QWidget* parent = nullptr, int maxLength = 0,
                      const QString& fromName = QStringLiteral("cboFromCode"),
                      const QString& toName = QStringLiteral("cboToCode"));

  // What the messages call the code ("Student ID", "Class").
  QString Caption() const { return caption_; }
  TCodeCombo* FromCombo() const { return from_; }
  TCodeCombo* ToCombo() const { return to_; }
  QString From() const { return from_->Code(); }
  QString To() const { return to_->Code(); }
  // The codes offered in both boxes; the range becomes the first to the last of them.
  void SetCodes(const QStringList& codes);
  // SetCodes with the first column of a query ("SELECT Code FROM Class ORDER BY Code").
  void LoadCodes(DbConnection& db, const QString& sql, const QVariantList& params = {});
  QStringList Codes() const { return codes_; }
  void SetRange(const QString& from, const QString& to);
  // Both boxes emptied (multi selection) or restored to the whole list.
  void Clear() { SetRange(QString(), QString()); }
  void Reset() { SetRange(codes_.value(0), codes_.isEmpty() ? QString() : codes_.last()); }
  // A widget shown between the From box and "To" (a pick button).
  void InsertAfterFrom(QWidget* w);

  // The fault of a range, empty when it is valid (CodeRangeError of framework/General, which the
  // data builders call without this widget): "Starting <caption> Cannot Be Blank !",
  // "Ending <caption> Cannot Be Blank !", "Invalid Range For <caption>".
  static QString RangeError(const QVariant& from, const QVariant& to, const QString& caption);
  QString RangeError() const { return RangeError(From(), To(), caption_); }
  // Throws the range's fault as EQuorvelError.
  void Validate() const;

  // Checks a box's code when the box is left: `exists` answers whether a code is on file (none:
  // whether it is in the list). A code not found shows "<prefix> <code> Not Found !" and keeps the
  // focus in the box. An empty box passes.
  void SetExistsCheck(const QString& prefix, std::function<bool(const QString&)> exists = {});
  // The check above for one box; true when the code passes.
  bool CheckExists(TCodeCombo* box);

  // A "..." button (btnPick) after the From box opens the search dialog over `sql` on the
  // connection given when it is pressed; the code is the first column. One row chosen goes into
  // the From box. With multi picking on, several rows may be picked: Picked() keeps their codes
  // in the order they were picked and the From box shows them joined by ",".
  void SetPicker(std::function<DbConnection*()> connection, const QString& sql, const QList<TLookupColumn>& columns,
                 const QString& dialogCaption);
  // Multi picking on or off; either way the picked codes are forgotten.
  void SetMultiPick(bool on);
  bool MultiPick() const { return multiPick_; }
  const QStringList& Picked() const { return picked_; }
  // Only the codes `allowed` takes are offered: in both boxes' lists (the codes given before and
  // after) and in the search dialog's rows, whose code is the first column. A user limited to
  // his classes is offered his pupils alone. None: every code.
  void SetCodeFilter(std::function<bool(const QString&)> allowed);
  // What closing the search dialog with these codes picked (in this order) does.
  void ClosePicker(const QStringList& codes);
  QPushButton* PickButton() const { return btnPick_; }

 private:
  QString caption_;
  TCodeCombo *from_, *to_;
  QHBoxLayout* layout_;
  QStringList codes_;
  QString notFoundPrefix_;
  std::function<bool(const QString&)> exists_;
  bool checkExists_ = false;
  void pick();
  QPushButton* btnPick_ = nullptr;
  std::function<DbConnection*()> pickConnection_;
  QString pickSql_, pickCaption_;
  QList<TLookupColumn> pickColumns_;
  bool multiPick_ = false;
  QStringList picked_;
  std::function<bool(const QString&)> allowed_;
  int maxLength_ = 0;
};
