#pragma once
// Keeps the warnings logged while it exists, by category, in place of
// printing them, so a test can check that a failure leaves its trace under
// its layer's category; other messages go on as before. One at a time;
// warnings from any thread are kept.

#include <QByteArray>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <utility>
#include <vector>

namespace testsupport {

class LogCapture {
public:
    LogCapture() { previous_ = qInstallMessageHandler(&LogCapture::Keep); }
    ~LogCapture()
    {
        qInstallMessageHandler(previous_);
        QMutexLocker lock(&mutex_);
        kept_.clear();
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The warnings logged under `category` so far, oldest first.
    QStringList Warnings(const char* category) const
    {
        QMutexLocker lock(&mutex_);
        QStringList texts;
        for (const auto& [kept, text] : kept_) {
            if (kept == category)
                texts << text;
        }
        return texts;
    }

    // Forgets what was kept so far.
    void Clear()
    {
        QMutexLocker lock(&mutex_);
        kept_.clear();
    }

private:
    static void Keep(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (type != QtWarningMsg) {
            if (previous_)
                previous_(type, context, text);
            return;
        }
        QMutexLocker lock(&mutex_);
        kept_.emplace_back(QByteArray(context.category ? context.category : ""), text);
    }

    static inline QtMessageHandler previous_ = nullptr;
    static inline QMutex mutex_;
    static inline std::vector<std::pair<QByteArray, QString>> kept_;
};

} // namespace testsupport
