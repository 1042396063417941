#pragma once
// Localised message texts by id (0 to 60) in the program language, with
// "%1" to "%9" filled from the arguments.

#include <QString>
#include <QStringList>

#include <concepts>
#include <limits>

namespace messages {

inline QString ToText(const QString& value) { return value; }
inline QString ToText(const char* value) { return QString::fromUtf8(value); }
inline QString ToText(QChar value) { return QString(value); }
template <std::integral T>
QString ToText(T value) { return QString::number(value); }
template <std::floating_point T>
QString ToText(T value) { return QString::number(static_cast<double>(value), 'g', std::numeric_limits<T>::digits10 + 1); }

// The catalogue text of `id` in language `languageIndex`, without fall-back;
// "" when there is none.
QString CatalogueText(int languageIndex, int id);

QString FormatMessage(int id, const QStringList& arguments);

} // namespace messages

template <typename... Args>
QString GetMessage(int id, const Args&... args)
{
    return messages::FormatMessage(id, QStringList{messages::ToText(args)...});
}

// The caption of every message box (message 5).
QString AppTitle();
