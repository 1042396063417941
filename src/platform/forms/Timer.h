#pragma once
// A forms timer: fires Tick on the GUI thread every Interval milliseconds
// while it is enabled and its interval is above 0. Enabling it, or setting the
// interval, starts the count afresh. Tick is not re-entered while its handler
// yields to the message loop.

#include <QObject>
#include <QTimer>

#include <cstdint>

namespace platform {

class Timer : public QObject {
    Q_OBJECT
public:
    explicit Timer(QObject* parent = nullptr);

    int32_t Interval() const { return interval_; }
    void SetInterval(int32_t milliseconds);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);

signals:
    void Tick();

private:
    void Rearm();

    QTimer timer_;
    int32_t interval_ = 0;
    bool enabled_ = true;
};

} // namespace platform
