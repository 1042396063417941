/*
 * Interprets a batch script held as lines. Run walks them with next_ as the line pointer, skips
 * labels, echoes each line unless '@' or ECHO OFF says otherwise, and hands it to Execute. Execute
 * takes the first token as a case-insensitive keyword and dispatches. GOTO and IF can end the run;
 * every other command reports its errors on err_ and lets the script go on. NextToken is the
 * single tokenizer for command words, labels and arguments.
 */
#include "BatchScript.h"

#include "RunningFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

namespace {

const char* const kSyntaxError = "The syntax of the command is incorrect.";

} // namespace

BatchScript::BatchScript(QStringList lines, RetryLimits limits, QTextStream& out, QTextStream& err)
    : lines_(std::move(lines))
    , limits_(limits)
    , out_(out)
    , err_(err)
{
}

int BatchScript::Run()
{
    // The give-up time in Goto counts from here, across every jump back in the run.
    running_.start();
    next_ = 0;
    while (next_ < lines_.size()) {
        // next_ moves past the line before the line runs, so a GOTO inside it can set the next
        // line freely.
        QString line = lines_[next_++].trimmed();
        if (line.startsWith(u':'))
            continue;
        const bool quiet = line.startsWith(u'@');
        if (quiet)
            line = line.mid(1).trimmed();
        if (line.isEmpty())
            continue;
        if (echo_ && !quiet)
            out_ << line << Qt::endl;
        if (!Execute(line))
            return 1;
    }
    return 0;
}

std::optional<BatchScript::Token> BatchScript::NextToken(const QString& text, qsizetype from)
{
    qsizetype pos = from;
    while (pos < text.size() && text[pos].isSpace())
        ++pos;
    if (pos == text.size())
        return std::nullopt;
    Token token;
    // An unclosed quote takes the rest of the text. For "a b" c, the token is a b with End 5, just
    // past the closing quote.
    if (text[pos] == u'"') {
        const qsizetype close = text.indexOf(u'"', pos + 1);
        const qsizetype end = close < 0 ? text.size() : close;
        token.Text = text.mid(pos + 1, end - pos - 1);
        token.Quoted = true;
        token.End = close < 0 ? end : end + 1;
        return token;
    }
    qsizetype end = pos;
    while (end < text.size() && !text[end].isSpace())
        ++end;
    token.Text = text.mid(pos, end - pos);
    token.End = end;
    return token;
}

QStringList BatchScript::Arguments(const QString& text)
{
    QStringList arguments;
    for (auto token = NextToken(text, 0); token; token = NextToken(text, token->End))
        arguments.append(token->Text);
    return arguments;
}

bool BatchScript::Execute(const QString& command)
{
    const std::optional<Token> word = NextToken(command, 0);
    if (!word)
        return true;
    const QString keyword = word->Text.toUpper();
    // The arguments keep their leading blank; each handler tokenizes them again or, as Echo does,
    // strips one blank.
    const QString arguments = command.mid(word->End);
    if (keyword == u"GOTO")
        return Goto(arguments);
    if (keyword == u"IF")
        return If(arguments);
    if (keyword == u"ERASE")
        Erase(arguments);
    else if (keyword == u"RENAME")
        Rename(arguments);
    else if (keyword == u"START")
        Start(arguments);
    else if (keyword == u"ECHO")
        Echo(arguments);
    else if (keyword == u"CLS")
        out_ << "\x1b[H\x1b[2J" << Qt::flush;
    else
        err_ << "'" << word->Text << "' is not recognized as an internal or external command, "
             << "operable program or batch file." << Qt::endl;
    return true;
}

