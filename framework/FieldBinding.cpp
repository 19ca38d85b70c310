#include "FieldBinding.h"

#include "platform/widgets/DataLink.h"

namespace {
constexpr const char* kField = "qvBoundField";
constexpr const char* kSource = "qvBoundSource";
}  // namespace

void SetBoundField(QWidget* control, const QString& field, const QString& source) {
  control->setProperty(kField, field);
  control->setProperty(kSource, source);
}

QString BoundField(const QWidget* control) { return control->property(kField).toString(); }

void BindFields(QWidget* root, DataSource* main, const QHash<QString, DataSource*>& others) {
  for (QWidget* w : root->findChildren<QWidget*>()) {
    const QString field = BoundField(w);
    auto* aware = dynamic_cast<qv::widgets::DataAware*>(w);
    if (field.isEmpty() || !aware) continue;
    const QString source = w->property(kSource).toString();
    aware->Link().SetDataSource(source.isEmpty() ? main : others.value(source));
    aware->Link().SetDataField(field);
  }
}
