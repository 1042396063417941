#pragma once
// The batch language of the self-update script: @ECHO OFF, labels, GOTO,
// IF [NOT] EXIST, ERASE, RENAME, CLS, ECHO and START. Keywords and labels in
// any letter case; unknown commands are reported and skipped.

#include <QElapsedTimer>
#include <QStringList>
#include <QTextStream>

#include <optional>

struct RetryLimits {
    int PauseMs = 500;        // the pause before each jump back to an earlier line
    qint64 GiveUpMs = 300000; // no more jumps back after this time from the start
};

class BatchScript {
public:
    BatchScript(QStringList lines, RetryLimits limits, QTextStream& out, QTextStream& err);

    // Runs the script to its end; 0, or 1 when it stopped early (a missing
    // label, or it gave up waiting).
    int Run();

private:
    struct Token {
        QString Text; // without its quotes
        bool Quoted = false;
        qsizetype End = 0; // the position after the token
    };
    static std::optional<Token> NextToken(const QString& text, qsizetype from);
    static QStringList Arguments(const QString& text);

    // Runs one command; returns false when the script must stop.
    bool Execute(const QString& command);
    bool Goto(const QString& label);
    bool If(const QString& arguments);
    void Erase(const QString& arguments);
    void Rename(const QString& arguments);
    void Start(const QString& arguments);
    void Echo(const QString& arguments);

    QStringList lines_;
    RetryLimits limits_;
    QTextStream& out_;
    QTextStream& err_;
    qsizetype next_ = 0; // the line to run next
    bool echo_ = true;
    QElapsedTimer running_;
};
