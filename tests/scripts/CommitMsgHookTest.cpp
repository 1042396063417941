// Risk: the commit-msg hook lets a long subject or a message without a body through, counts bytes for characters,
// or turns down a good message for the comments and the diff that git puts around it.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs the hook on `message` as git does, outside any repository and without
// the user's git settings; true when it accepts the message.
bool Accepts(const QByteArray& message, const QString& commentChar = QString())
{
    QTemporaryDir dir;
    EXPECT_TRUE(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("COMMIT_EDITMSG")));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(message);
    file.close();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("GIT_CONFIG_NOSYSTEM"), QStringLiteral("1"));
    environment.insert(QStringLiteral("GIT_CONFIG_GLOBAL"), QStringLiteral("/dev/null"));
    // A locale that counts bytes, as a bare environment has.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    if (!commentChar.isEmpty()) {
        environment.insert(QStringLiteral("GIT_CONFIG_COUNT"), QStringLiteral("1"));
        environment.insert(QStringLiteral("GIT_CONFIG_KEY_0"), QStringLiteral("core.commentChar"));
        environment.insert(QStringLiteral("GIT_CONFIG_VALUE_0"), commentChar);
    }
    QProcess hook;
    hook.setProcessEnvironment(environment);
    hook.setWorkingDirectory(dir.path());
    hook.start(QStringLiteral("bash"),
               {qEnvironmentVariable("LUMIVANE_SOURCE_DIR") + QStringLiteral("/scripts/commit-msg"), file.fileName()});
    EXPECT_TRUE(hook.waitForFinished(60000));
    return hook.exitStatus() == QProcess::NormalExit && hook.exitCode() == 0;
}

} // namespace

TEST(CommitMsgHook, AcceptsASubjectOfAtMost72CharactersFollowedByABody)
{
    const QByteArray body = "\n\nSays why.\n";
    const QByteArray umlauts = QStringLiteral("\u00e4").repeated(72).toUtf8();
    const struct {
        const char* name;
        QByteArray message;
        bool accepted;
    } cases[] = {
        {"a subject and a body", "Log a failed flash write" + body, true},
        {"72 characters", QByteArray(72, 's') + body, true},
        {"73 characters", QByteArray(73, 's') + body, false},
        {"72 characters of two bytes each", umlauts + body, true},
        {"trailing blanks do not count", QByteArray(72, 's') + "   " + body, true},
        {"no body", "Log a failed flash write\n", false},
        {"only blank lines after the subject", "Log a failed flash write\n\n\n  \n", false},
        {"no blank line before the body", "Log a failed flash write\nSays why.\nAnd more.\n", false},
        {"an empty message", "\n", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Accepts(c.message), c.accepted) << c.name;
}

TEST(CommitMsgHook, ReadsTheMessageAsGitKeepsIt)
{
    const QByteArray scissors = "# ------------------------ >8 ------------------------\n";
    const QByteArray longLine = QByteArray(100, 'x') + "\n";
    const struct {
        const char* name;
        QByteArray message;
        bool accepted;
    } cases[] = {
        {"comments and blank lines before the subject", "\n# Please enter\n\nAdd a key\n\nSays why.\n", true},
        {"a body of comments only", "Add a key\n\n# Please enter the commit message\n", false},
        {"a long comment line as the subject", "# " + longLine + "Add a key\n\nSays why.\n", true},
        {"the diff of git commit -v", "Add a key\n\nSays why.\n" + scissors + "+" + longLine, true},
        {"a body only in the diff", "Add a key\n\n" + scissors + "diff --git a/x b/x\n", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Accepts(c.message), c.accepted) << c.name;

    // A message of a user whose comments start otherwise.
    EXPECT_TRUE(Accepts("; " + longLine + "Add a key\n\nSays why.\n# is no comment here\n", QStringLiteral(";")));
    EXPECT_FALSE(Accepts("Add a key\n\n; Please enter the commit message\n", QStringLiteral(";")));
}
