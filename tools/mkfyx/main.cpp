// mkfyx: writes a firmware package (.fyx) for the tests and the demo.
//
// usage: mkfyx [options] OUTPUT
//   OUTPUT                the package file to write. With --language LL the
//                         name is OUTPUT + LL + ".fyx": "--language EN out/FW_"
//                         writes out/FW_EN.fyx. The written path is printed.
//   --language LL         the package's language code (two letters)
//   --version MAJ.MIN.REV package version, signed 16-bit each (default 0.0.0)
//   --date TEXT           package date, 10 characters (default: today, yyyy-MM-dd)
//   --time TEXT           package time, 8 characters (default: now, HH:mm:ss)
//   --member SPEC         one member; repeat for more, stored in the order given.
//                         SPEC is comma-separated key=value pairs:
//       block=N              flash block where the data goes (required)
//       file=PATH            the member's data from a file (PATH without commas), or
//       size=N               N bytes of the fixed pattern (PatternBytes), chosen by
//       seed=S               S (default: the block number)
//       name=TEXT            member name (default: the file's name, or BLOCK<N>.BIN)
//       version=MAJ.MIN.REV  member version (default: the package's)
//       date=TEXT, time=TEXT member date and time (default: the package's)
//   Damage, for tests:
//       crc=N, pos=N, len=N  stored in place of the true CRC-32, position
//                            (counted from 1) and length of a member
//   --id XX               header ID in place of "RS"
//   --truncate N          keep only the package's first N bytes
// Numbers are decimal or 0x hexadecimal; crc also takes unsigned 32-bit values.
// Exit status: 0 written, 1 the package could not be built or written, 2 usage.

#include "FyxBuilder.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <limits>

namespace {

struct UsageError {
    QString text;
};

int64_t ParseNumber(const QString& text, int64_t lowest, int64_t highest, const QString& what)
{
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok, 0);
    if (!ok || value < lowest || value > highest)
        throw UsageError{QStringLiteral("bad %1: %2").arg(what, text)};
    return value;
}

int32_t ParseInt32(const QString& text, const QString& what)
{
    return static_cast<int32_t>(
        ParseNumber(text, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), what));
}

void ParseVersion(const QString& text, int16_t& major, int16_t& minor, int16_t& revision)
{
    const QStringList parts = text.split(u'.');
    if (parts.size() != 3)
        throw UsageError{QStringLiteral("bad version (MAJ.MIN.REV): %1").arg(text)};
    int16_t* fields[] = {&major, &minor, &revision};
    for (int i = 0; i < 3; ++i)
        *fields[i] = static_cast<int16_t>(ParseNumber(parts[i], std::numeric_limits<int16_t>::min(),
                                                      std::numeric_limits<int16_t>::max(), QStringLiteral("version")));
}

QByteArray ReadMemberFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw UsageError{QStringLiteral("cannot read member file %1").arg(path)};
    return file.readAll();
}

FyxMemberSpec ParseMember(const QString& spec, const FyxPackageSpec& package)
{
    FyxMemberSpec member;
    member.Major = package.Major;
    member.Minor = package.Minor;
    member.Revision = package.Revision;
    member.Date = package.Date;
    member.Time = package.Time;
    std::optional<int32_t> block;
    std::optional<QString> file;
    std::optional<int64_t> size;
    std::optional<uint32_t> seed;
    std::optional<QString> name;
    for (const QString& pair : spec.split(u',')) {
        const qsizetype equals = pair.indexOf(u'=');
        if (equals < 0)
            throw UsageError{QStringLiteral("member part without '=': %1").arg(pair)};
        const QString key = pair.left(equals).trimmed();
        const QString value = pair.mid(equals + 1);
        if (key == QLatin1String("block"))
            block = ParseInt32(value, key);
        else if (key == QLatin1String("file"))
            file = value;
        else if (key == QLatin1String("size"))
            size = ParseNumber(value, 0, std::numeric_limits<int32_t>::max(), key);
        else if (key == QLatin1String("seed"))
            seed = static_cast<uint32_t>(ParseNumber(value, 0, std::numeric_limits<uint32_t>::max(), key));
        else if (key == QLatin1String("name"))
            name = value;
        else if (key == QLatin1String("version"))
            ParseVersion(value, member.Major, member.Minor, member.Revision);
        else if (key == QLatin1String("date"))
            member.Date = value;
        else if (key == QLatin1String("time"))
            member.Time = value;
        else if (key == QLatin1String("crc"))
            member.CRC = static_cast<int32_t>(static_cast<uint32_t>(
                ParseNumber(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<uint32_t>::max(), key)));
        else if (key == QLatin1String("pos"))
            member.Pos = ParseInt32(value, key);
        else if (key == QLatin1String("len"))
            member.Len = ParseInt32(value, key);
        else
            throw UsageError{QStringLiteral("unknown member key: %1").arg(key)};
    }
    if (!block)
        throw UsageError{QStringLiteral("member without block=: %1").arg(spec)};
    if (file.has_value() == size.has_value())
        throw UsageError{QStringLiteral("member needs exactly one of file= and size=: %1").arg(spec)};
    member.Block = *block;
    if (file) {
        member.Data = ReadMemberFile(*file);
        member.Name = name.value_or(QFileInfo(*file).fileName());
    } else {
        member.Data = PatternBytes(*size, seed.value_or(static_cast<uint32_t>(*block)));
        member.Name = name.value_or(QStringLiteral("BLOCK%1.BIN").arg(*block));
    }
    return member;
}

