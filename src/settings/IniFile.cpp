#include "settings/IniFile.h"

#include "platform/core/AnsiCodec.h"
#include "platform/core/FileSystem.h"
#include "platform/core/TextRules.h"

using platform::LocaleUpper;
using platform::TrimBlanks;

INIline& INIlines::Add(const QString& group, const QString& section, const QString& value)
{
    auto item = std::make_unique<INIline>();
    item->SetGroup(group);
    item->SetSection(section);
    item->SetValue(value);
    items_.push_back(std::move(item));
    return *items_.back();
}

short INIlines::Clear()
{
    items_.clear();
    return 0;
}

INIline& INIlines::Item(int position) const
{
    return *items_.at(static_cast<size_t>(position - 1));
}

int INIlines::Count() const
{
    return static_cast<int>(items_.size());
}

void INIlines::Remove(int position)
{
    items_.erase(items_.begin() + (position - 1));
}

void INIfile::ParseLine(const QString& line, QString& key, QString& value)
{
    QString text = line.left(kMaxLineLength);
    for (QChar& ch : text) {
        if (ch == u'\n' || ch == u'\r' || ch == u'\t')
            ch = u' ';
    }
    text = TrimBlanks(text);
    key.clear();
    value.clear();
    if (text.isEmpty())
        return;
    if (text.startsWith(u'[')) {
        key = LocaleUpper(text);
        return;
    }
    const qsizetype equals = text.indexOf(u'=');
    if (equals < 0)
        return;
    key = LocaleUpper(TrimBlanks(text.left(equals)));
    value = TrimBlanks(text.mid(equals + 1));
}

void INIfile::LoadFile(const QString& fileName)
{
    lines_.Clear();
    if (!platform::FileExists(fileName))
        return;
    const std::optional<QByteArray> bytes = platform::ReadWholeFile(fileName);
    if (!bytes)
        return;

    QString text = platform::FromAnsi(*bytes);
    if (!text.isEmpty() && !text.endsWith(QStringLiteral("\r\n")))
        text += QStringLiteral("\r\n");

    QString group;
    QString key;
    QString value;
    qsizetype start = 0;
    for (qsizetype end = text.indexOf(QStringLiteral("\r\n")); end >= 0;
         end = text.indexOf(QStringLiteral("\r\n"), start)) {
        ParseLine(text.mid(start, end - start), key, value);
        start = end + 2;
        if (key.isEmpty())
            continue;
        if (key.startsWith(u'['))
            group = key;
        lines_.Add(group, key, value);
    }
}

QString INIfile::FormatLine(const INIline& item) const
{
    const QString group = TrimBlanks(LocaleUpper(item.Group()));
    const QString section = TrimBlanks(item.Section());
    const QString value = TrimBlanks(item.Value());
    if (group.isEmpty() && section.isEmpty() && value.isEmpty())
        return QString();
    if (section.isEmpty())
        return group;

    const QString key = ucaseSection_ ? LocaleUpper(section) : section;
    QString line = QString(qMax(0, leadingSpaces_), u' ') + key;
    if (line.size() < equalPos_ - 1)
        line += QString(equalPos_ - 1 - line.size(), u' ');
    line += value.isEmpty() ? QStringLiteral("=") : QStringLiteral("= ") + value;
    // Reading keeps only kMaxLineLength characters of a line. A value that
    // filled the line it was read from goes without the layout's blanks, so
    // it reads back whole.
    if (line.size() > kMaxLineLength)
        line = key + u'=' + value;
    return line;
}

bool INIfile::SaveFile(const QString& fileName) const
{
    QString text;
    const int count = qMin(lines_.Count(), kMaxItems);
    for (int i = 1; i <= count; ++i)
        text += FormatLine(lines_.Item(i)) + QStringLiteral("\r\n");
    return platform::WriteFileAtomically(fileName, platform::ToAnsi(text));
}
