/*
 * Loads all six catalogue files once, on first use, into one hash keyed by the language's block
 * times 1000 plus the message id. FormatMessage looks the id up in the program language and falls
 * back to English when that text is empty or missing. For Russian it swaps in the LCD glyph words,
 * and then it fills the placeholders.
 */
#include "app/Messages.h"

#include "app/ProgramState.h"
#include "platform/core/AnsiCodec.h"

#include <QFile>
#include <QHash>

namespace messages {
namespace {

constexpr int kBlockSize = 1000;
constexpr int kMaxArguments = 9;
constexpr const char* kCatalogueFiles[] = {"en", "de", "it", "fr", "es", "ru"};

// Each language file holds lines "id<TAB>text" in UTF-8.
QHash<int, QString> LoadCatalogue()
{
    QHash<int, QString> catalogue;
    int block = 0;
    for (const char* code : kCatalogueFiles) {
        QFile file(QStringLiteral(":/messages/%1.txt").arg(QLatin1String(code)));
        // A file that cannot be opened leaves its block empty, but the block count still advances,
        // so later languages keep their indexes; German id 11 is key 1011.
        if (file.open(QIODevice::ReadOnly)) {
            const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
            for (const QString& line : lines) {
                const qsizetype tab = line.indexOf(u'\t');
                if (tab <= 0)
                    continue;
                bool ok = false;
                const int id = line.left(tab).toInt(&ok);
                if (ok)
                    catalogue.insert(block * kBlockSize + id, line.mid(tab + 1).chopped(line.endsWith(u'\r') ? 1 : 0));
            }
        }
        ++block;
    }
    return catalogue;
}

const QHash<int, QString>& Catalogue()
{
    static const QHash<int, QString> catalogue = LoadCatalogue();
    return catalogue;
}

QString Ansi(std::initializer_list<unsigned char> codes)
{
    QString text;
    for (unsigned char code : codes)
        text += platform::AnsiChar(code);
    return text;
}

// The LCD draws Russian words with its own Cyrillic glyphs at codes 130 to 136.
// Empty for every other message.
QString RussianLcdWord(Msg id)
{
    switch (id) {
    case Msg::Volts:
        return QStringLiteral("Bo") + Ansi({130, 131, 132});
    case Msg::Connected:
        return QStringLiteral("Coe") + Ansi({133, 134, 135}) + u'e' + Ansi({135}) + u'o';
    case Msg::NotConnected:
        return QStringLiteral("He coe") + Ansi({133, 134, 135}) + u'e' + Ansi({135}) + u'o';
    case Msg::SerialNumber:
        return QStringLiteral("Cep") + Ansi({134, 136}) + QStringLiteral(" #%1");
    default:
        return QString();
    }
}

constexpr int kRussian = 5;

} // namespace

QString CatalogueText(int languageIndex, Msg id)
{
    return Catalogue().value(languageIndex * kBlockSize + static_cast<int>(id));
}

QString FormatMessage(Msg id, const QStringList& arguments)
{
    const int language = modLumivane.Settings.LanguageIndex;
    QString text = CatalogueText(language, id);
    if (text.isEmpty())
        text = CatalogueText(0, id);
    // The Russian LCD word replaces whatever the catalogue gave, even a text that is present.
    if (language == kRussian) {
        if (const QString word = RussianLcdWord(id); !word.isEmpty())
            text = word;
    }

    // Arguments past the ninth are ignored; SerialNumber with 1234 fills "%1" to give "Serial
    // #1234" in English.
    const qsizetype count = qMin<qsizetype>(arguments.size(), kMaxArguments);
    for (qsizetype k = 1; k <= count; ++k)
        text.replace(QLatin1Char('%') + QString::number(k), arguments[k - 1]);
    return text;
}

} // namespace messages

QString AppTitle()
{
    return GetMessage(Msg::AppTitle);
}
