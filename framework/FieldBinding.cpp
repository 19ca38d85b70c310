#include "FieldBinding.h"

#include <QFormLayout>
#include <QLabel>

#include "platform/data/Field.h"
#include "platform/widgets/DataLink.h"

namespace {
constexpr const char* kField = "qvBoundField";
constexpr const char* kSource = "qvBoundSource";

// Whether the layout holds the widget, at any depth.
bool LayoutHolds(QLayout* layout, const QWidget* w) {
  for (int i = 0; i < layout->count(); ++i) {
    QLayoutItem* item = layout->itemAt(i);
    if (item->widget() == w) return true;
    if (item->layout() && LayoutHolds(item->layout(), w)) return true;
  }
  return false;
}

// The caption the screen shows for a control: the label that names it as its buddy, or the label
// of the form row that holds it; without "&" and a final ":".
QString ScreenCaption(QWidget* root, const QList<QLabel*>& labels, QWidget* control) {
  QWidget* label = nullptr;
  for (QLabel* l : labels)
    if (l->buddy() == control) {
      label = l;
      break;
    }
  if (!label)
    for (QFormLayout* form : root->findChildren<QFormLayout*>()) {
      for (int row = 0; row < form->rowCount() && !label; ++row) {
        QLayoutItem* field = form->itemAt(row, QFormLayout::FieldRole);
        if (!field) continue;
        if (field->widget() == control || (field->layout() && LayoutHolds(field->layout(), control))) {
          // The row's first control is the one it is captioned for (a description beside a
          // code shares the caption only with the code).
          if (field->layout() && field->layout()->itemAt(0) && field->layout()->itemAt(0)->widget() != control) break;
          if (QLayoutItem* l = form->itemAt(row, QFormLayout::LabelRole)) label = l->widget();
        }
      }
      if (label) break;
    }
  auto* text = qobject_cast<QLabel*>(label);
  if (!text) return {};
  // Without its accelerator mark: a single "&" marks the letter, "&&" shows one "&".
  const QString shown = text->text().trimmed();
  QString caption;
  for (qsizetype i = 0; i < shown.size(); ++i) {
    if (shown[i] == u'&') {
      if (i + 1 < shown.size() && shown[i + 1] == u'&') caption += shown[++i];
      continue;
    }
    caption += shown[i];
  }
  if (caption.endsWith(u':')) caption.chop(1);
  return caption.trimmed();
}
}  // namespace

void SetBoundField(QWidget* control, const QString& field, const QString& source) {
  control->setProperty(kField, field);
  control->setProperty(kSource, source);
}

QString BoundField(const QWidget* control) { return control->property(kField).toString(); }

void BindFields(QWidget* root, DataSource* main, const QHash<QString, DataSource*>& others) {
  const QList<QLabel*> labels = root->findChildren<QLabel*>();
  for (QWidget* w : root->findChildren<QWidget*>()) {
    const QString field = BoundField(w);
    auto* aware = dynamic_cast<qv::widgets::DataAware*>(w);
    if (field.isEmpty() || !aware) continue;
    const QString source = w->property(kSource).toString();
    aware->Link().SetDataSource(source.isEmpty() ? main : others.value(source));
    aware->Link().SetDataField(field);
    // A field without a label of its own is named in messages by the caption the clerk reads
    // beside its control ("Birth Certificate No.", not "BCERT").
    if (Field* f = aware->Link().GetField(); f && f->DisplayLabel().compare(f->FieldName(), Qt::CaseInsensitive) == 0) {
      const QString caption = ScreenCaption(root, labels, w);
      if (!caption.isEmpty()) f->SetDisplayLabel(caption);
    }
  }
}
