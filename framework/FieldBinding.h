#pragma once
// How a window binds its data-aware controls: each control is named with its field once, where it
// is built (before the data module exists), and one call binds them all when the data module has
// been made.
//
//   auto* e = Bound(new DBEdit, "NAME");                 // in the window's constructor
//   auto* n = Bound(new DBEdit, "NAME", "parent");       // a field of another data source
//   ...
//   BindFields(this, dm->dsStu, {{"parent", dm->dsParent}});   // in CreateDataModule
#include <QHash>
#include <QString>
#include <QWidget>

class DataSource;

// The field (and the data source's name, empty for the window's main one) the control edits.
void SetBoundField(QWidget* control, const QString& field, const QString& source = {});
QString BoundField(const QWidget* control);

template <class W>
W* Bound(W* control, const char* field, const char* source = nullptr) {
  SetBoundField(control, QString::fromLatin1(field), source ? QString::fromLatin1(source) : QString());
  return control;
}

// Binds every data-aware control under `root` that was named with a field: to `main`, or to the
// data source its name gives in `others`.
void BindFields(QWidget* root, DataSource* main, const QHash<QString, DataSource*>& others = {});
