#pragma once
// Stands in for an attached screen reader within the test process: while it
// exists Qt's accessibility is on, as a reader switches it on, and every
// event Qt would send to the reader is kept here instead, with the text or
// value it carried. One at a time, on the GUI thread. Switching it on takes
// Qt's platform interface, which has no public call for it.

#include <QAccessible>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <vector>

namespace testsupport {

struct AccessibleEventSeen {
    QPointer<QObject> Object;
    QAccessible::Event Type;
    // The new text of a text update, the new value of a value change.
    QVariant Carried;
};

class AccessibleEvents {
public:
    AccessibleEvents()
    {
        seen_ = &events_;
        previous_ = QAccessible::installUpdateHandler(&AccessibleEvents::Keep);
        Switch(true);
    }
    ~AccessibleEvents()
    {
        Switch(false);
        QAccessible::installUpdateHandler(previous_);
        seen_ = nullptr;
    }
    AccessibleEvents(const AccessibleEvents&) = delete;
    AccessibleEvents& operator=(const AccessibleEvents&) = delete;

    // The events about `object` of that type so far, oldest first.
    std::vector<AccessibleEventSeen> Of(const QObject* object, QAccessible::Event type) const
    {
        std::vector<AccessibleEventSeen> found;
        for (const AccessibleEventSeen& event : events_) {
            if (event.Object == object && event.Type == type)
                found.push_back(event);
        }
        return found;
    }
    void Clear() { events_.clear(); }

private:
    static void Switch(bool on)
    {
        if (QPlatformAccessibility* accessibility = QGuiApplicationPrivate::platformIntegration()->accessibility())
            accessibility->setActive(on);
    }

    static void Keep(QAccessibleEvent* event)
    {
        if (!seen_)
            return;
        QVariant carried;
        if (event->type() == QAccessible::TextUpdated)
            carried = static_cast<QAccessibleTextUpdateEvent*>(event)->textInserted();
        else if (event->type() == QAccessible::ValueChanged)
            carried = static_cast<QAccessibleValueChangeEvent*>(event)->value();
        seen_->push_back({event->object(), event->type(), carried});
    }

    static inline std::vector<AccessibleEventSeen>* seen_ = nullptr;
    QAccessible::UpdateHandler previous_ = nullptr;
    std::vector<AccessibleEventSeen> events_;
};

} // namespace testsupport
