/*
 * Keeps a control's saved values as name/value pairs in first-write order, found by a linear
 * case-insensitive search.
 */
#include "controls/PropertyBag.h"

namespace controls {

QVariant PropertyBag::ReadProperty(const QString& name, const QVariant& defaultValue) const
{
    const qsizetype index = IndexOf(name);
    return index < 0 ? defaultValue : values_[index].second;
}

void PropertyBag::WriteProperty(const QString& name, const QVariant& value, const QVariant& defaultValue)
{
    const qsizetype index = IndexOf(name);
    // Writing the default removes any stored entry, so a later read returns the reader's default.
    if (value == defaultValue) {
        if (index >= 0)
            values_.removeAt(index);
    } else if (index >= 0) {
        values_[index].second = value;
    } else {
        // New names go at the end, which keeps Names in first-write order; an existing name keeps
        // its first spelling and place.
        values_.append({name, value});
    }
}

QStringList PropertyBag::Names() const
{
    QStringList names;
    for (const auto& [name, value] : values_)
        names.append(name);
    return names;
}

qsizetype PropertyBag::IndexOf(const QString& name) const
{
    for (qsizetype i = 0; i < values_.size(); ++i) {
        if (values_[i].first.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace controls
