// The board's copy text and the picker's matching.
#include "ui/board/board_text.h"

#include <cstring>
#include <initializer_list>

namespace board {
namespace {

// Folds only the ASCII capitals A to Z; every other byte, including those of other code pages,
// passes through unchanged.
char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Text written into a caller's buffer as far as it fits, counted whole.
struct Writer {
    char* text;
    size_t capacity;
    // Counts every character offered, stored or not, so Finish can report the length the whole
    // text would need.
    size_t length = 0;

    void Put(char c)
    {
        // A character is stored only while a byte stays free for the NUL. For example, with
        // capacity 4 the first three characters are kept and later ones are only counted.
        if (length + 1 < capacity)
            text[length] = c;
        ++length;
    }
    void Raw(const char* piece)
    {
        for (; *piece; ++piece)
            Put(*piece);
    }
    void Field(const char* field)
    {
        for (; *field; ++field)
            Put(*field == '\t' || *field == '\r' || *field == '\n' ? ' ' : *field);
    }
    size_t Finish()
    {
        // The NUL goes right after the text when it fit, or into the last byte when it was cut.
        // The returned count larger than capacity - 1 tells the caller the text was cut.
        if (capacity != 0)
            text[length < capacity ? length : capacity - 1] = '\0';
        return length;
    }
};

// True when text starts with the first length characters of typed.
bool StartsWith(const char* text, const char* typed, size_t length)
{
    // The caller makes sure text holds at least length characters. Only the first length
    // characters of typed are compared, so its trailing blanks are never read.
    for (size_t i = 0; i < length; ++i)
        if (Lower(text[i]) != Lower(typed[i]))
            return false;
    return true;
}

bool Contains(const char* text, const char* typed, size_t length)
{
    // Tries each start that still leaves length characters. For example, "Euro" against "ur" fails
    // at "Euro" and matches at "uro".
    for (size_t left = std::strlen(text); left >= length; --left, ++text)
        if (StartsWith(text, typed, length))
            return true;
    return false;
}

}  // namespace

size_t ComposeCopyText(const Row* rows, const bool* selected, uint32_t count, char* text, size_t capacity)
{
    Writer out{text, capacity};
    out.Raw(COPY_HEADER);
    for (uint32_t i = 0; i < count; ++i) {
        if (!selected[i])
            continue;
        const Row& row = rows[i];
        const char* separator = "";
        // The fields are in COPY_HEADER's order. The separator is empty only before the first
        // field, so each line has five tabs.
        for (const char* field : {row.codeText, row.name, row.amount, row.rateText, row.date, row.time}) {
            out.Raw(separator);
            out.Field(field);
            separator = "\t";
        }
        out.Raw("\r\n");
    }
    return out.Finish();
}

int PickerRank(const char* typed, const char* code, const char* name)
{
    while (*typed == ' ')
        ++typed;
    // Trailing blanks are dropped by shortening length, not by changing typed. For example, "eur "
    // gives length 3, and code "EUR" then ranks 1.
    size_t length = std::strlen(typed);
    while (length > 0 && typed[length - 1] == ' ')
        --length;
    if (length == 0)
        return 2;
    if (std::strlen(code) == length && StartsWith(code, typed, length))
        return 1;
    // A longer code with the typed start, such as "EU" against "EUR", ranks 2, as does a name
    // containing the text anywhere.
    return (std::strlen(code) > length && StartsWith(code, typed, length)) || Contains(name, typed, length) ? 2 : 0;
}

}  // namespace board
