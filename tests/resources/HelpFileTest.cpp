// Risk: the shipped help file is missing, untitled (so the update cannot find its window), lacks a page, or links to
// nowhere.
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Records a test failure when the file cannot be opened, but still returns what it read: an empty
// array in that case.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

QDir HelpSources()
{
    // Reads the help sources from the tree named by LUMIVANE_SOURCE_DIR.
    return QDir(qEnvironmentVariable("LUMIVANE_SOURCE_DIR") + QStringLiteral("/resources/help"));
}

// The pages listed in the help project.
QStringList ProjectPages()
{
    const QString project = QString::fromUtf8(ReadAll(HelpSources().filePath(QStringLiteral("Lumivane.hhp"))));
    // Keeps everything after the first "[FILES]", later sections included; only the .html lines
    // below are taken from it.
    const QString files = project.section(QStringLiteral("[FILES]"), 1);
    QStringList pages;
    for (const QString& line : files.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (line.trimmed().endsWith(QLatin1String(".html")))
            pages << line.trimmed();
    return pages;
}

} // namespace

TEST(HelpFile, IsCompiledWithItsTitleAndEveryPage)
{
    const QByteArray chm = ReadAll(qEnvironmentVariable("LUMIVANE_PROGRAM_DIR") + QStringLiteral("/Lumivane.chm"));
    // "ITSF" is the signature that opens a compiled help file.
    ASSERT_TRUE(chm.startsWith("ITSF"));
    EXPECT_TRUE(chm.contains("Lumivane Upgrade Help"));
    const QStringList pages = ProjectPages();
    EXPECT_GE(pages.size(), 5);
    for (const QString& page : pages)
        EXPECT_TRUE(chm.contains("/" + page.toUtf8())) << page.toStdString();
}

TEST(HelpFile, PagesLinkOnlyToPagesOfTheProject)
{
    const QStringList pages = ProjectPages();
    // Links containing '#' or ':' are skipped, which excludes anchors and links with a scheme.
    const QRegularExpression link(QStringLiteral("(?:href|value)=\"([^\"#:]+\\.html)"));
    const QStringList sources =
        HelpSources().entryList({QStringLiteral("*.html"), QStringLiteral("*.hhc"), QStringLiteral("*.hhk")});
    for (const QString& source : sources) {
        const QString text = QString::fromUtf8(ReadAll(HelpSources().filePath(source)));
        for (const QRegularExpressionMatch& match : link.globalMatch(text))
            EXPECT_TRUE(pages.contains(match.captured(1)))
                << source.toStdString() << " -> " << match.captured(1).toStdString();
    }
}