bool BatchScript::Goto(const QString& arguments)
{
    const std::optional<Token> label = NextToken(arguments, 0);
    // GOTO :end and GOTO end name the same label, since one leading colon is dropped.
    const QString name = label ? label->Text.mid(label->Text.startsWith(u':') ? 1 : 0) : QString();
    // The search starts at the top, so the first line with a matching label wins.
    for (qsizetype index = 0; index < lines_.size(); ++index) {
        const QString line = lines_[index].trimmed();
        if (!line.startsWith(u':'))
            continue;
        const std::optional<Token> found = NextToken(line, 1);
        if (!found || found->Text.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        // A jump back to the current line or before it is one more round of
        // waiting: pause, and give up after the time allowed.
        if (index < next_) {
            // next_ already points past the GOTO line, so index < next_ holds for a label on that
            // line or above. Running from index 5 (next_ 6) to a label at index 2 pauses; a
            // forward jump does not.
            if (running_.elapsed() >= limits_.GiveUpMs) {
                err_ << "Gave up after " << QString::number(running_.elapsed() / 1000.0, 'f', 1)
                     << " s of going back to :" << found->Text << "." << Qt::endl;
                return false;
            }
            QThread::msleep(limits_.PauseMs);
        }
        next_ = index + 1;
        return true;
    }
    err_ << "The system cannot find the batch label specified - " << name << Qt::endl;
    return false;
}

bool BatchScript::If(const QString& arguments)
{
    std::optional<Token> token = NextToken(arguments, 0);
    // Only an unquoted NOT negates; a quoted "NOT" is taken as the keyword and then fails the
    // EXIST check.
    const bool negate = token && !token->Quoted && token->Text.toUpper() == u"NOT";
    if (negate)
        token = NextToken(arguments, token->End);
    const std::optional<Token> path = token ? NextToken(arguments, token->End) : std::nullopt;
    const QString command = path ? arguments.mid(path->End).trimmed() : QString();
    // A malformed IF is reported but does not stop the script.
    if (!token || token->Quoted || token->Text.toUpper() != u"EXIST" || command.isEmpty()) {
        err_ << kSyntaxError << Qt::endl;
        return true;
    }
    // The command runs through Execute, so IF EXIST x GOTO y can still end the run through a
    // missing label.
    if (QFileInfo::exists(path->Text) != negate)
        return Execute(command);
    return true;
}

void BatchScript::Erase(const QString& arguments)
{
    const QStringList paths = Arguments(arguments);
    if (paths.isEmpty())
        err_ << kSyntaxError << Qt::endl;
    // Each path is tried on its own; a failure is reported and the next path still goes.
    for (const QString& path : paths) {
        const QFileInfo file(path);
        if (!file.exists())
            err_ << "Could Not Find " << path << Qt::endl;
        else if (file.isDir())
            err_ << path << ": a folder, not a file." << Qt::endl;
        else if (IsFileOfRunningProcess(path))
            err_ << path << Qt::endl
                 << "The process cannot access the file because it is being used by another process." << Qt::endl;
        else if (!QFile::remove(path))
            err_ << path << Qt::endl << "Access is denied." << Qt::endl;
    }
}

void BatchScript::Rename(const QString& arguments)
{
    const QStringList names = Arguments(arguments);
    // The new name must be a bare file name; the renamed file stays in its source's folder.
    if (names.size() != 2 || names[1].isEmpty() || names[1].contains(u'/') || names[1].contains(u'\\')) {
        err_ << kSyntaxError << Qt::endl;
        return;
    }
    const QFileInfo source(names[0]);
    const QString target = source.dir().filePath(names[1]);
    if (!source.exists())
        err_ << "The system cannot find the file specified." << Qt::endl;
    else if (QFileInfo::exists(target))
        err_ << "A duplicate file name exists, or the file cannot be found." << Qt::endl;
    else if (!QFile::rename(names[0], target))
        err_ << "Access is denied." << Qt::endl;
}

void BatchScript::Start(const QString& arguments)
{
    // A quoted first argument is the window title; this port has no window.
    std::optional<Token> token = NextToken(arguments, 0);
    // Drops a quoted title, so START "" app and START app both run app.
    if (token && token->Quoted)
        token = NextToken(arguments, token->End);
    if (!token) {
        err_ << kSyntaxError << Qt::endl;
        return;
    }
    // The program starts with its own folder as the working directory and the rest of the line as
    // its arguments.
    const QFileInfo program(token->Text);
    const QStringList programArguments = Arguments(arguments.mid(token->End));
    // Detached: in a session of its own, so it outlives this interpreter.
    if (!QProcess::startDetached(program.absoluteFilePath(), programArguments, program.absolutePath()))
        err_ << "The system cannot find the file " << token->Text << "." << Qt::endl;
}

void BatchScript::Echo(const QString& arguments)
{
    // Only one blank after ECHO is dropped, so ECHO followed by three blanks and x prints two
    // blanks before x.
    const QString text = arguments.mid(arguments.startsWith(u' ') ? 1 : 0);
    const QString word = text.trimmed().toUpper();
    // ON and OFF, in any case, switch echoing and are not printed.
    if (word == u"OFF" || word == u"ON")
        echo_ = word == u"ON";
    else if (word.isEmpty())
        out_ << (echo_ ? "ECHO is on." : "ECHO is off.") << Qt::endl;
    else
        out_ << text << Qt::endl;
}
