/*
 * Maps label object kinds to their file tags and generated-name prefixes through one table, which
 * every lookup scans in order.
 */
#include "LabelObjectKind.h"

namespace {

struct KindTag {
    LabelObjectKind kind;
    const char* tag;
    const char* prefix;
};

constexpr KindTag kindTags[] = {
    {LabelObjectKind::Memo, "TfrxMemoView", "Memo"},
    {LabelObjectKind::BarCode, "TfrxBarCodeView", "BarCode"},
    {LabelObjectKind::Picture, "TfrxPictureView", "Picture"},
    {LabelObjectKind::Line, "TfrxLineView", "Line"},
    {LabelObjectKind::Shape, "TfrxShapeView", "Shape"},
};

} // namespace

LabelObjectKind LabelObjectKinds::fromTag(const QString& tag) {
    // The match is exact and case-sensitive; any tag not in the table reads as Unsupported.
    for (const KindTag& k : kindTags)
        if (tag == QLatin1String(k.tag))
            return k.kind;
    return LabelObjectKind::Unsupported;
}

QString LabelObjectKinds::tag(LabelObjectKind kind) {
    for (const KindTag& k : kindTags)
        if (k.kind == kind)
            return QLatin1String(k.tag);
    return {};
}

QString LabelObjectKinds::namePrefix(LabelObjectKind kind) {
    for (const KindTag& k : kindTags)
        if (k.kind == kind)
            return QLatin1String(k.prefix);
    // Unsupported has no table entry, so its generated names start with "Object" and tag() returns
    // empty for it.
    return QStringLiteral("Object");
}
