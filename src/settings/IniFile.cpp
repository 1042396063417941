#include "settings/IniFile.h"

#include "platform/core/AnsiCodec.h"
#include "platform/core/FileSystem.h"
#include "platform/core/TextRules.h"

#include <algorithm>
#include <functional>

using platform::LocaleUpper;
using platform::TrimBlanks;

namespace {

constexpr qint64 kReadPieceSize = 65536;

// Cuts bytes, as they are read, into lines ended by CR LF (a lone CR or LF
// stays inside its line), keeping only the first `maxLength` bytes of each.
class CrLfLines {
public:
    using LineHandler = std::function<bool(const QByteArray&)>;

    explicit CrLfLines(qsizetype maxLength) : maxLength_(maxLength) {}

    // Hands each line that the bytes complete to `line`; false as soon as
    // `line` does.
    bool Feed(const QByteArray& bytes, const LineHandler& line)
    {
        for (const char byte : bytes) {
            if (afterCr_ && byte == '\n') {
                if (!EndLine(line))
                    return false;
                continue;
            }
            afterCr_ = byte == '\r';
            // One byte beyond the bound keeps a CR that may end the line.
            if (kept_.size() <= maxLength_)
                kept_.append(byte);
            ++length_;
        }
        return true;
    }

    // The last line, when the bytes did not end with CR LF.
    void Finish(const LineHandler& line)
    {
        if (length_ > 0)
            line(kept_.left(std::min(length_, maxLength_)));
    }

private:
    bool EndLine(const LineHandler& line)
    {
        // The line is what came before its CR.
        const QByteArray text = kept_.left(std::min(length_ - 1, maxLength_));
        kept_.clear();
        length_ = 0;
        afterCr_ = false;
        return line(text);
    }

    qsizetype maxLength_;
    QByteArray kept_;
    qsizetype length_ = 0;
    bool afterCr_ = false;
};

} // namespace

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

    QString group;
    QString key;
    QString value;
    // Reading ends at the most items a save keeps, so a huge file costs no
    // more than that.
    const auto takeLine = [&](const QByteArray& line) {
        ParseLine(platform::FromAnsi(line), key, value);
        if (key.isEmpty())
            return true;
        if (key.startsWith(u'['))
            group = key;
        lines_.Add(group, key, value);
        return lines_.Count() < kMaxItems;
    };
    CrLfLines lines(kMaxLineLength);
    const bool read = platform::ReadFileInPieces(fileName, kReadPieceSize,
                                                 [&](const QByteArray& piece) { return lines.Feed(piece, takeLine); });
    if (!read) {
        lines_.Clear();
        return;
    }
    if (lines_.Count() < kMaxItems)
        lines.Finish(takeLine);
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
