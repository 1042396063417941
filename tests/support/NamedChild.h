#pragma once
// Finds a window's control by its designed name (its objectName), as the
// user knows a control by what it is rather than by how the window keeps it.
// A control that is not there fails the test that asked for it.

#include <QList>
#include <QObject>
#include <QString>

#include <stdexcept>
#include <string>

namespace testsupport {

template <typename T>
T& Child(const QObject& parent, const QString& name)
{
    T* child = parent.findChild<T*>(name);
    if (!child) {
        throw std::logic_error("no " + std::string(T::staticMetaObject.className()) + " named \"" + name.toStdString()
                               + "\" in " + parent.objectName().toStdString());
    }
    return *child;
}

// The elements of a control array, named "<array>_<index>", from index
// `first` up to the first index missing.
template <typename T>
QList<T*> Elements(const QObject& parent, const QString& array, int first)
{
    QList<T*> elements;
    for (int index = first;; ++index) {
        T* element = parent.findChild<T*>(array + u'_' + QString::number(index));
        if (!element)
            return elements;
        elements.append(element);
    }
}

} // namespace testsupport