int Run(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes a firmware package (.fyx) for the tests and the demo."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption language(QStringLiteral("language"), QStringLiteral("Package language code."),
                                      QStringLiteral("LL"));
    const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("Package version."),
                                     QStringLiteral("MAJ.MIN.REV"));
    const QCommandLineOption date(QStringLiteral("date"), QStringLiteral("Package date (10 characters)."),
                                  QStringLiteral("TEXT"));
    const QCommandLineOption time(QStringLiteral("time"), QStringLiteral("Package time (8 characters)."),
                                  QStringLiteral("TEXT"));
    const QCommandLineOption member(
        QStringLiteral("member"),
        QStringLiteral(
            "One member: "
            "block=N,file=PATH|size=N[,seed=S][,name=..][,version=..][,date=..][,time=..][,crc=N][,pos=N][,len=N]."),
        QStringLiteral("SPEC"));
    const QCommandLineOption id(QStringLiteral("id"), QStringLiteral("Header ID in place of RS."),
                                QStringLiteral("XX"));
    const QCommandLineOption truncate(QStringLiteral("truncate"), QStringLiteral("Keep only the first N bytes."),
                                      QStringLiteral("N"));
    parser.addOptions({language, version, date, time, member, id, truncate});
    parser.addPositionalArgument(QStringLiteral("OUTPUT"),
                                 QStringLiteral("The package file (a stem with --language)."));
    if (!parser.parse(arguments))
        throw UsageError{parser.errorText()};
    if (parser.isSet(help))
        parser.showHelp(0);

    if (parser.positionalArguments().size() != 1)
        throw UsageError{QStringLiteral("exactly one OUTPUT expected")};
    const QDateTime now = QDateTime::currentDateTime();
    FyxPackageSpec package;
    package.Date = parser.isSet(date) ? parser.value(date) : now.toString(QStringLiteral("yyyy-MM-dd"));
    package.Time = parser.isSet(time) ? parser.value(time) : now.toString(QStringLiteral("HH:mm:ss"));
    if (parser.isSet(version))
        ParseVersion(parser.value(version), package.Major, package.Minor, package.Revision);
    if (parser.isSet(id))
        package.ID = parser.value(id);
    for (const QString& spec : parser.values(member))
        package.Members.append(ParseMember(spec, package));
    std::optional<qsizetype> truncateTo;
    if (parser.isSet(truncate))
        truncateTo =
            ParseNumber(parser.value(truncate), 0, std::numeric_limits<int32_t>::max(), QStringLiteral("truncate"));

    const QString output = parser.positionalArguments().first();
    const QString path = parser.isSet(language) ? FyxFileName(output, parser.value(language)) : output;
    const QString error = WriteFyx(path, package, truncateTo);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "mkfyx: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("%s\n", qPrintable(path));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    try {
        return Run(QCoreApplication::arguments());
    } catch (const UsageError& error) {
        std::fprintf(stderr, "mkfyx: %s (see --help)\n", qPrintable(error.text));
        return 2;
    }
}
