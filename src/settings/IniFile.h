#pragma once
// In-memory model of an INI-style text file: header lines "[GROUP]" and key
// lines "key = value", kept in file order. There is no keyed lookup: readers
// walk the lines from 1 to Count().

#include <QString>

#include <memory>
#include <vector>

class INIline {
public:
    QString Group() const { return group_; }
    void SetGroup(const QString& group) { group_ = group; }
    QString Section() const { return section_; }
    void SetSection(const QString& section) { section_ = section; }
    QString Value() const { return value_; }
    void SetValue(const QString& value) { value_ = value; }

private:
    QString group_;
    QString section_;
    QString value_;
};

class INIlines {
public:
    INIline& Add(const QString& group, const QString& section = QString(), const QString& value = QString());
    short Clear();
    // 1-based position.
    INIline& Item(int position) const;
    int Count() const;

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<std::unique_ptr<INIline>> items_;
};

class INIfile {
public:
    // Lines longer than this are read only up to it; files hold at most this many items.
    static constexpr int kMaxLineLength = 32767;
    static constexpr int kMaxItems = 32767;

    INIlines& Lines() { return lines_; }
    const INIlines& Lines() const { return lines_; }

    // How lines are written: part of the model's interface, though every file
    // the program writes uses the defaults (keys as given, three leading
    // blanks, "=" in column 17).
    bool UcaseSection() const { return ucaseSection_; }
    void SetUcaseSection(bool value) { ucaseSection_ = value; }
    int LeadingSpaces() const { return leadingSpaces_; }
    void SetLeadingSpaces(int value) { leadingSpaces_ = value; }
    int EqualPos() const { return equalPos_; }
    void SetEqualPos(int value) { equalPos_ = value; }

    // Replaces the lines with the file's; a missing or unreadable file leaves none.
    void LoadFile(const QString& fileName);

    // Writes the lines with the "=" signs aligned. The previous file is replaced
    // only once the new one is written whole; false when nothing was replaced.
    bool SaveFile(const QString& fileName) const;

    // Splits one line into its upper-cased key and its value; an empty key means
    // the line holds neither a header nor a key.
    static void ParseLine(const QString& line, QString& key, QString& value);

private:
    QString FormatLine(const INIline& item) const;

    INIlines lines_;
    bool ucaseSection_ = false;
    int leadingSpaces_ = 3;
    int equalPos_ = 17;
};
