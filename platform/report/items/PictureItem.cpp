// An image from an expression (a blob field, an image, a file name) or a file.
#include <algorithm>

#include "platform/report/ItemKinds.h"

namespace qv::report {

const ItemKindUnit& PictureItemUnit() {
  static const ItemKindUnit unit{
      ItemKind::Picture, "picture", "Picture", kPropExpression | kPropFile | kPropScale | kPropColor, QSize(300, 300),
      nullptr, [](const ReportItem& it) { return "Picture: " + (it.expression.isEmpty() ? it.file : it.expression); },
      [](const ReportItem& it) { return ItemSources{it.expression.trimmed().isEmpty() ? QString() : it.expression, {}, false, {}}; },
      [](const ReportItem& it, ItemRenderContext& c, ItemLayout& out) {
        const int img = c.image(c.value(), it.file);
        // A negative index means there is no image to draw, so the item adds nothing to the
        // layout.
        if (img < 0) return;
        Primitive p;
        p.kind = Primitive::Image;
        p.image = img;
        const QRect rect(it.x, it.y, it.width, it.height);
        // The whole item is the default; it also stands for KeepAspect when the image has no width
        // or height to scale from.
        QRect r = rect;
        const QSize s = c.imageSize(img);
        if (it.scale == PictureScale::KeepAspect && s.width() > 0 && s.height() > 0) {
          const QSize fit = s.scaled(rect.size(), Qt::KeepAspectRatio);
          // Half of the space left over goes on each side: a 600 by 400 image in a 300 by 300 item
          // fits as 300 by 200 and moves down by 50.
          r = QRect(rect.x() + (rect.width() - fit.width()) / 2, rect.y() + (rect.height() - fit.height()) / 2,
                    fit.width(), fit.height());
        } else if (it.scale == PictureScale::None) {
          // Natural size at 96 dots per inch, cut to the item.
          r.setSize(QSize(std::min(rect.width(), int(s.width() * 254 / 96)),
                          std::min(rect.height(), int(s.height() * 254 / 96))));
        }
        // For None the top-left corner stays: 192 by 96 pixels come to 508 by 254 units, so a 300
        // by 300 item gives 300 by 254.
        p.rect = r;
        out.items.append(std::move(p));
      }};
  return unit;
}

}  // namespace qv::report
