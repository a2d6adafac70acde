#pragma once

#include <string>

// wine's VBScript engine does not know bracketed identifiers ("Con.[Документы]"), which the 1C
// scripts use for their Cyrillic member names. A bracketed name made of letters, digits and
// underscores means the same without its brackets, so the script hosts drop such brackets
// outside string literals and comments before a script runs; anything else is left for the
// engine. isWordChar tells letters and digits (the host's own character test).
template <class IsWordChar>
std::wstring unbracketIdentifiers(const std::wstring &code, IsWordChar isWordChar)
{
    std::wstring out;
    out.reserve(code.size());
    bool inString = false, inComment = false;
    for (size_t i = 0; i < code.size(); ++i) {
        const wchar_t c = code[i];
        if (c == L'\r' || c == L'\n')
            inComment = false;
        else if (!inComment && c == L'"')
            inString = !inString;
        else if (!inString && c == L'\'')
            inComment = true;
        if (c == L'[' && !inString && !inComment) {
            size_t end = i + 1;
            while (end < code.size() && (isWordChar(code[end]) || code[end] == L'_'))
                ++end;
            if (end < code.size() && code[end] == L']' && end > i + 1) {
                out.append(code, i + 1, end - i - 1);
                i = end;
                continue;
            }
        }
        out += c;
    }
    return out;
}
