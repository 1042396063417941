#pragma once
// In-memory model of an INI-style text file: header lines "[GROUP]" and key
// lines "key = value", kept in file order. There is no keyed lookup: readers
// walk the lines from 1 to Count().

#include <QString>

#include <memory>
#include <vector>

class INIline {
public:
    QString Group() const { return m_group; }
    void SetGroup(const QString& group) { m_group = group; }
    QString Section() const { return m_section; }
    void SetSection(const QString& section) { m_section = section; }
    QString Value() const { return m_value; }
    void SetValue(const QString& value) { m_value = value; }

private:
    QString m_group;
    QString m_section;
    QString m_value;
};

class INIlines {
public:
    INIline& Add(const QString& group, const QString& section = QString(), const QString& value = QString());
    short Clear();
    // 1-based position.
    INIline& Item(int position) const;
    int Count() const;
    // Part of the list's interface; the program itself never removes a line,
    // as the settings are rewritten whole.
    void Remove(int position);

    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    std::vector<std::unique_ptr<INIline>> m_items;
};

class INIfile {
public:
    // Lines longer than this are read only up to it; files hold at most this many items.
    static constexpr int kMaxLineLength = 32767;
    static constexpr int kMaxItems = 32767;

    INIlines& Lines() { return m_lines; }
    const INIlines& Lines() const { return m_lines; }

    // How lines are written: part of the model's interface, though every file
    // the program writes uses the defaults (keys as given, three leading
    // blanks, "=" in column 17).
    bool UcaseSection() const { return m_ucaseSection; }
    void SetUcaseSection(bool value) { m_ucaseSection = value; }
    int LeadingSpaces() const { return m_leadingSpaces; }
    void SetLeadingSpaces(int value) { m_leadingSpaces = value; }
    int EqualPos() const { return m_equalPos; }
    void SetEqualPos(int value) { m_equalPos = value; }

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

    INIlines m_lines;
    bool m_ucaseSection = false;
    int m_leadingSpaces = 3;
    int m_equalPos = 17;
};
